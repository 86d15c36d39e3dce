#ifndef GR_SURFACEFORMAT_H
#define GR_SURFACEFORMAT_H

#include <cstdint>

namespace gr
{

/**
 * Layout of one pixel of a texture, image, palette or frame buffer, and the
 * conversions between layouts. A small value type over a fixed descriptor table.
 */
class SurfaceFormat
{
public:
	enum SurfaceFormatType : int
	{
		UNKNOWN = 0,
		R8G8B8,
		B8G8R8,
		A8R8G8B8,
		X8R8G8B8,
		X8B8G8R8,
		A8B8G8R8,
		R5G6B5,
		R5G5B5,
		R6G6B6,
		P4,
		P8,
		L8,
		A8L8,
		A1R5G5B5,
		X4R4G4B4,
		A4R4G4B4,
		A4B4G4R4,
		R4G4B4A4,
		A1B5G5R5,
		R5G5B5A1,
		R3G3B2,
		R3G2B3,
		A8,
		A8R3G3B2,
		A8R3G2B3,
		DXT1,
		DXT3,
		DXT5,
		RGB_PVRTC_GL_2BPP,
		RGBA_PVRTC_GL_2BPP,
		RGB_PVRTC_GL_4BPP,
		RGBA_PVRTC_GL_4BPP,
		ETC1_RGB_4BPP,
		R16F,
		G16R16F,
		A16B16G16R16F,
		R32F,
		G32R32F,
		A32B32G32R32F,
		D32,
		D24,
		D16,
		D24S8,
		SURFACEFORMAT_COUNT
	};

	SurfaceFormat() : m_type(UNKNOWN) {}
	SurfaceFormat(SurfaceFormatType type) : m_type(type) {}

	SurfaceFormatType type() const { return m_type; }
	int bitsPerPixel() const;

	/** True for formats with an alpha mask and for DXT1/3/5 and the RGBA PVRTC formats. */
	bool hasAlpha() const;

	/** The enumerator name, e.g. "R5G6B5". */
	const char* toString() const;

	/** True for DXT1 to ETC1_RGB_4BPP: formats stored in blocks rather than pixels. */
	bool isCompressed() const;

	/** True for R16F to A32B32G32R32F. */
	bool isFloat() const;

	/** True for P4 and P8. */
	bool isPaletted() const;

	/**
	 * Bytes of one surface of the given size. 64-bit, since large float surfaces
	 * exceed 2 GB; ETC1 counts whole 4x4 blocks of 8 bytes, as GL expects.
	 */
	int64_t getMemoryUsage(int width, int height) const;

	/**
	 * Converts a run of count pixels from src (in srcFormat) to dst (in this format).
	 * Palettes are consulted only on a paletted side. Block-compressed formats on
	 * either side are skipped. Buffers must hold the named pixels and palettes.
	 */
	void copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
		const SurfaceFormat& srcFormat, const void* src, const SurfaceFormat& srcPaletteFormat,
		const void* srcPalette, int count) const;

	/**
	 * Converts a rectangle row by row, decoding DXT1/3/5, ETC1 and PVRTC sources; a PVRTC
	 * source leaves a compressed destination untouched. For DXT, srcPitch is the distance
	 * between rows of 4x4 blocks; ETC1 blocks are read consecutively, (width+3)/4 to a row;
	 * PVRTC reads the whole image of getMemoryUsage(width, height) bytes (PVRTCDecoder),
	 * srcPitch not used, and throws GraphicsException for sizes that are not powers of two.
	 */
	void copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
		const SurfaceFormat& srcFormat, const void* src, int srcPitch, const SurfaceFormat& srcPaletteFormat,
		const void* srcPalette, int width, int height) const;

	bool operator==(const SurfaceFormat& other) const { return m_type == other.m_type; }
	bool operator!=(const SurfaceFormat& other) const { return m_type != other.m_type; }

private:
	SurfaceFormatType m_type;
};

/** One row of FORMATDESC: channel masks over the pixel read as a little-endian integer. */
struct SurfaceFormatDesc
{
	SurfaceFormat::SurfaceFormatType type;
	int bits;
	uint32_t redMask;
	uint32_t greenMask;
	uint32_t blueMask;
	uint32_t alphaMask;
};

/** Descriptor of each format, indexed by type. */
extern const SurfaceFormatDesc FORMATDESC[SurfaceFormat::SURFACEFORMAT_COUNT];

/** Enumerator names, indexed by type. */
extern const char* const FORMAT_NAMES[SurfaceFormat::SURFACEFORMAT_COUNT];

/**
 * Layout of a half-float or float format: bits per channel and the element index of
 * red, green, blue and alpha within the pixel (-1 when absent).
 */
struct SurfaceFormatHdrInfo
{
	int bitsPerChannel;
	int channel[4];
};

/** Rows for R16F, G16R16F, A16B16G16R16F, R32F, G32R32F, A32B32G32R32F in that order. */
extern const SurfaceFormatHdrInfo HDR_INFO[6];

/** The 8-byte colour part of a DXT block, as stored: two little-endian R5G6B5 colours, then 2-bit indices. */
struct DXTColBlock
{
	uint8_t col0[2];
	uint8_t col1[2];
	uint8_t row[4];
};

/** The four colours of a DXT colour block as 0xAARRGGBB. */
void getBlockColorsA8R8G8B8(const DXTColBlock* block, unsigned int* colours);

/** ETC1 intensity modifiers, one row per table codeword. */
extern const int kModifierTable[8][4];

/** ETC1 3-bit signed colour deltas of the differential mode. */
extern const int kLookup[8];

} // gr

#endif
