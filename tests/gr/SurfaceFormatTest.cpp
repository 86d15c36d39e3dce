/*
 * Pins down the pixel format table, the memory size computation and the pixel conversions of
 * copyPixels. Expected values are written out as literals, so rounding, channel order and the
 * treatment of missing channels are fixed to the bit. Small helpers push one pixel through
 * copyPixels and return it as an integer or as floats. copyPixels takes the destination with its
 * palette, then the source with its palette, then the pixel count; an empty format and a null
 * pointer stand for no palette. Paletted formats are tested in both directions, and a final test
 * covers rectangles with row pitches.
 */
#include <gr/SurfaceFormat.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using gr::SurfaceFormat;

// One expected line of the format table. The masks apply to the pixel read as a little-endian
// integer, and hasAlpha is stated separately because compressed formats can have alpha without
// having a mask.
struct DescRow
{
	SurfaceFormat::SurfaceFormatType type;
	const char* name;
	int bits;
	uint32_t red, green, blue, alpha;
	bool hasAlpha;
};

TEST(SurfaceFormatTest, DescriptorTableMatchesEveryFormat)
{
	// Some rows do not follow from their names: R6G6B6 occupies 32 bits though its masks cover 18,
	// the DXT formats report 0 bits per pixel, and the float formats have no masks and report no
	// alpha even where the name contains an A.
	const DescRow rows[] = {
		{SurfaceFormat::UNKNOWN, "UNKNOWN", 0, 0, 0, 0, 0, false},
		{SurfaceFormat::R8G8B8, "R8G8B8", 24, 0xFF0000, 0xFF00, 0xFF, 0, false},
		{SurfaceFormat::B8G8R8, "B8G8R8", 24, 0xFF, 0xFF00, 0xFF0000, 0, false},
		{SurfaceFormat::A8R8G8B8, "A8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true},
		{SurfaceFormat::X8R8G8B8, "X8R8G8B8", 32, 0xFF0000, 0xFF00, 0xFF, 0, false},
		{SurfaceFormat::X8B8G8R8, "X8B8G8R8", 32, 0xFF, 0xFF00, 0xFF0000, 0, false},
		{SurfaceFormat::A8B8G8R8, "A8B8G8R8", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true},
		{SurfaceFormat::R5G6B5, "R5G6B5", 16, 0xF800, 0x7E0, 0x1F, 0, false},
		{SurfaceFormat::R5G5B5, "R5G5B5", 16, 0x7C00, 0x3E0, 0x1F, 0, false},
		{SurfaceFormat::R6G6B6, "R6G6B6", 32, 0x3F000, 0xFC0, 0x3F, 0, false},
		{SurfaceFormat::P4, "P4", 4, 0, 0, 0, 0, false},
		{SurfaceFormat::P8, "P8", 8, 0, 0, 0, 0, false},
		{SurfaceFormat::L8, "L8", 8, 0xFF, 0xFF, 0xFF, 0, false},
		{SurfaceFormat::A8L8, "A8L8", 16, 0xFF, 0xFF, 0xFF, 0xFF00, true},
		{SurfaceFormat::A1R5G5B5, "A1R5G5B5", 16, 0x7C00, 0x3E0, 0x1F, 0x8000, true},
		{SurfaceFormat::X4R4G4B4, "X4R4G4B4", 16, 0xF00, 0xF0, 0xF, 0, false},
		{SurfaceFormat::A4R4G4B4, "A4R4G4B4", 16, 0xF00, 0xF0, 0xF, 0xF000, true},
		{SurfaceFormat::A4B4G4R4, "A4B4G4R4", 16, 0xF, 0xF0, 0xF00, 0xF000, true},
		{SurfaceFormat::R4G4B4A4, "R4G4B4A4", 16, 0xF000, 0xF00, 0xF0, 0xF, true},
		{SurfaceFormat::A1B5G5R5, "A1B5G5R5", 16, 0x1F, 0x3E0, 0x7C00, 0x8000, true},
		{SurfaceFormat::R5G5B5A1, "R5G5B5A1", 16, 0xF800, 0x7C0, 0x3E, 0x1, true},
		{SurfaceFormat::R3G3B2, "R3G3B2", 8, 0xE0, 0x1C, 0x3, 0, false},
		{SurfaceFormat::R3G2B3, "R3G2B3", 8, 0xE0, 0x18, 0x7, 0, false},
		{SurfaceFormat::A8, "A8", 8, 0, 0, 0, 0xFF, true},
		{SurfaceFormat::A8R3G3B2, "A8R3G3B2", 16, 0xE0, 0x1C, 0x3, 0xFF00, true},
		{SurfaceFormat::A8R3G2B3, "A8R3G2B3", 16, 0xE0, 0x18, 0x7, 0xFF00, true},
		{SurfaceFormat::DXT1, "DXT1", 0, 0, 0, 0, 0, true},
		{SurfaceFormat::DXT3, "DXT3", 0, 0, 0, 0, 0, true},
		{SurfaceFormat::DXT5, "DXT5", 0, 0, 0, 0, 0, true},
		{SurfaceFormat::RGB_PVRTC_GL_2BPP, "RGB_PVRTC_GL_2BPP", 2, 0, 0, 0, 0, false},
		{SurfaceFormat::RGBA_PVRTC_GL_2BPP, "RGBA_PVRTC_GL_2BPP", 2, 0, 0, 0, 0, true},
		{SurfaceFormat::RGB_PVRTC_GL_4BPP, "RGB_PVRTC_GL_4BPP", 4, 0, 0, 0, 0, false},
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, "RGBA_PVRTC_GL_4BPP", 4, 0, 0, 0, 0, true},
		{SurfaceFormat::ETC1_RGB_4BPP, "ETC1_RGB_4BPP", 4, 0, 0, 0, 0, false},
		{SurfaceFormat::R16F, "R16F", 16, 0, 0, 0, 0, false},
		{SurfaceFormat::G16R16F, "G16R16F", 32, 0, 0, 0, 0, false},
		{SurfaceFormat::A16B16G16R16F, "A16B16G16R16F", 64, 0, 0, 0, 0, false},
		{SurfaceFormat::R32F, "R32F", 32, 0, 0, 0, 0, false},
		{SurfaceFormat::G32R32F, "G32R32F", 64, 0, 0, 0, 0, false},
		{SurfaceFormat::A32B32G32R32F, "A32B32G32R32F", 128, 0, 0, 0, 0, false},
		{SurfaceFormat::D32, "D32", 32, 0, 0, 0, 0, false},
		{SurfaceFormat::D24, "D24", 24, 0, 0, 0, 0, false},
		{SurfaceFormat::D16, "D16", 16, 0, 0, 0, 0, false},
		{SurfaceFormat::D24S8, "D24S8", 32, 0, 0, 0, 0, false},
	};
	// Adding a format without adding its row here stops the build.
	static_assert(sizeof(rows) / sizeof(rows[0]) == SurfaceFormat::SURFACEFORMAT_COUNT, "one row per format");
	for (const DescRow& row : rows)
	{
		const SurfaceFormat f(row.type);
		// The table is indexed directly by the enum value, so comparing the stored type catches
		// entries that are out of order.
		const gr::SurfaceFormatDesc& d = gr::FORMATDESC[row.type];
		EXPECT_EQ(row.type, d.type);
		EXPECT_STREQ(row.name, f.toString());
		EXPECT_EQ(row.bits, f.bitsPerPixel()) << row.name;
		EXPECT_EQ(row.red, d.redMask) << row.name;
		EXPECT_EQ(row.green, d.greenMask) << row.name;
		EXPECT_EQ(row.blue, d.blueMask) << row.name;
		EXPECT_EQ(row.alpha, d.alphaMask) << row.name;
		EXPECT_EQ(row.hasAlpha, f.hasAlpha()) << row.name;
	}
}

