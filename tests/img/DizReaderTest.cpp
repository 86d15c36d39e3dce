/*
 * Reads DIZ files built in memory and compares the delivered bytes, or the error message, with the
 * picture they were made from. dizFile packs a whole picture in the way a DizLayout asks for,
 * while dizFromPayload takes raw bytes and so allows files whose header and contents disagree. The
 * header takes 14 bytes; in a compressed file a 4-byte count of 16-bit values follows it, and the
 * coded data starts at byte 18. The tests patch these places by offset, so they depend on that
 * layout.
 */
#include "ImageWriters.h"
#include "Pictures.h"
#include "ReadImage.h"
#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/FileInputStream.h>
#include <lang/Ptr.h>
#include <support/Huffman16Encoder.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>

namespace
{

using namespace imgtest;
using gr::SurfaceFormat;

// Sets the three fields that vary most; the others keep the defaults of DizLayout until a test
// changes them.
DizLayout layout(SurfaceFormat::SurfaceFormatType format, bool palette = false, bool compressed = false)
{
	DizLayout l;
	l.format = format;
	l.palette = palette;
	l.compressed = compressed;
	return l;
}

TEST(DizReaderTest, OwnFormatIsDeliveredAsStored)
{
	const Picture p = gradientPicture(5, 3);
	for (SurfaceFormat::SurfaceFormatType f : {SurfaceFormat::A8R8G8B8, SurfaceFormat::R8G8B8, SurfaceFormat::R5G6B5,
			 SurfaceFormat::L8, SurfaceFormat::A8L8})
	{
		// Compression must not show in the result: both files have to give the same bytes as
		// packing the picture directly.
		for (bool compressed : {false, true})
		{
			const ReadResult r = readImage(dizFile(p, layout(f, false, compressed)), io::FILEFORMAT_DIZ, f);
			EXPECT_EQ(f, r.format.type());
			const std::string stored = packPixels(p, f);
			EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), r.surfaces.at(0).bytes)
				<< SurfaceFormat(f).toString() << (compressed ? " compressed" : "");
		}
	}
}

TEST(DizReaderTest, IndicesAskedInThePaletteFormatBecomeWholeEntries)
{
	// Entries of 1, 2, 3 and 4 bytes, and more than 16 rows so the expansion runs in several chunks.
	Picture p{3, 37, {}};
	// Five colours in turn, the brightest being 4 * 0x332211 = 0xCC8844. With a row length of 3,
	// each row starts at another colour, so a row put in the wrong place is noticed.
	for (int i = 0; i < p.width * p.height; ++i)
		p.argb.push_back(0xFF000000u | uint32_t(i % 5) * 0x332211u);
	for (SurfaceFormat::SurfaceFormatType f : {SurfaceFormat::L8, SurfaceFormat::R5G6B5, SurfaceFormat::B8G8R8,
			 SurfaceFormat::A8R8G8B8})
	{
		const ReadResult r = readImage(dizFile(p, layout(f, true)), io::FILEFORMAT_DIZ, f);
		// The format reported is that of the file's pixels, P8, although the bytes delivered are
		// whole palette entries in the format asked for.
		EXPECT_EQ(SurfaceFormat::P8, r.format.type());
		const std::string expected = packPixels(p, f);
		EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.end()), r.surfaces.at(0).bytes)
			<< SurfaceFormat(f).toString();
	}
}

TEST(DizReaderTest, PaddedDestinationRowsKeepTheirPadding)
{
	const Picture p = gradientPicture(3, 2);
	const std::string file = dizFile(p, layout(SurfaceFormat::A8R8G8B8));
	io::ByteArrayInputStream in(file.data(), int(file.size()));
	img::ImageReader reader(&in, io::FILEFORMAT_DIZ);
	// Each row has 12 bytes of pixels and 4 of padding. The buffer is filled with 0xCD beforehand,
	// so a write into the padding would show.
	const int pitch = 3 * 4 + 4;
	std::vector<uint8_t> dst(pitch * 2, 0xCD);
	reader.readSurface(dst.data(), pitch, 3, 2, SurfaceFormat::A8R8G8B8, nullptr, SurfaceFormat());
	const std::string stored = packPixels(p, SurfaceFormat::A8R8G8B8);
	for (int y = 0; y < 2; ++y)
	{
		EXPECT_EQ(stored.substr(12 * y, 12), std::string(dst.begin() + pitch * y, dst.begin() + pitch * y + 12));
		EXPECT_EQ(std::string(4, '\xCD'), std::string(dst.begin() + pitch * y + 12, dst.begin() + pitch * (y + 1)));
	}
}

