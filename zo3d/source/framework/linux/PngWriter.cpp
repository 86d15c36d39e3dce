/*
 * Saves a block of 8-bit RGBA pixels as a PNG file through libpng. Failures to open, encode or
 * close the file end in an io::IOException, and for the last two the libpng structures and the
 * file are released first.
 */
#include <framework/linux/PngWriter.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <png.h>
#include <stdio.h>

namespace framework
{

void PngWriter::write(const lang::String& fileName, const unsigned char* rgba, int width, int height)
{
	FILE* file = fopen(fileName.c_str(), "wb");
	if (!file)
		lang::throwError<io::IOException>(lang::Format("Failed to open {0}", fileName));
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	// volatile: read after libpng's longjmp.
	volatile bool ok = png && info;
	// An error inside libpng jumps back here with a nonzero value and lands in the else branch.
	if (ok && setjmp(png_jmpbuf(png)) == 0)
	{
		png_init_io(png, file);
		png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
			PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		// Rows are packed without padding: at width 100, row 2 starts at byte 800.
		for (int y = 0; y < height; ++y)
			png_write_row(png, const_cast<png_bytep>(rgba + static_cast<size_t>(y) * width * 4));
		png_write_end(png, info);
	}
	else
	{
		ok = false;
	}
	png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
	// Closing flushes buffered bytes, so a full disk may show only here.
	const bool closed = fclose(file) == 0;
	if (!ok || !closed)
		lang::throwError<io::IOException>(lang::Format("Failed to write {0}", fileName));
}

} // framework
