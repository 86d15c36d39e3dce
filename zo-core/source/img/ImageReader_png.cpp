#include <img/ImageReader.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <io/InputStream.h>
#include <lang/Format.h>
#include <lang/Throwable.h>
#include <png.h>
#include <climits>
#include <cstring>

namespace img
{

namespace
{

enum
{
	PNG_SIGNATURE_BYTES = 8,
	// Most that deflate can shrink data (about 1:1032) times the most that the
	// expansions can grow it (1-bit palette indices to 8-bit red, green, blue
	// and alpha): a file shorter than its decoded size over this cannot hold it.
	PNG_MOST_EXPANSION = 1032 * 32
};

} // namespace

/**
 * Everything the libpng calls share, kept by the reader from the header to the rows.
 * Plain data only: libpng leaves its error path by longjmp, which would skip destructors.
 */
struct PngDecode
{
	io::InputStream* stream;
	png_structp png;
	png_infop info;
	char message[256];
	png_uint_32 width;
	png_uint_32 height;
	int bitDepth;
	int colorType;
	png_colorp palette;
	int paletteCount;
	png_bytep trans;
	int transCount;
	size_t rowBytes;
	/** 1, or 7 for an interlaced image, whose rows are complete only after the last pass. */
	int passes;
};

namespace
{

void setMessage(PngDecode* d, const char* text)
{
	if (text != d->message)
	{
		strncpy(d->message, text ? text : "unknown error", sizeof(d->message) - 1);
		d->message[sizeof(d->message) - 1] = 0;
	}
}

/** Fills data from the stream; catches everything, since no exception may cross libpng's C frames. */
bool readExactly(PngDecode* d, png_bytep data, size_t length) noexcept
{
	try
	{
		while (length > 0)
		{
			const int chunk = length > INT_MAX ? INT_MAX : static_cast<int>(length);
			const int n = d->stream->read(data, chunk);
			if (n <= 0)
			{
				setMessage(d, "file ends early");
				return false;
			}
			data += n;
			length -= static_cast<size_t>(n);
		}
		return true;
	}
	catch (const lang::Throwable& e)
	{
		try
		{
			setMessage(d, e.getMessage().format().c_str());
		}
		catch (...)
		{
			setMessage(d, "read failed");
		}
	}
	catch (...)
	{
		setMessage(d, "read failed");
	}
	return false;
}

void readfunc(png_structp png, png_bytep data, size_t length)
{
	PngDecode* d = static_cast<PngDecode*>(png_get_io_ptr(png));
	if (!readExactly(d, data, length))
		png_error(png, d->message);
}

void errorhandler(png_structp png, png_const_charp message)
{
	setMessage(static_cast<PngDecode*>(png_get_error_ptr(png)), message);
	png_longjmp(png, 1);
}

void warninghandler(png_structp, png_const_charp)
{
}

// The functions below hold the setjmp targets. No C++ object with a
// destructor may live in them: an error returns here through longjmp.

bool pngReadInfo(PngDecode* d)
{
	if (setjmp(png_jmpbuf(d->png)))
		return false;
	png_set_read_fn(d->png, d, readfunc);
	png_set_error_fn(d->png, d, errorhandler, warninghandler);
	png_set_sig_bytes(d->png, PNG_SIGNATURE_BYTES);
	// The reader checks the sides itself, so that a side over its limit is named as such
	// rather than as libpng's "Invalid IHDR data"; nothing is sized by them before that.
	png_set_user_limits(d->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
	// Only the pixels, the palette and its transparency are used. Every other chunk (text,
	// colour profiles, unknown ones) is passed over unread: libpng would otherwise allocate
	// a buffer of a text chunk's declared length, up to 2 GB, reporting the oversize only
	// as a warning.
	png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
	png_read_info(d->png, d->info);
	png_get_IHDR(d->png, d->info, &d->width, &d->height, &d->bitDepth, &d->colorType, nullptr, nullptr, nullptr);
	return true;
}

bool pngUpdateInfo(PngDecode* d)
{
	if (setjmp(png_jmpbuf(d->png)))
		return false;
	if (d->bitDepth < 8)
		png_set_expand(d->png);
	// Our formats hold 8-bit samples.
	if (d->bitDepth > 8)
		png_set_strip_16(d->png);
	d->passes = png_set_interlace_handling(d->png);
	png_read_update_info(d->png, d->info);
	png_get_IHDR(d->png, d->info, &d->width, &d->height, &d->bitDepth, &d->colorType, nullptr, nullptr, nullptr);
	d->rowBytes = png_get_rowbytes(d->png, d->info);
	if (d->colorType == PNG_COLOR_TYPE_PALETTE)
	{
		if (!png_get_PLTE(d->png, d->info, &d->palette, &d->paletteCount))
			d->paletteCount = 0;
		if (png_get_valid(d->png, d->info, PNG_INFO_tRNS) &&
			!png_get_tRNS(d->png, d->info, &d->trans, &d->transCount, nullptr))
			d->transCount = 0;
	}
	return true;
}

bool pngReadRows(PngDecode* d, png_bytepp rows)
{
	if (setjmp(png_jmpbuf(d->png)))
		return false;
	png_read_image(d->png, rows);
	return true;
}

bool pngReadRow(PngDecode* d, png_bytep row)
{
	if (setjmp(png_jmpbuf(d->png)))
		return false;
	png_read_row(d->png, row, nullptr);
	return true;
}

} // namespace

void ImageReader::closePng()
{
	if (m_png)
	{
		png_destroy_read_struct(&m_png->png, m_png->info ? &m_png->info : nullptr, nullptr);
		delete m_png;
		m_png = nullptr;
	}
}

void ImageReader::readHeader_png()
{
	png_byte signature[PNG_SIGNATURE_BYTES] = {0, 0, 0, 0, 0, 0, 0, 0};
	m_stream->read(signature, PNG_SIGNATURE_BYTES);
	if (png_sig_cmp(signature, 0, PNG_SIGNATURE_BYTES) != 0)
		lang::throwError<io::IOException>(lang::Format("png_check_sig failed while loading \"{0}\". File is not png?",
			m_stream->toString()));

	// The rows are decoded when readSurface is called, straight into the caller's
	// surface where its format is the file's: the reader keeps the decoder until then.
	m_png = new PngDecode;
	memset(m_png, 0, sizeof(*m_png));
	PngDecode& d = *m_png;
	d.stream = m_stream;
	// The version the headers were built with; libpng refuses any other.
	d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, errorhandler, warninghandler);
	if (!d.png)
		lang::throwError<io::IOException>(lang::Format("png_create_read_struct failed while loading \"{0}\"",
			m_stream->toString()));
	d.info = png_create_info_struct(d.png);
	if (!d.info)
		lang::throwError<io::IOException>(lang::Format("png_create_info_struct failed while loading \"{0}\"",
			m_stream->toString()));

