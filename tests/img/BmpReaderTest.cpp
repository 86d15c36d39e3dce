/*
 * Reads bitmap files built in memory and compares pixels, formats or error messages with what was
 * put in. Valid files come from bmpFile; the broken ones are such files with one field overwritten
 * or the end cut off, so that a single fault leads to each message. The offsets used follow the
 * file's layout: a 14-byte file header, a 40-byte information header, then the colour table and
 * the rows.
 */
#include "ImageWriters.h"
#include "Pictures.h"
#include "ReadImage.h"
#include <gtest/gtest.h>

namespace
{

using namespace imgtest;

TEST(BmpReaderTest, MalformedFilesGiveTheirMessage)
{
	const Picture ref = referencePicture();
	const std::string good = bmpFile(ref, 8);
	// Works on a copy, so the cases do not affect one another and each differs from the good file
	// in one field.
	auto patched16 = [&](size_t offset, unsigned value) {
		std::string b = good;
		setU16(b, offset, value);
		return b;
	};
	auto patched32 = [&](size_t offset, uint32_t value) {
		std::string b = good;
		setU32(b, offset, value);
		return b;
	};
	// With the 12-byte header the bit count sits at offset 24 and not at 28, so this file is
	// patched separately.
	std::string core4 = bmpFile(ref, 8, 12);
	setU16(core4, 24, 4);
	const Picture twoColours{2, 1, {0xFF000000u, 0xFFFFFFFFu}};

	// The sizes in the messages follow from the layout. The information header fails at 36 bytes,
	// as 4 of its 40 were read before as its size; four colours of 4 bytes make the 16; two rows
	// of 2 pixels, each padded to 4 bytes, make the 8. A negative height means rows from the top
	// down, and the message gives it without the sign.
	const struct
	{
		const char* name;
		std::string bytes;
		std::string expected;
	} cases[] = {
		{"wrong id", patched16(0, 0x4D43), streamMessage("BMP {} header corrupted, id invalid")},
		{"108-byte header", patched32(14, 108), streamMessage("BMP {} header corrupted, header wrong size")},
		{"124-byte header", patched32(14, 124), streamMessage("BMP {} header corrupted, header wrong size")},
		{"1-bit", bmpFile(twoColours, 1), streamMessage("BMP {} header corrupted, invalid bits per pixel (1)")},
		{"core 4-bit", core4, streamMessage("BMP {} header corrupted, invalid bits per pixel (4)")},
		{"two planes", patched16(26, 2), streamMessage("BMP {} header corrupted, invalid planes (2)")},
		{"run-length 8", patched32(30, 1), streamMessage("BMP {} header corrupted, invalid compression (1)")},
		{"run-length 4", patched32(30, 2), streamMessage("BMP {} header corrupted, invalid compression (2)")},
		{"300 colours", patched32(46, 300), streamMessage("BMP {} header corrupted, invalid no of used colors (300)")},
		{"data inside the headers", patched32(10, 40), streamMessage("BMP {} header corrupted, pixel data offset (40) inside the headers")},
		{"zero width", patched32(18, 0), streamMessage("Image {} has invalid size (0 x 2)")},
		{"too wide", patched32(18, 16385), streamMessage("Image {} is 16385 x 2 pixels, over the limit of 16384 pixels a side")},
		{"too tall top-down", patched32(22, uint32_t(-16385)), streamMessage("Image {} is 2 x 16385 pixels, over the limit of 16384 pixels a side")},
		{"short header", good.substr(0, 10), streamMessage("Failed to read 14 bytes from {}")},
		{"short information header", good.substr(0, 30), streamMessage("Failed to read 36 bytes from {}")},
		{"short colour table", good.substr(0, 60), streamMessage("Failed to read 16 bytes from {}")},
		{"short rows", good.substr(0, good.size() - 1), streamMessage("Failed to read 8 bytes from {}")},
	};
	for (const auto& c : cases)
	{
		bool isIO = false;
		EXPECT_EQ(c.expected, readError(c.bytes, io::FILEFORMAT_BMP, &isIO)) << c.name;
		EXPECT_TRUE(isIO) << c.name;
	}
}

TEST(BmpReaderTest, RowsArePaddedToFourBytes)
{
	// 9 pixels of 4 bits take 5 bytes, padded to 8; 3 pixels of 24 bits take 9, padded to 12.
	const struct
	{
		int width;
		int height;
		int bits;
	} cases[] = {{9, 2, 4}, {3, 2, 24}, {5, 3, 8}, {3, 1, 16}, {1, 1, 32}, {7, 2, 24}};
	for (const auto& c : cases)
	{
		Picture p = gradientPicture(c.width, c.height);
		// A 16-bit pixel keeps five bits a channel, so the low three are cleared first; otherwise
		// the picture could not come back unchanged.
		if (c.bits == 16)
			for (uint32_t& px : p.argb)
				px &= 0xFFF8F8F8u;
		// Four bits allow 16 colours, so the pixels are limited to 16 greys. Steps of 7 make
		// neighbours differ (0, 7, 14, 5), which would expose two swapped halves of a byte.
		if (c.bits == 4)
			for (int i = 0; i < c.width * c.height; ++i)
				p.argb[i] = 0xFF000000u | uint32_t((i * 7) % 16) * 0x111111u;
		EXPECT_EQ(p.argb, readArgb(bmpFile(p, c.bits), io::FILEFORMAT_BMP)) << c.width << "x" << c.height << " " << c.bits;
	}
}

TEST(BmpReaderTest, ColourTableEntriesPastTheUsedCountAreBlack)
{
	// Two colours listed; a pixel pointing at entry 200 reads the cleared rest of the palette.
	const Picture p{2, 1, {0xFF102030u, 0xFF405060u}};
	std::string bytes = bmpFile(p, 8);
	// The picture is one row of 2 one-byte pixels padded to 4, so the row starts 4 bytes before
	// the end and its second byte is the second pixel.
	const size_t rows = bytes.size() - 4;
	bytes[rows + 1] = char(200);
	EXPECT_EQ((std::vector<uint32_t>{0xFF102030u, 0xFF000000u}), readArgb(bytes, io::FILEFORMAT_BMP));
}

TEST(BmpReaderTest, BytesBetweenTableAndDataOffsetAreSkipped)
{
	const Picture p = gradientPicture(3, 2);
	std::string bytes = bmpFile(p, 24);
	const uint32_t offset = 14 + 40;
	bytes.insert(offset, "gap bytes");
	// The data offset moves from 54 to 63, past the 9 bytes inserted. A reader that went straight
	// on after the header would take the gap for pixels.
	setU32(bytes, 10, offset + 9);
	EXPECT_EQ(p.argb, readArgb(bytes, io::FILEFORMAT_BMP));
}

TEST(BmpReaderTest, ReportsFormatOfEachDepth)
{
	const struct
	{
		int bits;
		gr::SurfaceFormat::SurfaceFormatType format;
	} cases[] = {
		{4, gr::SurfaceFormat::P4},
		{8, gr::SurfaceFormat::P8},
		{16, gr::SurfaceFormat::R5G5B5},
		{24, gr::SurfaceFormat::R8G8B8},
		{32, gr::SurfaceFormat::X8R8G8B8},
	};
	for (const auto& c : cases)
	{
		// The destination format is the one expected from the file.
		const ReadResult r = readImage(bmpFile(referencePicture(), c.bits), io::FILEFORMAT_BMP, c.format);
		EXPECT_EQ(c.format, r.format.type()) << c.bits;
		EXPECT_EQ(1, r.mipLevels);
	}
}

} // namespace
