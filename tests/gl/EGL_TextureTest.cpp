/*
 * Tests textures in two ways: by drawing them on an off-screen surface and comparing the pixels
 * read back with the format code's own conversion, and by inspecting the GL calls that creating
 * and filling them leaves in the shared call log. A typical test creates a texture through
 * m_context, fills it with blt, draws it at its own size and reads single pixels. The format that
 * a texture really gets depends on the process-wide extension override, so a test that sets the
 * override does so before it creates the texture or asks for the compatible format. Tests that
 * count GL calls first clear the log, so that earlier calls do not count.
 */
#include "QuadDrawer.h"
#include "TexturedQuadTest.h"

#include <gr/ogles/EGL_CompatibleFormat.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Shader_Default.h>
#include <gr/ogles/EGL_Texture.h>
#include <gr/GraphicsException.h>
#include <gr/Image.h>
#include <gr/Palette.h>
#include <lang/Ptr.h>
#include <cstdint>
#include <vector>

using gltest::GLCallLog;
using gltest::Pixel;
using gr::SurfaceFormat;

namespace
{

class EGL_TextureTest : public gltest::TexturedQuadTest
{
protected:
	/** Draws the texture 1:1 at the top-left of the screen, its first row at the top. */
	void drawOneToOne(gr::Texture* texture) { drawTexture(texture, texture->width(), texture->height()); }

	/** Pixels of a surface in any format as RGBA, through the format code's own conversion. */
	static std::vector<Pixel> decode(const SurfaceFormat& format, const void* pixels, int pitch, int width, int height,
		const void* palette = nullptr, const SurfaceFormat& paletteFormat = SurfaceFormat())
	{
		// One 32-bit value per pixel, row after row without padding, so pixel (x, y) of the result
		// is at index y * width + x.
		std::vector<uint32_t> argb(size_t(width) * height);
		// The destination is A8R8G8B8 with a pitch of width * 4 bytes and no palette; pitch and
		// palette describe the source. For a block-compressed source the pitch is the size of one
		// row of blocks, for example 16 for two ETC1 blocks of 8 bytes.
		SurfaceFormat(SurfaceFormat::A8R8G8B8).copyPixels(argb.data(), width * 4, SurfaceFormat(), nullptr, format,
			pixels, pitch, paletteFormat, palette, width, height);
		std::vector<Pixel> result;
		// The packed value has alpha on top, while Pixel is ordered red, green, blue, alpha:
		// 0x80C0C0C0 becomes {192, 192, 192, 128}.
		for (uint32_t c : argb)
			result.push_back(Pixel{int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255), int(c >> 24)});
		return result;
	}

};

// Finds the width of the narrowest channel that the format has, which sets how far two ways of
// widening it to 8 bits may differ. R5G6B5 gives 5, so the caller allows (256 >> 5) + 1 = 9: a
// full channel of 31 becomes 248 by shifting but 255 by replication. With 4-bit channels the
// allowance is 17, with 8-bit ones 2.
int smallestChannelBits(SurfaceFormat::SurfaceFormatType type)
{
	const gr::SurfaceFormatDesc& d = gr::FORMATDESC[type];
	int smallest = 8;
	for (uint32_t mask : {d.redMask, d.greenMask, d.blueMask, d.alphaMask})
	{
		int bits = 0;
		// Each step clears the lowest set bit, so the loop runs once per bit of the mask.
		for (; mask; mask &= mask - 1)
			++bits;
		// A channel that the format lacks has a zero mask and must not count as the narrowest.
		// When no mask has a bit, the result stays 8.
		if (bits > 0 && bits < smallest)
			smallest = bits;
	}
	return smallest;
}

} // namespace

