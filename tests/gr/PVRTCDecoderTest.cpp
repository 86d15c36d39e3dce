#include <gr/GraphicsException.h>
#include <gr/PVRTCDecoder.h>
#include <gr/SurfaceFormat.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace
{

using gr::PVRTCDecoder;
using gr::SurfaceFormat;

const SurfaceFormat::SurfaceFormatType RGB4 = SurfaceFormat::RGB_PVRTC_GL_4BPP;
const SurfaceFormat::SurfaceFormatType RGBA4 = SurfaceFormat::RGBA_PVRTC_GL_4BPP;
const SurfaceFormat::SurfaceFormatType RGB2 = SurfaceFormat::RGB_PVRTC_GL_2BPP;
const SurfaceFormat::SurfaceFormatType RGBA2 = SurfaceFormat::RGBA_PVRTC_GL_2BPP;

// The colour word of a block: colour B in the high half, colour A in the low half, and
// bit 0 the mode (punch-through at 4 bpp, interpolated modulation at 2 bpp).
uint32_t opaqueA(uint32_t r5, uint32_t g5, uint32_t b4)
{
	return 0x8000u | r5 << 10 | g5 << 5 | b4 << 1;
}

uint32_t translucentA(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b3)
{
	return a3 << 12 | r4 << 8 | g4 << 4 | b3 << 1;
}

uint32_t opaqueB(uint32_t r5, uint32_t g5, uint32_t b5)
{
	return (0x8000u | r5 << 10 | g5 << 5 | b5) << 16;
}

uint32_t translucentB(uint32_t a3, uint32_t r4, uint32_t g4, uint32_t b4)
{
	return (a3 << 12 | r4 << 8 | g4 << 4 | b4) << 16;
}

const uint32_t MODE = 1;

void appendBlock(std::vector<uint8_t>& data, uint32_t modulation, uint32_t colour)
{
	for (uint32_t word : {modulation, colour})
		for (int i = 0; i < 4; ++i)
			data.push_back(uint8_t(word >> (8 * i)));
}

/** An image whose blocks are all the same, exactly as large as the format's size table says. */
std::vector<uint8_t> solidImage(SurfaceFormat::SurfaceFormatType type, int width, int height, uint32_t modulation,
	uint32_t colour)
{
	std::vector<uint8_t> data;
	const size_t bytes = size_t(SurfaceFormat(type).getMemoryUsage(width, height));
	while (data.size() < bytes)
		appendBlock(data, modulation, colour);
	return data;
}

std::vector<uint32_t> decode(SurfaceFormat::SurfaceFormatType type, int width, int height, const std::vector<uint8_t>& data)
{
	std::vector<uint32_t> out(size_t(width) * size_t(height), 0xDEADBEEF);
	PVRTCDecoder(type, width, height).decode(data.data(), data.size(), out.data(), out.size());
	return out;
}

/** Red, green or blue of 5 bits widened to 8 by repeating its top bits. */
uint32_t widen5(uint32_t v)
{
	return v << 3 | v >> 2;
}

TEST(PVRTCDecoderTest, SolidBlocksDecodeToTheirColour)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		int width;
		int height;
		uint32_t modulation;
		uint32_t colour;
		uint32_t argb;
	};
	const Case cases[] = {
		// Opaque A: red 31, green 16 -> 132, blue 8 of 4 bits -> 17 of 5 -> 140.
		{RGBA4, 8, 8, 0x00000000, opaqueA(31, 16, 8) | opaqueB(0, 0, 0), 0xFFFF848C},
		// Every value 3 picks opaque B: red 2 -> 16, green 31 -> 255.
		{RGBA4, 16, 8, 0xFFFFFFFF, opaqueA(31, 31, 15) | opaqueB(2, 31, 0), 0xFF10FF00},
		// Translucent A: alpha 4 of 3 bits -> 8 of 4 -> 136; red 8 of 4 -> 17 -> 140;
		// green 2 -> 4 -> 33; blue 5 of 3 -> 22 of 5 -> 181.
		{RGBA4, 8, 16, 0x00000000, translucentA(4, 8, 2, 5), 0x888C21B5},
		{RGB4, 8, 8, 0x00000000, translucentA(4, 8, 2, 5), 0xFF8C21B5},
		// Translucent B: alpha 7 -> 14 -> 238 (never quite opaque); blue 1 of 4 -> 2 -> 16.
		{RGBA4, 8, 8, 0xFFFFFFFF, translucentB(7, 15, 0, 1), 0xEEFF0010},
		// Value 1 is 3/8 of B: white 31 * 3 / 8 = 11.625 -> 95 over black.
		{RGBA4, 8, 8, 0x55555555, opaqueA(0, 0, 0) | opaqueB(31, 31, 31), 0xFF5F5F5F},
		// Value 2 is 5/8 of B: 19.375 -> 159.
		{RGB4, 8, 8, 0xAAAAAAAA, opaqueA(0, 0, 0) | opaqueB(31, 31, 31), 0xFF9F9F9F},
		// 2 bpp, one bit a pixel: 0 is A, 1 is B.
		{RGBA2, 16, 8, 0x00000000, opaqueA(31, 16, 8) | opaqueB(2, 31, 0), 0xFFFF848C},
		{RGB2, 32, 16, 0xFFFFFFFF, opaqueA(31, 16, 8) | opaqueB(2, 31, 0), 0xFF10FF00},
		{RGBA2, 16, 8, 0xFFFFFFFF, opaqueA(31, 16, 8) | translucentB(2, 0, 15, 0), 0x4400FF00},
		// 2 bpp interpolated, every stored value 3: the filled pixels are B too.
		{RGBA2, 16, 16, 0xFFFFFFFF, opaqueA(31, 16, 8) | opaqueB(2, 31, 0) | MODE, 0xFF10FF00},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << SurfaceFormat(c.type).toString() << " " << c.width << "x" << c.height
			<< " colour word " << std::hex << c.colour);
		const std::vector<uint32_t> pixels = decode(c.type, c.width, c.height, solidImage(c.type, c.width, c.height,
			c.modulation, c.colour));
		for (size_t i = 0; i < pixels.size(); ++i)
			ASSERT_EQ(c.argb, pixels[i]) << "pixel " << i % size_t(c.width) << "," << i / size_t(c.width);
	}
}

