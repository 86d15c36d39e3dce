#ifndef ZO_TESTS_GAME_SCREENSHOT_H
#define ZO_TESTS_GAME_SCREENSHOT_H

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace gametest
{

/** A screenshot the program wrote, as RGBA rows from the top; empty when it could not be read. */
struct Screenshot
{
	int width = 0;
	int height = 0;
	std::vector<unsigned char> rgba;

	const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

inline Screenshot readScreenshot(const std::string& path)
{
	Screenshot picture;
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return picture;
	image.format = PNG_FORMAT_RGBA;
	std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
	if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
	{
		picture.width = static_cast<int>(image.width);
		picture.height = static_cast<int>(image.height);
		picture.rgba.swap(pixels);
	}
	return picture;
}

} // namespace gametest

#endif
