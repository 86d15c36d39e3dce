/*
 * Parses the headers of an uncompressed BMP up to its first pixel row; the pixels themselves are
 * not read here. The stream is consumed strictly in file order: file header, info header, colour
 * table, then the gap before the pixel data. The sides are checked before the row layout is
 * computed from them and passed to setScanlineLayout.
 */
#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>

namespace img
{

namespace
{

enum
{
	BMP_FILE_HEADER_BYTES = 14,
	BMP_ID = 0x4D42,
	BMP_CORE_HEADER = 12,
	BMP_INFO_HEADER = 40,
	BMP_OS2_HEADER = 64
};

} // namespace

void ImageReader::readHeader_bmp()
{
	uint8_t fileHeader[BMP_FILE_HEADER_BYTES];
	readFully(m_stream, fileHeader, BMP_FILE_HEADER_BYTES);
	if (getUInt16LE(fileHeader, 0) != BMP_ID)
		lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, id invalid", m_stream->toString()));
	const long long dataOffset = getUInt32LE(fileHeader, 10);

	uint8_t info[BMP_OS2_HEADER];
	readFully(m_stream, info, 4);
	const uint32_t headerSize = getUInt32LE(info, 0);
	if (headerSize != BMP_CORE_HEADER && headerSize != BMP_INFO_HEADER && headerSize != BMP_OS2_HEADER)
		lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, header wrong size", m_stream->toString()));
	// The size is one of 12, 40 or 64 by now, so at most 60 more bytes land in the 64-byte buffer.
	readFully(m_stream, info + 4, static_cast<int>(headerSize) - 4);

	long long width;
	long long height;
	int bits;
	int colors = 0;
	int entryBytes = 4;
	if (headerSize == BMP_CORE_HEADER)
	{
		width = getUInt16LE(info, 4);
		height = getUInt16LE(info, 6);
		bits = getUInt16LE(info, 10);
		if (bits != 8 && bits != 24)
			lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1})",
				m_stream->toString(), bits));
		if (bits == 8)
		{
			colors = 256;
			entryBytes = 3;
		}
	}
	else
	{
		width = static_cast<int32_t>(getUInt32LE(info, 4));
		height = static_cast<int32_t>(getUInt32LE(info, 8));
		const int planes = getUInt16LE(info, 12);
		bits = getUInt16LE(info, 14);
		const uint32_t compression = getUInt32LE(info, 16);
		const uint32_t colorsUsed = getUInt32LE(info, 32);
		if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
			lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, invalid bits per pixel ({1})",
				m_stream->toString(), bits));
		if (planes != 1)
			lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, invalid planes ({1})",
				m_stream->toString(), planes));
		if (compression != 0)
			lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, invalid compression ({1})",
				m_stream->toString(), compression));
		if (bits <= 8)
		{
			if (colorsUsed > 256)
				lang::throwError<io::IOException>(lang::Format("BMP {0} header corrupted, invalid no of used colors ({1})",
					m_stream->toString(), colorsUsed));
			// Zero stands for a full table: 1 << 4 = 16 or 1 << 8 = 256 entries. Deeper pixels
			// leave colors at 0, and a table they may have is passed over by the skip below.
			colors = colorsUsed != 0 ? static_cast<int>(colorsUsed) : 1 << bits;
		}
	}

	// A negative height marks rows stored top row first.
	const bool topDown = height < 0;
	// Held in 64 bits, even a height of -2147483648 negates without overflow.
	if (topDown)
		height = -height;
	checkSize(width, height);

	if (colors > 0)
		readColorMap(m_stream, entryBytes, colors, m_palette);

	// An 8-bit file with a 40-byte header and 256 colours has 14 + 40 + 1024 = 1078 bytes before
	// its pixels, so an offset of 1078 gives 0 and a smaller one is refused.
	const long long skip = dataOffset - BMP_FILE_HEADER_BYTES - headerSize - static_cast<long long>(colors) * entryBytes;
	if (skip < 0)
		lang::throwError<io::DataCorruptedException>(lang::Format("BMP {0} header corrupted, pixel data offset ({1}) inside the headers",
			m_stream->toString(), dataOffset));
	checkAvailable(skip);
	if (skip > 0 && m_stream->skip(static_cast<int>(skip)) != skip)
		lang::throwError<io::IOException>(lang::Format("Failed to read {0,#} bytes from {1}", skip, m_stream->toString()));

	// Rows are padded to whole 4-byte units: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16
	// bytes for 15 bytes of colour.
	const long long pitch = (width * bits + 31) / 32 * 4;
	// 32-bit BMP pixels carry no alpha.
	setScanlineLayout(static_cast<int>(width), static_cast<int>(height), bits, static_cast<int>(pitch), !topDown,
		gr::SurfaceFormat::X8R8G8B8);
	checkAvailable(pitch * height);
}

} // img
