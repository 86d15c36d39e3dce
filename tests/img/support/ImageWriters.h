#ifndef IMGTEST_IMAGEWRITERS_H
#define IMGTEST_IMAGEWRITERS_H

#include <gr/SurfaceFormat.h>
#include <cstdint>
#include <string>
#include <vector>

// Writers of the image files the reader tests decode. Every fixture is built at
// test time from a Picture; the malformed cases patch the bytes these return.
namespace imgtest
{

/** Pixels as 0xAARRGGBB, top row first. */
struct Picture
{
	int width = 0;
	int height = 0;
	std::vector<uint32_t> argb;

	uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
};

/** The distinct colours of a picture in the order they first appear (the palette writers use). */
std::vector<uint32_t> distinctColors(const Picture& picture);

/** The picture's pixels in an integer format of whole bytes, rows top first and unpadded. */
std::string packPixels(const Picture& picture, gr::SurfaceFormat::SurfaceFormatType format);

/** One pixel in an integer format of whole bytes, little-endian. */
std::string packPixel(uint32_t argb, gr::SurfaceFormat::SurfaceFormatType format);

/** Little-endian fields. */
void putU16(std::string& out, unsigned value);
void putU32(std::string& out, uint32_t value);
void setU16(std::string& bytes, size_t offset, unsigned value);
void setU32(std::string& bytes, size_t offset, uint32_t value);

/**
 * BMP of 1, 4, 8, 16 (5-5-5), 24 or 32 bits with a 12-, 40- or 64-byte information
 * header. Indexed depths get a colour table of the distinct colours (the 12-byte
 * header one of 256 three-byte entries); rows are stored bottom-up unless topDown
 * (which writes a negative height).
 */
std::string bmpFile(const Picture& picture, int bits, int headerSize = 40, bool topDown = false);

struct TgaLayout
{
	/** 8, 16 (5-5-5), 24 or 32 bits per pixel. */
	int depth = 24;
	bool rle = false;
	bool topDown = false;
	/** Colour-map entry size for 8-bit images (15, 16, 24 or 32); 0 writes a grey image of the red channel. */
	int mapBits = 0;
};

/** TGA, plain or run-length coded (runs of repeated pixels, raw packets otherwise). */
std::string tgaFile(const Picture& picture, const TgaLayout& layout);

struct DizLayout
{
	gr::SurfaceFormat::SurfaceFormatType format = gr::SurfaceFormat::A8R8G8B8;
	/** Store indices into a palette of the distinct colours, entries in format. */
	bool palette = false;
	bool compressed = false;
	int version = 260;
	/** Flag bits beside the compression bit. */
	int extraFlags = 0;
	int reserved = 0;
};

/** DIZ: 14-byte header, optional palette, unpadded rows; compressed as one Huffman16 stream. */
std::string dizFile(const Picture& picture, const DizLayout& layout);

/** A DIZ file around a given plain payload, compressed when asked (values low byte first). */
std::string dizFromPayload(int width, int height, int format, int paletteCount, const std::string& payload,
	bool compressed, int version = 260);

struct PvrLayout
{
	int width = 1;
	int height = 1;
	/** Levels below level 0. */
	int mipCount = 0;
	/** Pixel type in bits 0-7, alpha in bit 15. */
	uint32_t flags = 0x12;
	int bitsPerPixel = 32;
	int faces = 1;
	int headerSize = 52;
};

/** PVR with the legacy 52-byte header, followed by the given surfaces' bytes (face by face, level by level). */
std::string pvrFile(const PvrLayout& layout, const std::vector<std::string>& surfaces);

struct PngLayout
{
	/** PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha. */
	int colorType = 6;
	int bitDepth = 8;
	bool interlaced = false;
	/**
	 * Palette images: a transparency chunk with the alpha of the first trnsCount entries
	 * (-1: all). RGB and grey images: a colour key equal to the first pixel.
	 */
	bool trns = false;
	int trnsCount = -1;
};

/**
 * PNG through libpng's write API. Grey images take the red channel, scaled to the
 * bit depth by dropping low bits; 16-bit samples are the 8-bit value times 257.
 */
std::string pngFile(const Picture& picture, const PngLayout& layout);

} // imgtest

#endif
