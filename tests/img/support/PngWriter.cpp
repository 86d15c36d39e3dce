/*
 * Encodes a picture as PNG into a string through libpng. pngFile prepares palette, alphas, colour
 * key and packed rows, then hands them as raw pointers to writePng, which makes the calls that can
 * fail with a longjmp. The vectors stay in pngFile's frame, so a jump back into writePng skips
 * none of their destructors, and pngFile turns a false result into an exception after freeing the
 * libpng structs.
 */
#include "ImageWriters.h"
#include <png.h>
#include <algorithm>
#include <stdexcept>

namespace imgtest
{

namespace
{

void writeToString(png_structp png, png_bytep data, size_t length)
{
	static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Passed because a null flush function makes libpng use its stdio one, which takes the io pointer
// for a FILE.
void flushNothing(png_structp)
{
}

// Multiplying by 257 repeats the byte, 0xAB to 0xABAB, so 255 reaches 65535; at 2 bits 0xAA
// becomes 2.
unsigned scale(int value8, int depth)
{
	return depth == 16 ? unsigned(value8) * 257u : unsigned(value8) >> (8 - depth);
}

// index counts samples, not pixels. Below 8 bits the first sample takes the high bits: at depth 2,
// index 1 shifts by 4. Those bits are ORed in, so the row must start zeroed.
void putSample(std::vector<png_byte>& row, int index, int depth, unsigned value)
{
	if (depth == 16)
	{
		row[2 * index] = png_byte(value >> 8);
		row[2 * index + 1] = png_byte(value);
	}
	else if (depth == 8)
	{
		row[index] = png_byte(value);
	}
	else
	{
		const int bit = index * depth;
		row[bit / 8] = png_byte(row[bit / 8] | (value << (8 - depth - bit % 8)));
	}
}

// libpng's errors come back here through longjmp; only plain data lives in this frame.
bool writePng(png_structp png, png_infop info, std::string* out, const Picture* picture, const PngLayout* layout,
	png_color* palette, int paletteCount, png_byte* alphas, int alphaCount, png_color_16* key,
	png_bytep* rows)
{
	if (setjmp(png_jmpbuf(png)))
		return false;
	png_set_write_fn(png, out, writeToString, flushNothing);
	png_set_IHDR(png, info, picture->width, picture->height, layout->bitDepth, layout->colorType,
		layout->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	if (layout->colorType == PNG_COLOR_TYPE_PALETTE)
	{
		png_set_PLTE(png, info, palette, paletteCount);
		if (layout->trns)
			png_set_tRNS(png, info, alphas, alphaCount, nullptr);
	}
	else if (layout->trns)
	{
		png_set_tRNS(png, info, nullptr, 0, key);
	}
	// Writes the chunks that come before the image data, so palette and transparency have to be
	// set by now.
	png_write_info(png, info);
	// Takes the whole image, which lets libpng make the Adam7 passes itself.
	png_write_image(png, rows);
	png_write_end(png, info);
	return true;
}

} // namespace

std::string pngFile(const Picture& picture, const PngLayout& layout)
{
	const int depth = layout.bitDepth;
	const int type = layout.colorType;
	const int channels = type == 0 || type == 3 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 4;
	const std::vector<uint32_t> colors = distinctColors(picture);
	if (type == PNG_COLOR_TYPE_PALETTE && colors.size() > (1u << depth))
		throw std::invalid_argument("pngFile: too many colours for the depth");

	std::vector<png_color> palette;
	std::vector<png_byte> alphas;
	for (uint32_t c : colors)
	{
		palette.push_back(png_color{png_byte(c >> 16), png_byte(c >> 8), png_byte(c)});
		alphas.push_back(png_byte(c >> 24));
	}
	// Capped at the palette size so that libpng doesn't read past alphas.
	const int alphaCount = layout.trnsCount < 0 ? int(alphas.size()) : std::min(layout.trnsCount, int(alphas.size()));

	png_color_16 key = {};
	const uint32_t first = picture.argb.empty() ? 0 : picture.argb[0];
	// Scaled like the samples, or the key would not equal the stored first pixel.
	key.red = png_uint_16(scale(int(first >> 16) & 255, depth));
	key.green = png_uint_16(scale(int(first >> 8) & 255, depth));
	key.blue = png_uint_16(scale(int(first) & 255, depth));
	key.gray = key.red;

	// Rounds up to whole bytes: 5 grey pixels of 2 bits are 10 bits, so 2 bytes.
	const size_t rowBytes = (size_t(picture.width) * channels * depth + 7) / 8;
	std::vector<png_byte> pixels(rowBytes * picture.height, 0);
	std::vector<png_bytep> rows(picture.height);
	for (int y = 0; y < picture.height; ++y)
	{
		std::vector<png_byte> row(rowBytes, 0);
		for (int x = 0; x < picture.width; ++x)
		{
			const uint32_t c = picture.at(x, y);
			const int a = int(c >> 24), r = int(c >> 16) & 255, g = int(c >> 8) & 255, b = int(c) & 255;
			const int i = x * channels;
			switch (type)
			{
			case PNG_COLOR_TYPE_GRAY:
				putSample(row, i, depth, scale(r, depth));
				break;
			case PNG_COLOR_TYPE_PALETTE:
				putSample(row, i, depth, unsigned(std::find(colors.begin(), colors.end(), c) - colors.begin()));
				break;
			case PNG_COLOR_TYPE_GRAY_ALPHA:
				putSample(row, i, depth, scale(r, depth));
				putSample(row, i + 1, depth, scale(a, depth));
				break;
			default:
				putSample(row, i, depth, scale(r, depth));
				putSample(row, i + 1, depth, scale(g, depth));
				putSample(row, i + 2, depth, scale(b, depth));
				if (type == PNG_COLOR_TYPE_RGB_ALPHA)
					putSample(row, i + 3, depth, scale(a, depth));
				break;
			}
		}
		std::copy(row.begin(), row.end(), pixels.begin() + rowBytes * y);
		// Points into pixels, which must not be resized from here on.
		rows[y] = pixels.data() + rowBytes * y;
	}

	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (!png)
		throw std::runtime_error("png_create_write_struct failed");
	png_infop info = png_create_info_struct(png);
	std::string out;
	// A null info skips the writing and ends in the same cleanup and exception.
	const bool ok = info && writePng(png, info, &out, &picture, &layout, palette.data(), int(palette.size()),
		alphas.data(), alphaCount, &key, rows.data());
	png_destroy_write_struct(&png, info ? &info : nullptr);
	if (!ok)
		throw std::runtime_error("libpng could not write the test picture");
	return out;
}

} // imgtest
