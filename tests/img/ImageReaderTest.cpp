/*
 * Turns small pictures into BMP, TGA, DIZ, PVR and PNG bytes with writer helpers, decodes them
 * through img::ImageReader and compares the pixels with the source picture. One table drives most
 * of this, and its rows say how many bits per channel must survive, so 16-bit files pass through
 * the same check as exact ones. Further tests fix the error messages, the static byte helpers and
 * the rules for requesting surfaces. The last one damages valid files and accepts either an image
 * or a lang::Exception.
 */
#include "ImageWriters.h"
#include "Pictures.h"
#include "ReadImage.h"
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <random>

namespace
{

using namespace imgtest;
using gr::SurfaceFormat;

struct SameImageCase
{
	const char* name;
	std::string bytes;
	io::FileFormat kind;
	Picture picture;
	/** Bits of each colour channel the file keeps. */
	int colorBits;
	/** Bits of alpha the file keeps; 0 when it has none (delivered opaque). */
	int alphaBits;
};

// Compares only the top bits of one 8-bit channel, found at the given shift in a 0xAARRGGBB value.
// With 5 bits, 0xFF and 0xF8 both become 31 and match, while 0xF7 becomes 30 and does not. Bits
// must be 1 to 8, since 0 would make any two values match.
bool sameChannel(uint32_t expected, uint32_t actual, int shift, int bits)
{
	const uint32_t e = (expected >> shift) & 255;
	const uint32_t a = (actual >> shift) & 255;
	return (e >> (8 - bits)) == (a >> (8 - bits));
}

std::vector<SameImageCase> sameImageCases()
{
	const Picture ref = referencePicture();
	const Picture grey = greyPicture();
	const Picture greyAlpha = greyAlphaPicture();
	const io::FileFormat BMP = io::FILEFORMAT_BMP, TGA = io::FILEFORMAT_TGA, DIZ = io::FILEFORMAT_DIZ,
		PVR = io::FILEFORMAT_PVR, PNG = io::FILEFORMAT_PNG;
	auto diz = [](const Picture& p, SurfaceFormat::SurfaceFormatType f, bool palette, bool compressed) {
		DizLayout l;
		l.format = f;
		l.palette = palette;
		l.compressed = compressed;
		return dizFile(p, l);
	};
	// The header's bits per pixel come from the same surface format that packs the pixels, so the
	// two cannot disagree. The type must still be paired with its format by hand, such as 0x13
	// with R5G6B5.
	auto pvr = [](const Picture& p, uint32_t type, SurfaceFormat::SurfaceFormatType f) {
		PvrLayout l;
		l.width = p.width;
		l.height = p.height;
		l.flags = type;
		l.bitsPerPixel = gr::SurfaceFormat(f).bitsPerPixel();
		return pvrFile(l, {packPixels(p, f)});
	};
	auto tga = [](const Picture& p, int depth, bool rle, bool topDown, int mapBits) {
		TgaLayout l;
		l.depth = depth;
		l.rle = rle;
		l.topDown = topDown;
		l.mapBits = mapBits;
		return tgaFile(p, l);
	};
	auto png = [](const Picture& p, int type, int depth, bool trns, bool interlaced) {
		PngLayout l;
		l.colorType = type;
		l.bitDepth = depth;
		l.trns = trns;
		l.interlaced = interlaced;
		return pngFile(p, l);
	};
	// Colour bits follow the narrowest colour channel of a format, so R5G6B5 is compared at 5 bits
	// although its green has 6. Alpha bits are 0 wherever the result must be opaque, which
	// includes the 32-bit BMP and the TGA with a 32-bit map.
	return {
		{"bmp 4-bit", bmpFile(ref, 4), BMP, ref, 8, 0},
		{"bmp 8-bit", bmpFile(ref, 8), BMP, ref, 8, 0},
		{"bmp 16-bit", bmpFile(ref, 16), BMP, ref, 5, 0},
		{"bmp 24-bit", bmpFile(ref, 24), BMP, ref, 8, 0},
		{"bmp 32-bit", bmpFile(ref, 32), BMP, ref, 8, 0},
		{"bmp core 8-bit", bmpFile(ref, 8, 12), BMP, ref, 8, 0},
		{"bmp core 24-bit", bmpFile(ref, 24, 12), BMP, ref, 8, 0},
		{"bmp 64-byte header 8-bit", bmpFile(ref, 8, 64), BMP, ref, 8, 0},
		{"bmp 64-byte header 24-bit", bmpFile(ref, 24, 64), BMP, ref, 8, 0},
		{"bmp top-down 24-bit", bmpFile(ref, 24, 40, true), BMP, ref, 8, 0},
		{"bmp top-down 4-bit", bmpFile(ref, 4, 40, true), BMP, ref, 8, 0},
		{"tga 16-bit", tga(ref, 16, false, false, 0), TGA, ref, 5, 0},
		{"tga 24-bit", tga(ref, 24, false, false, 0), TGA, ref, 8, 0},
		{"tga 32-bit", tga(ref, 32, false, false, 0), TGA, ref, 8, 8},
		{"tga 8-bit, 15-bit map", tga(ref, 8, false, false, 15), TGA, ref, 8, 0},
		{"tga 8-bit, 16-bit map", tga(ref, 8, false, false, 16), TGA, ref, 8, 0},
		{"tga 8-bit, 24-bit map", tga(ref, 8, false, false, 24), TGA, ref, 8, 0},
		{"tga 8-bit, 32-bit map", tga(ref, 8, false, false, 32), TGA, ref, 8, 0},
		{"tga rle 16-bit", tga(ref, 16, true, false, 0), TGA, ref, 5, 0},
		{"tga rle 24-bit", tga(ref, 24, true, false, 0), TGA, ref, 8, 0},
		{"tga rle 32-bit", tga(ref, 32, true, false, 0), TGA, ref, 8, 8},
		{"tga rle 8-bit, 24-bit map", tga(ref, 8, true, false, 24), TGA, ref, 8, 0},
		{"tga top-down 24-bit", tga(ref, 24, false, true, 0), TGA, ref, 8, 0},
		{"tga top-down rle 32-bit", tga(ref, 32, true, true, 0), TGA, ref, 8, 8},
		{"tga grey", tga(grey, 8, false, false, 0), TGA, grey, 8, 0},
		{"tga rle grey", tga(grey, 8, true, true, 0), TGA, grey, 8, 0},
		{"diz A8R8G8B8", diz(ref, SurfaceFormat::A8R8G8B8, false, false), DIZ, ref, 8, 8},
		{"diz A8B8G8R8", diz(ref, SurfaceFormat::A8B8G8R8, false, false), DIZ, ref, 8, 8},
		{"diz X8R8G8B8", diz(ref, SurfaceFormat::X8R8G8B8, false, false), DIZ, ref, 8, 0},
		{"diz R8G8B8", diz(ref, SurfaceFormat::R8G8B8, false, false), DIZ, ref, 8, 0},
		{"diz B8G8R8", diz(ref, SurfaceFormat::B8G8R8, false, false), DIZ, ref, 8, 0},
		{"diz R5G6B5", diz(ref, SurfaceFormat::R5G6B5, false, false), DIZ, ref, 5, 0},
		{"diz A1R5G5B5", diz(ref, SurfaceFormat::A1R5G5B5, false, false), DIZ, ref, 5, 1},
		{"diz A4R4G4B4", diz(ref, SurfaceFormat::A4R4G4B4, false, false), DIZ, ref, 4, 4},
		{"diz R4G4B4A4", diz(ref, SurfaceFormat::R4G4B4A4, false, false), DIZ, ref, 4, 4},
		{"diz L8", diz(grey, SurfaceFormat::L8, false, false), DIZ, grey, 8, 0},
		{"diz A8L8", diz(greyAlpha, SurfaceFormat::A8L8, false, false), DIZ, greyAlpha, 8, 8},
		{"diz palette of A8R8G8B8", diz(ref, SurfaceFormat::A8R8G8B8, true, false), DIZ, ref, 8, 8},
		{"diz palette of R8G8B8", diz(ref, SurfaceFormat::R8G8B8, true, false), DIZ, ref, 8, 0},
		{"diz palette of R5G6B5", diz(ref, SurfaceFormat::R5G6B5, true, false), DIZ, ref, 5, 0},
		{"diz compressed A8R8G8B8", diz(ref, SurfaceFormat::A8R8G8B8, false, true), DIZ, ref, 8, 8},
		{"diz compressed R8G8B8", diz(ref, SurfaceFormat::R8G8B8, false, true), DIZ, ref, 8, 0},
		{"diz compressed palette of A8B8G8R8", diz(ref, SurfaceFormat::A8B8G8R8, true, true), DIZ, ref, 8, 8},
		{"pvr A8B8G8R8", pvr(ref, 0x12, SurfaceFormat::A8B8G8R8), PVR, ref, 8, 8},
		{"pvr A8R8G8B8", pvr(ref, 0x1A, SurfaceFormat::A8R8G8B8), PVR, ref, 8, 8},
		{"pvr R4G4B4A4", pvr(ref, 0x10, SurfaceFormat::R4G4B4A4), PVR, ref, 4, 4},
		{"pvr R5G5B5A1", pvr(ref, 0x11, SurfaceFormat::R5G5B5A1), PVR, ref, 5, 1},
		{"pvr R5G6B5", pvr(ref, 0x13, SurfaceFormat::R5G6B5), PVR, ref, 5, 0},
		{"pvr B8G8R8", pvr(ref, 0x15, SurfaceFormat::B8G8R8), PVR, ref, 8, 0},
		{"pvr L8", pvr(grey, 0x16, SurfaceFormat::L8), PVR, grey, 8, 0},
		{"pvr A8L8", pvr(greyAlpha, 0x17, SurfaceFormat::A8L8), PVR, greyAlpha, 8, 8},
		{"png rgb 8", png(ref, 2, 8, false, false), PNG, ref, 8, 0},
		{"png rgb 16", png(ref, 2, 16, false, false), PNG, ref, 8, 0},
		{"png rgba 8", png(ref, 6, 8, false, false), PNG, ref, 8, 8},
		{"png rgba 16", png(ref, 6, 16, false, false), PNG, ref, 8, 8},
		{"png rgba 8 interlaced", png(ref, 6, 8, false, true), PNG, ref, 8, 8},
		{"png palette 8 with tRNS", png(ref, 3, 8, true, false), PNG, ref, 8, 8},
		{"png palette 8", png(ref, 3, 8, false, false), PNG, ref, 8, 0},
		{"png palette 4 with tRNS", png(ref, 3, 4, true, false), PNG, ref, 8, 8},
		{"png palette 2 with tRNS", png(ref, 3, 2, true, false), PNG, ref, 8, 8},
		{"png palette 2 interlaced", png(ref, 3, 2, false, true), PNG, ref, 8, 0},
		{"png grey 1", png(blackWhitePicture(), 0, 1, false, false), PNG, blackWhitePicture(), 8, 0},
		{"png grey 2", png(grey, 0, 2, false, false), PNG, grey, 8, 0},
		{"png grey 4", png(grey, 0, 4, false, false), PNG, grey, 8, 0},
		{"png grey 8", png(grey, 0, 8, false, false), PNG, grey, 8, 0},
		{"png grey 16", png(grey, 0, 16, false, false), PNG, grey, 8, 0},
		{"png grey 8 interlaced", png(grey, 0, 8, false, true), PNG, grey, 8, 0},
		{"png grey+alpha 8", png(greyAlpha, 4, 8, false, false), PNG, greyAlpha, 8, 8},
		{"png grey+alpha 16", png(greyAlpha, 4, 16, false, false), PNG, greyAlpha, 8, 8},
	};
}

TEST(ImageReaderTest, EveryKindAndFormatDeliversTheSamePicture)
{
	for (const SameImageCase& c : sameImageCases())
	{
		SCOPED_TRACE(c.name);
		std::vector<uint32_t> got;
		// A file that cannot be read is recorded as a failure and the loop moves on, so one broken
		// format does not hide the rows after it.
		try
		{
			got = readArgb(c.bytes, c.kind);
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << e.getMessage().format().c_str();
			continue;
		}
		// Stops the test on a wrong pixel count, because the loop below indexes the expected
		// picture by the number of pixels received.
		ASSERT_EQ(c.picture.argb.size(), got.size());
		for (size_t i = 0; i < got.size(); ++i)
		{
			// Without stored alpha the expected value is forced opaque, so 0x40FF0000 becomes
			// 0xFFFF0000.
			const uint32_t want = c.alphaBits ? c.picture.argb[i] : (c.picture.argb[i] | 0xFF000000u);
			// Where the file keeps no alpha, the channel is compared at all 8 bits and anything
			// but 255 fails. Passing the 0 on would let any alpha through. For A1R5G5B5 the single
			// bit only tells whether alpha is 128 or more.
			const bool same = sameChannel(want, got[i], 16, c.colorBits) && sameChannel(want, got[i], 8, c.colorBits) &&
				sameChannel(want, got[i], 0, c.colorBits) && sameChannel(want, got[i], 24, c.alphaBits ? c.alphaBits : 8);
			EXPECT_TRUE(same) << "pixel " << i << ": want " << std::hex << want << ", got " << got[i];
		}
	}
}

TEST(ImageReaderTest, KindsWithoutReaderFailAtConstruction)
{
	// The bytes are a valid BMP, so the refusal has to come from the kind passed in and not from
	// damaged content.
	const std::string bytes = bmpFile(referencePicture(), 24);
	for (io::FileFormat kind : {io::FILEFORMAT_UNKNOWN, io::FILEFORMAT_JPG, io::FILEFORMAT_DDS, io::FILEFORMAT_GIF,
			 io::FILEFORMAT_WAV, io::FILEFORMAT_HGR})
	{
		bool isIO = false;
		EXPECT_EQ("Unsupported image file format while reading ByteArrayInputStream", readError(bytes, kind, &isIO));
		EXPECT_TRUE(isIO);
	}
}

// Each pattern holds one {} that stands for the stream's name, which for a file stream is its
// path. Every case has to fail in the constructor, since no surface is requested.
TEST(ImageReaderTest, MessagesNameTheFileStream)
{
	testsupport::TempFolder dir;
	struct Case
	{
		const char* name;
		std::string bytes;
		const char* pattern;
	};
	std::string notBmp = bmpFile(referencePicture(), 24);
	notBmp[0] = 'X';
	const Case cases[] = {
		{"photo.jpg", "\xFF\xD8\xFF", "Unsupported image file format while reading {}"},
		{"broken.bmp", notBmp, "BMP {} header corrupted, id invalid"},
		{"short.tga", std::string(5, '\0'), "Failed to read 18 bytes from {}"},
		{"text.png", "not a png at all", "png_check_sig failed while loading \"{}\". File is not png?"},
	};
	for (const Case& c : cases)
	{
		const std::string path = dir.write(c.name, c.bytes);
		std::string expected = c.pattern;
		// The 2 is the length of {}. A pattern without it would make find return npos and replace
		// throw std::out_of_range.
		expected.replace(expected.find("{}"), 2, path);
		io::FileInputStream in(path.c_str());
		try
		{
			lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(path.c_str()));
			ADD_FAILURE() << c.name << " was read";
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ(expected, e.getMessage().format().c_str());
		}
	}
}

