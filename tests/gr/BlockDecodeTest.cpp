#include <gr/SurfaceFormat.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using gr::SurfaceFormat;

/** Decodes a block-compressed source into A8R8G8B8 pixels, row by row. */
std::vector<uint32_t> decode(SurfaceFormat::SurfaceFormatType type, const std::vector<uint8_t>& src, int srcPitch,
	int width, int height)
{
	std::vector<uint32_t> out(size_t(width * height), 0xDEADBEEF);
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(out.data(), width * 4, SurfaceFormat(), nullptr, type,
		src.data(), srcPitch, SurfaceFormat(), nullptr, width, height);
	return out;
}

TEST(BlockDecodeTest, DxtColourBlockExpandsWithIntegerDivision)
{
	struct Case
	{
		gr::DXTColBlock block;
		unsigned int colours[4];
	};
	const Case cases[] = {
		// Red 16 of 31 expands to 131; colour0 > colour1 gives two blends.
		{{{0x00, 0x80}, {0x00, 0x00}, {0, 0, 0, 0}}, {0xFF830000, 0xFF000000, 0xFF570000, 0xFF2C0000}},
		{{{0xFF, 0xFF}, {0x00, 0x00}, {0, 0, 0, 0}}, {0xFFFFFFFF, 0xFF000000, 0xFFAAAAAA, 0xFF555555}},
		// colour0 <= colour1: the mean and transparent black.
		{{{0x00, 0x00}, {0xFF, 0xFF}, {0, 0, 0, 0}}, {0xFF000000, 0xFFFFFFFF, 0xFF7F7F7F, 0x00000000}},
	};
	for (const Case& c : cases)
	{
		unsigned int colours[4] = {1, 1, 1, 1};
		gr::getBlockColorsA8R8G8B8(&c.block, colours);
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(c.colours[i], colours[i]) << "colour " << i;
	}
}

TEST(BlockDecodeTest, Dxt1WithEqualColoursHasTransparentBlackAtIndexThree)
{
	// Pixel row 0 uses indices 0, 1, 2, 3; the other rows index 0.
	const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};
	const std::vector<uint32_t> pixels = decode(SurfaceFormat::DXT1, block, 8, 4, 4);
	const uint32_t red = 0xFFFF0000;
	EXPECT_EQ((std::vector<uint32_t>{red, red, red, 0x00000000}), std::vector<uint32_t>(pixels.begin(), pixels.begin() + 4));
	for (size_t i = 4; i < pixels.size(); ++i)
		EXPECT_EQ(red, pixels[i]) << i;
}

TEST(BlockDecodeTest, Dxt3ReplacesAlphaWithExplicitNibbles)
{
	std::vector<uint8_t> block = {0x10, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	const uint8_t white[8] = {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0};
	block.insert(block.end(), white, white + 8);
	const std::vector<uint32_t> pixels = decode(SurfaceFormat::DXT3, block, 16, 4, 4);
	EXPECT_EQ((std::vector<uint32_t>{0x00FFFFFF, 0x11FFFFFF, 0x22FFFFFF, 0xFFFFFFFF}),
		std::vector<uint32_t>(pixels.begin(), pixels.begin() + 4));
	for (size_t i = 4; i < pixels.size(); ++i)
		EXPECT_EQ(0xFFFFFFFFu, pixels[i]) << i;
}

TEST(BlockDecodeTest, Dxt5InterpolatesAlphaInBothModes)
{
	struct Case
	{
		uint8_t alphaBlock[8];
		int alpha[16];
	};
	const Case cases[] = {
		// a0 > a1: six interpolated values. Pixels 0 to 3 use indices 0, 1, 2 and 7.
		{{255, 0, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00},
			{255, 0, 219, 36, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
		// a0 <= a1: four interpolated values, then 0 and 255. Pixels 12 to 15 use indices 2, 5, 6 and 7.
		{{0, 255, 0x00, 0x00, 0x00, 0x00, 0xA0, 0xFA}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 51, 204, 0, 255}},
	};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> block(c.alphaBlock, c.alphaBlock + 8);
		const uint8_t grey[8] = {0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0};
		block.insert(block.end(), grey, grey + 8);
		const std::vector<uint32_t> pixels = decode(SurfaceFormat::DXT5, block, 16, 4, 4);
		for (int i = 0; i < 16; ++i)
		{
			EXPECT_EQ(uint32_t(c.alpha[i]), pixels[size_t(i)] >> 24) << "pixel " << i;
			EXPECT_EQ(0x838183u, pixels[size_t(i)] & 0xFFFFFFu) << "pixel " << i;
		}
	}
}

std::vector<uint8_t> solidDxt1(uint16_t colour)
{
	return {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour), uint8_t(colour >> 8), 0, 0, 0, 0};
}

TEST(BlockDecodeTest, DxtPitchIsTheDistanceBetweenBlockRows)
{
	// 8x8 pixels: two rows of two blocks, each block row padded to 24 bytes.
	const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
	std::vector<uint8_t> src;
	for (int row = 0; row < 2; ++row)
	{
		for (int col = 0; col < 2; ++col)
		{
			const std::vector<uint8_t> block = solidDxt1(colours[2 * row + col]);
			src.insert(src.end(), block.begin(), block.end());
		}
		src.insert(src.end(), 8, 0xCC);
	}
	const std::vector<uint32_t> pixels = decode(SurfaceFormat::DXT1, src, 24, 8, 8);
	const uint32_t expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(expected[2 * (y / 4) + x / 4], pixels[size_t(8 * y + x)]) << x << "," << y;
}

