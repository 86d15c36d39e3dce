/*
 * Decodes images from a stream in two steps: reset picks a header reader by file kind, which sets
 * up size, pixel format and layout, and each readSurface call then delivers the next surface into
 * the caller's memory. BMP, TGA and DIZ rows are pulled from the stream as they are needed, PNG
 * has a path of its own, and the remaining kind is served from surfaces already held in memory.
 * Surfaces come strictly in order, counted by m_nextSurface against m_mipLevels.
 */
#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/TempBuffer.h>
#include <climits>
#include <cstring>

namespace img
{

namespace
{

bool isPvrtc(gr::SurfaceFormat::SurfaceFormatType type)
{
	return type == gr::SurfaceFormat::RGB_PVRTC_GL_2BPP || type == gr::SurfaceFormat::RGBA_PVRTC_GL_2BPP ||
		type == gr::SurfaceFormat::RGB_PVRTC_GL_4BPP || type == gr::SurfaceFormat::RGBA_PVRTC_GL_4BPP;
}

/** Reads rows * rowBytes bytes, in pieces that an int count can hold. */
void readRows(io::InputStream* in, uint8_t* dst, long long rowBytes, int rows)
{
	// Whole rows only, as many as keep the byte count within an int: rows of 4096 bytes give
	// 524287 per read. Empty rows take the 1, which avoids a division by zero.
	const long long rowsPerRead = rowBytes > 0 && rowBytes <= INT_MAX ? INT_MAX / rowBytes : 1;
	for (int row = 0; row < rows;)
	{
		const int n = static_cast<int>(rows - row < rowsPerRead ? rows - row : rowsPerRead);
		ImageReader::readFully(in, dst + row * rowBytes, static_cast<int>(n * rowBytes));
		row += n;
	}
}

} // namespace

ImageReader::ImageReader(io::InputStream* in, io::FileFormat kind) :
	m_stream(nullptr),
	m_width(0),
	m_height(0),
	m_bitsPerPixel(0),
	m_pitch(0),
	m_mipLevels(1),
	m_nextSurface(0),
	m_fileFormat(io::FILEFORMAT_UNKNOWN),
	m_bottomUp(false),
	m_rle(false),
	m_png(nullptr)
{
	reset(in, kind);
}

ImageReader::~ImageReader()
{
	closePng();
}

void ImageReader::reset(io::InputStream* in, io::FileFormat kind)
{
	// Checked before anything is touched, so a null stream leaves the reader's previous state as
	// it was.
	if (!in)
		lang::throwError<lang::Exception>(lang::Format("Image reader needs a stream"));

	closePng();
	m_stream = in;
	m_width = 0;
	m_height = 0;
	m_bitsPerPixel = 0;
	m_pitch = 0;
	m_mipLevels = 1;
	m_nextSurface = 0;
	m_fileFormat = kind;
	m_bottomUp = false;
	m_rle = false;
	// Scanline layouts set a palette format for 4 and 8 bits only, so without this clearing a
	// 24-bit image would keep the one of the image before it.
	m_format = gr::SurfaceFormat();
	m_paletteFormat = gr::SurfaceFormat();
	m_surfaces.clear();
	m_byteArrayStream.reset(nullptr, 0);
	// Indices past a short palette then read black rather than stale bytes.
	memset(m_palette, 0, sizeof(m_palette));

	try
	{
		switch (kind)
		{
		case io::FILEFORMAT_BMP: readHeader_bmp(); break;
		case io::FILEFORMAT_TGA: readHeader_tga(); break;
		case io::FILEFORMAT_PNG: readHeader_png(); break;
		case io::FILEFORMAT_DIZ: readHeader_diz(); break;
		case io::FILEFORMAT_PVR: readHeader_pvr(); break;
		default:
			lang::throwError<io::IOException>(lang::Format("Unsupported image file format while reading {0}", in->toString()));
		}
	}
	catch (...)
	{
		// A header that fails leaves nothing to read (and, in a constructor, no destructor to free the decoder).
		closePng();
		// With no levels, the first check of readSurface refuses every later call until a reset
		// succeeds.
		m_mipLevels = 0;
		throw;
	}
}

void ImageReader::readSurface(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	if (m_nextSurface >= m_mipLevels)
		lang::throwError<lang::Exception>(lang::Format("No surface left to read in {0}", m_stream->toString()));
	// The size must match exactly, as nothing here scales; in a mip chain the expected size moves
	// on after each surface.
	if (!dst || width != m_width || height != m_height)
		lang::throwError<lang::Exception>(lang::Format("Surface of {0,#} x {1,#} asked for, the next one is {2,#} x {3,#}",
			width, height, m_width, m_height));
	// Bits are rounded up to whole bytes: 5 pixels of 4 bits need (20 + 7) / 8 = 3 bytes. The
	// product is taken in long long so that a large width cannot overflow it.
	if (!dstFormat.isCompressed() && pitch < (static_cast<long long>(width) * dstFormat.bitsPerPixel() + 7) / 8)
		lang::throwError<lang::Exception>(lang::Format("Destination pitch {0} too small for {1} pixels of {2}",
			pitch, width, dstFormat.toString()));

	switch (m_fileFormat)
	{
	case io::FILEFORMAT_BMP:
	case io::FILEFORMAT_TGA:
	case io::FILEFORMAT_DIZ:
		readScanlines(dst, pitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
		// Counted only once all rows are in; a failed read leaves the count alone, though the
		// stream may have advanced.
		++m_nextSurface;
		break;
	case io::FILEFORMAT_PNG:
		readSurface_png(dst, pitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
		break;
	default:
		readSurfaceFromSurfaceBuffer(dst, pitch, width, height, dstFormat, dstPalette, dstPaletteFormat);
		break;
	}
}

void ImageReader::readScanlines(void* dstVoid, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	uint8_t* dst = static_cast<uint8_t*>(dstVoid);
	if (dstFormat.isCompressed() || dstFormat.bitsPerPixel() == 0)
		lang::throwError<io::IOException>(lang::Format("Cannot convert {0} to {1} while reading {2}",
			m_format.toString(), dstFormat.toString(), m_stream->toString()));

	if (m_fileFormat == io::FILEFORMAT_DIZ)
	{
		const int bytes = m_format.bitsPerPixel() / 8;
		// Rows that need no conversion and have no gap between them are read straight into the
		// destination, without a scratch row.
		if (dstFormat == m_format && dstPaletteFormat.type() == gr::SurfaceFormat::UNKNOWN && pitch == width * bytes)
		{
			readRows(m_stream, dst, static_cast<long long>(width) * bytes, height);
			return;
		}

		const int entryBytes = m_paletteFormat.bitsPerPixel() / 8;
		// Palette indices wanted in the palette's own format need only a table lookup: with 4-byte
		// entries, index 3 copies bytes 12 to 15 of m_palette. The rows must again be tight, since
		// d runs on from one row to the next.
		if (dstFormat == m_paletteFormat && m_format.type() == gr::SurfaceFormat::P8 && pitch == width * entryBytes)
		{
			const int chunkRows = 16;
			lang::ByteTempBuffer indices(chunkRows * width);
			const uint8_t* index = static_cast<const uint8_t*>(indices.get());
			for (int y = 0; y < height; y += chunkRows)
			{
				// The last chunk may be shorter: a height of 40 is read as 16, 16 and 8 rows.
				const int rows = height - y < chunkRows ? height - y : chunkRows;
				readFully(m_stream, indices.get(), rows * width);
				uint8_t* d = dst + static_cast<ptrdiff_t>(pitch) * y;
				for (int i = 0; i < rows * width; ++i, d += entryBytes)
					memcpy(d, m_palette + index[i] * entryBytes, entryBytes);
			}
			return;
		}
	}

	lang::ByteTempBuffer scratch(2 * m_pitch);
	uint8_t* row = static_cast<uint8_t*>(scratch.get());
	// Only the types are compared. Equal paletted types therefore copy the indices unchanged, and
	// the destination palette is not consulted.
	const bool sameType = dstFormat.type() == m_format.type();
	// Bytes that hold pixels, as opposed to m_pitch, which is what one row takes in the file.
	// Copying only these keeps row padding out of the destination.
	const size_t rowBytes = (static_cast<size_t>(width) * m_format.bitsPerPixel() + 7) / 8;
	for (int r = 0; r < height; ++r)
	{
		if (m_rle)
			readScanline_tgaRLE(row);
		else
			readFully(m_stream, row, m_pitch);

		// Bottom-up files store the last row first: with a height of 4, row 0 of the file lands in
		// row 3.
		const int target = m_bottomUp ? height - 1 - r : r;
		uint8_t* d = dst + static_cast<ptrdiff_t>(pitch) * target;
		if (sameType)
			memcpy(d, row, rowBytes);
		else
			dstFormat.copyPixels(d, dstPaletteFormat, dstPalette, m_format, row, m_paletteFormat, m_palette, width);
	}
}

void ImageReader::readSurfaceFromSurfaceBuffer(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	const Surface& surface = m_surfaces[m_nextSurface];
	const gr::SurfaceFormat::SurfaceFormatType type = m_format.type();

	// RGB and RGBA variants count as interchangeable when their bits per pixel agree; a 2-bit
	// source for a 4-bit destination does not, and ends in the exception below.
	const bool pvrtcAsItIs = isPvrtc(type) && isPvrtc(dstFormat.type()) && dstFormat.bitsPerPixel() == m_format.bitsPerPixel();
	// This copy ignores pitch, so dst must have room for the surface's whole data.
	if (pvrtcAsItIs || (type == gr::SurfaceFormat::ETC1_RGB_4BPP && dstFormat == m_format))
	{
		// Compressed data goes to the texture as it is.
		memcpy(dst, surface.data.data(), surface.data.size());
	}
	else if (isPvrtc(dstFormat.type()))
	{
		lang::throwError<io::IOException>(lang::Format("Cannot convert {0} to {1} while reading {2}",
			m_format.toString(), dstFormat.toString(), m_stream->toString()));
	}
	else
	{
		if (dstFormat.isCompressed() || dstFormat.bitsPerPixel() == 0)
			lang::throwError<io::IOException>(lang::Format("Cannot convert {0} to {1} while reading {2}",
				m_format.toString(), dstFormat.toString(), m_stream->toString()));
		// Rows in memory are taken as packed: 64 pixels of 16 bits give a pitch of 128 bytes.
		const int srcPitch = static_cast<int>(static_cast<long long>(surface.width) * m_format.bitsPerPixel() / 8);
		dstFormat.copyPixels(dst, pitch, dstPaletteFormat, dstPalette, m_format, surface.data.data(), srcPitch,
			m_paletteFormat, m_palette, width, height);
	}

	// Moves the expected size on to the next level. After the last one the size stays, and the
	// count alone makes a further readSurface fail.
	++m_nextSurface;
	if (m_nextSurface < m_surfaces.size() && m_nextSurface < m_mipLevels)
	{
		m_width = m_surfaces[m_nextSurface].width;
		m_height = m_surfaces[m_nextSurface].height;
	}
}

// Relies on read to return less than count only when the data has run out, so one short read is
// final and raises io::IOException. A count of 0 or less does not touch the stream.
void ImageReader::readFully(io::InputStream* in, void* buffer, int count)
{
	if (count <= 0)
		return;
	const int n = in->read(buffer, count);
	if (n != count)
		lang::throwError<io::IOException>(lang::Format("Failed to read {0,#} bytes from {1}", count, in->toString()));
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of offset matters: 34
// 12 in the file gives 0x1234.
uint16_t ImageReader::getUInt16LE(const void* bytes, int offset)
{
	const uint8_t* p = static_cast<const uint8_t*>(bytes) + offset;
	return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ImageReader::getUInt32LE(const void* bytes, int offset)
{
	const uint8_t* p = static_cast<const uint8_t*>(bytes) + offset;
	// Each byte is widened to unsigned first; as a plain int, a top byte of 0x80 or more would be
	// shifted into the sign bit.
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Stores each entry as four bytes with the first and third swapped: 10 20 30 in the file becomes
// 30 20 10 00. pal must hold 4 * count bytes, and the limit on count also keeps the file's entries
// within the local buffer.
void ImageReader::readColorMap(io::InputStream* in, int bytesPerEntry, int count, uint8_t* pal)
{
	if (bytesPerEntry < 1 || bytesPerEntry > 4 || count < 0 || count > PALETTE_BYTES / 4)
		lang::throwError<lang::Exception>(lang::Format("Invalid color map layout ({0} entries of {1,#} bytes) in {2}",
			count, bytesPerEntry, in->toString()));

	uint8_t file[PALETTE_BYTES];
	readFully(in, file, count * bytesPerEntry);
	for (int i = 0; i < count; ++i)
	{
		// Cleared for each entry, so bytes that a shorter entry lacks come out as 0.
		uint8_t w[4] = {0, 0, 0, 0};
		memcpy(w, file + i * bytesPerEntry, bytesPerEntry);
		pal[4 * i + 0] = w[2];
		pal[4 * i + 1] = w[1];
		pal[4 * i + 2] = w[0];
		pal[4 * i + 3] = w[3];
	}
}

// Takes long long so that a caller can pass an unsigned 32-bit header field unnarrowed: 0xFFFFFFFF
// then fails as too large instead of turning into -1.
void ImageReader::checkSize(long long width, long long height) const
{
	if (width < 1 || height < 1)
		lang::throwError<io::DataCorruptedException>(lang::Format("Image {0} has invalid size ({1,#} x {2,#})",
			m_stream->toString(), width, height));
	if (width > MAX_SIDE || height > MAX_SIDE)
		lang::throwError<io::DataCorruptedException>(lang::Format("Image {0} is {1,d} x {2,d} pixels, over the limit of {3} pixels a side",
			m_stream->toString(), width, height, int(MAX_SIDE)));
}

// Takes the values as given, so they must be checked beforehand; any depth other than 4, 8, 16 or
// 24 ends up as format32.
void ImageReader::setScanlineLayout(int width, int height, int bits, int pitch, bool bottomUp,
	gr::SurfaceFormat::SurfaceFormatType format32)
{
	m_width = width;
	m_height = height;
	m_bitsPerPixel = bits;
	m_pitch = pitch;
	m_bottomUp = bottomUp;
	m_mipLevels = 1;
	switch (bits)
	{
	case 4:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::P4);
		m_paletteFormat = gr::SurfaceFormat(gr::SurfaceFormat::X8B8G8R8);
		break;
	case 8:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::P8);
		m_paletteFormat = gr::SurfaceFormat(gr::SurfaceFormat::X8B8G8R8);
		break;
	case 16:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::R5G5B5);
		break;
	case 24:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::R8G8B8);
		break;
	default:
		m_format = gr::SurfaceFormat(format32);
		break;
	}
}

// Compares a size with what the stream reports, reading nothing itself. A stream that answers -1,
// as net::HttpFileInputStream does when no length was announced, fails for any size from 0 up.
void ImageReader::checkAvailable(long long bytes) const
{
	if (bytes > m_stream->available())
		lang::throwError<io::IOException>(lang::Format("Failed to read {0,#} bytes from {1}", bytes, m_stream->toString()));
}

} // img