	if (!pngReadInfo(&d))
		throwPngCorrupted();
	checkSize(d.width, d.height);
	if (!pngUpdateInfo(&d))
		throwPngCorrupted();

	switch (d.colorType)
	{
	case PNG_COLOR_TYPE_GRAY:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::L8);
		break;
	case PNG_COLOR_TYPE_RGB:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::B8G8R8);
		break;
	case PNG_COLOR_TYPE_PALETTE:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::P8);
		m_paletteFormat = gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8);
		break;
	case PNG_COLOR_TYPE_GRAY_ALPHA:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::A8L8);
		break;
	case PNG_COLOR_TYPE_RGB_ALPHA:
		m_format = gr::SurfaceFormat(gr::SurfaceFormat::A8B8G8R8);
		break;
	default:
		lang::throwError<io::DataCorruptedException>(lang::Format("PNG file \"{0}\" has unsupported color type ({1})",
			m_stream->toString(), d.colorType));
	}
	const long long pitch = m_format.getMemoryUsage(static_cast<int>(d.width), 1);
	if (d.bitDepth != 8 || static_cast<long long>(d.rowBytes) != pitch)
		lang::throwError<io::DataCorruptedException>(lang::Format("PNG file \"{0}\" has unsupported rows ({1} bits, {2,#} bytes)",
			m_stream->toString(), d.bitDepth, static_cast<unsigned long long>(d.rowBytes)));
	if (static_cast<long long>(m_stream->available()) * PNG_MOST_EXPANSION < pitch * d.height)
		lang::throwError<io::DataCorruptedException>(lang::Format("PNG file \"{0}\" is too short for {1,#} x {2,#} pixels",
			m_stream->toString(), d.width, d.height));

	if (d.colorType == PNG_COLOR_TYPE_PALETTE)
	{
		memset(m_palette, 0xFF, sizeof(m_palette));
		const int colors = d.paletteCount < 256 ? d.paletteCount : 256;
		for (int i = 0; i < colors; ++i)
		{
			m_palette[4 * i + 0] = d.palette[i].blue;
			m_palette[4 * i + 1] = d.palette[i].green;
			m_palette[4 * i + 2] = d.palette[i].red;
		}
		const int alphas = d.transCount < 256 ? d.transCount : 256;
		for (int i = 0; i < alphas; ++i)
			m_palette[4 * i + 3] = d.trans[i];
	}

	m_width = static_cast<int>(d.width);
	m_height = static_cast<int>(d.height);
	m_bitsPerPixel = m_format.bitsPerPixel();
	m_pitch = static_cast<int>(pitch);
	m_mipLevels = 1;
}

