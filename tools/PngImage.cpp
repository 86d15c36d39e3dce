/*
 * Holds a picture as tightly packed RGBA bytes and moves it to and from PNG files through libpng's
 * simplified interface. Single pixels pass in and out as ARGB numbers, while paste copies whole
 * rows of bytes. The constructor sets the size for good and starts fully transparent, and read
 * builds its result through it.
 */
#include <PngImage.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <png.h>
#include <cstring>

namespace datatool
{

namespace
{

// Far beyond any sheet the game's GL ES renderer takes; it bounds what a damaged header can ask for.
const int MAX_SIZE = 8192;

// Takes long so that a header's unsigned width is tested before it is narrowed to int.
bool sizeIsValid(long width, long height)
{
	return width >= 1 && height >= 1 && width <= MAX_SIZE && height <= MAX_SIZE;
}

} // namespace

PngImage::PngImage(int width, int height) :
	m_width(width),
	m_height(height)
{
	if (!sizeIsValid(width, height))
		lang::throwError<lang::Exception>(lang::Format("Image size {0,#} x {1,#} is out of range", width, height));
	m_rgba.assign(static_cast<size_t>(width) * height * 4, 0);
}

PngImage PngImage::read(const std::string& path)
{
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		lang::throwError<lang::Exception>(lang::Format("Failed to read image {0}: {1}", path.c_str(), image.message));
	if (!sizeIsValid(image.width, image.height))
	{
		// A refused picture never reaches png_image_finish_read, which would otherwise release
		// libpng's reading state.
		png_image_free(&image);
		lang::throwError<lang::Exception>(lang::Format("Image {0} is too large", path.c_str()));
	}
	// Makes libpng convert grey, palette and other layouts to the four bytes per pixel that the
	// buffer is sized for.
	image.format = PNG_FORMAT_RGBA;
	PngImage result(static_cast<int>(image.width), static_cast<int>(image.height));
	if (!png_image_finish_read(&image, nullptr, result.m_rgba.data(), 0, nullptr))
		lang::throwError<lang::Exception>(lang::Format("Failed to read image {0}: {1}", path.c_str(), image.message));
	return result;
}

void PngImage::write(const std::string& path) const
{
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = static_cast<png_uint_32>(m_width);
	image.height = static_cast<png_uint_32>(m_height);
	image.format = PNG_FORMAT_RGBA;
	if (!png_image_write_to_file(&image, path.c_str(), 0, m_rgba.data(), 0, nullptr))
		lang::throwError<lang::Exception>(lang::Format("Failed to write image {0}: {1}", path.c_str(), image.message));
}

uint32_t PngImage::pixel(int x, int y) const
{
	// Coordinates are not checked here or in setPixel; callers must stay inside the picture.
	const unsigned char* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
	return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

void PngImage::setPixel(int x, int y, uint32_t argb)
{
	unsigned char* p = &m_rgba[(static_cast<size_t>(y) * m_width + x) * 4];
	// 0x80FF0000, half-transparent red, is stored as FF 00 00 80.
	p[0] = static_cast<unsigned char>(argb >> 16);
	p[1] = static_cast<unsigned char>(argb >> 8);
	p[2] = static_cast<unsigned char>(argb);
	p[3] = static_cast<unsigned char>(argb >> 24);
}

void PngImage::paste(const PngImage& src, int x, int y)
{
	if (x < 0 || y < 0 || x + src.m_width > m_width || y + src.m_height > m_height)
		lang::throwError<lang::Exception>(lang::Format("Image of {0,#} x {1,#} does not fit at {2}, {3}", src.m_width,
			src.m_height, x, y));
	const size_t row = static_cast<size_t>(src.m_width) * 4;
	// Replaces what was there, alpha included, without blending.
	for (int sy = 0; sy < src.m_height; ++sy)
		memcpy(&m_rgba[(static_cast<size_t>(y + sy) * m_width + x) * 4], &src.m_rgba[sy * row], row);
}

// Repeats the rectangle's edge pixels one pixel outwards. The rectangle itself must lie inside the
// picture; targets beyond the border are skipped.
void PngImage::extrude(int x, int y, int width, int height)
{
	auto copy = [this](int fromX, int fromY, int toX, int toY) {
		if (toX >= 0 && toY >= 0 && toX < m_width && toY < m_height)
			setPixel(toX, toY, pixel(fromX, fromY));
	};
	for (int row = y; row < y + height; ++row)
	{
		copy(x, row, x - 1, row);
		copy(x + width - 1, row, x + width, row);
	}
	// The rows above and below take the widened rows, corners included.
	for (int column = x - 1; column <= x + width; ++column)
	{
		// Clamps to the rectangle: with x 1 and width 4, column 0 reads column 1 and column 5
		// reads column 4, so each outer corner repeats the nearest corner pixel.
		const int from = column < x ? x : (column >= x + width ? x + width - 1 : column);
		copy(from, y, column, y - 1);
		copy(from, y + height - 1, column, y + height);
	}
}

} // datatool
