/*
 * Exercises the PNG side of img::ImageReader with files that are generated, then cut, patched or
 * extended at the level of single chunks. Small helpers find a chunk, overwrite a big-endian field
 * and renew the checksum, in that order, so that a patched file reaches the check it is meant for.
 * The tests cover the surface format chosen for each colour type, transparency, row pitch, error
 * messages and chunks that carry no pixels. The last one watches the memory of the process itself.
 */
#include "ImageWriters.h"
#include "Pictures.h"
#include "ReadImage.h"
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

namespace
{

using namespace imgtest;
using gr::SurfaceFormat;

PngLayout layout(int colorType, int bitDepth, bool trns = false, int trnsCount = -1)
{
	PngLayout l;
	l.colorType = colorType;
	l.bitDepth = bitDepth;
	l.trns = trns;
	l.trnsCount = trnsCount;
	return l;
}

/** Offset of the first chunk of the given type. */
size_t chunkOffset(const std::string& png, const char* type)
{
	// Chunks start after the 8-byte signature. Each has 12 bytes besides its data: length, type
	// and checksum. The header chunk at 8 with 13 data bytes therefore puts the next one at 33.
	for (size_t at = 8; at + 8 <= png.size();)
	{
		// The casts to uint8_t keep bytes of 128 and more from being sign-extended and spilling
		// into the higher bits.
		const uint32_t length = uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
			uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
		if (png.compare(at + 4, 4, type) == 0)
			return at;
		at += 12 + length;
	}
	return std::string::npos;
}

void putBigEndian(std::string& bytes, size_t offset, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
		bytes[offset + i] = char(value >> (24 - 8 * i));
}

/** A chunk of the given type and data, its declared length length (the data's own when negative). */
std::string chunk(const char* type, const std::string& data, long long length = -1)
{
	std::string c(4, '\0');
	// A declared length that differs from the data makes a chunk that promises more than it holds.
	putBigEndian(c, 0, uint32_t(length < 0 ? data.size() : size_t(length)));
	c += type;
	c += data;
	// PNG's checksum covers type and data but not the length, so it starts at byte 4, and it is
	// taken before room for the checksum itself is added.
	const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), uInt(c.size() - 4));
	c += std::string(4, '\0');
	putBigEndian(c, c.size() - 4, uint32_t(crc));
	return c;
}

/** The file with extra chunks placed right after its header chunk. */
std::string afterHeader(const std::string& png, const std::string& chunks)
{
	const size_t ihdrEnd = 8 + 12 + 13;
	return png.substr(0, ihdrEnd) + chunks + png.substr(ihdrEnd);
}

/** Peak resident memory of the process so far, in kilobytes. */
long peakKilobytes()
{
	// This figure is a high-water mark that does not fall when memory is freed, so only its growth
	// across a call says anything. Linux reports it in kilobytes.
	rusage usage{};
	getrusage(RUSAGE_SELF, &usage);
	return usage.ru_maxrss;
}

/** Rewrites the checksum of the chunk at offset after its data was patched. */
void fixCrc(std::string& png, size_t offset)
{
	// The length is read back from the chunk, so it must still be correct. Without a renewed
	// checksum, libpng would reject the header for that and not for the patched value.
	const uint32_t length = uint32_t(uint8_t(png[offset])) << 24 | uint32_t(uint8_t(png[offset + 1])) << 16 |
		uint32_t(uint8_t(png[offset + 2])) << 8 | uint8_t(png[offset + 3]);
	const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + offset + 4), uInt(length + 4));
	putBigEndian(png, offset + 8 + length, uint32_t(crc));
}

// The expected format is the reader's own, although each read asks for A8R8G8B8. Samples of 16
// bits come down to 8. An 8-bit palette stays P8 with or without tRNS, while a 4-bit one is
// expanded and gains alpha only with tRNS. A colour key adds alpha to the 2-bit grey image but not
// to 8-bit RGB.
TEST(PngReaderTest, FormatFollowsTheDecodedColourType)
{
	const Picture ref = referencePicture();
	const Picture grey = greyPicture();
	const struct
	{
		const char* name;
		Picture picture;
		PngLayout layout;
		SurfaceFormat::SurfaceFormatType format;
	} cases[] = {
		{"grey 1", blackWhitePicture(), layout(0, 1), SurfaceFormat::L8},
		{"grey 8", grey, layout(0, 8), SurfaceFormat::L8},
		{"grey 16", grey, layout(0, 16), SurfaceFormat::L8},
		{"grey 2 with key", grey, layout(0, 2, true), SurfaceFormat::A8L8},
		{"grey+alpha 8", greyAlphaPicture(), layout(4, 8), SurfaceFormat::A8L8},
		{"rgb 8", ref, layout(2, 8), SurfaceFormat::B8G8R8},
		{"rgb 8 with key", ref, layout(2, 8, true), SurfaceFormat::B8G8R8},
		{"rgb 16", ref, layout(2, 16), SurfaceFormat::B8G8R8},
		{"palette 8", ref, layout(3, 8), SurfaceFormat::P8},
		{"palette 8 with tRNS", ref, layout(3, 8, true), SurfaceFormat::P8},
		{"palette 4", ref, layout(3, 4), SurfaceFormat::B8G8R8},
		{"palette 4 with tRNS", ref, layout(3, 4, true), SurfaceFormat::A8B8G8R8},
		{"rgba 8", ref, layout(6, 8), SurfaceFormat::A8B8G8R8},
		{"rgba 16", ref, layout(6, 16), SurfaceFormat::A8B8G8R8},
	};
	for (const auto& c : cases)
	{
		const ReadResult r = readImage(pngFile(c.picture, c.layout), io::FILEFORMAT_PNG, SurfaceFormat::A8R8G8B8);
		EXPECT_EQ(c.format, r.format.type()) << c.name;
		EXPECT_EQ(1, r.mipLevels) << c.name;
	}
}