void ImageReader::readSurface_png(void* dstVoid, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
	const void* dstPalette, gr::SurfaceFormat dstPaletteFormat)
{
	if (dstFormat.isCompressed() || dstFormat.bitsPerPixel() == 0)
		lang::throwError<io::IOException>(lang::Format("Cannot convert {0} to {1} while reading {2}",
			m_format.toString(), dstFormat.toString(), m_stream->toString()));
	uint8_t* dst = static_cast<uint8_t*>(dstVoid);
	PngDecode* d = m_png;

	if (dstFormat.type() == m_format.type() || d->passes > 1)
	{
		// The file's own format goes straight into the caller's rows. An interlaced image
		// in another format is completed in a buffer of the file's format first.
		const bool direct = dstFormat.type() == m_format.type();
		uint8_t* rows = dst;
		int rowPitch = pitch;
		lang::Array<uint8_t> image;
		if (!direct)
		{
			image.resize(m_pitch * height, 0);
			rows = image.data();
			rowPitch = m_pitch;
		}
		lang::Array<png_bytep> table(height, nullptr);
		for (int y = 0; y < height; ++y)
			table[y] = rows + static_cast<ptrdiff_t>(y) * rowPitch;
		if (!pngReadRows(d, table.data()))
			throwPngCorrupted();
		if (!direct)
			dstFormat.copyPixels(dst, pitch, dstPaletteFormat, dstPalette, m_format, rows, rowPitch, m_paletteFormat,
				m_palette, width, height);
	}
	else
	{
		// Converted one row at a time: no buffer of the whole image.
		lang::Array<uint8_t> row(m_pitch, 0);
		for (int y = 0; y < height; ++y)
		{
			if (!pngReadRow(d, row.data()))
				throwPngCorrupted();
			dstFormat.copyPixels(dst + static_cast<ptrdiff_t>(y) * pitch, dstPaletteFormat, dstPalette, m_format,
				row.data(), m_paletteFormat, m_palette, width);
		}
	}
	closePng();
	++m_nextSurface;
}

void ImageReader::throwPngCorrupted() const
{
	lang::throwError<io::DataCorruptedException>(lang::Format("PNG file \"{0}\" is corrupted: {1}",
		m_stream->toString(), m_png ? m_png->message : "no decoder"));
}

} // img