TEST(PVRTCDecoderTest, PunchThroughModeHalvesAndClearsAlpha)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		uint32_t mode;
		uint32_t argb[4];
	};
	// A red, B blue; pixels 0 to 3 of the first row take the values 0, 1, 2, 3.
	const Case cases[] = {
		// Weights 0, 3/8, 5/8, 1: 31 * 5 / 8 -> 159, 31 * 3 / 8 -> 95.
		{RGBA4, 0, {0xFFFF0000, 0xFF9F005F, 0xFF5F009F, 0xFF0000FF}},
		// Punch-through: 1 and 2 are both halves (15.5 -> 127), 2 with alpha 0.
		{RGBA4, MODE, {0xFFFF0000, 0xFF7F007F, 0x007F007F, 0xFF0000FF}},
		// An RGB texture stays opaque.
		{RGB4, MODE, {0xFFFF0000, 0xFF7F007F, 0xFF7F007F, 0xFF0000FF}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << SurfaceFormat(c.type).toString() << " mode " << c.mode);
		const std::vector<uint32_t> pixels = decode(c.type, 8, 8,
			solidImage(c.type, 8, 8, 0xE4, opaqueA(31, 0, 0) | opaqueB(0, 0, 31) | c.mode));
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(c.argb[x % 4], pixels[size_t(x)]) << "pixel " << x;
		EXPECT_EQ(0xFFFF0000u, pixels[8 * 5 + 3]);
	}
}

TEST(PVRTCDecoderTest, ColoursBlendBilinearlyBetweenBlockCentresAndWrapAround)
{
	struct Pin
	{
		int x;
		int y;
		uint32_t red;
	};
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		int width;
		int height;
		uint32_t modulation;
		std::vector<Pin> pins;
	};
	// Two by two blocks: the left column's A is black, the right column's A red 31. A
	// block's colour holds exactly at (width / 2, 2) inside it; between two such points the
	// colour moves linearly, and past the image edge it blends with the far side.
	const Case cases[] = {
		// 4 bpp: red 31 * f / 4 at f = 1, 2, 3 -> 7.75, 15.5, 23.25 -> 63, 127, 191.
		{RGB4, 8, 8, 0x00000000,
			{{2, 2, 0}, {3, 2, 63}, {4, 2, 127}, {5, 2, 191}, {6, 2, 255}, {7, 2, 191}, {0, 2, 127}, {1, 2, 63},
				{4, 0, 127}, {6, 7, 255}, {3, 5, 63}}},
		// 2 bpp: steps of 8 pixels, red 31 * f / 8 at f = 1, 2, 4, 6 -> 31, 63, 127, 191.
		{RGB2, 16, 8, 0x00000000,
			{{4, 2, 0}, {5, 2, 31}, {6, 2, 63}, {8, 2, 127}, {12, 2, 255}, {14, 1, 191}, {0, 6, 127}, {2, 3, 63}}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(SurfaceFormat(c.type).toString());
		// Stored order (0,0), (0,1), (1,0), (1,1).
		std::vector<uint8_t> data;
		for (uint32_t red : {0u, 0u, 31u, 31u})
			appendBlock(data, c.modulation, opaqueA(red, 0, 0));
		const std::vector<uint32_t> pixels = decode(c.type, c.width, c.height, data);
		for (const Pin& pin : c.pins)
			EXPECT_EQ(0xFF000000u | pin.red << 16, pixels[size_t(pin.y * c.width + pin.x)]) << pin.x << "," << pin.y;
	}
}