// A surface size with the number of bytes it must occupy, held in 64 bits because the largest case
// is exactly 2^32.
struct MemoryCase
{
	SurfaceFormat::SurfaceFormatType type;
	int width;
	int height;
	int64_t bytes;
};

TEST(SurfaceFormatTest, MemoryUsage)
{
	// DXT sizes are rounded up to whole 4x4 blocks: 5x5 takes 2x2 blocks, 32 bytes at 8 per block
	// for DXT1 and 64 at 16 per block for DXT3. PVRTC has a minimum of 32 bytes, which 4x4 would
	// otherwise undercut. Uncompressed sizes round down to whole bytes: three P4 pixels are 12
	// bits and count as 1 byte.
	const MemoryCase cases[] = {
		{SurfaceFormat::DXT1, 5, 5, 32},
		{SurfaceFormat::DXT3, 5, 5, 64},
		{SurfaceFormat::DXT5, 8, 4, 32},
		{SurfaceFormat::RGB_PVRTC_GL_2BPP, 4, 4, 32},
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, 4, 32},
		{SurfaceFormat::RGB_PVRTC_GL_4BPP, 32, 16, 256},
		{SurfaceFormat::ETC1_RGB_4BPP, 2, 2, 8},
		{SurfaceFormat::ETC1_RGB_4BPP, 8, 8, 32},
		// Partial ETC1 blocks are stored whole: 2x2 blocks of 8 bytes, as GL expects.
		{SurfaceFormat::ETC1_RGB_4BPP, 6, 6, 32},
		{SurfaceFormat::P4, 3, 1, 1},
		{SurfaceFormat::R8G8B8, 3, 3, 27},
		// Large surfaces exceed 32 bits.
		{SurfaceFormat::A8R8G8B8, 16384, 16384, 1073741824LL},
		{SurfaceFormat::A32B32G32R32F, 16384, 16384, 4294967296LL},
	};
	for (const MemoryCase& c : cases)
		EXPECT_EQ(c.bytes, SurfaceFormat(c.type).getMemoryUsage(c.width, c.height))
			<< SurfaceFormat(c.type).toString() << " " << c.width << "x" << c.height;
}

