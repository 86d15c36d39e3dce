#ifndef IMG_IMAGEREADER_H
#define IMG_IMAGEREADER_H

#include <gr/SurfaceFormat.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileFormat.h>
#include <lang/Array.h>
#include <lang/Huffman16.h>
#include <lang/Object.h>
#include <cstdint>

namespace io
{
class InputStream;
}

namespace img
{

struct PngDecode;

/**
 * Reads one BMP, TGA, PNG, DIZ or PVR file from an open stream into surfaces of
 * any surface format the caller asks for.
 *
 * Every header is outside input: sizes are checked against the largest texture
 * side and against the bytes the stream still holds before anything is
 * allocated, and a damaged file ends in an io::IOException (or a subclass),
 * never in a read outside a buffer.
 *
 * A PNG file's pixels are decoded by readSurface, straight into the caller's surface, so
 * damaged image data is reported there.
 *
 * Calling order: construct (reads the header), then surfaceWidth, surfaceHeight,
 * format and mipLevels, then mipLevels times surfaceWidth, surfaceHeight and
 * readSurface. The stream must outlive the reader.
 */
class ImageReader : public lang::Object
{
public:
	/** One decoded surface of a PVR file. */
	struct Surface
	{
		lang::Array<uint8_t> data;
		int width = 0;
		int height = 0;
	};

	/** Largest width or height taken from a file: the largest texture side. */
	enum { MAX_SIDE = 16384 };

	/** Bytes of the reader's palette: 256 entries of up to 32 bits. */
	enum { PALETTE_BYTES = 1024 };

	ImageReader(io::InputStream* in, io::FileFormat kind);
	~ImageReader() override;

	/** Takes a new stream, clears the state and reads the header of the given kind. */
	void reset(io::InputStream* in, io::FileFormat kind);

	/** Size of the surface that the next readSurface delivers. */
	int surfaceWidth() const { return m_width; }
	int surfaceHeight() const { return m_height; }

	/** Pixel format of the file's surfaces (P4 or P8 for indexed pixels). */
	gr::SurfaceFormat format() const { return m_format; }

	/** Number of surfaces to read in turn (more than 1 only for PVR mipmaps). */
	int mipLevels() const { return m_mipLevels; }

	/**
	 * Delivers the next surface into dst, rows pitch bytes apart, converted to
	 * dstFormat. width and height must be the current surfaceWidth and surfaceHeight.
	 */
	void readSurface(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
		const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);

	/** Reads exactly count bytes or throws io::IOException. */
	static void readFully(io::InputStream* in, void* buffer, int count);

	/** Little-endian values at any alignment. */
	static uint16_t getUInt16LE(const void* bytes, int offset);
	static uint32_t getUInt32LE(const void* bytes, int offset);

	/**
	 * Reads count file palette entries of bytesPerEntry (1 to 4) bytes, stored blue,
	 * green, red (alpha), into pal as red, green, blue, alpha (alpha 0 for shorter entries).
	 */
	static void readColorMap(io::InputStream* in, int bytesPerEntry, int count, uint8_t* pal);

private:
	io::InputStream*			m_stream;
	int							m_width;
	int							m_height;
	int							m_bitsPerPixel;
	int							m_pitch;
	int							m_mipLevels;
	int							m_nextSurface;
	uint8_t						m_palette[PALETTE_BYTES];
	gr::SurfaceFormat			m_format;
	gr::SurfaceFormat			m_paletteFormat;
	io::FileFormat				m_fileFormat;
	bool						m_bottomUp;
	bool						m_rle;
	lang::Array<Surface>		m_surfaces;
	io::ByteArrayInputStream	m_byteArrayStream;
	lang::Huffman16				m_huffman;
	/** A PNG file's decoder from its header until its rows are read; null otherwise. */
	PngDecode*					m_png;

	void readScanlines(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
		const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);
	void readSurfaceFromSurfaceBuffer(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
		const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);

	void readHeader_bmp();
	void readHeader_tga();
	void readHeader_png();
	void readHeader_diz();
	void readHeader_pvr();

	/** Decodes a PNG file's rows into dst (straight, in the file's own format) and frees the decoder. */
	void readSurface_png(void* dst, int pitch, int width, int height, gr::SurfaceFormat dstFormat,
		const void* dstPalette, gr::SurfaceFormat dstPaletteFormat);
	void closePng();
	[[noreturn]] void throwPngCorrupted() const;

	/**
	 * Sets the single surface of a file read row by row: its size, bits per pixel,
	 * row pitch in the file, row order and format. 4 and 8 bits are palette indices,
	 * 16 bits R5G5B5, 24 bits R8G8B8 and 32 bits the format given.
	 */
	void setScanlineLayout(int width, int height, int bits, int pitch, bool bottomUp,
		gr::SurfaceFormat::SurfaceFormatType format32);

	/** Decodes one run-length coded TGA row of m_width pixels into row. */
	void readScanline_tgaRLE(uint8_t* row);

	/** Refuses a side outside 1..MAX_SIDE before anything is sized by it. */
	void checkSize(long long width, long long height) const;

	/** Refuses a file whose stream holds fewer than bytes further bytes. */
	void checkAvailable(long long bytes) const;

	ImageReader(const ImageReader&) = delete;
	ImageReader& operator=(const ImageReader&) = delete;
};

} // img

#endif