TEST(PVRTCDecoderTest, BlocksAreStoredInMortonOrder)
{
	struct Block
	{
		int x;
		int y;
	};
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		int width;
		int height;
		std::vector<Block> order;
	};
	// Bits of y and x interleave, y lowest; a longer side's extra bits come on top.
	const Case cases[] = {
		{RGBA4, 8, 8, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
		{RGBA4, 16, 8, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
		{RGBA4, 8, 16, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}}},
		{RGB2, 32, 8, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
		{RGBA4, 16, 16, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3},
			{2, 0}, {2, 1}, {3, 0}, {3, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << SurfaceFormat(c.type).toString() << " " << c.width << "x" << c.height);
		// The n-th stored block has red 2n (opaque A, all pixels A).
		std::vector<uint8_t> data;
		for (size_t n = 0; n < c.order.size(); ++n)
			appendBlock(data, 0, opaqueA(uint32_t(2 * n), 0, 0));
		const std::vector<uint32_t> pixels = decode(c.type, c.width, c.height, data);
		const int blockWidth = c.type == RGB2 ? 8 : 4;
		for (size_t n = 0; n < c.order.size(); ++n)
		{
			const int x = c.order[n].x * blockWidth + blockWidth / 2;
			const int y = c.order[n].y * 4 + 2;
			EXPECT_EQ(0xFF000000u | widen5(uint32_t(2 * n)) << 16, pixels[size_t(y * c.width + x)]) << "block " << n;
		}
	}
}

TEST(PVRTCDecoderTest, TwoBitInterpolatedModeFillsTheUnstoredPixels)
{
	struct Case
	{
		const char* fill;
		uint32_t modulation;
		uint32_t grey[2][4];
	};
	// A black, B white. Stored pixels are those with x + y even, two bits each: rows 0 and
	// 2 hold 3 (white), rows 1 and 3 hold 0 (black). Bit 0 and bit 20 choose the filling:
	// 0 and any, both neighbour pairs; 1 and 0, left and right; 1 and 1, above and below.
	// The values holding those bits then repeat their high bit. A mean of 4/8 is 127.
	const Case cases[] = {
		// Value 0 is 2 (becomes 3).
		{"both", 0x00FF00FE, {{255, 127, 255, 127}, {127, 0, 127, 0}}},
		// Value 10, at (4, 2), is 2 (becomes 3).
		{"horizontal", 0x00EF00FF, {{255, 255, 255, 255}, {0, 0, 0, 0}}},
		{"vertical", 0x00FF00FF, {{255, 0, 255, 0}, {255, 0, 255, 0}}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.fill);
		const std::vector<uint32_t> pixels = decode(RGBA2, 16, 8,
			solidImage(RGBA2, 16, 8, c.modulation, opaqueA(0, 0, 0) | opaqueB(31, 31, 31) | MODE));
		for (int y = 0; y < 8; ++y)
		{
			for (int x = 0; x < 16; ++x)
			{
				const uint32_t grey = c.grey[y % 2][x % 4];
				EXPECT_EQ(0xFF000000u | grey * 0x010101u, pixels[size_t(y * 16 + x)]) << x << "," << y;
			}
		}
	}
}

TEST(PVRTCDecoderTest, SizesBelowTheMinimumDecodeTheTopLeftOfTwoByTwoBlocks)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		int width;
		int height;
		int fullWidth;
		int fullHeight;
	};
	const Case cases[] = {
		{RGBA4, 4, 4, 8, 8},
		{RGBA4, 2, 8, 8, 8},
		{RGB4, 1, 1, 8, 8},
		{RGBA2, 8, 4, 16, 8},
		{RGB2, 16, 2, 16, 8},
		{RGBA2, 1, 1, 16, 8},
		{RGBA2, 4, 16, 16, 16},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << SurfaceFormat(c.type).toString() << " " << c.width << "x" << c.height);
		const PVRTCDecoder decoder(c.type, c.width, c.height);
		ASSERT_EQ(size_t(SurfaceFormat(c.type).getMemoryUsage(c.width, c.height)), decoder.dataSize());
		// Distinct blocks of varied modulation, in all modes.
		std::vector<uint8_t> data;
		for (size_t n = 0; n * 8 < decoder.dataSize(); ++n)
			appendBlock(data, 0x9C3A61E5u * uint32_t(n + 1), opaqueA(uint32_t(5 * n), 31, 3) |
				translucentB(uint32_t(n), 7, uint32_t(n), 12) | uint32_t(n % 2));
		ASSERT_EQ(decoder.dataSize(), data.size());
		const std::vector<uint32_t> small = decode(c.type, c.width, c.height, data);
		const std::vector<uint32_t> full = decode(c.type, c.fullWidth, c.fullHeight, data);
		for (int y = 0; y < c.height; ++y)
			for (int x = 0; x < c.width; ++x)
				EXPECT_EQ(full[size_t(y * c.fullWidth + x)], small[size_t(y * c.width + x)]) << x << "," << y;
	}
}