// Converts one pixel given as an integer and returns the result the same way, packing bytes low
// first to match the masks. It suits formats of 8 to 32 bits in whole bytes; a 4-bit destination
// would yield no result bytes.
uint32_t convertOne(SurfaceFormat::SurfaceFormatType dst, SurfaceFormat::SurfaceFormatType src, uint32_t pixel)
{
	uint8_t in[4];
	for (int i = 0; i < 4; ++i)
		in[i] = uint8_t(pixel >> (8 * i));
	// The 0xAA filler reveals a conversion that writes past its pixel, such as a fourth byte for a
	// 24-bit format.
	uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
	SurfaceFormat(dst).copyPixels(out, SurfaceFormat(), nullptr, SurfaceFormat(src), in, SurfaceFormat(), nullptr, 1);
	const int bytes = SurfaceFormat(dst).bitsPerPixel() / 8;
	uint32_t result = 0;
	for (int i = 0; i < bytes; ++i)
		result |= uint32_t(out[i]) << (8 * i);
	// Bytes past the pixel stay as they were.
	for (int i = bytes; i < 4; ++i)
		EXPECT_EQ(0xAA, out[i]);
	return result;
}

// One source pixel and the exact destination pixel it must become, both as little-endian integers.
struct ConversionCase
{
	SurfaceFormat::SurfaceFormatType src;
	uint32_t pixel;
	SurfaceFormat::SurfaceFormatType dst;
	uint32_t expected;
};