TEST_F(EGL_TextureTest, EveryColourFormatDrawsOneToOne)
{
	// Red, green, blue and half-transparent light grey: a swap of red and blue or of the
	// two rows shows as a wrong colour in a corner.
	const uint32_t picture[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80C0C0C0};
	const SurfaceFormat argb(SurfaceFormat::A8R8G8B8);
	// The range relies on the order of the enumeration: a colour format placed outside R8G8B8 up
	// to the one before D32 would not be drawn here.
	for (int type = SurfaceFormat::R8G8B8; type < SurfaceFormat::D32; ++type)
	{
		const SurfaceFormat format(static_cast<SurfaceFormat::SurfaceFormatType>(type));
		if (format.isCompressed())
			continue;
		SCOPED_TRACE(format.toString());

		// Paletted pictures carry their four colours in an A8R8G8B8 palette.
		std::vector<uint32_t> palette(256, 0xFF000000);
		// The first four entries match the picture exactly; the others stay opaque black.
		for (int i = 0; i < 4; ++i)
			palette[i] = picture[i];
		const bool paletted = format.isPaletted();
		const void* pal = paletted ? palette.data() : nullptr;
		const SurfaceFormat palFormat = paletted ? argb : SurfaceFormat();

		// Size in bytes of one row of two pixels, used as the pitch for writing, decoding and
		// uploading alike.
		const int pitch = static_cast<int>(format.getMemoryUsage(2, 1));
		std::vector<uint8_t> source(size_t(pitch) * 2 + 16, 0);
		format.copyPixels(source.data(), pitch, palFormat, pal, argb, picture, 8, SurfaceFormat(), nullptr, 2, 2);
		// The expectation is decoded from the converted pixels and not taken from picture, so
		// whatever the format cannot hold, such as alpha or low bits, is lost on both sides of the
		// comparison.
		const std::vector<Pixel> expected = decode(format, source.data(), pitch, 2, 2, pal, palFormat);

		lang::Ptr<gr::Texture> texture = m_context->createTexture(2, 2, 0, format, nullptr, 0);
		texture->blt(0, 0, source.data(), pitch, 0, 2, 2, format, pal, palFormat);
		drawOneToOne(texture);

		// GL widens short channels by bit replication, the format code by shifting.
		const int tolerance = (256 >> smallestChannelBits(format.type())) + 1;
		// Pixel i lies in column i % 2 and row i / 2, the order in which decode returns them.
		for (int i = 0; i < 4; ++i)
		{
			const Pixel drawn = devicePixel(i % 2, i / 2);
			EXPECT_TRUE(gltest::near(drawn, expected[i], tolerance))
				<< "pixel " << i << " drawn " << ::testing::PrintToString(drawn) << " expected "
				<< ::testing::PrintToString(expected[i]);
		}
	}
}

TEST_F(EGL_TextureTest, CompatibleFormatTable)
{
	const char* withEtc1 = "GL_OES_draw_texture GL_OES_compressed_ETC1_RGB8_texture GL_OES_depth24";
	struct Case
	{
		SurfaceFormat::SurfaceFormatType requested;
		const char* extensions;
		SurfaceFormat::SurfaceFormatType used;
	};
	// The ETC1 rows show that an extension must match as a whole word: a name with an extra letter
	// at its end or start does not count, while one between other names does. Without support,
	// ETC1 falls back to R5G6B5 and the PVRTC format listed to A8B8G8R8.
	const Case cases[] = {
		{SurfaceFormat::R8G8B8, "", SurfaceFormat::B8G8R8},
		{SurfaceFormat::A8R8G8B8, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::P4, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::P8, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::R5G6B5, "", SurfaceFormat::R5G6B5},
		{SurfaceFormat::R4G4B4A4, "", SurfaceFormat::R4G4B4A4},
		{SurfaceFormat::X8R8G8B8, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::A4R4G4B4, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::A8, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::DXT5, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::A32B32G32R32F, "", SurfaceFormat::A8B8G8R8},
		{SurfaceFormat::D16, "", SurfaceFormat::D16},
		{SurfaceFormat::ETC1_RGB_4BPP, withEtc1, SurfaceFormat::ETC1_RGB_4BPP},
		{SurfaceFormat::ETC1_RGB_4BPP, "GL_OES_compressed_ETC1_RGB8_texture", SurfaceFormat::ETC1_RGB_4BPP},
		{SurfaceFormat::ETC1_RGB_4BPP, "GL_OES_compressed_ETC1_RGB8_textures GL_X", SurfaceFormat::R5G6B5},
		{SurfaceFormat::ETC1_RGB_4BPP, "XGL_OES_compressed_ETC1_RGB8_texture", SurfaceFormat::R5G6B5},
		{SurfaceFormat::ETC1_RGB_4BPP, "", SurfaceFormat::R5G6B5},
		{SurfaceFormat::RGBA_PVRTC_GL_4BPP, "GL_IMG_texture_compression_pvrtc", SurfaceFormat::RGBA_PVRTC_GL_4BPP},
		{SurfaceFormat::RGB_PVRTC_GL_2BPP, withEtc1, SurfaceFormat::A8B8G8R8},
	};
	for (const Case& c : cases)
	{
		// The override is process-wide and stays set after the loop; the fixture puts it back to
		// nullptr around each test.
		gr::setGLExtensionsOverride(c.extensions);
		EXPECT_EQ(gr::convertToCompatibleSurfaceFormat(c.requested).type(), c.used)
			<< SurfaceFormat(c.requested).toString() << " with \"" << c.extensions << "\"";
	}
}