TEST(PVRTCDecoderTest, BadSizesAndShortBuffersAreRefused)
{
	struct Case
	{
		const char* what;
		SurfaceFormat::SurfaceFormatType type;
		int width;
		int height;
		size_t srcBytes;
		size_t outPixels;
	};
	const Case cases[] = {
		{"truncated 4 bpp", RGBA4, 8, 8, 31, 64},
		{"truncated 2 bpp", RGB2, 32, 32, 255, 1024},
		{"truncated below the minimum", RGBA2, 4, 4, 16, 16},
		{"no data", RGB4, 8, 8, 0, 64},
		{"output too small", RGBA4, 16, 8, 64, 127},
		{"not a power of two", RGBA4, 12, 8, 64, 96},
		{"zero width", RGBA4, 0, 8, 32, 64},
		{"negative height", RGB2, 16, -8, 32, 128},
		{"too large", RGBA4, 65536, 8, 1 << 20, 1 << 20},
		{"not PVRTC", SurfaceFormat::DXT1, 8, 8, 64, 64},
		{"not PVRTC either", SurfaceFormat::ETC1_RGB_4BPP, 8, 8, 64, 64},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Buffers exactly as large as claimed: any read or write past them shows.
		const std::vector<uint8_t> src(c.srcBytes, 0x5A);
		std::vector<uint32_t> out(c.outPixels);
		EXPECT_THROW(PVRTCDecoder(c.type, c.width, c.height).decode(src.data(), src.size(), out.data(), out.size()),
			gr::GraphicsException);
	}
	std::vector<uint32_t> out(64);
	EXPECT_THROW(PVRTCDecoder(RGBA4, 8, 8).decode(nullptr, 32, out.data(), out.size()), gr::GraphicsException);
}

TEST(PVRTCDecoderTest, SurfaceConversionDecodesIntoAnyUncompressedFormat)
{
	// Opaque A: red 255, green 132, blue 140.
	const std::vector<uint8_t> data = solidImage(RGBA4, 8, 8, 0, opaqueA(31, 16, 8));
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		std::vector<uint8_t> pixel;
	};
	const Case cases[] = {
		{SurfaceFormat::A8B8G8R8, {0xFF, 0x84, 0x8C, 0xFF}},
		{SurfaceFormat::A8R8G8B8, {0x8C, 0x84, 0xFF, 0xFF}},
		// 31 << 11 | (132 >> 2) << 5 | 140 >> 3, little-endian.
		{SurfaceFormat::R5G6B5, {0x31, 0xFC}},
		{SurfaceFormat::B8G8R8, {0xFF, 0x84, 0x8C}},
	};
	for (const Case& c : cases)
	{
		const SurfaceFormat format(c.type);
		SCOPED_TRACE(format.toString());
		const int bytes = format.bitsPerPixel() / 8;
		// A pitch wider than the row: the gap must stay as it was.
		const int pitch = 8 * bytes + 3;
		std::vector<uint8_t> out(size_t(pitch) * 8, 0xEE);
		format.copyPixels(out.data(), pitch, SurfaceFormat(), nullptr, SurfaceFormat(RGBA4), data.data(), 0,
			SurfaceFormat(), nullptr, 8, 8);
		for (int y = 0; y < 8; ++y)
		{
			for (int x = 0; x < 8; ++x)
				EXPECT_EQ(c.pixel, std::vector<uint8_t>(out.begin() + y * pitch + x * bytes,
					out.begin() + y * pitch + (x + 1) * bytes)) << x << "," << y;
			EXPECT_EQ(0xEE, out[size_t(y * pitch + 8 * bytes)]);
		}
	}
}

TEST(PVRTCDecoderTest, SurfaceConversionRefusesSizesPvrtcCannotStore)
{
	const std::vector<uint8_t> data(256, 0);
	std::vector<uint32_t> out(12 * 8);
	EXPECT_THROW(SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(out.data(), 12 * 4, SurfaceFormat(), nullptr,
		SurfaceFormat(RGB4), data.data(), 0, SurfaceFormat(), nullptr, 12, 8), gr::GraphicsException);
}

} // namespace