TEST(SurfaceFormatTest, IntegerConversions)
{
	// Channels are cut or shifted, never rounded. For R3G3B2, red 0x20 keeps 1, green 0x40 keeps 2
	// and blue 0x80 keeps 2, giving 0x20 + 0x08 + 0x02 = 0x2A. Alpha in R5G5B5A1 is the top bit
	// alone, so 0x7F gives 0 and 0xFF gives 1. An alpha that exists but is 0 stays 0, as in the
	// A1R5G5B5 case; only a missing one becomes opaque. A8 has no colour channels, and they read
	// as full white.
	const ConversionCase cases[] = {
		// No bit replication; a missing alpha is written opaque.
		{SurfaceFormat::R5G6B5, 0xFFFF, SurfaceFormat::A8R8G8B8, 0xFFF8FCF8},
		{SurfaceFormat::A8, 0x40, SurfaceFormat::A8R8G8B8, 0x40FFFFFF},
		// Red, green and blue share L8's mask; blue is written last.
		{SurfaceFormat::A8R8G8B8, 0x00102030, SurfaceFormat::L8, 0x30},
		{SurfaceFormat::A8R8G8B8, 0x00112233, SurfaceFormat::X8R8G8B8, 0xFF112233},
		{SurfaceFormat::A8R8G8B8, 0x80112233, SurfaceFormat::A8B8G8R8, 0x80332211},
		{SurfaceFormat::A8R8G8B8, 0xFF112233, SurfaceFormat::B8G8R8, 0x332211},
		{SurfaceFormat::A8R8G8B8, 0xFF00FF00, SurfaceFormat::R5G5B5A1, 0x07C1},
		{SurfaceFormat::A8R8G8B8, 0x7F00FF00, SurfaceFormat::R5G5B5A1, 0x07C0},
		// Bits outside R6G6B6's 18 mask bits stay set.
		{SurfaceFormat::A8R8G8B8, 0xFF000000, SurfaceFormat::R6G6B6, 0xFFFC0000},
		{SurfaceFormat::A4R4G4B4, 0xF8C4, SurfaceFormat::A8R8G8B8, 0xF080C040},
		{SurfaceFormat::A8R8G8B8, 0x80FF8040, SurfaceFormat::A4B4G4R4, 0x848F},
		{SurfaceFormat::A8R8G8B8, 0xFFFFFFFF, SurfaceFormat::R3G2B3, 0xFF},
		{SurfaceFormat::A8R8G8B8, 0xFF204080, SurfaceFormat::R3G3B2, 0x2A},
		{SurfaceFormat::A8L8, 0x7F33, SurfaceFormat::A8R8G8B8, 0x7F333333},
		{SurfaceFormat::A1R5G5B5, 0x7C00, SurfaceFormat::A8R8G8B8, 0x00F80000},
		// P8 without a palette has no channels: the index written is 255.
		{SurfaceFormat::A8R8G8B8, 0x12345678, SurfaceFormat::P8, 0xFF},
	};
	for (const ConversionCase& c : cases)
		EXPECT_EQ(c.expected, convertOne(c.dst, c.src, c.pixel))
			<< SurfaceFormat(c.src).toString() << " -> " << SurfaceFormat(c.dst).toString();
}

TEST(SurfaceFormatTest, EqualFormatsCopyBytesAndCompressedFormatsAreSkipped)
{
	// Equal formats bypass conversion: 3 * 4 bits is 12 bits, which rounds down to one byte, so
	// the second byte and with it the third pixel stay uncopied.
	const uint8_t src[3] = {0x12, 0x34, 0x56};
	uint8_t dst[3] = {0, 0, 0};
	// Three 4-bit pixels copy one whole byte.
	SurfaceFormat(SurfaceFormat::P4).copyPixels(dst, SurfaceFormat(), nullptr, SurfaceFormat::P4, src, SurfaceFormat(),
		nullptr, 3);
	EXPECT_EQ(0x12, dst[0]);
	EXPECT_EQ(0, dst[1]);

	// A compressed format on either side makes the call return without writing or throwing, so the
	// caller gets no sign that nothing was copied.
	uint8_t untouched[4] = {1, 2, 3, 4};
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(untouched, SurfaceFormat(), nullptr, SurfaceFormat::DXT1, src,
		SurfaceFormat(), nullptr, 1);
	SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).copyPixels(untouched, SurfaceFormat(), nullptr, SurfaceFormat::A8R8G8B8,
		src, SurfaceFormat(), nullptr, 1);
	EXPECT_EQ(1, untouched[0]);
	EXPECT_EQ(4, untouched[3]);
}

