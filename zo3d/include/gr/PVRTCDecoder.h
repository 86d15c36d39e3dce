#ifndef GR_PVRTCDECODER_H
#define GR_PVRTCDECODER_H

#include <gr/SurfaceFormat.h>
#include <cstddef>
#include <cstdint>

namespace gr
{

/**
 * Software decoder of PVRTC (version 1) images at 4 and 2 bits per pixel, for GL drivers
 * that lack the PVRTC extension. Each 64-bit block holds two colours, A and B, and a
 * modulation value per pixel; the A and B colours of all blocks form two low-resolution
 * images that are upscaled bilinearly (wrapping around the edges) before each pixel
 * blends them by its modulation value. Blocks are stored in Morton order, so the image
 * sides must be powers of two; images smaller than 2x2 blocks are stored as 2x2 blocks
 * and decoded from their top-left corner.
 */
class PVRTCDecoder
{
public:
	/** Largest side decoded; larger sizes are refused before anything is allocated. */
	static const int MAX_SIZE = 32768;

	/**
	 * A decoder for width x height images in the given format. Throws GraphicsException
	 * when the format is not one of the four PVRTC formats or the size is not a power of
	 * two from 1 to MAX_SIZE.
	 */
	PVRTCDecoder(const SurfaceFormat& format, int width, int height);

	/** True for RGB_PVRTC_GL_2BPP, RGBA_PVRTC_GL_2BPP, RGB_PVRTC_GL_4BPP and RGBA_PVRTC_GL_4BPP. */
	static bool isPVRTC(const SurfaceFormat& format);

	int width() const { return m_width; }
	int height() const { return m_height; }

	/** Bytes of compressed data an image of this size occupies (whole blocks, at least 2x2 of them). */
	size_t dataSize() const;

	/**
	 * Decodes the image into width x height 0xAARRGGBB pixels, row by row from the top.
	 * The RGB formats decode opaque whatever alpha the blocks encode. Throws
	 * GraphicsException when srcBytes is less than dataSize() or outPixels less than
	 * width x height; nothing outside the given buffers is read or written.
	 */
	void decode(const void* src, size_t srcBytes, uint32_t* out, size_t outPixels) const;

private:
	SurfaceFormat m_format;
	int m_width;
	int m_height;
	bool m_twoBit;
	int m_blockWidth;
	int m_blocksX;
	int m_blocksY;
};

} // gr

#endif