TEST_F(EGL_TextureTest, Etc1DrawnByGLAgreesWithOurDecoder)
{
	// Two 4x4 blocks side by side: an individual-mode and a differential-mode one, flipped.
	const uint8_t blocks[16] = {
		0xF0, 0x4C, 0x18, 0x2C, 0x1B, 0xE4, 0x36, 0x9A,
		0x83, 0x2B, 0x71, 0x1F, 0xA5, 0x0F, 0x3C, 0xC3};
	// The result has 8 pixels per row, hence the index y * 8 + x below.
	const std::vector<Pixel> ours = decode(SurfaceFormat::ETC1_RGB_4BPP, blocks, 16, 8, 4);

	struct Case
	{
		const char* extensions;
		SurfaceFormat::SurfaceFormatType kept;
		int tolerance;
	};
	// With the extension GL decodes the blocks; without it they arrive as R5G6B5.
	const Case cases[] = {{nullptr, SurfaceFormat::ETC1_RGB_4BPP, 4}, {"", SurfaceFormat::R5G6B5, 9}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(SurfaceFormat(c.kept).toString());
		// Must come before createTexture, which chooses the stored format. A null override leaves
		// the running GL's own extensions in force, so the first case needs a GL with ETC1.
		gr::setGLExtensionsOverride(c.extensions);
		lang::Ptr<gr::Texture> texture = m_context->createTexture(8, 4, 0, SurfaceFormat::ETC1_RGB_4BPP, nullptr, 0);
		ASSERT_EQ(texture->format().type(), c.kept);
		// Drops the calls made by createTexture, so the count below covers the blt alone.
		GLCallLog::clear();
		texture->blt(0, 0, blocks, 16, 0, 8, 4, SurfaceFormat::ETC1_RGB_4BPP, nullptr, SurfaceFormat());
		if (c.kept == SurfaceFormat::ETC1_RGB_4BPP)
		{
			// Asserted, not just expected, because back() on the next line needs a log that is not
			// empty. The last call must be a bind, made after the upload.
			ASSERT_EQ(GLCallLog::count("glCompressedTexImage2D"), 1);
			EXPECT_EQ(GLCallLog::calls().back().name, "glBindTexture");
		}
		drawOneToOne(texture);
		for (int y = 0; y < 4; ++y)
			for (int x = 0; x < 8; ++x)
				EXPECT_TRUE(gltest::near(devicePixel(x, y), ours[y * 8 + x], c.tolerance))
					<< x << "," << y << " drawn " << ::testing::PrintToString(devicePixel(x, y)) << " ours "
					<< ::testing::PrintToString(ours[y * 8 + x]);
	}
}