TEST(DizReaderTest, FlagBitZeroAndReservedWordChangeNothing)
{
	const Picture p = referencePicture();
	DizLayout plain = layout(SurfaceFormat::A8R8G8B8);
	const std::vector<uint32_t> expected = readArgb(dizFile(p, plain), io::FILEFORMAT_DIZ);
	EXPECT_EQ(p.argb, expected);
	// Bit 0 of the flags is set here, while compression is bit 1, the value 2 written at offset 10
	// elsewhere. Version 259 is the lower of the two accepted ones.
	plain.extraFlags = 1;
	plain.reserved = 0xBEEF;
	plain.version = 259;
	EXPECT_EQ(expected, readArgb(dizFile(p, plain), io::FILEFORMAT_DIZ));
}

TEST(DizReaderTest, ValuesTheStreamDoesNotDecodeReadAsZero)
{
	// 8 values announced, 5 coded: the last three values (6 bytes) stay zero.
	const Picture p = gradientPicture(2, 2);
	const std::string payload = packPixels(p, SurfaceFormat::A8R8G8B8);
	std::vector<uint16_t> values;
	// The first 10 bytes become 5 values with the low byte first, which is how the decoded values
	// are laid out as bytes again.
	for (size_t i = 0; i < 10; i += 2)
		values.push_back(uint16_t(uint8_t(payload[i]) | uint8_t(payload[i + 1]) << 8));
	// Made without data and then completed by hand: the flag for compression, a count of 8 and a
	// stream of 5 values. The count matches the picture, 2 x 2 pixels of 4 bytes being 16 bytes,
	// so the reader accepts it.
	std::string file = dizFromPayload(2, 2, SurfaceFormat::A8R8G8B8, 0, "", false);
	setU16(file, 10, 2);
	putU32(file, 8);
	const std::vector<uint8_t> stream = testsupport::huffman16Encode(values);
	file.append(stream.begin(), stream.end());

	const ReadResult r = readImage(file, io::FILEFORMAT_DIZ, SurfaceFormat::A8R8G8B8);
	EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.begin() + 10),
		std::vector<uint8_t>(r.surfaces.at(0).bytes.begin(), r.surfaces.at(0).bytes.begin() + 10));
	EXPECT_EQ(std::vector<uint8_t>(6, 0), std::vector<uint8_t>(r.surfaces.at(0).bytes.begin() + 10, r.surfaces.at(0).bytes.end()));
}

TEST(DizReaderTest, OddPayloadKeepsItsPadByte)
{
	// Three one-byte pixels do not fill a whole number of 16-bit values, so two values are stored
	// and the last byte is padding. The pixels are grey, which lets them pass through L8
	// unchanged.
	const Picture p{3, 1, {0xFF101010u, 0xFF202020u, 0xFF303030u}};
	EXPECT_EQ(p.argb, readArgb(dizFile(p, layout(SurfaceFormat::L8, false, true)), io::FILEFORMAT_DIZ));
}