TEST(PngReaderTest, TransparencyCoversOnlyTheEntriesItLists)
{
	// The fourth colour is half transparent in the picture, but the chunk lists three alphas.
	const Picture p{4, 1, {0x00FF0000u, 0x4000FF00u, 0xFF0000FFu, 0x80FFFFFFu}};
	// Palette entries past the end of the alpha list are opaque, so the fourth colour changes from
	// 0x80FFFFFF to 0xFFFFFFFF.
	EXPECT_EQ((std::vector<uint32_t>{0x00FF0000u, 0x4000FF00u, 0xFF0000FFu, 0xFFFFFFFFu}),
		readArgb(pngFile(p, layout(3, 8, true, 3)), io::FILEFORMAT_PNG));
}

TEST(PngReaderTest, ColourKeyOfEightBitRgbIsIgnored)
{
	const Picture ref = referencePicture();
	const std::vector<uint32_t> got = readArgb(pngFile(ref, layout(2, 8, true)), io::FILEFORMAT_PNG);
	EXPECT_EQ(0xFFFF0000u, got.at(0));
}

TEST(PngReaderTest, PaletteImageDeliversItsIndicesAndPalette)
{
	// Asked for its own format, an indexed image hands out the indices as stored.
	const Picture ref = referencePicture();
	const ReadResult r = readImage(pngFile(ref, layout(3, 8)), io::FILEFORMAT_PNG, SurfaceFormat::P8);
	EXPECT_EQ((std::vector<uint8_t>{0, 1, 2, 3}), r.surfaces.at(0).bytes);
}

TEST(PngReaderTest, MalformedFilesGiveTheirMessage)
{
	const std::string good = pngFile(gradientPicture(16, 16), layout(6, 8));
	const size_t ihdr = chunkOffset(good, "IHDR");
	const size_t idat = chunkOffset(good, "IDAT");
	ASSERT_NE(std::string::npos, idat);

	std::string badSignature = good;
	badSignature[1] = 'Q';
	// Flips one bit of the width and leaves the checksum alone, so that the mismatch itself is
	// what gets reported.
	std::string badCrc = good;
	badCrc[ihdr + 8] ^= 1;
	std::string tooWide = good;
	putBigEndian(tooWide, ihdr + 8, 20000);
	fixCrc(tooWide, ihdr);
	std::string zeroHeight = good;
	putBigEndian(zeroHeight, ihdr + 12, 0);
	fixCrc(zeroHeight, ihdr);
	std::string badDepth = good;
	badDepth[ihdr + 16] = 5;
	fixCrc(badDepth, ihdr);
	// Chunk data starts at idat + 8, so the two-byte zlib header survives and the damage begins
	// with the first deflate block. A first byte of 0xFF selects the reserved block type 3, which
	// inflate rejects. The checksum is renewed so that decompression is reached at all.
	std::string badDeflate = good;
	for (size_t i = idat + 10; i < idat + 20; ++i)
		badDeflate[i] = char(0xFF);
	fixCrc(badDeflate, idat);

	const std::string notPng = "png_check_sig failed while loading \"ByteArrayInputStream\". File is not png?";
	const std::string corrupted = "PNG file \"ByteArrayInputStream\" is corrupted: ";
	const struct
	{
		const char* name;
		std::string bytes;
		std::string expected;
		// Set where libpng's own wording follows the prefix. The test then asks only that some
		// reason is there, not which.
		bool prefixOnly;
	} cases[] = {
		{"empty", "", notPng, false},
		{"signature only half there", good.substr(0, 4), notPng, false},
		{"wrong signature", badSignature, notPng, false},
		{"a BMP", bmpFile(referencePicture(), 24), notPng, false},
		{"header checksum", badCrc, corrupted, true},
		{"too wide", tooWide, "Image ByteArrayInputStream is 20000 x 16 pixels, over the limit of 16384 pixels a side", false},
		{"zero height", zeroHeight, corrupted, true},
		{"bit depth 5", badDepth, corrupted, true},
		{"damaged image data", badDeflate, corrupted, true},
		{"ends in the header", good.substr(0, 20), corrupted, true},
		{"ends in the image data", good.substr(0, idat + 20), corrupted, true},
	};
	for (const auto& c : cases)
	{
		bool isIO = false;
		const std::string got = readError(c.bytes, io::FILEFORMAT_PNG, &isIO);
		if (c.prefixOnly)
		{
			EXPECT_EQ(c.expected, got.substr(0, c.expected.size())) << c.name << ": " << got;
			EXPECT_GT(got.size(), c.expected.size()) << c.name << ": libpng's reason is missing";
		}
		else
		{
			EXPECT_EQ(c.expected, got) << c.name;
		}
		EXPECT_TRUE(isIO) << c.name;
	}
}