struct Etc1Case
{
	uint8_t block[8];
	// Expected colours (0xRRGGBB) of the sixteen pixels, row by row.
	uint32_t rgb[16];
};

TEST(BlockDecodeTest, Etc1DecodesIndividualAndDifferentialBlocks)
{
	const Etc1Case cases[] = {
		// Individual mode, side-by-side halves: base 0x88 with table 0 and 0x44 with table 1, all
		// modifiers +a except pixel (1, 2), whose index 3 takes -b of table 0 (-8).
		{{0x84, 0x84, 0x84, 0x04, 0x00, 0x40, 0x00, 0x40},
			{0x8A8A8A, 0x8A8A8A, 0x494949, 0x494949, 0x8A8A8A, 0x8A8A8A, 0x494949, 0x494949, 0x8A8A8A, 0x808080,
				0x494949, 0x494949, 0x8A8A8A, 0x8A8A8A, 0x494949, 0x494949}},
		// Differential mode, flipped (top and bottom halves): base (132, 255, 0) with table 7 and
		// base + (3, -4, 0) = (156, 222, 0) with table 2; modifiers +b, except pixel (3, 0) whose
		// index 2 takes -a of table 7 (-47). Results are clamped to 0..255.
		{{0x83, 0xFC, 0x00, 0xEB, 0x10, 0x00, 0xEF, 0xFF},
			{0xFFFFB7, 0xFFFFB7, 0xFFFFB7, 0x55D000, 0xFFFFB7, 0xFFFFB7, 0xFFFFB7, 0xFFFFB7, 0xB9FB1D, 0xB9FB1D,
				0xB9FB1D, 0xB9FB1D, 0xB9FB1D, 0xB9FB1D, 0xB9FB1D, 0xB9FB1D}},
	};
	for (const Etc1Case& c : cases)
	{
		const std::vector<uint32_t> pixels =
			decode(SurfaceFormat::ETC1_RGB_4BPP, std::vector<uint8_t>(c.block, c.block + 8), 0, 4, 4);
		for (int i = 0; i < 16; ++i)
			EXPECT_EQ(0xFF000000u | c.rgb[i], pixels[size_t(i)]) << "pixel " << i % 4 << "," << i / 4;
	}
}

TEST(BlockDecodeTest, Etc1PartialBlocksCountAsWholeBlocksInARow)
{
	// 6x6 pixels are 2x2 blocks; block k is a solid grey of (k + 1) * 17, plus table 0's +2.
	std::vector<uint8_t> src;
	for (int k = 0; k < 4; ++k)
	{
		const uint8_t level = uint8_t((k + 1) * 0x11);
		const uint8_t block[8] = {level, level, level, 0x00, 0, 0, 0, 0};
		src.insert(src.end(), block, block + 8);
	}
	ASSERT_EQ(size_t(SurfaceFormat(SurfaceFormat::ETC1_RGB_4BPP).getMemoryUsage(6, 6)), src.size());
	const std::vector<uint32_t> pixels = decode(SurfaceFormat::ETC1_RGB_4BPP, src, 0, 6, 6);
	for (int y = 0; y < 6; ++y)
	{
		for (int x = 0; x < 6; ++x)
		{
			const uint32_t grey = uint32_t((2 * (y / 4) + x / 4 + 1) * 17 + 2);
			EXPECT_EQ(0xFF000000u | grey * 0x010101u, pixels[size_t(6 * y + x)]) << x << "," << y;
		}
	}
}

TEST(BlockDecodeTest, PvrtcSourcesLeaveACompressedDestinationUntouched)
{
	const std::vector<uint8_t> src(32, 0x55);
	for (SurfaceFormat::SurfaceFormatType type : {SurfaceFormat::RGBA_PVRTC_GL_4BPP, SurfaceFormat::RGB_PVRTC_GL_2BPP,
		SurfaceFormat::DXT1, SurfaceFormat::ETC1_RGB_4BPP})
	{
		std::vector<uint8_t> dst(32, 0xEE);
		SurfaceFormat(type).copyPixels(dst.data(), 8, SurfaceFormat(), nullptr, SurfaceFormat::RGBA_PVRTC_GL_4BPP,
			src.data(), 0, SurfaceFormat(), nullptr, 4, 4);
		EXPECT_EQ(std::vector<uint8_t>(32, 0xEE), dst) << SurfaceFormat(type).toString();
	}
}

TEST(BlockDecodeTest, BlocksConvertIntoTheDestinationFormat)
{
	const std::vector<uint8_t> block = solidDxt1(0xF800);
	uint16_t out[16];
	SurfaceFormat(SurfaceFormat::R5G6B5).copyPixels(out, 8, SurfaceFormat(), nullptr, SurfaceFormat::DXT1, block.data(), 8,
		SurfaceFormat(), nullptr, 4, 4);
	for (uint16_t p : out)
		EXPECT_EQ(0xF800, p);
}

} // namespace