std::vector<float> toFloats(SurfaceFormat::SurfaceFormatType src, const void* pixel,
	SurfaceFormat::SurfaceFormatType dst = SurfaceFormat::A32B32G32R32F)
{
	// The -7 filler is a value none of the tested pixels produce, so a channel that was not
	// written stands out.
	float out[4] = {-7.f, -7.f, -7.f, -7.f};
	SurfaceFormat(dst).copyPixels(out, SurfaceFormat(), nullptr, src, pixel, SurfaceFormat(), nullptr, 1);
	return std::vector<float>(out, out + 4);
}

TEST(SurfaceFormatTest, IntegerToFloatScalesByOneOver255)
{
	const uint32_t pixel = 0x80FF0000;
	// The expected values repeat the same float multiplication, because the vectors are compared
	// exactly and 128.f / 255.f could differ in the last bit.
	const float alpha = 128.f * 0.003921569f;
	EXPECT_EQ((std::vector<float>{1.0f * 255.f * 0.003921569f, 0.f, 0.f, alpha}), toFloats(SurfaceFormat::A8R8G8B8, &pixel));
	EXPECT_FLOAT_EQ(0.50196081f, alpha);

	// A channel the integer source lacks is 0.0, alpha included.
	const uint16_t rgb = 0xF800;
	// This differs from integer destinations, where the same R5G6B5 source gets an opaque alpha.
	EXPECT_EQ((std::vector<float>{248.f * 0.003921569f, 0.f, 0.f, 0.f}), toFloats(SurfaceFormat::R5G6B5, &rgb));
}

