/*
 * Parses the Targa header and colour map, and decodes run-length coded rows. readHeader_tga fills
 * m_palette from the map, or with a grey ramp for 8-bit pixels without one, then sets the row
 * layout and m_rle. readScanline_tgaRLE depends on the width and depth set there and takes one row
 * from the stream per call, so rows come in file order.
 */
#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>
#include <cstring>

namespace img
{

namespace
{

enum
{
	TGA_HEADER_BYTES = 18,
	TGA_MAX_MAP_ENTRIES = 256,
	TGA_DESCRIPTOR_TOP_DOWN = 0x20,
	TGA_DESCRIPTOR_RESERVED = 0xC0,
	TGA_PACKET_RUN = 0x80,
	TGA_MAX_PACKET = 128
};

bool isKnownImageType(int type)
{
	// Colour-mapped, true-colour and grey, each plain (1-3) or run-length coded (9-11).
	return (type >= 1 && type <= 3) || (type >= 9 && type <= 11);
}

/** 5 bits of a 15- or 16-bit colour expanded to 8, the top bits repeated below. */
uint8_t expand5(unsigned v)
{
	// Repeating the top bits makes the range end at full intensity: 31 gives 248 | 7 = 255, 16
	// gives 128 | 4 = 132, and 0 stays 0.
	return static_cast<uint8_t>((v << 3) | (v >> 2));
}

} // namespace

void ImageReader::readHeader_tga()
{
	uint8_t header[TGA_HEADER_BYTES];
	readFully(m_stream, header, TGA_HEADER_BYTES);

	const int idLength = header[0];
	const int mapType = header[1];
	const int imageType = header[2];
	const int mapFirst = getUInt16LE(header, 3);
	const int mapLength = getUInt16LE(header, 5);
	const int mapBits = header[7];
	const int width = getUInt16LE(header, 12);
	const int height = getUInt16LE(header, 14);
	const int depth = header[16];
	const int descriptor = header[17];

	if (mapType > 1 || depth % 8 != 0 || (descriptor & TGA_DESCRIPTOR_RESERVED) != 0)
		lang::throwError<io::IOException>(lang::Format("Invalid bits per pixel in {0}", m_stream->toString()));
	if (imageType > 8 && depth < 8)
		lang::throwError<io::IOException>(lang::Format("RLE Targa ({0}) not supported with 4-bit images", m_stream->toString()));
	// Only these depths have a surface format; the pixel buffers hold at most 4 bytes.
	if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
		lang::throwError<io::IOException>(lang::Format("Invalid bits per pixel in {0}", m_stream->toString()));
	if (!isKnownImageType(imageType))
		lang::throwError<io::DataCorruptedException>(lang::Format("Unsupported Targa image type ({1}) in {0}",
			m_stream->toString(), imageType));
	checkSize(width, height);

	// The id field sits between the header and the colour map, so it must be passed over before
	// the map is read.
	if (m_stream->skip(idLength) != idLength)
		lang::throwError<io::IOException>(lang::Format("Failed to read {0,#} bytes from {1}", idLength, m_stream->toString()));

	if (mapLength != 0)
	{
		if (mapLength > TGA_MAX_MAP_ENTRIES || mapFirst != 0)
			lang::throwError<io::IOException>(lang::Format("Invalid color map length in {0}", m_stream->toString()));
		if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
			lang::throwError<io::IOException>(lang::Format("Invalid color map entry size ({1}) in {0}",
				m_stream->toString(), mapBits));
		// Rounds up to whole bytes: 15 and 16 bits give 2, 24 gives 3 and 32 gives 4.
		const int entryBytes = (mapBits + 7) / 8;
		if (entryBytes == 2)
		{
			// 15- and 16-bit entries are packed colours (red highest), not bytes.
			uint8_t file[2 * TGA_MAX_MAP_ENTRIES];
			// The length was limited to 256 entries above, so at most 512 bytes go into the
			// buffer.
			readFully(m_stream, file, 2 * mapLength);
			for (int i = 0; i < mapLength; ++i)
			{
				const unsigned v = getUInt16LE(file, 2 * i);
				m_palette[4 * i + 0] = expand5((v >> 10) & 31);
				m_palette[4 * i + 1] = expand5((v >> 5) & 31);
				m_palette[4 * i + 2] = expand5(v & 31);
				m_palette[4 * i + 3] = 0;
			}
		}
		else
		{
			readColorMap(m_stream, entryBytes, mapLength, m_palette);
		}
	}
	else if (mapType != 0)
	{
		lang::throwError<io::IOException>(lang::Format("Invalid color map type in {0}", m_stream->toString()));
	}
	else if (depth == 8)
	{
		// Without a map, 8-bit pixels are grey levels.
		for (int i = 0; i < 256; ++i)
		{
			m_palette[4 * i + 0] = static_cast<uint8_t>(i);
			m_palette[4 * i + 1] = static_cast<uint8_t>(i);
			m_palette[4 * i + 2] = static_cast<uint8_t>(i);
			m_palette[4 * i + 3] = 0;
		}
	}

	// Rows are packed without padding, and they count as bottom row first unless the descriptor
	// bit is set.
	setScanlineLayout(width, height, depth, width * (depth / 8), (descriptor & TGA_DESCRIPTOR_TOP_DOWN) == 0,
		gr::SurfaceFormat::A8R8G8B8);
	m_rle = imageType > 8;

	// The shortest run-length row is one run packet per 128 pixels.
	const long long pixelBytes = depth / 8;
	// For 300 pixels of 24 bits this is 3 packets of 4 bytes, 12 in all, against 900 bytes
	// uncoded. It is only a lower bound: a coded file that passes can still end early while its
	// rows are read.
	const long long leastRow = m_rle ? (width + TGA_MAX_PACKET - 1) / TGA_MAX_PACKET * (1 + pixelBytes) : width * pixelBytes;
	checkAvailable(leastRow * height);
}

// Fills one row of m_width pixels, which the caller's buffer must have room for. Each packet
// yields at least one pixel, so the loop ends, and nothing is carried over: the next call starts
// at a fresh packet head.
void ImageReader::readScanline_tgaRLE(uint8_t* row)
{
	const int pixelBytes = m_bitsPerPixel / 8;
	uint8_t packet[TGA_MAX_PACKET * 4];
	for (int x = 0; x < m_width;)
	{
		uint8_t head;
		readFully(m_stream, &head, 1);
		// The low 7 bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 is 4 pixels
		// stored one by one.
		const int n = (head & 0x7F) + 1;
		const int kept = n < m_width - x ? n : m_width - x;
		if (head & TGA_PACKET_RUN)
		{
			// The part of a run past the row's end is dropped: packets never span rows.
			readFully(m_stream, packet, pixelBytes);
			for (int i = 0; i < kept; ++i)
				memcpy(row + (x + i) * pixelBytes, packet, pixelBytes);
		}
		else
		{
			// All n pixels are read even if fewer are kept, or the next head would be taken from
			// pixel data. With 4 pixels of room, a packet of 10 reads 10 and copies 4.
			readFully(m_stream, packet, n * pixelBytes);
			memcpy(row + x * pixelBytes, packet, kept * pixelBytes);
		}
		x += kept;
	}
}

} // img