TEST_F(EGL_TextureTest, DxtBlocksAreDecodedBeforeUpload)
{
	// Colour 0 red, colour 1 blue; rows of indices 0, 1, 2, 3.
	const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
	const std::vector<Pixel> ours = decode(SurfaceFormat::DXT1, block, 8, 4, 4);
	lang::Ptr<gr::Texture> texture = m_context->createTexture(4, 4, 0, SurfaceFormat::DXT1, nullptr, 0);
	EXPECT_EQ(texture->format().type(), SurfaceFormat::A8B8G8R8);
	texture->blt(0, 0, block, 8, 0, 4, 4, SurfaceFormat::DXT1, nullptr, SurfaceFormat());
	drawOneToOne(texture);
	// Compared without tolerance: the 5-bit red of 31 must widen to 255, not 248.
	EXPECT_EQ(devicePixel(0, 0), (Pixel{255, 0, 0, 255}));
	// One column is enough, since all four pixels of a row share an index.
	for (int y = 0; y < 4; ++y)
		EXPECT_TRUE(gltest::near(devicePixel(2, y), ours[y * 4 + 2], 1)) << y;
}

TEST_F(EGL_TextureTest, FiltersAndStorageFollowTheMipChain)
{
	struct Case
	{
		int width, height, mipLevels;
		GLint minFilter;
		int levels;
	};
	// mipLevels counts the levels below the base. A side of 256 needs 8 more to reach 1x1, so 8
	// gives a complete chain of 9 levels and a mipmap filter, while 7 leaves it incomplete and
	// needs GL_LINEAR, as GL does not sample an incomplete chain through a mipmap filter. A 1x1
	// texture is complete with its base alone.
	const Case cases[] = {
		{1, 1, 0, GL_LINEAR_MIPMAP_NEAREST, 1},
		{2, 2, 0, GL_LINEAR, 1},
		{256, 64, 8, GL_LINEAR_MIPMAP_NEAREST, 9},
		{256, 64, 7, GL_LINEAR, 8},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.width);
		GLCallLog::clear();
		lang::Ptr<gr::Texture> texture = m_context->createTexture(c.width, c.height, c.mipLevels, SurfaceFormat::R5G6B5, nullptr, 0);
		EXPECT_EQ(GLCallLog::count("glTexImage2D"), c.levels);
		const std::vector<gltest::GLCall>& calls = GLCallLog::calls();
		for (const gltest::GLCall& call : calls)
		{
			if (call.name == "glTexParameteri" && call.args[1] == GL_TEXTURE_MIN_FILTER)
			{
				EXPECT_EQ(call.args[2], c.minFilter);
			}
		}
		if (c.levels == 9)
		{
			// The last level is 1x1: the smaller side stops at 1.
			const gltest::GLCall* last = nullptr;
			for (const gltest::GLCall& call : calls)
				if (call.name == "glTexImage2D")
					last = &call;
			// The order is that of the glTexImage2D wrapper: level, width, height, format, type.
			EXPECT_EQ(last->args, (std::vector<double>{8, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}));
		}
		EXPECT_EQ(EGL_State::sm_current.m_boundTexture[0], 0u);
	}
}

