/*
 * Checks how img::ImageReader handles PVR textures: mip chains, compressed blocks, cube maps and
 * malformed headers. Levels are filled with a byte that encodes their face and level, so a surface
 * taken from the wrong place in the file is noticed by its content. Compressed data is tested both
 * passed through unchanged and decoded to an uncompressed format. The error cases patch single
 * header fields of one good file.
 */
#include "ImageWriters.h"
#include "Pictures.h"
#include "ReadImage.h"
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <gtest/gtest.h>
#include <algorithm>

namespace
{

using namespace imgtest;
using gr::SurfaceFormat;

/** Level l of face f filled with the byte 16 * f + l, sized for the format. */
std::vector<std::string> levels(SurfaceFormat::SurfaceFormatType format, int width, int height, int count, int faces = 1)
{
	std::vector<std::string> out;
	// The file order is face by face, each with its whole mip chain. Fill bytes stay distinct as
	// long as a face has at most 16 levels.
	for (int f = 0; f < faces; ++f)
		for (int l = 0; l < count; ++l)
		{
			// A side stops at 1 while the other goes on halving: level 7 of 256 x 64 is 2 x 1,
			// since 64 >> 7 is 0.
			const int w = std::max(1, width >> l), h = std::max(1, height >> l);
			out.push_back(std::string(size_t(SurfaceFormat(format).getMemoryUsage(w, h)), char(16 * f + l)));
		}
	return out;
}

// The mip count leaves out the first level, so callers supply one more level of data than they
// pass here.
PvrLayout layout(int width, int height, int mipCount, uint32_t flags, int faces = 1)
{
	PvrLayout l;
	l.width = width;
	l.height = height;
	l.mipCount = mipCount;
	l.flags = flags;
	l.faces = faces;
	return l;
}

TEST(PvrReaderTest, MipmapChainIsDeliveredLevelByLevel)
{
	const std::vector<std::pair<int, int>> sizes = {
		{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
	const std::string file = pvrFile(layout(256, 64, 8, 0x16), levels(SurfaceFormat::L8, 256, 64, 9));
	io::ByteArrayInputStream in(file.data(), int(file.size()));
	img::ImageReader reader(&in, io::FILEFORMAT_PVR);
	ASSERT_EQ(9, reader.mipLevels());
	// Width and height describe the surface that comes next, and each read moves them on. They
	// must be checked before the read, which needs exactly that size.
	for (int l = 0; l < 9; ++l)
	{
		ASSERT_EQ(sizes[l].first, reader.surfaceWidth()) << l;
		ASSERT_EQ(sizes[l].second, reader.surfaceHeight()) << l;
		std::vector<uint8_t> dst(size_t(sizes[l].first) * sizes[l].second);
		reader.readSurface(dst.data(), sizes[l].first, sizes[l].first, sizes[l].second, SurfaceFormat::L8, nullptr,
			SurfaceFormat());
		EXPECT_EQ(std::vector<uint8_t>(dst.size(), uint8_t(l)), dst) << l;
	}
	// After the last level the accessors keep describing it.
	EXPECT_EQ(1, reader.surfaceWidth());
	EXPECT_EQ(1, reader.surfaceHeight());
}

// The smallest sizes are 32 bytes for PVRTC and 8 for ETC1. At 4 bits a pixel 8 x 8 pixels fill 32
// bytes, and at 2 bits 16 x 8 do; smaller levels such as 1 x 1 still take the full amount.
TEST(PvrReaderTest, CompressedLevelsArePassedOnUnchanged)
{
	// Every level of these sizes occupies the format's smallest block count.
	const struct
	{
		uint32_t flags;
		SurfaceFormat::SurfaceFormatType format;
		int width;
		int height;
		int mipCount;
		size_t levelBytes;
	} cases[] = {
		{0x19, SurfaceFormat::RGB_PVRTC_GL_4BPP, 8, 8, 3, 32},
		{0x8019, SurfaceFormat::RGBA_PVRTC_GL_4BPP, 8, 4, 3, 32},
		{0x18, SurfaceFormat::RGB_PVRTC_GL_2BPP, 16, 8, 4, 32},
		{0x8018, SurfaceFormat::RGBA_PVRTC_GL_2BPP, 16, 8, 4, 32},
		{0x36, SurfaceFormat::ETC1_RGB_4BPP, 4, 4, 2, 8},
	};
	for (const auto& c : cases)
	{
		const std::vector<std::string> data = levels(c.format, c.width, c.height, c.mipCount + 1);
		const ReadResult r = readImage(pvrFile(layout(c.width, c.height, c.mipCount, c.flags), data), io::FILEFORMAT_PVR, c.format);
		EXPECT_EQ(c.format, r.format.type());
		ASSERT_EQ(size_t(c.mipCount + 1), r.surfaces.size());
		for (size_t l = 0; l < data.size(); ++l)
		{
			EXPECT_EQ(c.levelBytes, data[l].size());
			EXPECT_EQ(std::vector<uint8_t>(data[l].begin(), data[l].end()), r.surfaces[l].bytes)
				<< SurfaceFormat(c.format).toString() << " level " << l;
		}
	}
}

TEST(PvrReaderTest, PvrtcIsPassedAsItIsOrDecoded)
{
	// Blocks of mixed bytes, so the decoded picture is not one flat colour.
	std::string blocks(32, '\0');
	for (size_t i = 0; i < blocks.size(); ++i)
		blocks[i] = char(i * 37 + 11);
	const std::string file = pvrFile(layout(8, 8, 0, 0x19), {blocks});

	// The alpha variant of the same block size takes the bytes as they are.
	EXPECT_EQ(std::vector<uint8_t>(blocks.begin(), blocks.end()),
		readImage(file, io::FILEFORMAT_PVR, SurfaceFormat::RGBA_PVRTC_GL_4BPP).surfaces.at(0).bytes);

	// An uncompressed format gets the decoded picture, as the surface conversion decodes it.
	std::vector<uint8_t> expected(8 * 8 * 4);
	// The source pitch is 8 / 2 because eight pixels of 4 bits take 4 bytes.
	SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(expected.data(), 8 * 4, SurfaceFormat(), nullptr,
		SurfaceFormat(SurfaceFormat::RGB_PVRTC_GL_4BPP), blocks.data(), 8 / 2, SurfaceFormat(), nullptr, 8, 8);
	// Guards the comparison below: if the conversion wrote nothing, two zeroed pictures could
	// match and prove nothing.
	EXPECT_NE(std::vector<uint8_t>(expected.size(), 0), expected);
	EXPECT_EQ(expected, readImage(file, io::FILEFORMAT_PVR, SurfaceFormat::A8R8G8B8).surfaces.at(0).bytes);

	// Another compressed layout cannot be made from it.
	for (SurfaceFormat::SurfaceFormatType f : {SurfaceFormat::RGB_PVRTC_GL_2BPP, SurfaceFormat::ETC1_RGB_4BPP})
	{
		bool isIO = false;
		const std::string expectedText = std::string("Cannot convert RGB_PVRTC_GL_4BPP to ") + SurfaceFormat(f).toString() +
			" while reading ByteArrayInputStream";
		try
		{
			readImage(file, io::FILEFORMAT_PVR, f);
			ADD_FAILURE() << SurfaceFormat(f).toString();
		}
		catch (const io::IOException& e)
		{
			isIO = true;
			EXPECT_EQ(expectedText, std::string(e.getMessage().format().c_str()));
		}
		EXPECT_TRUE(isIO);
	}
}

TEST(PvrReaderTest, Etc1IsDecodedForOtherFormats)
{
	// Individual mode, every base colour nibble 8 (136), codeword 0, pixel index 0: +2 for every pixel.
	const std::string block("\x88\x88\x88\x00\x00\x00\x00\x00", 8);
	const std::string file = pvrFile(layout(4, 4, 0, 0x36), {block});
	// 136 + 2 is 138, or 0x8A, in each colour, and alpha is 255 because the format has none.
	EXPECT_EQ(std::vector<uint32_t>(16, 0xFF8A8A8Au), readArgb(file, io::FILEFORMAT_PVR));
}

// The bit 0x8000 selects the RGBA variant of the two PVRTC types. R5G6B5 has no alpha and keeps
// its format with the bit set, and 0x10000 has no effect on the pixel type either.
TEST(PvrReaderTest, AlphaFlagOnlyChangesPvrtc)
{
	const struct
	{
		uint32_t flags;
		SurfaceFormat::SurfaceFormatType format;
	} cases[] = {
		{0x18, SurfaceFormat::RGB_PVRTC_GL_2BPP},
		{0x8018, SurfaceFormat::RGBA_PVRTC_GL_2BPP},
		{0x19, SurfaceFormat::RGB_PVRTC_GL_4BPP},
		{0x8019, SurfaceFormat::RGBA_PVRTC_GL_4BPP},
		{0x8012, SurfaceFormat::A8B8G8R8},
		{0x8013, SurfaceFormat::R5G6B5},
		{0x10000 | 0x1A, SurfaceFormat::A8R8G8B8},
	};
	for (const auto& c : cases)
	{
		const std::string file = pvrFile(layout(16, 8, 0, c.flags), levels(c.format, 16, 8, 1));
		EXPECT_EQ(c.format, readImage(file, io::FILEFORMAT_PVR, c.format).format.type()) << std::hex << c.flags;
	}
}

// The first face is filled with 0, 1 and 2 and the second starts at 16, so a reader that went on
// to another face or mixed up the order would deliver the wrong bytes.
TEST(PvrReaderTest, CubeMapDeliversTheFirstFace)
{
	const std::string file = pvrFile(layout(4, 4, 2, 0x12, 6), levels(SurfaceFormat::A8B8G8R8, 4, 4, 3, 6));
	const ReadResult r = readImage(file, io::FILEFORMAT_PVR, SurfaceFormat::A8B8G8R8);
	ASSERT_EQ(3u, r.surfaces.size());
	for (int l = 0; l < 3; ++l)
		EXPECT_EQ(std::vector<uint8_t>(r.surfaces[l].bytes.size(), uint8_t(l)), r.surfaces[l].bytes) << l;
}

TEST(PvrReaderTest, LongerHeaderAndAnyTagAreAccepted)
{
	const Picture p = referencePicture();
	PvrLayout l = layout(2, 2, 0, 0x1A);
	// The regular header is 52 bytes. A larger declared size is valid, and the pixels must then be
	// looked for after the declared end.
	l.headerSize = 60;
	EXPECT_EQ(p.argb, readArgb(pvrFile(l, {packPixels(p, SurfaceFormat::A8R8G8B8)}), io::FILEFORMAT_PVR));
	std::string file = pvrFile(layout(2, 2, 0, 0x1A), {packPixels(p, SurfaceFormat::A8R8G8B8)});
	file.replace(44, 4, "XYZW");
	EXPECT_EQ(p.argb, readArgb(file, io::FILEFORMAT_PVR));
}

TEST(PvrReaderTest, MalformedFilesGiveTheirMessage)
{
	const std::vector<std::string> data = levels(SurfaceFormat::A8B8G8R8, 2, 2, 1);
	const std::string good = pvrFile(layout(2, 2, 0, 0x12), data);
	// Works on a copy, so each case differs from the good file in one 32-bit field. The cases
	// below show the fields: 0 header size, 4 height, 8 width, 12 mip count, 16 flags, 48 surface
	// count.
	auto patched = [&](size_t offset, uint32_t value) {
		std::string b = good;
		setU32(b, offset, value);
		return b;
	};
	// Several numbers follow from the 2 x 2 picture of 16 bytes. Only one level, 1 x 1, can follow
	// the first, so a mip count of 2 is too many. Six faces need 6 * 16 = 96 bytes. A header size
	// of 1052 leaves 1000 bytes to skip after the regular 52. An unsupported pixel type is the one
	// error here that is not an I/O exception.
	const struct
	{
		const char* name;
		std::string bytes;
		std::string expected;
		bool io;
	} cases[] = {
		{"pixel type 20", patched(16, 20), streamMessage("Unsupported surface format 20 while reading PVR texture: {}"), false},
		{"pixel type 0", patched(16, 0x8000), streamMessage("Unsupported surface format 0 while reading PVR texture: {}"), false},
		{"header of 44 bytes", patched(0, 44), streamMessage("PVR texture {} has invalid header size (44)"), true},
		{"header past the end", patched(0, 1052), streamMessage("Failed to read 1000 bytes from {}"), true},
		{"two mip levels for 2 x 2", patched(12, 2), streamMessage("PVR texture {} has invalid mipmap count (2)"), true},
		{"huge mip count", patched(12, 0xFFFFFFFF), streamMessage("PVR texture {} has invalid mipmap count (4294967295)"), true},
		{"no surfaces", patched(48, 0), streamMessage("PVR texture {} has invalid surface count (0)"), true},
		{"two surfaces", patched(48, 2), streamMessage("PVR texture {} has invalid surface count (2)"), true},
		{"zero width", patched(8, 0), streamMessage("Image {} has invalid size (0 x 2)"), true},
		{"too tall", patched(4, 16385), streamMessage("Image {} is 2 x 16385 pixels, over the limit of 16384 pixels a side"), true},
		{"short header", good.substr(0, 30), streamMessage("Failed to read 48 bytes from {}"), true},
		{"short data", good.substr(0, good.size() - 1), streamMessage("Failed to read 16 bytes from {}"), true},
		{"cube map without its faces", patched(48, 6), streamMessage("Failed to read 96 bytes from {}"), true},
	};
	for (const auto& c : cases)
	{
		bool isIO = false;
		EXPECT_EQ(c.expected, readError(c.bytes, io::FILEFORMAT_PVR, &isIO)) << c.name;
		EXPECT_EQ(c.io, isIO) << c.name;
	}
}

} // namespace