// File entries are stored blue first, while the palette comes out as red, green, blue, alpha. The
// hex bytes 10 20 30 40 become 30 20 10 40. Shorter entries fill blue, then green, then red, and
// the channels they lack become 0, alpha included, so the one-byte entry 10 gives 00 00 10 00.
TEST(ImageReaderTest, ColorMapLandsAsRedGreenBlueAlpha)
{
	struct Case
	{
		int bytesPerEntry;
		std::string file;
		std::vector<uint8_t> palette;
	};
	const Case cases[] = {
		{4, std::string("\x10\x20\x30\x40\x11\x21\x31\x41", 8), {0x30, 0x20, 0x10, 0x40, 0x31, 0x21, 0x11, 0x41}},
		{3, std::string("\x10\x20\x30\x11\x21\x31", 6), {0x30, 0x20, 0x10, 0x00, 0x31, 0x21, 0x11, 0x00}},
		{2, std::string("\x10\x20\x11\x21", 4), {0x00, 0x20, 0x10, 0x00, 0x00, 0x21, 0x11, 0x00}},
		{1, std::string("\x10\x11", 2), {0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x11, 0x00}},
	};
	for (const Case& c : cases)
	{
		io::ByteArrayInputStream in(c.file.data(), int(c.file.size()));
		// Room for two entries of four bytes, filled with 0xEE so that a channel the reader leaves
		// unwritten differs from the expected 0.
		std::vector<uint8_t> palette(8, 0xEE);
		img::ImageReader::readColorMap(&in, c.bytesPerEntry, 2, palette.data());
		EXPECT_EQ(c.palette, palette) << c.bytesPerEntry << " bytes per entry";
	}
}

