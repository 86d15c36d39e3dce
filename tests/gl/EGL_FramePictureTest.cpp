/*
 * Renders one frame through the 2-D drawing calls on a context turned to a logical 480x320, then
 * checks it pixel by pixel and saves it as a PNG. The frame is read back with glReadPixels in the
 * device's 320x480 layout and flipped into top-down order. A small lookup then maps logical points
 * to picture pixels, so the checks use the same coordinates as the drawing calls. The flipped
 * buffer serves both the checks and writePng, so the saved picture shows exactly what was tested.
 */
#include "EglSurface.h"

#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <math/float2.h>
#include <math/float4.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

const int DEVICE_WIDTH = 320;
const int DEVICE_HEIGHT = 480;

/** Writes RGBA rows, top row first, as an 8-bit RGBA PNG file; false when the file cannot be written. */
bool writePng(const char* fileName, int width, int height, const std::vector<unsigned char>& rgba)
{
	FILE* file = std::fopen(fileName, "wb");
	if (!file)
		return false;
	// With null error handlers libpng reports a failure by jumping back to the setjmp below, which
	// then returns non-zero. The branch is skipped on that second return and written stays false.
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	bool written = false;
	if (info && !setjmp(png_jmpbuf(png)))
	{
		png_init_io(png, file);
		png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
			PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
		png_write_info(png, info);
		for (int y = 0; y < height; ++y)
			png_write_row(png, &rgba[static_cast<size_t>(y) * width * 4]);
		png_write_end(png, nullptr);
		written = true;
	}
	// Runs on success and failure alike, and copes with a png that was never created because
	// libpng accepts a null struct here.
	png_destroy_write_struct(&png, &info);
	// fclose stands first so that the file is closed even when written is false. Its result counts
	// too, since buffered bytes may only fail to reach the disk at this point.
	return std::fclose(file) == 0 && written;
}

