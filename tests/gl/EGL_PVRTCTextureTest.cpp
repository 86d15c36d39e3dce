/*
 * Checks that PVRTC data still draws correctly when the extension list offers no PVRTC. The
 * context then creates an A8B8G8R8 texture, blt turns the compressed blocks into texels for it,
 * and the drawn quad is compared pixel by pixel. Solid-colour blocks keep the expected result
 * simple, and the GL call log shows which upload route was taken.
 */
#include "TexturedQuadTest.h"

#include <gr/ogles/EGL_CompatibleFormat.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/Texture.h>
#include <lang/Ptr.h>
#include <cstdint>
#include <vector>

using gltest::GLCallLog;
using gltest::Pixel;
using gr::SurfaceFormat;

namespace
{

using EGL_PVRTCTextureTest = gltest::TexturedQuadTest;

} // namespace

TEST_F(EGL_PVRTCTextureTest, SolidPvrtcDrawsItsColourWithoutTheExtension)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType type;
		int width;
		int height;
		// All zero bits select colour A for the whole block and all one bits select colour B, so
		// no blended texels arise.
		uint32_t modulation;
		uint32_t colour;
		Pixel expected;
	};
	// Colour A opaque red 31, green 16, blue 8 of 4 bits: (255, 132, 140). Colour B opaque
	// red 2, green 31, blue 0: (16, 255, 0).
	const uint32_t colours = 0x8000u | 31u << 10 | 16u << 5 | 8u << 1 | (0x8000u | 2u << 10 | 31u << 5) << 16;
	const Case cases[] = {
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, 8, 8, 0x00000000, colours, Pixel{255, 132, 140, 255}},
		{SurfaceFormat::RGB_PVRTC_GL_4BPP, 4, 4, 0xFFFFFFFF, colours, Pixel{16, 255, 0, 255}},
		{SurfaceFormat::RGB_PVRTC_GL_2BPP, 16, 8, 0xFFFFFFFF, colours, Pixel{16, 255, 0, 255}},
		{SurfaceFormat::RGBA_PVRTC_GL_2BPP, 32, 16, 0x00000000, colours, Pixel{255, 132, 140, 255}},
	};
	// Mesa's own list has no PVRTC; say so explicitly so the test holds on any driver.
	gr::setGLExtensionsOverride("GL_OES_draw_texture GL_OES_compressed_ETC1_RGB8_texture GL_OES_framebuffer_object");
	for (const Case& c : cases)
	{
		const SurfaceFormat format(c.type);
		SCOPED_TRACE(::testing::Message() << format.toString() << " " << c.width << "x" << c.height);
		std::vector<uint8_t> data;
		// A block is eight bytes: the modulation word, then the colour word, each with its least
		// significant byte first. An 8x8 level at 4 bits per pixel takes 32 bytes, so the loop
		// appends four equal blocks.
		while (data.size() < size_t(format.getMemoryUsage(c.width, c.height)))
			for (uint32_t word : {c.modulation, c.colour})
				for (int i = 0; i < 4; ++i)
					data.push_back(uint8_t(word >> (8 * i)));

		lang::Ptr<gr::Texture> texture = m_context->createTexture(c.width, c.height, 0, format, nullptr, 0);
		ASSERT_EQ(texture->format().type(), SurfaceFormat::A8B8G8R8);
		GLCallLog::clear();
		texture->blt(0, 0, data.data(), 0, 0, c.width, c.height, format, nullptr, SurfaceFormat());
		EXPECT_EQ(GLCallLog::count("glCompressedTexImage2D"), 0);
		EXPECT_EQ(GLCallLog::count("glTexSubImage2D"), 1);

		drawTexture(texture, c.width, c.height);

		for (int y = 0; y < c.height; ++y)
			for (int x = 0; x < c.width; ++x)
				ASSERT_TRUE(gltest::near(devicePixel(x, y), c.expected, 1))
					<< x << "," << y << " drawn " << ::testing::PrintToString(devicePixel(x, y));
		// Just below the texture the clear colour remains.
		EXPECT_EQ(devicePixel(0, c.height), (Pixel{0, 0, 0, 255}));
	}
}