TEST(ImageReaderTest, LittleEndianValuesAtAnyOffset)
{
	// Odd offsets are used as well as even ones, so the helpers must not depend on alignment. From
	// offset 1 the bytes 02 03 give 0x0302.
	const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0xFF};
	EXPECT_EQ(0x0302u, img::ImageReader::getUInt16LE(bytes, 1));
	EXPECT_EQ(0xFF05u, img::ImageReader::getUInt16LE(bytes, 4));
	EXPECT_EQ(0x05040302u, img::ImageReader::getUInt32LE(bytes, 1));
	EXPECT_EQ(0xFF050403u, img::ImageReader::getUInt32LE(bytes, 2));
}

// The order matters: the refused requests come before the good one, which then shows that a
// refusal does not use up the surface. The BMP holds a single 2 x 2 surface, so repeating the
// request that worked must fail.
TEST(ImageReaderTest, RefusesSurfacesOfAnotherSizeAndBeyondTheLast)
{
	const std::string bytes = bmpFile(referencePicture(), 24);
	io::ByteArrayInputStream in(bytes.data(), int(bytes.size()));
	img::ImageReader reader(&in, io::FILEFORMAT_BMP);
	const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
	std::vector<uint8_t> buffer(64);
	EXPECT_THROW(reader.readSurface(buffer.data(), 12, 3, 2, argb, nullptr, SurfaceFormat()), lang::Exception);
	// The size is right here but the pitch is not: two 32-bit pixels need 8 bytes a row and only 4
	// are offered.
	EXPECT_THROW(reader.readSurface(buffer.data(), 4, 2, 2, argb, nullptr, SurfaceFormat()), lang::Exception);
	EXPECT_THROW(reader.readSurface(buffer.data(), 8, 2, 2, SurfaceFormat::DXT1, nullptr, SurfaceFormat()), io::IOException);
	EXPECT_THROW(reader.readSurface(buffer.data(), 8, 2, 2, SurfaceFormat(), nullptr, SurfaceFormat()), io::IOException);
	reader.readSurface(buffer.data(), 8, 2, 2, argb, nullptr, SurfaceFormat());
	EXPECT_THROW(reader.readSurface(buffer.data(), 8, 2, 2, argb, nullptr, SurfaceFormat()), lang::Exception);
}