/** A round sprite: opaque orange disc with a white rim, transparent outside, colours premultiplied. */
lang::Ptr<gr::Image> makeSprite(gr::Context* context, int size)
{
	lang::Ptr<gr::Image> image = context->createImage(size, size, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
	std::vector<unsigned char> texels;
	// Distances are taken from pixel centres, hence the 0.5 below. For size 64 the radius is 32:
	// up to 29 is orange, above 29 and up to 32 is white, and beyond that is transparent.
	const float r = size / 2.f;
	for (int y = 0; y < size; ++y)
	{
		for (int x = 0; x < size; ++x)
		{
			const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
			if (d > r)
				texels.insert(texels.end(), {0, 0, 0, 0});
			else if (d > r - 3.f)
				texels.insert(texels.end(), {255, 255, 255, 255});
			else
				texels.insert(texels.end(), {255, 140, 0, 255});
		}
	}
	// The texels are bytes in R, G, B, A order, which is why the source format is A8B8G8R8
	// although the image itself was created as A8R8G8B8. Alpha is only 0 or 255 here, so the
	// premultiplied colours equal the plain ones.
	image->blt(0, 0, texels.data(), size * 4, 0, size, size, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
	return image;
}

} // namespace

TEST(EGL_FramePictureTest, FrameInOrientation3IsWrittenAsAPicture)
{
	gltest::EglSurface surface(DEVICE_WIDTH, DEVICE_HEIGHT);
	// Puts the shared state record back to its defaults before a context is created on the new
	// surface.
	EGL_State::sm_current = EGL_State();
	lang::Ptr<gr::EGL_Context> context = static_cast<gr::EGL_Context*>(
		gr::EGL_createContext(DEVICE_WIDTH, DEVICE_HEIGHT, gr::Context::ORIENTATION_270, nullptr));
	// The 90-degree turn swaps the sides: a 320x480 device gives a 480x320 drawing area. All
	// coordinates below depend on this, so a mismatch ends the test.
	ASSERT_EQ(context->width(), 480);
	ASSERT_EQ(context->height(), 320);

	context->clear(0xFF203050, true, true, false);
	// A frame of rectangles, a translucent panel across one of them, lines, and sprites.
	context->fillRect2D(0xFFC03030, 20, 20, 160, 100);
	context->fillRect2D(0xFF30A040, 300, 40, 140, 60);
	// Covers x 120 to 340 and y 60 to 100, so it overlaps the red rectangle up to x = 180 and the
	// green one from x = 300. The probe points for plain red and green lie outside it.
	context->fillRect2D(0x80FFFF00, 120, 60, 220, 40);
	context->drawLine2D(0xFFFFFFFF, 20, 300, 460, 160, 2);
	context->drawLine2D(0xFF00FFFF, 20, 150, 460, 150, 4);
	lang::Ptr<gr::Image> sprite = makeSprite(context, 64);
	sprite->draw(context, 40.f, 180.f, 0, 0, 64, 64, 64.f, 64.f);
	gr::RenderState2D& state = context->getRenderState2D();
	state.scale = math::float2(1.5f, 1.5f);
	state.pivot = math::float2(32.f, 32.f);
	// The angle and its matrix are set by hand and must agree. At 45 degrees both sine and cosine
	// are about 0.707.
	state.angle = static_cast<float>(M_PI / 4);
	state.rotation[0][0] = std::cos(state.angle);
	state.rotation[0][1] = std::sin(state.angle);
	state.rotation[1][0] = -std::sin(state.angle);
	state.rotation[1][1] = std::cos(state.angle);
	sprite->draw(context, 160.f, 120.f, 0, 0, 64, 64, 64.f, 64.f);
	// Drops the scale and turn so that they apply to the second sprite alone.
	context->setRenderState2D(gr::RenderState2D());
	context->present();

	std::vector<unsigned char> pixels(static_cast<size_t>(DEVICE_WIDTH) * DEVICE_HEIGHT * 4);
	glReadPixels(0, 0, DEVICE_WIDTH, DEVICE_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	// GL's rows run bottom-up; the picture's top-down. The picture is the device's portrait
	// frame, so the landscape screen appears turned.
	std::vector<unsigned char> picture(pixels.size());
	const size_t row = static_cast<size_t>(DEVICE_WIDTH) * 4;
	// Row 0 from GL, the bottom one, lands in picture row 479, and row 479 lands in row 0.
	for (int y = 0; y < DEVICE_HEIGHT; ++y)
		std::copy(&pixels[y * row], &pixels[y * row] + row, &picture[(DEVICE_HEIGHT - 1 - y) * row]);

	// A logical point (x, y) of orientation 3 is the picture's pixel (y, 479 - x).
	auto at = [&](int x, int y) {
		// For example, logical (30, 30) reads column 30 of row 449. Valid input is x from 0 to 479
		// and y from 0 to 319; nothing checks this.
		const unsigned char* p = &picture[(static_cast<size_t>(479 - x) * DEVICE_WIDTH + y) * 4];
		return std::vector<int>{p[0], p[1], p[2]};
	};
	EXPECT_EQ(at(30, 30), (std::vector<int>{0xC0, 0x30, 0x30})) << "red rectangle";
	EXPECT_EQ(at(430, 90), (std::vector<int>{0x30, 0xA0, 0x40})) << "green rectangle";
	EXPECT_EQ(at(250, 30), (std::vector<int>{0x20, 0x30, 0x50})) << "background";
	EXPECT_EQ(at(250, 151), (std::vector<int>{0x00, 0xFF, 0xFF})) << "cyan line";
	EXPECT_EQ(at(72, 212), (std::vector<int>{255, 140, 0})) << "sprite centre";
	// The pivot turns about (192, 152); the scale then zooms the whole space about the origin.
	EXPECT_EQ(at(288, 228), (std::vector<int>{255, 140, 0})) << "turned, scaled sprite centre";
	// Alpha 0x80 is about one half, so red comes to (192 + 255) / 2 = 223 and blue to 48 / 2 = 24.
	// The tolerance of 2 absorbs 128/255 not being exactly a half, and rounding.
	const std::vector<int> panel = at(150, 80);
	EXPECT_NEAR(panel[0], (0xC0 + 0xFF) / 2, 2) << "translucent panel over red";
	EXPECT_NEAR(panel[2], 0x30 / 2, 2);

	EXPECT_TRUE(writePng(ZO_TEST_OUTPUT_DIR "/frame-orientation3.png", DEVICE_WIDTH, DEVICE_HEIGHT, picture));
	// The test's reference to the context goes first and the sprite's second; leaving it to the
	// end of the scope would release them the other way round.
	context = nullptr;
	sprite = nullptr;
}
