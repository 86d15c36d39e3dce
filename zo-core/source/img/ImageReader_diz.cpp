#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>
#include <lang/TempBuffer.h>
#include <climits>
#include <utility>

namespace img
{

namespace
{

enum
{
	DIZ_VERSION_FIRST = 259,
	DIZ_VERSION_LAST = 260,
	DIZ_HEADER_BYTES = 14,
	DIZ_FLAG_COMPRESSED = 2
};

/** Whole-byte formats with channel masks: what the rows and palettes can be converted from. */
bool isIntegerFormat(int type)
{
	return (type >= gr::SurfaceFormat::R8G8B8 && type <= gr::SurfaceFormat::R6G6B6) ||
		(type >= gr::SurfaceFormat::L8 && type <= gr::SurfaceFormat::A8R3G2B3);
}

bool isFloatFormat(int type)
{
	return type >= gr::SurfaceFormat::R16F && type <= gr::SurfaceFormat::A32B32G32R32F;
}

} // namespace

void ImageReader::readHeader_diz()
{
	uint8_t header[DIZ_HEADER_BYTES];
	readFully(m_stream, header, DIZ_HEADER_BYTES);

	const int version = getUInt16LE(header, 0);
	if (version < DIZ_VERSION_FIRST || version > DIZ_VERSION_LAST)
		lang::throwError<io::IOException>(lang::Format("DIZ file {0} has incorrect version ({1}, expected to be from {2} to {3}",
			m_stream->toString(), version, int(DIZ_VERSION_FIRST), int(DIZ_VERSION_LAST)));

	const int width = getUInt16LE(header, 2);
	const int height = getUInt16LE(header, 4);
	const int formatNumber = getUInt16LE(header, 6);
	const int paletteCount = getUInt16LE(header, 8);
	const int flags = getUInt16LE(header, 10);

	// Pixels that are not whole bytes (P4, block formats) cannot be laid out in
	// unpadded rows, and depth formats have nothing to convert from.
	const bool usable = paletteCount != 0 ? isIntegerFormat(formatNumber)
		: isIntegerFormat(formatNumber) || isFloatFormat(formatNumber);
	if (!usable)
		lang::throwError<io::DataCorruptedException>(lang::Format("DIZ file {0} has unsupported pixel format ({1})",
			m_stream->toString(), formatNumber));
	const gr::SurfaceFormat headerFormat(static_cast<gr::SurfaceFormat::SurfaceFormatType>(formatNumber));

	const long long paletteBytes = static_cast<long long>(paletteCount) * headerFormat.bitsPerPixel() / 8;
	if (paletteBytes > PALETTE_BYTES)
		lang::throwError<io::DataCorruptedException>(lang::Format("DIZ file {0} has a palette of {1,#} bytes, at most {2} fit",
			m_stream->toString(), paletteBytes, int(PALETTE_BYTES)));

	checkSize(width, height);
	const int pixelBytes = paletteCount != 0 ? 1 : headerFormat.bitsPerPixel() / 8;
	const long long rowBytes = static_cast<long long>(width) * height * pixelBytes;

	if (flags & DIZ_FLAG_COMPRESSED)
	{
		uint8_t countBytes[4];
		readFully(m_stream, countBytes, 4);
		const long long valueCount = getUInt32LE(countBytes, 0);
		// An odd payload leaves one pad byte in the last value; anything longer
		// than that does not belong to this header.
		if (valueCount * 2 > paletteBytes + rowBytes + 1)
			lang::throwError<io::DataCorruptedException>(lang::Format("DIZ file {0} is corrupted: {1,#} values are more than its header holds",
				m_stream->toString(), valueCount));
		// The decoded payload lives in a byte-array stream, whose size is an int.
		if (valueCount * 2 > INT_MAX)
			lang::throwError<io::DataCorruptedException>(lang::Format("DIZ file {0} is corrupted: {1,#} values are more than fit in memory",
				m_stream->toString(), valueCount));

		const int compressedBytes = m_stream->available();
		if (compressedBytes <= 0)
			lang::throwError<io::DataCorruptedException>(lang::Format("DIZ file {0} is corrupted: no compressed data",
				m_stream->toString()));
		// The value buffer is sized by the count: a short file must not get a large one.
		if (valueCount > static_cast<long long>(compressedBytes) * lang::Huffman16::MOST_VALUES_PER_BYTE)
			lang::throwError<io::DataCorruptedException>(lang::Format("DIZ file {0} is corrupted: {1,d} values are more than {2,d} compressed bytes can hold",
				m_stream->toString(), static_cast<int>(valueCount), compressedBytes));
		lang::ByteTempBuffer compressed(compressedBytes);
		readFully(m_stream, compressed.get(), compressedBytes);

		m_byteArrayStream.reset(nullptr, 0);
		m_byteArrayStream.reset(nullptr, static_cast<int>(valueCount * 2));
		// Values land low byte first, which is the payload's byte order on the
		// little-endian machines we run on.
		m_huffman.decompress(compressed.get(), compressedBytes,
			reinterpret_cast<unsigned short*>(m_byteArrayStream.data()), static_cast<int>(valueCount));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
		uint8_t* bytes = m_byteArrayStream.data();
		for (long long i = 0; i < valueCount * 2; i += 2)
			std::swap(bytes[i], bytes[i + 1]);
#endif
		m_stream = &m_byteArrayStream;
	}

	m_width = width;
	m_height = height;
	m_format = headerFormat;
	m_paletteFormat = gr::SurfaceFormat();
	m_mipLevels = 1;

	if (paletteCount != 0)
	{
		m_paletteFormat = headerFormat;
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::P8);
		readFully(m_stream, m_palette, static_cast<int>(paletteBytes));
	}

	m_bitsPerPixel = m_format.bitsPerPixel();
	m_pitch = width * (m_bitsPerPixel / 8);
	checkAvailable(rowBytes);
}

} // img