TEST(PngReaderTest, RowsGoToTheCallersPitchInEveryPath)
{
	// Rows in the file's own format are decoded straight into the caller's rows, others are
	// converted row by row (or, interlaced, after the last pass); padding stays untouched.
	const Picture p = gradientPicture(5, 9);
	for (bool interlaced : {false, true})
	{
		PngLayout l = layout(6, 8);
		l.interlaced = interlaced;
		const std::string file = pngFile(p, l);
		// The first format is the one an RGBA file decodes to, the second forces a conversion, so
		// both ways of filling rows are run.
		for (SurfaceFormat::SurfaceFormatType f : {SurfaceFormat::A8B8G8R8, SurfaceFormat::A8R8G8B8})
		{
			SCOPED_TRACE(::testing::Message() << (interlaced ? "interlaced " : "") << SurfaceFormat(f).toString());
			io::ByteArrayInputStream in(file.data(), int(file.size()));
			img::ImageReader reader(&in, io::FILEFORMAT_PNG);
			// Five 32-bit pixels take 20 bytes, and the 3 extra bytes of padding also leave most
			// rows unaligned.
			const int pitch = 5 * 4 + 3;
			std::vector<uint8_t> dst(size_t(pitch) * 9, 0xCD);
			reader.readSurface(dst.data(), pitch, 5, 9, f, nullptr, SurfaceFormat());
			const std::string expected = packPixels(p, f);
			for (int y = 0; y < 9; ++y)
			{
				EXPECT_EQ(expected.substr(20 * y, 20), std::string(dst.begin() + pitch * y, dst.begin() + pitch * y + 20)) << "row " << y;
				EXPECT_EQ(std::string(3, '\xCD'), std::string(dst.begin() + pitch * y + 20, dst.begin() + pitch * (y + 1)));
			}
		}
	}
}

TEST(PngReaderTest, ChunksBesideThePixelsChangeNothing)
{
	const Picture p = gradientPicture(4, 3);
	const std::string plain = pngFile(p, layout(6, 8));
	// Explicit lengths keep the zero bytes inside the strings. The zTXt chunk has a valid keyword
	// and method but data that cannot be inflated, and gAMA holds 45455, a gamma that must not
	// alter the pixels.
	const std::string text = chunk("tEXt", std::string("Comment\0made by the test", 24)) +
		chunk("zTXt", std::string("Comment\0\0", 9) + "not deflate at all") + chunk("gAMA", std::string("\0\0\xB1\x8F", 4)) +
		chunk("vpAg", "unknown ancillary");
	EXPECT_EQ(readArgb(plain, io::FILEFORMAT_PNG), readArgb(afterHeader(plain, text), io::FILEFORMAT_PNG));
}

TEST(PngReaderTest, TextChunkDeclaringTwoGigabytesIsNotAllocated)
{
	// A few dozen bytes whose text chunk claims 2 GB: libpng would allocate and zero a buffer
	// of that size before finding that the file ends.
	const std::string good = pngFile(gradientPicture(2, 2), layout(6, 8));
	// Keeps the 33 bytes up to the end of the header chunk and 15 of the text chunk: length, type
	// and the seven letters of its data. The file ends there, at 48 bytes.
	const std::string file = good.substr(0, 8 + 12 + 13) + chunk("tEXt", "Comment", 0x7FFFFFF0).substr(0, 8 + 7);
	ASSERT_LT(file.size(), 64u);

	const long before = peakKilobytes();
	bool isIO = false;
	const std::string got = readError(file, io::FILEFORMAT_PNG, &isIO);
	EXPECT_EQ("PNG file \"ByteArrayInputStream\" is corrupted: file ends early", got);
	EXPECT_TRUE(isIO);
	EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "memory grew with the chunk's declared length";
}

} // namespace