// Converts one pixel from a float format and returns four destination bytes as a little-endian
// integer. The buffer starts at zero, so a destination narrower than 32 bits leaves zeros in the
// upper bytes.
uint32_t fromFloatSource(SurfaceFormat::SurfaceFormatType src, const void* pixel, SurfaceFormat::SurfaceFormatType dst)
{
	uint8_t out[4] = {0, 0, 0, 0};
	SurfaceFormat(dst).copyPixels(out, SurfaceFormat(), nullptr, src, pixel, SurfaceFormat(), nullptr, 1);
	return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

TEST(SurfaceFormatTest, FloatSourcesToInteger)
{
	// Clamped to [0, 1], times 255, truncated; NaN counts as 0.
	const float rgba[4] = {2.0f, -1.0f, 0.5f, NAN};
	// Red 2.0 clamps to 0xFF, green -1.0 to 0, blue 0.5 * 255 = 127.5 truncates to 0x7F, and the
	// NaN alpha becomes 0.
	EXPECT_EQ(0x00FF007Fu, fromFloatSource(SurfaceFormat::A32B32G32R32F, rgba, SurfaceFormat::A8R8G8B8));

	// Every channel of a float source counts as present; a missing alpha reads as 1.0.
	const float red = 0.5f;
	// Green and blue, which R32F does not store, come out as 0, while alpha comes out opaque.
	EXPECT_EQ(0xFF7F0000u, fromFloatSource(SurfaceFormat::R32F, &red, SurfaceFormat::A8R8G8B8));

	// 0x3C00 is 1.0 as a half float; 0x3800, used below, is 0.5.
	const uint16_t halfOne = 0x3C00;
	EXPECT_EQ(0xFFFF0000u, fromFloatSource(SurfaceFormat::R16F, &halfOne, SurfaceFormat::A8R8G8B8));

	// Channels lie in memory as red, green whatever the name says.
	const uint16_t halves[2] = {0x3800, 0x3C00};
	EXPECT_EQ(0xFF7FFF00u, fromFloatSource(SurfaceFormat::G16R16F, halves, SurfaceFormat::A8R8G8B8));
}

TEST(SurfaceFormatTest, FloatToFloatKeepsValuesAndWritesHalves)
{
	// Float destinations are not clamped to [0, 1]: -2.5 survives as 0xC100. 65520 overflows the
	// half range and becomes infinity, 0x7C00.
	const float rgba[4] = {1.0f, -2.5f, 65520.0f, 0.333333343f};
	uint16_t halves[4] = {0, 0, 0, 0};
	SurfaceFormat(SurfaceFormat::A16B16G16R16F).copyPixels(halves, SurfaceFormat(), nullptr,
		SurfaceFormat::A32B32G32R32F, rgba, SurfaceFormat(), nullptr, 1);
	// 65520 lies halfway between the largest half and the next power of two: ties go away from zero.
	EXPECT_EQ((std::vector<uint16_t>{0x3C00, 0xC100, 0x7C00, 0x3555}), std::vector<uint16_t>(halves, halves + 4));

	// The smallest half denormal is 2^-24, which a float holds as a normal number, so it must
	// arrive exactly and not be flushed to zero.
	const uint16_t denormal = 0x0001;
	EXPECT_EQ((std::vector<float>{std::ldexp(1.f, -24), 0.f, 0.f, 1.f}), toFloats(SurfaceFormat::R16F, &denormal));
	// Sign bit set, exponent bits all ones and mantissa zero: negative infinity. The 0x7E00 below
	// has a non-zero mantissa and is therefore a NaN, which needs isnan because it compares
	// unequal to itself.
	const uint16_t infinity = 0xFC00;
	EXPECT_EQ(-INFINITY, toFloats(SurfaceFormat::R16F, &infinity)[0]);
	const uint16_t nan = 0x7E00;
	EXPECT_TRUE(std::isnan(toFloats(SurfaceFormat::R16F, &nan)[0]));
}

// Several entries exist for the nearest-colour tests, so their positions matter: 3 and 9 are
// identical, 4 and 6 differ by one step of green, 2 and 15 lie equally far from 0x212121, 7 and 12
// differ only in alpha, and 11 is the only one with zero alpha.
const uint32_t PALETTE16[16] = {
	0xFF000000, 0xFF111111, 0xFF222222, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FE00, 0xFF808080,
	0xFF102030, 0xFFFF0000, 0xFFFFFFFF, 0x00000000, 0x80808080, 0xFF400000, 0xFF000040, 0xFF202020};

TEST(SurfaceFormatTest, PalettedSourcesReadTheirEntries)
{
	uint32_t palette[256];
	for (int i = 0; i < 256; ++i)
		palette[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
	const uint8_t index8 = 7;
	uint32_t out[2] = {0, 0};
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(out, SurfaceFormat(), nullptr, SurfaceFormat::P8, &index8,
		SurfaceFormat::A8R8G8B8, palette, 1);
	EXPECT_EQ(0xFF070707u, out[0]);

	// A P4 byte holds its first pixel in the high nibble.
	const uint8_t index4 = 0x21;
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(out, SurfaceFormat(), nullptr, SurfaceFormat::P4, &index4,
		SurfaceFormat::A8R8G8B8, PALETTE16, 2);
	EXPECT_EQ(PALETTE16[2], out[0]);
	EXPECT_EQ(PALETTE16[1], out[1]);

	// A palette in a 16-bit format is read in that format.
	const uint16_t palette565[2] = {0x001F, 0xF800};
	const uint8_t index4b = 0x10;
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(out, SurfaceFormat(), nullptr, SurfaceFormat::P4, &index4b,
		SurfaceFormat::R5G6B5, palette565, 2);
	EXPECT_EQ(0xFFF80000u, out[0]);
	EXPECT_EQ(0xFF0000F8u, out[1]);
}

// A colour to look up in PALETTE16 and the index that must be chosen for it.
struct NearestCase
{
	uint32_t pixel;
	int expectedIndex;
};

TEST(SurfaceFormatTest, PalettedDestinationTakesTheFirstNearestEntry)
{
	// Alpha takes part in the distance: 0x00000001 is one step of blue away from both entry 0 and
	// entry 11, and the earlier entry 0 would win if its opaque alpha were ignored. For 0xFF1F1F1F
	// entry 15 is one step away per channel and entry 2 three, so the later entry wins.
	const NearestCase cases[] = {
		// Entries 3 and 9 match exactly: the first wins.
		{0xFFFF0000, 3},
		{0xFF00FF00, 4},
		// 0x00FE00 (entry 6) is nearer than 0x00FF00 (entry 4).
		{0xFF00FD00, 6},
		// Entries 2 and 15 are equally near: a later entry must be strictly nearer to win.
		{0xFF212121, 2},
		{0xFF7F7F7F, 7},
		{0x00000001, 11},
		{0xFF1F1F1F, 15},
	};
	for (const NearestCase& c : cases)
	{
		// The high nibble is preset to 0xA because a single pixel may change only the low one.
		uint8_t nibbles = 0xA0;
		SurfaceFormat(SurfaceFormat::P4).copyPixels(&nibbles, SurfaceFormat::A8R8G8B8, PALETTE16,
			SurfaceFormat::A8R8G8B8, &c.pixel, SurfaceFormat(), nullptr, 1);
		EXPECT_EQ(0xA0 | c.expectedIndex, nibbles) << std::hex << c.pixel;
	}
}

TEST(SurfaceFormatTest, P8DestinationPrefersTheFirstExactMatch)
{
	// Every entry is filled, since an 8-bit index can refer to any of the 256.
	uint32_t palette[256];
	for (uint32_t& entry : palette)
		entry = 0xFF000000;
	palette[3] = 0xFFFF0000;
	palette[9] = 0xFFFF0000;
	const uint32_t pixel = 0xFFFF0000;
	uint8_t out = 0;
	SurfaceFormat(SurfaceFormat::P8).copyPixels(&out, SurfaceFormat::A8R8G8B8, palette, SurfaceFormat::A8R8G8B8, &pixel,
		SurfaceFormat(), nullptr, 1);
	EXPECT_EQ(3, out);
}

TEST(SurfaceFormatTest, P4DestinationFillsTheLowNibbleFirst)
{
	// These match entries 1, 2 and 5 exactly. The first pixel goes into the low nibble, giving
	// 0x21, which is the opposite of the high-nibble-first order in which P4 sources are read;
	// reading this byte back as P4 would swap the two pixels.
	const uint32_t pixels[3] = {PALETTE16[1], PALETTE16[2], PALETTE16[5]};
	uint8_t out[2] = {0, 0xE0};
	SurfaceFormat(SurfaceFormat::P4).copyPixels(out, SurfaceFormat::A8R8G8B8, PALETTE16, SurfaceFormat::A8R8G8B8, pixels,
		SurfaceFormat(), nullptr, 3);
	EXPECT_EQ(0x21, out[0]);
	// The third pixel leaves the high nibble of the second byte as it was.
	EXPECT_EQ(0xE5, out[1]);
}

TEST(SurfaceFormatTest, RectangleConvertsRowByRowWithPitches)
{
	// Two rows of two R5G6B5 pixels, each row padded to 6 bytes.
	const uint16_t src[6] = {0xF800, 0x07E0, 0xFFFF, 0x001F, 0x0000, 0xFFFF, };
	uint32_t dst[2][3] = {{0, 0, 0xDEADBEEF}, {0, 0, 0xDEADBEEF}};
	// Pitches are in bytes, not pixels: 12 covers three 32-bit destination values and 6 covers
	// three 16-bit source values, while the size converted is 2 by 2.
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(dst, 12, SurfaceFormat(), nullptr, SurfaceFormat::R5G6B5, src + 0, 6,
		SurfaceFormat(), nullptr, 2, 2);
	EXPECT_EQ(0xFFF80000u, dst[0][0]);
	EXPECT_EQ(0xFF00FC00u, dst[0][1]);
	EXPECT_EQ(0xFF0000F8u, dst[1][0]);
	EXPECT_EQ(0xFF000000u, dst[1][1]);
	// The third column lies beyond the width, so the filler must survive in both rows.
	EXPECT_EQ(0xDEADBEEFu, dst[0][2]);
	EXPECT_EQ(0xDEADBEEFu, dst[1][2]);
}

} // namespace
