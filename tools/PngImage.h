#ifndef DATATOOL_PNGIMAGE_H
#define DATATOOL_PNGIMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace datatool
{

/** An RGBA picture in memory, read from and written to PNG files through libpng. */
class PngImage
{
public:
	/** A transparent picture of the size; a size below 1 or beyond 8192 fails. */
	PngImage(int width, int height);

	/** Reads any PNG as 8-bit RGBA; throws lang::Exception naming the file when it cannot. */
	static PngImage read(const std::string& path);

	/** Writes the picture as an 8-bit RGBA PNG; throws lang::Exception naming the file when it cannot. */
	void write(const std::string& path) const;

	int width() const { return m_width; }
	int height() const { return m_height; }

	/** The pixel as 0xAARRGGBB. */
	uint32_t pixel(int x, int y) const;
	void setPixel(int x, int y, uint32_t argb);

	/** Copies all of src with its top-left corner at (x, y); src must fit. */
	void paste(const PngImage& src, int x, int y);

	/**
	 * Repeats the outer pixels of the rectangle one pixel outward (where the
	 * picture has room), so filtered drawing at the rectangle's edge samples
	 * the sprite's own colour rather than its empty surroundings.
	 */
	void extrude(int x, int y, int width, int height);

	const std::vector<unsigned char>& rgba() const { return m_rgba; }

private:
	int m_width;
	int m_height;
	std::vector<unsigned char> m_rgba;
};

} // datatool

#endif