TEST(DizReaderTest, MalformedFilesGiveTheirMessage)
{
	const Picture p = referencePicture();
	const std::string good = dizFile(p, layout(SurfaceFormat::A8R8G8B8));
	auto patched16 = [&](size_t offset, unsigned value) {
		std::string b = good;
		setU16(b, offset, value);
		return b;
	};
	const std::string compressed = dizFile(p, layout(SurfaceFormat::A8R8G8B8, false, true));
	std::string tooManyValues = compressed;
	// The picture takes 16 bytes, or 8 values, so a count of 100 is refused by comparison with the
	// header.
	setU32(tooManyValues, 14, 100);
	const std::string payload = packPixels(p, SurfaceFormat::A8R8G8B8);
	std::string bigPalette = dizFromPayload(2, 2, SurfaceFormat::A8R8G8B8, 257, std::string(257 * 4, '\0') + "abcd", false);
	// 16384 x 16384 pixels of 8 bytes hold 2^30 values: twice that many bytes do not fit an int.
	std::string hugeValueCount = dizFromPayload(16384, 16384, SurfaceFormat::A16B16G16R16F, 0, "abcdef", true);
	setU32(hugeValueCount, 14, 0x40000000);
	// 19 bytes announcing 50 million values (100 MB) and 29 announcing 2^30 - 1 (2 GB):
	// the bytes after the count cannot decode to that many.
	auto countOverData = [](int format, uint32_t count, const std::string& data) {
		std::string file = dizFromPayload(16384, 16384, format, 0, "", false);
		setU16(file, 10, 2);
		putU32(file, count);
		return file + data;
	};

	// The cuts follow the layout: 13 bytes end inside the header, 16 inside the value count, and
	// 18 right after it, with no coded data. The palette of 257 entries of 4 bytes makes the 1028
	// in its message.
	const struct
	{
		const char* name;
		std::string bytes;
		std::string expected;
	} cases[] = {
		{"version 258", patched16(0, 258), streamMessage("DIZ file {} has incorrect version (258, expected to be from 259 to 260")},
		{"version 261", patched16(0, 261), streamMessage("DIZ file {} has incorrect version (261, expected to be from 259 to 260")},
		{"format P4", patched16(6, SurfaceFormat::P4), streamMessage("DIZ file {} has unsupported pixel format (10)")},
		{"format P8", patched16(6, SurfaceFormat::P8), streamMessage("DIZ file {} has unsupported pixel format (11)")},
		{"format DXT1", patched16(6, SurfaceFormat::DXT1), streamMessage("DIZ file {} has unsupported pixel format (26)")},
		{"format ETC1", patched16(6, SurfaceFormat::ETC1_RGB_4BPP), streamMessage("DIZ file {} has unsupported pixel format (33)")},
		{"format D24S8", patched16(6, SurfaceFormat::D24S8), streamMessage("DIZ file {} has unsupported pixel format (43)")},
		{"format 0", patched16(6, 0), streamMessage("DIZ file {} has unsupported pixel format (0)")},
		{"format 999", patched16(6, 999), streamMessage("DIZ file {} has unsupported pixel format (999)")},
		{"palette of 257 entries", bigPalette, streamMessage("DIZ file {} has a palette of 1028 bytes, at most 1024 fit")},
		{"zero width", patched16(2, 0), streamMessage("Image {} has invalid size (0 x 2)")},
		{"too tall", patched16(4, 20000), streamMessage("Image {} is 2 x 20000 pixels, over the limit of 16384 pixels a side")},
		{"short header", good.substr(0, 13), streamMessage("Failed to read 14 bytes from {}")},
		{"short rows", good.substr(0, good.size() - 1), streamMessage("Failed to read 16 bytes from {}")},
		{"more values than the header holds", tooManyValues, streamMessage("DIZ file {} is corrupted: 100 values are more than its header holds")},
		{"value count past 2 GB", hugeValueCount,
			streamMessage("DIZ file {} is corrupted: 1073741824 values are more than fit in memory")},
		{"no compressed data", compressed.substr(0, 18), streamMessage("DIZ file {} is corrupted: no compressed data")},
		{"19 bytes announcing 100 MB", countOverData(SurfaceFormat::A8R8G8B8, 50000000, "x"),
			streamMessage("DIZ file {} is corrupted: 50000000 values are more than 1 compressed bytes can hold")},
		{"29 bytes announcing 2 GB", countOverData(SurfaceFormat::A16B16G16R16F, 0x3FFFFFFF, "0123456789a"),
			streamMessage("DIZ file {} is corrupted: 1073741823 values are more than 11 compressed bytes can hold")},
		{"short value count", compressed.substr(0, 16), streamMessage("Failed to read 4 bytes from {}")},
	};
	for (const auto& c : cases)
	{
		// Starts as false for each case, so a result left over from the case before cannot satisfy
		// the check.
		bool isIO = false;
		EXPECT_EQ(c.expected, readError(c.bytes, io::FILEFORMAT_DIZ, &isIO)) << c.name;
		EXPECT_TRUE(isIO) << c.name;
	}
}

TEST(DizReaderTest, ShortDecodedPayloadNamesTheByteArrayStream)
{
	// Read from a file, so the message shows which stream ran short.
	testsupport::TempFolder dir;
	const Picture p = gradientPicture(4, 4);
	const std::string payload = packPixels(p, SurfaceFormat::A8R8G8B8);
	// The header promises 4 x 4 pixels of 4 bytes, 64 in all, but 40 are coded. The count of
	// values is not too large for the picture, so the failure comes when the pixels are read from
	// the decoded bytes, and the message names that stream and not the file.
	const std::string file = dizFromPayload(4, 4, SurfaceFormat::A8R8G8B8, 0, payload.substr(0, 40), true);
	const std::string path = dir.write("short.diz", file);
	io::FileInputStream in(path.c_str());
	try
	{
		lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::FILEFORMAT_DIZ);
		ADD_FAILURE() << "short payload was read";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Failed to read 64 bytes from ByteArrayInputStream", std::string(e.getMessage().format().c_str()));
	}
}

TEST(DizReaderTest, StreamDecodingPastTheValueCountIsCorrupt)
{
	const Picture p = referencePicture();
	std::string file = dizFile(p, layout(SurfaceFormat::A8R8G8B8, false, true));
	// The stream codes 8 values and the count now says 4. A smaller count passes the checks made
	// beforehand, so the mismatch comes out during decoding, which must stop there and not write
	// past the room for 4 values.
	setU32(file, 14, 4);
	io::ByteArrayInputStream in(file.data(), int(file.size()));
	EXPECT_THROW(img::ImageReader(&in, io::FILEFORMAT_DIZ), io::DataCorruptedException);
}

} // namespace