TEST(ImageReaderTest, WideRowsBeyondTheScratchArenaDecode)
{
	// A 16384-pixel 32-bit row needs 128 KB of scratch, twice the arena.
	const Picture wide = gradientPicture(img::ImageReader::MAX_SIDE, 2);
	for (int bits : {24, 32})
	{
		EXPECT_EQ(wide.argb, readArgb(bmpFile(wide, bits), io::FILEFORMAT_BMP)) << bits;
	}
}

/** Every prefix and many random corruptions of valid files either read or raise our exception. */
TEST(ImageReaderTest, DamagedFilesFailCleanly)
{
	const Picture ref = referencePicture();
	const Picture pic = gradientPicture(5, 3);
	DizLayout dizPalette;
	dizPalette.palette = true;
	DizLayout dizCompressed;
	dizCompressed.compressed = true;
	TgaLayout tgaRle;
	tgaRle.rle = true;
	tgaRle.depth = 8;
	tgaRle.mapBits = 24;
	PngLayout pngPalette;
	pngPalette.colorType = 3;
	pngPalette.bitDepth = 4;
	pngPalette.trns = true;
	PngLayout pngInterlaced;
	pngInterlaced.interlaced = true;
	// The mip count leaves out the first level, so 2 means three levels: 4 x 2, 2 x 1 and 1 x 1.
	// At four bytes a pixel they take 32, 8 and 4 bytes, the lengths of the strings given to
	// pvrFile below.
	PvrLayout pvr;
	pvr.width = 4;
	pvr.height = 2;
	pvr.mipCount = 2;
	const struct
	{
		std::string bytes;
		io::FileFormat kind;
	} files[] = {
		{bmpFile(pic, 4), io::FILEFORMAT_BMP},
		{bmpFile(pic, 24, 12), io::FILEFORMAT_BMP},
		{tgaFile(pic, tgaRle), io::FILEFORMAT_TGA},
		{tgaFile(pic, TgaLayout()), io::FILEFORMAT_TGA},
		{dizFile(pic, dizPalette), io::FILEFORMAT_DIZ},
		{dizFile(pic, dizCompressed), io::FILEFORMAT_DIZ},
		{pngFile(ref, pngPalette), io::FILEFORMAT_PNG},
		{pngFile(pic, pngInterlaced), io::FILEFORMAT_PNG},
		{pvrFile(pvr, {std::string(32, '\x11'), std::string(8, '\x22'), std::string(4, '\x33')}), io::FILEFORMAT_PVR},
	};
	// A fixed seed makes each run damage the same bytes, so a failure can be repeated.
	std::mt19937 random(20240601);
	for (const auto& f : files)
	{
		// The undamaged file must read without error first; otherwise the failures of its prefixes
		// would prove nothing.
		ASSERT_EQ("", readError(f.bytes, f.kind));
		for (size_t n = 0; n < f.bytes.size(); ++n)
		{
			// Only PNG may stop early: the reader never looks past the image data.
			const std::string message = readError(f.bytes.substr(0, n), f.kind);
			if (f.kind != io::FILEFORMAT_PNG)
			{
				EXPECT_NE("", message) << "prefix of " << n << " bytes read cleanly";
			}
		}
		for (int i = 0; i < 300; ++i)
		{
			std::string bytes = f.bytes;
			// Gives 1 to 4 writes. Two may hit the same byte or store the value already there, so
			// the file can even stay intact, and a successful read has to be accepted.
			const int changes = 1 + int(random() % 4);
			for (int k = 0; k < changes; ++k)
				bytes[random() % bytes.size()] = char(random());
			// Damage may change pixels without making the file invalid, so the result is not
			// compared. The call only has to return or throw a lang::Exception, and the catch-all
			// reports whatever else comes out.
			try
			{
				readImage(bytes, f.kind, SurfaceFormat::A8R8G8B8);
			}
			catch (const lang::Exception&)
			{
			}
			catch (...)
			{
				ADD_FAILURE() << "an exception outside lang::Exception escaped";
			}
		}
	}
}

} // namespace