TEST_F(EGL_TextureTest, BltRefusesLevelsAndRectanglesTheTextureLacks)
{
	struct Case
	{
		SurfaceFormat::SurfaceFormatType format;
		int mipLevels, level, width, height;
		const char* message;
	};
	// Level 1 of a 4x4 texture is 2x2, so 2x2 fits and 3x3 does not. A null message marks a write
	// that must succeed.
	const Case cases[] = {
		{SurfaceFormat::R5G6B5, 1, 1, 2, 2, nullptr},
		{SurfaceFormat::R5G6B5, 1, 2, 1, 1, "Texture write to level 2 of texture \"t\", which has only levels 0 to 1"},
		{SurfaceFormat::R5G6B5, 0, 1, 1, 1, "Texture write to level 1 of texture \"t\", which has only levels 0 to 0"},
		{SurfaceFormat::R5G6B5, 1, -1, 1, 1, "Texture write to level -1 of texture \"t\", which has only levels 0 to 1"},
		{SurfaceFormat::R5G6B5, 1, 1, 3, 3, "Texture write of 3x3 lies outside level 1 of texture \"t\""},
		// Compressed levels are made by their blt, yet only those the texture was made with.
		{SurfaceFormat::ETC1_RGB_4BPP, 0, 1, 2, 2, "Texture write to level 1 of texture \"t\", which has only levels 0 to 0"},
	};
	const uint8_t pixels[32] = {};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(::testing::Message() << SurfaceFormat(c.format).toString() << " level " << c.level);
		lang::Ptr<gr::Texture> texture = m_context->createTexture(4, 4, c.mipLevels, c.format, nullptr, 0);
		ASSERT_EQ(texture->format().type(), c.format);
		texture->setName("t");
		try
		{
			texture->blt(0, 0, pixels, 0, c.level, c.width, c.height, c.format, nullptr, SurfaceFormat());
			if (c.message)
				ADD_FAILURE() << "no exception, expected: " << c.message;
		}
		catch (const gr::GraphicsException& e)
		{
			// If a write that should succeed throws, the comparison with "(none)" fails and shows
			// the exception's text.
			EXPECT_EQ(gltest::messageOf(e), c.message ? c.message : "(none)");
		}
		// Checked for each case, so a GL error is reported with the case that raised it and not
		// only in TearDown.
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	}
}

TEST_F(EGL_TextureTest, ContextCountsAndListsWhatItMakes)
{
	lang::Ptr<gr::Image> image = m_context->createImage(100, 50, 0, SurfaceFormat::A8R8G8B8, nullptr);
	EXPECT_EQ(m_context->statistics.allocatedImages, 1);
	EXPECT_EQ(m_context->statistics.allocatedTextures, 1);
	// The image counts its own 100 * 50 * 4 = 20000 bytes, its texture the enlarged 128 * 64 * 4 =
	// 32768, both sides being rounded up to powers of two.
	EXPECT_EQ(m_context->statistics.allocatedImageMemory, 100 * 50 * 4);
	EXPECT_EQ(m_context->statistics.allocatedTextureMemory, 128 * 64 * 4);
	EXPECT_EQ(image->width(), 100);
	EXPECT_EQ(image->getTexture()->width(), 128);
	EXPECT_EQ(image->getTexture()->height(), 64);
	EXPECT_EQ(image->format().type(), SurfaceFormat::A8B8G8R8);

	lang::Ptr<gr::Texture> texture = m_context->createTexture(4, 4, 0, SurfaceFormat::P8, nullptr, 0);
	EXPECT_EQ(texture->format().type(), SurfaceFormat::A8B8G8R8);
	ASSERT_EQ(m_context->textures().size(), 2);
	// Releasing the image must also release the texture behind it, leaving only the one made
	// directly.
	image = nullptr;
	ASSERT_EQ(m_context->textures().size(), 1);
	EXPECT_EQ(m_context->textures()[0], texture.ptr());
	// The list must not keep a texture alive: dropping the last Ptr has to empty it.
	texture = nullptr;
	EXPECT_TRUE(m_context->textures().empty());
}

TEST_F(EGL_TextureTest, TexturesOutlivingTheContextStayUsable)
{
	lang::Ptr<gr::Texture> texture = m_context->createTexture(4, 4, 0, SurfaceFormat::R5G6B5, nullptr, 0);
	// Drops the test's references to the sprite and the context object. The fixture's EglSurface
	// is untouched, so GL itself is still current for the blt and the release below.
	m_sprite = nullptr;
	m_context = nullptr;
	const uint16_t pixels[16] = {};
	texture->blt(0, 0, pixels, 8, 0, 4, 4, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
	texture = nullptr;
}
