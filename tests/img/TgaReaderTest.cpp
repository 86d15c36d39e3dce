/*
 * Feeds hand-built TGA bytes to the image reader and checks the decoded pixels, the error text or
 * the reported source format. The files are either a bare 18-byte header plus literal pixel data,
 * or the output of tgaFile with single fields overwritten. Decoding goes through readArgb,
 * readError and readImage, so each case gets a fresh stream and reader.
 */
#include "ImageWriters.h"
#include "Pictures.h"
#include "ReadImage.h"
#include <gtest/gtest.h>

namespace
{

using namespace imgtest;

/** An 18-byte header for a true-colour or grey image without colour map or ID. */
std::string header(int imageType, int width, int height, int depth, int descriptor)
{
	// Zeroed bytes already mean no ID and no colour map, so only five fields need setting.
	std::string h(18, '\0');
	h[2] = char(imageType);
	setU16(h, 12, width);
	setU16(h, 14, height);
	h[16] = char(depth);
	h[17] = char(descriptor);
	return h;
}

// The alpha is FF throughout because 24-bit pixels store none and are expected to read back
// opaque.
const uint32_t A = 0xFF112233u, B = 0xFF445566u, C = 0xFF778899u, D = 0xFFAABBCCu, E = 0xFFDDEEFFu;

std::string px(uint32_t c)
{
	return packPixel(c, gr::SurfaceFormat::R8G8B8);
}

// Count bytes hold the length minus one, with bit 7 marking a run: 0x83 repeats one pixel 4 times,
// 0x04 precedes 5 raw pixels. In the 5-wide case 0x89 asks for 10 pixels with 3 left in the row,
// so the other 7 are dropped and 0x84 starts the second row. An overlong raw packet must still be
// consumed whole, or D would be taken for a count byte.
TEST(TgaReaderTest, RunLengthPacketsStopAtTheRowEnd)
{
	const struct
	{
		const char* name;
		int width;
		int height;
		std::string packets;
		std::vector<uint32_t> expected;
	} cases[] = {
		{"run of 4", 4, 1, "\x83" + px(A), {A, A, A, A}},
		{"run of 10 three pixels before the end", 5, 2,
			"\x01" + px(A) + px(B) + "\x89" + px(C) + "\x84" + px(D), {A, B, C, C, C, D, D, D, D, D}},
		{"raw 5 two pixels before the end", 4, 2,
			"\x81" + px(A) + std::string("\x04") + px(B) + px(C) + px(D) + px(E) + px(A) + "\x83" + px(E),
			{A, A, B, C, E, E, E, E}},
		{"raw then run", 3, 1, std::string("\x00", 1) + px(B) + "\x81" + px(D), {B, D, D}},
	};
	for (const auto& c : cases)
	{
		const std::string bytes = header(10, c.width, c.height, 24, 0x20) + c.packets;
		EXPECT_EQ(c.expected, readArgb(bytes, io::FILEFORMAT_TGA)) << c.name;
	}
}

TEST(TgaReaderTest, DescriptorBitFiveChoosesTheFirstStoredRow)
{
	const std::string rows = px(A) + px(B) + px(C) + px(D);
	// Without bit 5 the first stored row, A and B, is the bottom one, so it comes out last.
	EXPECT_EQ((std::vector<uint32_t>{C, D, A, B}), readArgb(header(2, 2, 2, 24, 0x00) + rows, io::FILEFORMAT_TGA));
	EXPECT_EQ((std::vector<uint32_t>{A, B, C, D}), readArgb(header(2, 2, 2, 24, 0x20) + rows, io::FILEFORMAT_TGA));
}

TEST(TgaReaderTest, MalformedFilesGiveTheirMessage)
{
	TgaLayout mapped;
	mapped.depth = 8;
	mapped.mapBits = 24;
	const std::string good = tgaFile(referencePicture(), mapped);
	// Works on a copy, so each case departs from the valid file in one field.
	auto patched = [&](size_t offset, int value) {
		std::string b = good;
		b[offset] = char(value);
		return b;
	};
	auto patched16 = [&](size_t offset, unsigned value) {
		std::string b = good;
		setU16(b, offset, value);
		return b;
	};
	// The 12 zero bytes are the 4 pixels in full, leaving the map type as the one thing wrong.
	std::string typeWithoutMap = header(2, 2, 2, 24, 0) + std::string(12, '\0');
	typeWithoutMap[1] = 1;
	// One row of 4 pixels, for which the two short packet cases supply too few bytes.
	const std::string rle = header(10, 4, 1, 24, 0x20);

	const struct
	{
		const char* name;
		std::string bytes;
		std::string expected;
	} cases[] = {
		{"300 map entries", patched16(5, 300), streamMessage("Invalid color map length in {}")},
		{"first entry 1", patched16(3, 1), streamMessage("Invalid color map length in {}")},
		{"map type 1 without map", typeWithoutMap, streamMessage("Invalid color map type in {}")},
		{"map type 2", patched(1, 2), streamMessage("Invalid bits per pixel in {}")},
		{"15-bit pixels", patched(16, 15), streamMessage("Invalid bits per pixel in {}")},
		{"40-bit pixels", patched(16, 40), streamMessage("Invalid bits per pixel in {}")},
		{"descriptor bit 6", patched(17, 0x40), streamMessage("Invalid bits per pixel in {}")},
		{"descriptor bit 7", patched(17, 0x80), streamMessage("Invalid bits per pixel in {}")},
		{"run-length without depth", header(10, 2, 2, 0, 0), streamMessage("RLE Targa ({}) not supported with 4-bit images")},
		{"8-bit map entries", patched(7, 8), streamMessage("Invalid color map entry size (8) in {}")},
		{"no image data", patched(2, 0), streamMessage("Unsupported Targa image type (0) in {}")},
		{"zero width", patched16(12, 0), streamMessage("Image {} has invalid size (0 x 2)")},
		{"short header", good.substr(0, 17), streamMessage("Failed to read 18 bytes from {}")},
		{"short map", good.substr(0, 25), streamMessage("Failed to read 12 bytes from {}")},
		{"short rows", good.substr(0, good.size() - 1), streamMessage("Failed to read 4 bytes from {}")},
		{"short raw packet", rle + "\x03" + px(A) + px(B), streamMessage("Failed to read 12 bytes from {}")},
		{"short run packet", rle + "\x81" + px(A) + "\x81", streamMessage("Failed to read 3 bytes from {}")},
	};
	for (const auto& c : cases)
	{
		// Reset per case, so a file that reads without an exception fails both checks.
		bool isIO = false;
		EXPECT_EQ(c.expected, readError(c.bytes, io::FILEFORMAT_TGA, &isIO)) << c.name;
		EXPECT_TRUE(isIO) << c.name;
	}
}

TEST(TgaReaderTest, ReportsFormatOfEachDepth)
{
	const struct
	{
		int depth;
		int mapBits;
		gr::SurfaceFormat::SurfaceFormatType format;
	} cases[] = {
		{8, 24, gr::SurfaceFormat::P8},
		{8, 0, gr::SurfaceFormat::P8},
		{16, 0, gr::SurfaceFormat::R5G5B5},
		{24, 0, gr::SurfaceFormat::R8G8B8},
		{32, 0, gr::SurfaceFormat::A8R8G8B8},
	};
	for (const auto& c : cases)
	{
		TgaLayout l;
		l.depth = c.depth;
		l.mapBits = c.mapBits;
		// Grey files keep just the red channel, hence a picture whose channels are equal.
		const Picture p = c.depth == 8 && c.mapBits == 0 ? greyPicture() : referencePicture();
		EXPECT_EQ(c.format, readImage(tgaFile(p, l), io::FILEFORMAT_TGA, c.format).format.type()) << c.depth;
	}
}

} // namespace
