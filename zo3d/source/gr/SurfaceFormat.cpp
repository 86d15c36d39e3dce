/*
 * Describes pixel formats by bit count and channel masks, and converts pixels between them. Tables
 * indexed by the format's enum value give layout and name, and a further one gives the float
 * layouts. The image overload of copyPixels unpacks DXT, PVRTC and ETC1 sources to 32-bit ARGB and
 * hands the pixels to the row overload; other sources go there row by row unchanged. The row
 * overload reads a pixel into four channels, as bytes or floats, and writes them as packed bits,
 * floats or the nearest palette index.
 */
#include <gr/SurfaceFormat.h>
#include "HalfFloat.h"
#include <gr/PVRTCDecoder.h>
#include <cstddef>
#include <cstring>
#include <vector>

namespace gr
{

// A row must sit at the index of its enum value, because lookups use the type as index and do not
// check the first field. The masks apply to a pixel read as a little-endian word. Paletted,
// compressed, float and depth formats have zero masks, and the DXT formats have 0 bits because
// their size is worked out per block.
const SurfaceFormatDesc FORMATDESC[SurfaceFormat::SURFACEFORMAT_COUNT] = {
	{SurfaceFormat::UNKNOWN, 0, 0, 0, 0, 0},
	{SurfaceFormat::R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
	{SurfaceFormat::B8G8R8, 24, 0xFF, 0xFF00, 0xFF0000, 0},
	{SurfaceFormat::A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
	{SurfaceFormat::X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
	{SurfaceFormat::X8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0},
	{SurfaceFormat::A8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
	{SurfaceFormat::R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
	{SurfaceFormat::R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},
	{SurfaceFormat::R6G6B6, 32, 0x3F000, 0xFC0, 0x3F, 0},
	{SurfaceFormat::P4, 4, 0, 0, 0, 0},
	{SurfaceFormat::P8, 8, 0, 0, 0, 0},
	{SurfaceFormat::L8, 8, 0xFF, 0xFF, 0xFF, 0},
	{SurfaceFormat::A8L8, 16, 0xFF, 0xFF, 0xFF, 0xFF00},
	{SurfaceFormat::A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
	{SurfaceFormat::X4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0},
	{SurfaceFormat::A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
	{SurfaceFormat::A4B4G4R4, 16, 0xF, 0xF0, 0xF00, 0xF000},
	{SurfaceFormat::R4G4B4A4, 16, 0xF000, 0xF00, 0xF0, 0xF},
	{SurfaceFormat::A1B5G5R5, 16, 0x1F, 0x3E0, 0x7C00, 0x8000},
	{SurfaceFormat::R5G5B5A1, 16, 0xF800, 0x7C0, 0x3E, 0x1},
	{SurfaceFormat::R3G3B2, 8, 0xE0, 0x1C, 0x3, 0},
	{SurfaceFormat::R3G2B3, 8, 0xE0, 0x18, 0x7, 0},
	{SurfaceFormat::A8, 8, 0, 0, 0, 0xFF},
	{SurfaceFormat::A8R3G3B2, 16, 0xE0, 0x1C, 0x3, 0xFF00},
	{SurfaceFormat::A8R3G2B3, 16, 0xE0, 0x18, 0x7, 0xFF00},
	{SurfaceFormat::DXT1, 0, 0, 0, 0, 0},
	{SurfaceFormat::DXT3, 0, 0, 0, 0, 0},
	{SurfaceFormat::DXT5, 0, 0, 0, 0, 0},
	{SurfaceFormat::RGB_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
	{SurfaceFormat::RGBA_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
	{SurfaceFormat::RGB_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
	{SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
	{SurfaceFormat::ETC1_RGB_4BPP, 4, 0, 0, 0, 0},
	{SurfaceFormat::R16F, 16, 0, 0, 0, 0},
	{SurfaceFormat::G16R16F, 32, 0, 0, 0, 0},
	{SurfaceFormat::A16B16G16R16F, 64, 0, 0, 0, 0},
	{SurfaceFormat::R32F, 32, 0, 0, 0, 0},
	{SurfaceFormat::G32R32F, 64, 0, 0, 0, 0},
	{SurfaceFormat::A32B32G32R32F, 128, 0, 0, 0, 0},
	{SurfaceFormat::D32, 32, 0, 0, 0, 0},
	{SurfaceFormat::D24, 24, 0, 0, 0, 0},
	{SurfaceFormat::D16, 16, 0, 0, 0, 0},
	{SurfaceFormat::D24S8, 32, 0, 0, 0, 0},
};

// Must keep the order of FORMATDESC; a new format needs a row at the same position in both tables.
const char* const FORMAT_NAMES[SurfaceFormat::SURFACEFORMAT_COUNT] = {
	"UNKNOWN",
	"R8G8B8",
	"B8G8R8",
	"A8R8G8B8",
	"X8R8G8B8",
	"X8B8G8R8",
	"A8B8G8R8",
	"R5G6B5",
	"R5G5B5",
	"R6G6B6",
	"P4",
	"P8",
	"L8",
	"A8L8",
	"A1R5G5B5",
	"X4R4G4B4",
	"A4R4G4B4",
	"A4B4G4R4",
	"R4G4B4A4",
	"A1B5G5R5",
	"R5G5B5A1",
	"R3G3B2",
	"R3G2B3",
	"A8",
	"A8R3G3B2",
	"A8R3G2B3",
	"DXT1",
	"DXT3",
	"DXT5",
	"RGB_PVRTC_GL_2BPP",
	"RGBA_PVRTC_GL_2BPP",
	"RGB_PVRTC_GL_4BPP",
	"RGBA_PVRTC_GL_4BPP",
	"ETC1_RGB_4BPP",
	"R16F",
	"G16R16F",
	"A16B16G16R16F",
	"R32F",
	"G32R32F",
	"A32B32G32R32F",
	"D32",
	"D24",
	"D16",
	"D24S8",
};

// Channels lie in memory as red, green, blue, alpha whatever the format's name says.
const SurfaceFormatHdrInfo HDR_INFO[6] = {
	{16, {0, -1, -1, -1}},
	{16, {0, 1, -1, -1}},
	{16, {0, 1, 2, 3}},
	{32, {0, -1, -1, -1}},
	{32, {0, 1, -1, -1}},
	{32, {0, 1, 2, 3}},
};

// The row is chosen by a sub-block's three-bit table number and the column by a pixel's two-bit
// index, whose high bit selects the negative half.
const int kModifierTable[8][4] = {
	{2, 8, -2, -8},
	{5, 17, -5, -17},
	{9, 29, -9, -29},
	{13, 42, -13, -42},
	{18, 60, -18, -60},
	{24, 80, -24, -80},
	{33, 106, -33, -106},
	{47, 183, -47, -183},
};

// Reads a three-bit field as a signed number: 3 stays 3, 4 becomes -4 and 7 becomes -1.
const int kLookup[8] = {0, 1, 2, 3, -4, -3, -2, -1};

namespace
{

enum Channel
{
	RED = 0,
	GREEN = 1,
	BLUE = 2,
	ALPHA = 3
};

bool isValidType(int type)
{
	return type >= 0 && type < SurfaceFormat::SURFACEFORMAT_COUNT;
}

// A type outside the table falls back to the UNKNOWN row, so callers get a valid reference for
// whatever value they pass.
const SurfaceFormatDesc& desc(SurfaceFormat::SurfaceFormatType type)
{
	return FORMATDESC[isValidType(type) ? type : SurfaceFormat::UNKNOWN];
}

// Relies on the compressed formats being consecutive in the enum, from DXT1 to ETC1_RGB_4BPP.
bool isCompressedType(SurfaceFormat::SurfaceFormatType type)
{
	return type >= SurfaceFormat::DXT1 && type <= SurfaceFormat::ETC1_RGB_4BPP;
}

// Also a range test: the six float formats must stay together and in the order of HDR_INFO.
bool isFloatType(SurfaceFormat::SurfaceFormatType type)
{
	return type >= SurfaceFormat::R16F && type <= SurfaceFormat::A32B32G32R32F;
}

bool isPalettedType(SurfaceFormat::SurfaceFormatType type)
{
	return type == SurfaceFormat::P4 || type == SurfaceFormat::P8;
}

// Does no range check, so callers must have tested the type with isFloatType first.
const SurfaceFormatHdrInfo& hdrInfo(SurfaceFormat::SurfaceFormatType type)
{
	return HDR_INFO[type - SurfaceFormat::R16F];
}

int bitCount(uint32_t v)
{
	int n = 0;
	// Each round clears the lowest set bit, so the loop runs once per set bit: 0xF800 takes 5
	// rounds.
	for (; v != 0; v &= v - 1)
		++n;
	return n;
}

int lowestBit(uint32_t v)
{
	// An empty mask has no lowest bit and would keep the loop below running forever. The 32 is no
	// usable shift for a 32-bit value, so users of the shift test the mask first.
	if (v == 0)
		return 32;
	int n = 0;
	while ((v & 1u) == 0)
	{
		v >>= 1;
		++n;
	}
	return n;
}

/** Mask, width and position of the four channels of an integer layout. */
struct ChannelLayout
{
	uint32_t mask[4];
	int bits[4];
	int shift[4];

	// The masks in FORMATDESC are contiguous and at most 8 bits wide, which keeps the 8 - bits
	// shifts used with this layout from going negative.
	explicit ChannelLayout(const SurfaceFormatDesc& d)
	{
		const uint32_t masks[4] = {d.redMask, d.greenMask, d.blueMask, d.alphaMask};
		for (int c = 0; c < 4; ++c)
		{
			mask[c] = masks[c];
			bits[c] = bitCount(masks[c]);
			shift[c] = lowestBit(masks[c]);
		}
	}

	/** The channel as an 8-bit value, without replicating its top bits into the low ones. */
	int get8(uint32_t pixel, int c) const
	{
		if (mask[c] == 0)
			return 0;
		// With mask 0xF800 a full red of 31 becomes 31 << 3 = 248, not 255.
		return int(((pixel & mask[c]) >> shift[c]) << (8 - bits[c]));
	}
};

// Assembling the word byte by byte makes the result independent of the host's byte order and of
// the alignment of p. Sizes other than 16, 24 and 32 read a single byte.
uint32_t readLittleEndian(const uint8_t* p, int bits)
{
	switch (bits)
	{
	case 16:
		return uint32_t(p[0]) | uint32_t(p[1]) << 8;
	case 24:
		return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
	case 32:
		return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
	default:
		return p[0];
	}
}

// Writes whole bytes, lowest first; fewer than 8 bits writes nothing.
void writeLittleEndian(uint8_t* p, int bits, uint32_t v)
{
	const int bytes = bits / 8;
	for (int i = 0; i < bytes; ++i)
		p[i] = uint8_t(v >> (8 * i));
}

// Copies through memcpy because pixel data need not be aligned for the element type. The index
// counts elements, not bytes.
float readElement(const uint8_t* p, int bitsPerChannel, int index)
{
	if (bitsPerChannel == 16)
	{
		uint16_t h;
		memcpy(&h, p + 2 * index, 2);
		return halfToFloat(h);
	}
	float f;
	memcpy(&f, p + 4 * index, 4);
	return f;
}

void writeElement(uint8_t* p, int bitsPerChannel, int index, float value)
{
	if (bitsPerChannel == 16)
	{
		const uint16_t h = floatToHalf(value);
		memcpy(p + 2 * index, &h, 2);
	}
	else
	{
		memcpy(p + 4 * index, &value, 4);
	}
}

int floatTo8(float v)
{
	// Written as a negated comparison so that NaN also ends up as 0.
	if (!(v > 0.f))
		return 0;
	if (v >= 1.f)
		return 255;
	// Truncates, so 0.5 gives 127.
	return int(v * 255.f);
}

/** Bits 1 to 5 of a 16-bit colour word expanded by the DXT rule (n * 255 / max). */
void expand565(unsigned c, int* rgb)
{
	rgb[0] = int((c >> 11) & 31) * 255 / 31;
	rgb[1] = int((c >> 5) & 63) * 255 / 63;
	rgb[2] = int(c & 31) * 255 / 31;
}

// Does not mask its arguments, so each must already lie in 0..255 or it spills into the
// neighbouring channel.
uint32_t packArgb(int a, int r, int g, int b)
{
	return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

/** The sixteen 0xAARRGGBB pixels of a DXT block, row by row. */
void decodeDxtBlock(SurfaceFormat::SurfaceFormatType type, const uint8_t* block, uint32_t* out)
{
	// A DXT1 block is just the colour part; DXT3 and DXT5 put 8 bytes of alpha in front of it.
	const uint8_t* colourBlock = type == SurfaceFormat::DXT1 ? block : block + 8;
	DXTColBlock cb;
	memcpy(&cb, colourBlock, sizeof(cb));
	unsigned int colours[4];
	getBlockColorsA8R8G8B8(&cb, colours);
	// A row byte holds four two-bit colour indices, the leftmost pixel in the lowest bits.
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			out[4 * y + x] = colours[(cb.row[y] >> (2 * x)) & 3];

	if (type == SurfaceFormat::DXT3)
	{
		for (int y = 0; y < 4; ++y)
		{
			const unsigned word = unsigned(block[2 * y]) | unsigned(block[2 * y + 1]) << 8;
			for (int x = 0; x < 4; ++x)
			{
				// Multiplying by 17 spreads four bits over the full range: 15 gives 255 and 8
				// gives 136.
				const uint32_t alpha = ((word >> (4 * x)) & 15u) * 17u;
				out[4 * y + x] = (out[4 * y + x] & 0xFFFFFFu) | alpha << 24;
			}
		}
	}
	else if (type == SurfaceFormat::DXT5)
	{
		const int a0 = block[0];
		const int a1 = block[1];
		int table[8];
		table[0] = a0;
		table[1] = a1;
		// The order of the two end values selects the mode. With a0 > a1 there are six steps
		// between them: 255 and 0 give (6 * 255 + 3) / 7 = 219 for entry 2. Otherwise there are
		// four steps, and the last two entries are fixed at 0 and 255.
		if (a0 > a1)
		{
			for (int i = 1; i <= 6; ++i)
				table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
		}
		else
		{
			for (int i = 1; i <= 4; ++i)
				table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
			table[6] = 0;
			table[7] = 255;
		}
		// The sixteen three-bit indices cross byte borders, so the six bytes are first joined into
		// one 48-bit number, lowest byte first.
		uint64_t bits = 0;
		for (int i = 0; i < 6; ++i)
			bits |= uint64_t(block[2 + i]) << (8 * i);
		for (int p = 0; p < 16; ++p)
		{
			const uint32_t alpha = uint32_t(table[(bits >> (3 * p)) & 7u]);
			out[p] = (out[p] & 0xFFFFFFu) | alpha << 24;
		}
	}
}

int clamp255(int v)
{
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

/** The sixteen 0xAARRGGBB pixels of an ETC1 block, row by row (alpha 255). */
void decodeEtc1Block(const uint8_t* block, uint32_t* out)
{
	int base[2][3];
	const bool differential = (block[3] & 2) != 0;
	const bool flip = (block[3] & 1) != 0;
	for (int c = 0; c < 3; ++c)
	{
		if (differential)
		{
			// The second colour is stored as a signed offset from the first. Masking with 31 keeps
			// the sum within five bits, and copying the top bits into the low ones widens it to
			// eight: 16 becomes 128 + 4 = 132.
			const int first = block[c] >> 3;
			const int second = (first + kLookup[block[c] & 7]) & 31;
			base[0][c] = (first << 3) | (first >> 2);
			base[1][c] = (second << 3) | (second >> 2);
		}
		else
		{
			// In the other mode both colours are independent four-bit values, one in each half of
			// the byte.
			base[0][c] = (block[c] >> 4) * 17;
			base[1][c] = (block[c] & 15) * 17;
		}
	}
	const int table[2] = {block[3] >> 5, (block[3] >> 2) & 7};
	// The high and low bits of the indices lie in two separate 16-bit planes, stored high byte
	// first.
	const unsigned msb = unsigned(block[4]) << 8 | block[5];
	const unsigned lsb = unsigned(block[6]) << 8 | block[7];
	for (int y = 0; y < 4; ++y)
	{
		for (int x = 0; x < 4; ++x)
		{
			// Pixel indices run down the columns.
			const int i = 4 * x + y;
			// With flip set the halves lie one above the other, otherwise side by side.
			const int sub = flip ? (y >= 2 ? 1 : 0) : (x >= 2 ? 1 : 0);
			const int index = int(((msb >> i) & 1u) << 1 | ((lsb >> i) & 1u));
			const int modifier = kModifierTable[table[sub]][index];
			// Base plus modifier can leave 0..255, so it is clamped before packing.
			out[4 * y + x] = packArgb(255, clamp255(base[sub][0] + modifier), clamp255(base[sub][1] + modifier),
				clamp255(base[sub][2] + modifier));
		}
	}
}

} // namespace

// Fills the four colours a block's two-bit indices select from. Comparing the raw 16-bit end
// colours picks the mode, so swapping them changes the result even though the colours are the
// same.
void getBlockColorsA8R8G8B8(const DXTColBlock* block, unsigned int* colours)
{
	const unsigned c0 = unsigned(block->col0[0]) | unsigned(block->col0[1]) << 8;
	const unsigned c1 = unsigned(block->col1[0]) | unsigned(block->col1[1]) << 8;
	int a[3];
	int b[3];
	expand565(c0, a);
	expand565(c1, b);
	colours[0] = packArgb(255, a[0], a[1], a[2]);
	colours[1] = packArgb(255, b[0], b[1], b[2]);
	if (c0 > c1)
	{
		// Adding 1 before dividing by 3 rounds to nearest: end values 255 and 0 give 170 here and
		// 85 in the next entry.
		colours[2] = packArgb(255, (2 * a[0] + b[0] + 1) / 3, (2 * a[1] + b[1] + 1) / 3, (2 * a[2] + b[2] + 1) / 3);
		colours[3] = packArgb(255, (a[0] + 2 * b[0] + 1) / 3, (a[1] + 2 * b[1] + 1) / 3, (a[2] + 2 * b[2] + 1) / 3);
	}
	else
	{
		// In this mode there is one midpoint, and index 3 means transparent black, the one entry
		// with alpha 0.
		colours[2] = packArgb(255, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
		colours[3] = 0;
	}
}

// Gives 0 for the DXT formats and UNKNOWN, so sizes of block formats must come from
// getMemoryUsage.
int SurfaceFormat::bitsPerPixel() const
{
	return desc(m_type).bits;
}

bool SurfaceFormat::hasAlpha() const
{
	switch (m_type)
	{
	// Compressed formats have no alpha mask to test and are named here; DXT1 counts because a
	// block can contain transparent pixels.
	case DXT1:
	case DXT3:
	case DXT5:
	case RGBA_PVRTC_GL_2BPP:
	case RGBA_PVRTC_GL_4BPP:
		return true;
	default:
		return desc(m_type).alphaMask != 0;
	}
}

const char* SurfaceFormat::toString() const
{
	return FORMAT_NAMES[isValidType(m_type) ? m_type : UNKNOWN];
}

bool SurfaceFormat::isCompressed() const
{
	return isCompressedType(m_type);
}

bool SurfaceFormat::isFloat() const
{
	return isFloatType(m_type);
}

bool SurfaceFormat::isPaletted() const
{
	return isPalettedType(m_type);
}

// Works in 64 bits so that large dimensions do not overflow the product.
int64_t SurfaceFormat::getMemoryUsage(int width, int height) const
{
	const int64_t w = width;
	const int64_t h = height;
	switch (m_type)
	{
	case DXT1:
		// Partial blocks count as whole ones: 5 x 5 pixels take 2 * 2 blocks of 8 bytes, 32 in
		// total.
		return ((w + 3) / 4) * ((h + 3) / 4) * 8;
	case DXT3:
	case DXT5:
		return ((w + 3) / 4) * ((h + 3) / 4) * 16;
	case RGB_PVRTC_GL_2BPP:
	case RGBA_PVRTC_GL_2BPP:
		// PVRTC has a smallest stored size, so tiny images are charged as 16 x 8 here and 8 x 8 in
		// the 4-bit case, which is 32 bytes either way.
		return (w > 16 ? w : 16) * (h > 8 ? h : 8) * 2 / 8;
	case RGB_PVRTC_GL_4BPP:
	case RGBA_PVRTC_GL_4BPP:
		return (w > 8 ? w : 8) * (h > 8 ? h : 8) * 4 / 8;
	case ETC1_RGB_4BPP:
		return ((w + 3) / 4) * ((h + 3) / 4) * 8;
	default:
		return w * h * bitsPerPixel() / 8;
	}
}

// Converts count consecutive pixels into this object's format. The buffers must not overlap, since
// equal formats are copied with memcpy. Palettes matter for P4 and P8 and may be null.
void SurfaceFormat::copyPixels(void* dstVoid, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
	const SurfaceFormat& srcFormat, const void* srcVoid, const SurfaceFormat& srcPaletteFormat,
	const void* srcPalette, int count) const
{
	if (count <= 0)
		return;
	const SurfaceFormatType dstType = isValidType(m_type) ? m_type : UNKNOWN;
	const SurfaceFormatType srcType = isValidType(srcFormat.type()) ? srcFormat.type() : UNKNOWN;
	uint8_t* dst = static_cast<uint8_t*>(dstVoid);
	const uint8_t* src = static_cast<const uint8_t*>(srcVoid);

	// Equal types are copied bit for bit without looking at the palettes, so indices keep their
	// numbers even if the two palettes differ.
	if (dstType == srcType)
	{
		memcpy(dst, src, size_t(count) * size_t(FORMATDESC[dstType].bits) / 8);
		return;
	}
	// Blocks cannot be handled pixel by pixel; the destination is left untouched.
	if (isCompressedType(dstType) || isCompressedType(srcType))
		return;

	const bool srcPaletted = isPalettedType(srcType) && srcPalette != nullptr;
	const bool dstPaletted = isPalettedType(dstType) && dstPalette != nullptr;
	// For a paletted side the masks describe the palette's entries rather than the pixels. Without
	// a palette the paletted type's own row applies, which has no channels.
	const SurfaceFormatType srcLayoutType = srcPaletted ? srcPaletteFormat.type() : srcType;
	const SurfaceFormatType dstLayoutType = dstPaletted ? dstPaletteFormat.type() : dstType;
	const ChannelLayout srcLayout(desc(srcLayoutType));
	const ChannelLayout dstLayout(desc(dstLayoutType));
	const int srcLayoutBits = desc(srcLayoutType).bits;
	const int dstLayoutBits = desc(dstLayoutType).bits;
	const bool srcFloat = isFloatType(srcType);
	const bool dstFloat = isFloatType(dstType);
	const int srcBits = FORMATDESC[srcType].bits;
	const int dstBits = FORMATDESC[dstType].bits;
	const uint8_t* srcPal = static_cast<const uint8_t*>(srcPalette);
	const uint8_t* dstPal = static_cast<const uint8_t*>(dstPalette);

	// Palette entries as 8-bit channels, computed once for the nearest-colour search.
	int paletteChannels[256][4];
	int paletteSize = 0;
	if (dstPaletted)
	{
		// The palette must really hold 16 or 256 entries, because the loop reads them all.
		paletteSize = dstType == P4 ? 16 : 256;
		for (int i = 0; i < paletteSize; ++i)
		{
			const uint32_t entry = readLittleEndian(dstPal + size_t(i) * dstLayoutBits / 8, dstLayoutBits);
			for (int c = 0; c < 4; ++c)
				paletteChannels[i][c] = dstLayout.get8(entry, c);
		}
	}

	// Positions are counted in bits, since a P4 pixel is half a byte; dividing by 8 gives the byte
	// that contains it.
	size_t srcBit = 0;
	size_t dstBit = 0;
	for (int n = 0; n < count; ++n, srcBit += size_t(srcBits), dstBit += size_t(dstBits))
	{
		const uint8_t* s = src + srcBit / 8;
		uint8_t* d = dst + dstBit / 8;

		// Read the source pixel as four floats or four 8-bit channels.
		float fvalue[4] = {0.f, 0.f, 0.f, 1.f};
		int ivalue[4] = {0, 0, 0, 0};
		if (srcFloat)
		{
			const SurfaceFormatHdrInfo& info = hdrInfo(srcType);
			for (int c = 0; c < 4; ++c)
				if (info.channel[c] >= 0)
					fvalue[c] = readElement(s, info.bitsPerChannel, info.channel[c]);
		}
		else
		{
			uint32_t pixel;
			if (srcPaletted)
			{
				int index;
				if (srcType == P4)
					index = (srcBit % 8 == 0) ? (*s >> 4) & 15 : *s & 15;
				else
					index = *s;
				// The index is scaled by the size of a palette entry: with a 32-bit palette, index
				// 5 starts at byte 20.
				pixel = readLittleEndian(srcPal + size_t(index) * srcLayoutBits / 8, srcLayoutBits);
			}
			else
			{
				pixel = readLittleEndian(s, srcLayoutBits);
			}
			for (int c = 0; c < 4; ++c)
				ivalue[c] = srcLayout.get8(pixel, c);
		}

		if (dstFloat)
		{
			const SurfaceFormatHdrInfo& info = hdrInfo(dstType);
			float out[4];
			for (int c = 0; c < 4; ++c)
			{
				// Float sources pass through unchanged, including values above 1; byte channels
				// are scaled from 0..255 to about 0..1.
				if (srcFloat)
					out[c] = fvalue[c];
				else
					out[c] = srcLayout.mask[c] != 0 ? float(ivalue[c]) * 0.003921569f : 0.f;
			}
			for (int c = 0; c < 4; ++c)
				if (info.channel[c] >= 0)
					writeElement(d, info.bitsPerChannel, info.channel[c], out[c]);
			continue;
		}

		// Integer and paletted targets work on bytes, so float values are clamped to 0..1 and
		// scaled here.
		if (srcFloat)
			for (int c = 0; c < 4; ++c)
				ivalue[c] = floatTo8(fvalue[c]);

		uint32_t value;
		if (dstPaletted)
		{
			int best = 0;
			// Larger than the greatest possible distance, 4 * 255 * 255 = 260100, so the first
			// entry is always accepted.
			int bestSum = 1 << 30;
			for (int i = 0; i < paletteSize; ++i)
			{
				int sum = 0;
				for (int c = 0; c < 4; ++c)
				{
					const int diff = paletteChannels[i][c] - ivalue[c];
					sum += diff * diff;
				}
				// The strict comparison keeps the lowest index among equally near entries; an
				// exact match ends the search.
				if (sum < bestSum)
				{
					bestSum = sum;
					best = i;
					if (sum == 0)
						break;
				}
			}
			value = uint32_t(best);
		}
		else
		{
			// Bits that belong to no channel stay set, so the unused top byte of X8R8G8B8 is
			// written as 0xFF.
			value = 0xFFFFFFFFu;
			for (int c = 0; c < 4; ++c)
			{
				if (dstLayout.mask[c] == 0)
					continue;
				// A channel the source lacks is written at full intensity (opaque for alpha).
				const int v = (srcFloat || srcLayout.mask[c] != 0) ? ivalue[c] : 255;
				// The field starts out as ones and must be cleared before the new bits are merged
				// in. For R5G6B5 a red of 200 becomes 200 >> 3 = 25, placed at bit 11 as 0xC800.
				value &= ~dstLayout.mask[c];
				value |= ((uint32_t(v) >> (8 - dstLayout.bits[c])) << dstLayout.shift[c]) & dstLayout.mask[c];
			}
		}

		// Two pixels share a byte, so one half is replaced and the other kept.
		if (dstBits == 4)
		{
			if (dstBit % 8 == 0)
				*d = uint8_t((*d & 0xF0u) | (value & 15u));
			else
				*d = uint8_t((*d & 0x0Fu) | (value & 15u) << 4);
		}
		else if (dstBits == 8 || dstBits == 16 || dstBits == 24 || dstBits == 32)
		{
			// UNKNOWN has 0 bits and does not get here, so nothing is written for it.
			writeLittleEndian(d, dstBits, value);
		}
	}
}

// Pitches are byte distances between rows. For a DXT source srcPitch is the distance between rows
// of blocks, and for PVRTC and ETC1 it is not used because the data is taken as tightly packed.
void SurfaceFormat::copyPixels(void* dstVoid, int dstPitch, const SurfaceFormat& dstPaletteFormat,
	const void* dstPalette, const SurfaceFormat& srcFormat, const void* srcVoid, int srcPitch,
	const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int width, int height) const
{
	if (width <= 0 || height <= 0)
		return;
	uint8_t* dst = static_cast<uint8_t*>(dstVoid);
	const uint8_t* src = static_cast<const uint8_t*>(srcVoid);
	const SurfaceFormatType srcType = srcFormat.type();
	const SurfaceFormat argb(A8R8G8B8);
	const int dstBytes = bitsPerPixel() / 8;

	switch (srcType)
	{
	case DXT1:
	case DXT3:
	case DXT5:
	{
		const int blockBytes = srcType == DXT1 ? 8 : 16;
		uint32_t pixels[16];
		for (int y = 0; y < height; ++y)
		{
			// Four pixel rows share a row of blocks, so the source advances once every four rows.
			const uint8_t* blockRow = src + ptrdiff_t(srcPitch) * (y / 4);
			uint8_t* d = dst + ptrdiff_t(dstPitch) * y;
			for (int x = 0; x < width; ++x, d += dstBytes)
			{
				// The block is unpacked on entering it and reused for its four pixels. Pixel (5,
				// 6) lies in block column 1, block row 1, at index 4 * 2 + 1 = 9.
				if (x % 4 == 0)
					decodeDxtBlock(srcType, blockRow + ptrdiff_t(blockBytes) * (x / 4), pixels);
				const uint32_t p = pixels[4 * (y % 4) + x % 4];
				uint8_t bytes[4];
				// Puts the pixel into the byte order in which the row overload reads A8R8G8B8,
				// whatever the host's order.
				writeLittleEndian(bytes, 32, p);
				copyPixels(d, dstPaletteFormat, dstPalette, argb, bytes, SurfaceFormat(), nullptr, 1);
			}
		}
		break;
	}
	case RGB_PVRTC_GL_2BPP:
	case RGBA_PVRTC_GL_2BPP:
	case RGB_PVRTC_GL_4BPP:
	case RGBA_PVRTC_GL_4BPP:
	{
		// Into a compressed destination PVRTC data goes only as it is, uploaded unchanged
		// where GL takes it; decoding serves drivers without PVRTC.
		if (isCompressedType(m_type))
			break;
		// A PVRTC pixel blends colours of neighbouring blocks, so the image is decoded as a whole
		// into a temporary buffer with width pixels per row. The source comes without a length;
		// the decoder's own figure is passed, and src must hold that many bytes.
		const PVRTCDecoder decoder(srcFormat, width, height);
		std::vector<uint32_t> pixels(size_t(width) * size_t(height));
		decoder.decode(src, decoder.dataSize(), pixels.data(), pixels.size());
		for (int y = 0; y < height; ++y)
			copyPixels(dst + ptrdiff_t(dstPitch) * y, dstPaletteFormat, dstPalette, argb,
				pixels.data() + size_t(width) * y, SurfaceFormat(), nullptr, width);
		break;
	}
	case ETC1_RGB_4BPP:
	{
		// Partial blocks at the right edge count as whole ones, as GL stores them.
		const int blocksPerRow = (width + 3) / 4;
		uint32_t pixels[16];
		for (int y = 0; y < height; ++y)
		{
			uint8_t* d = dst + ptrdiff_t(dstPitch) * y;
			for (int x = 0; x < width; ++x, d += dstBytes)
			{
				// Blocks follow each other without padding: a width of 10 gives 3 blocks per row,
				// so the second block row starts at byte 24.
				if (x % 4 == 0)
					decodeEtc1Block(src + 8 * (ptrdiff_t(x / 4) + ptrdiff_t(blocksPerRow) * (y / 4)), pixels);
				uint8_t bytes[4];
				writeLittleEndian(bytes, 32, pixels[4 * (y % 4) + x % 4]);
				copyPixels(d, dstPaletteFormat, dstPalette, argb, bytes, SurfaceFormat(), nullptr, 1);
			}
		}
		break;
	}
	default:
		// Uncompressed sources need no unpacking, and the palettes are passed along for the row
		// overload to use.
		for (int y = 0; y < height; ++y)
			copyPixels(dst + ptrdiff_t(dstPitch) * y, dstPaletteFormat, dstPalette, srcFormat,
				src + ptrdiff_t(srcPitch) * y, srcPaletteFormat, srcPalette, width);
		break;
	}
}


} // gr
