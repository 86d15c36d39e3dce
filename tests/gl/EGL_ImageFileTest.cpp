/*
 * Builds picture files in memory, writes them to a temporary folder, loads them through the
 * context as textures and as images, and compares the drawn pixels with the source colours. The
 * recorded GL calls and the context's memory statistics show how the data got there: how many
 * levels were uploaded, at what size, and whether compressed data was decoded first. Broken files
 * go through the same two load paths, and their messages are compared with fixed texts or with
 * what the image reader raises by itself. The call log, the statistics and the extension override
 * outlive a single load, so tests clear or set them just before the load they examine.
 */
#include "QuadDrawer.h"
#include "TexturedQuadTest.h"

#include <ImageWriters.h>
#include <Pictures.h>
#include <support/TempFolder.h>

#include <gr/Image.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <img/ImageReader.h>
#include <io/FileBundle.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <math/float2.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using gltest::GLCallLog;
using gltest::Pixel;
using gr::SurfaceFormat;

namespace
{

// Mesa lists ETC1 but not PVRTC; the list is spelled out so the decoding path is taken on any driver.
const char* const WITHOUT_PVRTC = "GL_OES_compressed_ETC1_RGB8_texture GL_OES_framebuffer_object";

// Splits 0xAARRGGBB into channels: 0xFF203050 gives 32, 48, 80, 255. Without keepAlpha the result
// is opaque, which suits files that store no alpha and draws that end on an opaque framebuffer.
Pixel pixelOf(uint32_t argb, bool keepAlpha)
{
	return Pixel{int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255), keepAlpha ? int(argb >> 24) : 255};
}

/** One level of a single colour, packed in a whole-byte format. */
std::string solidLevel(int width, int height, uint32_t argb, SurfaceFormat::SurfaceFormatType format)
{
	imgtest::Picture picture{width, height, std::vector<uint32_t>(size_t(width) * height, argb)};
	return imgtest::packPixels(picture, format);
}

/**
 * PVRTC 4-bit blocks that decode to one colour everywhere: every block holds colour A
 * opaque (31, 16, 8 of 5-5-4 bits) and colour B opaque (2, 31, 0 of 5-5-5 bits), and a
 * modulation of all 0 selects A, all 1 selects B.
 */
std::string solidPvrtc4(int width, int height, bool colourB)
{
	const uint32_t modulation = colourB ? 0xFFFFFFFFu : 0u;
	// Colour A fills the low half as 0xFE10 and colour B the high half as 0x8BE0, so the word is
	// 0x8BE0FE10. The top bit of each half marks the colour as opaque.
	const uint32_t colours = 0x8000u | 31u << 10 | 16u << 5 | 8u << 1 | (0x8000u | 2u << 10 | 31u << 5) << 16;
	// The size comes from the format rather than from width times height, so small mip levels get
	// as many bytes as the format asks for. The loop adds whole blocks of 8 bytes.
	const int64_t bytes = SurfaceFormat(SurfaceFormat::RGB_PVRTC_GL_4BPP).getMemoryUsage(width, height);
	std::string data;
	while (int64_t(data.size()) < bytes)
		for (uint32_t word : {modulation, colours})
			imgtest::putU32(data, word);
	return data;
}

// Colours A and B above widened to 8 bits by bit replication, as GL and our decoder do.
const Pixel PVRTC_A{255, 132, 140, 255};
// A's blue is the one 4-bit field, so it is widened twice: 1000 becomes 10001 (17) and then
// 10001100 (140). The 5-bit fields are widened once: B's red, 2, becomes 16, and 31 becomes 255.
const Pixel PVRTC_B{16, 255, 0, 255};

// Shared helpers for drawing an image and for collecting load errors. GoogleTest builds a new
// fixture object for each test, so each test has its own folder object.
class EGL_ImageFileTest : public gltest::TexturedQuadTest
{
protected:
	/** Draws the image 1:1 at the top-left corner through the 2-D batcher. */
	void drawImage(gr::Image* image)
	{
		// Opaque black gives blending a known base and makes pixels outside the image
		// recognisable.
		m_context->clear(0xFF000000, true, true, false);
		image->draw(m_context, 0.f, 0.f, 0, 0, image->width(), image->height(), float(image->width()),
			float(image->height()));
		m_context->present();
	}

	/** The message of what loading the file as a texture (or an image) throws; "" when nothing. */
	std::string loadError(const std::string& path, bool asImage, bool* isIO)
	{
		// IOException is caught ahead of the general exception so that the two kinds can be told
		// apart. A load that succeeds leaves isIO untouched, so the caller has to initialise it.
		try
		{
			// The pointer lives only inside its branch, so a successfully loaded object is
			// released at once.
			if (asImage)
				lang::Ptr<gr::Image> image = m_context->createImage(path.c_str());
			else
				lang::Ptr<gr::Texture> texture = m_context->createTexture(path.c_str());
		}
		catch (const io::IOException& e)
		{
			*isIO = true;
			return gltest::messageOf(e);
		}
		catch (const lang::Exception& e)
		{
			*isIO = false;
			return gltest::messageOf(e);
		}
		return "";
	}

	/** The message the image reader alone raises for the file, reading every level as A8B8G8R8. */
	static std::string readerError(const std::string& path)
	{
		try
		{
			// Declared before the reader, which works on its address, so the stream is destroyed
			// after it.
			io::FileInputStream in(path.c_str());
			lang::Ptr<img::ImageReader> reader = new img::ImageReader(&in, io::guessFileFormat(path.c_str()));
			for (int level = 0; level < reader->mipLevels(); ++level)
			{
				const SurfaceFormat format(SurfaceFormat::A8B8G8R8);
				// The buffer is sized inside the loop from the dimensions the reader reports at
				// that moment, since mip levels differ in size. The row pitch passed below is the
				// memory use of a surface one row high.
				std::vector<uint8_t> pixels(size_t(format.getMemoryUsage(reader->surfaceWidth(), reader->surfaceHeight())));
				reader->readSurface(pixels.data(), int(format.getMemoryUsage(reader->surfaceWidth(), 1)),
					reader->surfaceWidth(), reader->surfaceHeight(), format, nullptr, SurfaceFormat());
			}
		}
		catch (const lang::Exception& e)
		{
			return gltest::messageOf(e);
		}
		return "";
	}

	testsupport::TempFolder m_folder;
};

} // namespace

TEST_F(EGL_ImageFileTest, EveryFileKindLoadsAndDraws)
{
	using imgtest::Picture;
	const Picture picture = imgtest::referencePicture();
	imgtest::DizLayout dizPalette;
	dizPalette.palette = true;
	dizPalette.compressed = true;
	imgtest::TgaLayout tgaRle;
	tgaRle.depth = 32;
	tgaRle.rle = true;
	imgtest::PvrLayout pvr;
	// The size has to be stated by hand: the PVR writer receives packed pixels, not the picture
	// that knows its dimensions.
	pvr.width = 2;
	pvr.height = 2;

	struct Case
	{
		const char* name;
		std::string bytes;
		// False for the two BMP cases, whose texture pixels are expected to come out opaque.
		bool keepsAlpha;
	};
	const Case cases[] = {
		{"picture.bmp", imgtest::bmpFile(picture, 24), false},
		{"indexed.bmp", imgtest::bmpFile(picture, 8), false},
		{"picture.tga", imgtest::tgaFile(picture, tgaRle), true},
		{"picture.png", imgtest::pngFile(picture, imgtest::PngLayout()), true},
		{"picture.diz", imgtest::dizFile(picture, imgtest::DizLayout()), true},
		{"indexed.diz", imgtest::dizFile(picture, dizPalette), true},
		{"picture.pvr", imgtest::pvrFile(pvr, {imgtest::packPixels(picture, SurfaceFormat::A8B8G8R8)}), true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = m_folder.write(c.name, c.bytes);

		// Cleared so that the count covers this texture load alone; one upload means a single mip
		// level.
		GLCallLog::clear();
		lang::Ptr<gr::Texture> texture = m_context->createTexture(path.c_str());
		EXPECT_EQ(GLCallLog::count("glTexSubImage2D"), 1);
		EXPECT_EQ(texture->getName(), lang::String(path.c_str()));
		ASSERT_EQ(texture->width(), 2);
		drawTexture(texture, 2, 2);
		// Index i runs along the rows of the 2x2 picture: i = 2 is column 0 of row 1. One step of
		// difference per channel is allowed for rounding.
		for (int i = 0; i < 4; ++i)
			EXPECT_TRUE(gltest::near(devicePixel(i % 2, i / 2), pixelOf(picture.argb[i], c.keepsAlpha), 1))
				<< "texture pixel " << i << " drawn " << ::testing::PrintToString(devicePixel(i % 2, i / 2));

		lang::Ptr<gr::Image> image = m_context->createImage(path.c_str());
		EXPECT_EQ(image->getTexture()->getName(), lang::String(path.c_str()));
		drawImage(image);
		// Blended over opaque black, the image leaves the framebuffer opaque.
		for (int i = 0; i < 4; ++i)
			EXPECT_TRUE(gltest::near(devicePixel(i % 2, i / 2), pixelOf(picture.argb[i], false), 1))
				<< "image pixel " << i << " drawn " << ::testing::PrintToString(devicePixel(i % 2, i / 2));
	}
}

TEST_F(EGL_ImageFileTest, ImageOfAnyWidthKeepsItsSizeOnAPowerOfTwoTexture)
{
	const imgtest::Picture picture = imgtest::gradientPicture(5, 3);
	const std::string path = m_folder.write("gradient.png", imgtest::pngFile(picture, imgtest::PngLayout()));
	lang::Ptr<gr::Image> image = m_context->createImage(path.c_str());
	EXPECT_EQ(image->width(), 5);
	EXPECT_EQ(image->height(), 3);
	// 5x3 is rounded up to the next powers of two, 8x4. The image still reports the file's size,
	// and its statistics count 60 bytes rather than the 128 of the padded surface.
	EXPECT_EQ(image->getTexture()->width(), 8);
	EXPECT_EQ(image->getTexture()->height(), 4);
	EXPECT_EQ(m_context->statistics.allocatedImages, 1);
	EXPECT_EQ(m_context->statistics.allocatedImageMemory, 5 * 3 * 4);
	drawImage(image);
	for (int y = 0; y < 3; ++y)
		for (int x = 0; x < 5; ++x)
			EXPECT_TRUE(gltest::near(devicePixel(x, y), pixelOf(picture.at(x, y), false), 1)) << x << "," << y;
	// The first pixel right of the image still has the clear colour, so the padding columns of the
	// 8-wide texture are not drawn.
	EXPECT_EQ(devicePixel(5, 0), (Pixel{0, 0, 0, 255}));
}

TEST_F(EGL_ImageFileTest, PvrtcFileIsDecodedWhereGLLacksTheExtension)
{
	imgtest::PvrLayout layout;
	layout.width = 8;
	layout.height = 8;
	layout.flags = 0x19;
	layout.bitsPerPixel = 4;
	const std::string path = m_folder.write("solid.pvr", imgtest::pvrFile(layout, {solidPvrtc4(8, 8, true)}));

	// Has to come before the load, because the load is where the choice between compressed upload
	// and decoding shows.
	gr::setGLExtensionsOverride(WITHOUT_PVRTC);
	GLCallLog::clear();
	lang::Ptr<gr::Texture> texture = m_context->createTexture(path.c_str());
	// The uncompressed format and the absence of compressed uploads together show that the blocks
	// were decoded before reaching GL.
	EXPECT_EQ(texture->format().type(), SurfaceFormat::A8B8G8R8);
	EXPECT_EQ(GLCallLog::count("glCompressedTexImage2D"), 0);
	drawTexture(texture, 8, 8);
	// ASSERT stops at the first wrong pixel, so one decoding error does not produce 64 messages.
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x)
			ASSERT_TRUE(gltest::near(devicePixel(x, y), PVRTC_B, 1)) << x << "," << y;

	lang::Ptr<gr::Image> image = m_context->createImage(path.c_str());
	EXPECT_EQ(image->format().type(), SurfaceFormat::A8B8G8R8);
	drawImage(image);
	EXPECT_TRUE(gltest::near(devicePixel(7, 7), PVRTC_B, 1));
	EXPECT_EQ(devicePixel(8, 8), (Pixel{0, 0, 0, 255}));
}

TEST_F(EGL_ImageFileTest, EveryMipLevelOfAFileReachesGL)
{
	// Each level a colour of its own: drawing the texture smaller picks the level GL samples.
	const uint32_t levelColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
	imgtest::PvrLayout plain;
	plain.width = 8;
	plain.height = 8;
	// Counts the levels below the top one: 3 here goes with four levels of 8, 4, 2 and 1 pixels a
	// side.
	plain.mipCount = 3;
	std::vector<std::string> plainLevels;
	for (int level = 0; level <= 3; ++level)
		plainLevels.push_back(solidLevel(8 >> level, 8 >> level, levelColours[level], SurfaceFormat::A8B8G8R8));

	imgtest::PvrLayout pvrtc = plain;
	pvrtc.flags = 0x19;
	pvrtc.bitsPerPixel = 4;
	std::vector<std::string> pvrtcLevels;
	// Even levels use colour B and odd ones A, so neighbouring levels always differ. The expected
	// list below follows the same order: B, A, B, A.
	for (int level = 0; level <= 3; ++level)
		pvrtcLevels.push_back(solidPvrtc4(8 >> level, 8 >> level, level % 2 == 0));

	struct Case
	{
		const char* name;
		std::string bytes;
		std::vector<Pixel> levels;
	};
	const Case cases[] = {
		{"plain.pvr", imgtest::pvrFile(plain, plainLevels),
			{pixelOf(levelColours[0], true), pixelOf(levelColours[1], true), pixelOf(levelColours[2], true),
				pixelOf(levelColours[3], true)}},
		{"pvrtc.pvr", imgtest::pvrFile(pvrtc, pvrtcLevels), {PVRTC_B, PVRTC_A, PVRTC_B, PVRTC_A}},
	};
	gr::setGLExtensionsOverride(WITHOUT_PVRTC);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string path = m_folder.write(c.name, c.bytes);
		// The previous case's texture and image have gone out of scope by now, so the totals below
		// belong to this case only.
		m_context->statistics.reset();
		GLCallLog::clear();
		lang::Ptr<gr::Texture> texture = m_context->createTexture(path.c_str());

		// Collects level, width and height of each upload. The logged arguments leave out the GL
		// target, so index 0 is the level and 3 and 4 are the size.
		std::vector<std::vector<double>> uploads;
		for (const gltest::GLCall& call : GLCallLog::calls())
			if (call.name == "glTexSubImage2D")
				uploads.push_back({call.args[0], call.args[3], call.args[4]});
		EXPECT_EQ(uploads, (std::vector<std::vector<double>>{{0, 8, 8}, {1, 4, 4}, {2, 2, 2}, {3, 1, 1}}));
		// 85 pixels over the four levels at 4 bytes each make 340 bytes. The PVRTC case gives the
		// same figure because it is stored decoded.
		EXPECT_EQ(m_context->statistics.allocatedTextureMemory, (64 + 16 + 4 + 1) * 4);

		for (int level = 0; level <= 3; ++level)
		{
			// Drawing at exactly the size of a level makes GL sample that level: a 2x2 quad shows
			// level 2. Each level has a single colour, so one pixel is enough.
			drawTexture(texture, 8 >> level, 8 >> level);
			EXPECT_TRUE(gltest::near(devicePixel(0, 0), c.levels[level], 1))
				<< "level " << level << " drawn " << ::testing::PrintToString(devicePixel(0, 0));
		}

		lang::Ptr<gr::Image> image = m_context->createImage(path.c_str());
		EXPECT_EQ(m_context->statistics.allocatedImageMemory, (64 + 16 + 4 + 1) * 4);
		// Half scale draws the 8x8 image over 4x4 pixels, which selects level 1; pixel (1, 1) lies
		// inside that area. The scale is put back afterwards because the next case uses the same
		// context.
		m_context->getRenderState2D().scale = math::float2(0.5f, 0.5f);
		drawImage(image);
		m_context->getRenderState2D().scale = math::float2(1.f, 1.f);
		EXPECT_TRUE(gltest::near(devicePixel(1, 1), c.levels[1], 1))
			<< "image at half size drawn " << ::testing::PrintToString(devicePixel(1, 1));
	}
}

TEST_F(EGL_ImageFileTest, FileIsReadThroughTheInstalledBundle)
{
	const imgtest::Picture picture = imgtest::referencePicture();
	const std::string png = imgtest::pngFile(picture, imgtest::PngLayout());
	// The member sits after other bytes in its container: only the bundle can find it.
	const std::string container = m_folder.write("data.bin", std::string(100, 'x') + png + std::string(7, 'y'));
	lang::Ptr<io::FileBundle> bundle = new io::FileBundle();
	// Offset 100 skips the leading filler, and the length stops before the 7 trailing bytes. The
	// name is the key that the load below asks for.
	bundle->addFile("images/picture.png", container.c_str(), 100, int(png.size()));
	io::FileInputStream::sm_fileBundle = bundle;

	lang::Ptr<gr::Texture> texture = m_context->createTexture("images/picture.png");
	// The bundle is a static shared by file streams, so it is removed straight after the load.
	// Drawing needs only the uploaded texture.
	io::FileInputStream::sm_fileBundle = nullptr;
	drawTexture(texture, 2, 2);
	for (int i = 0; i < 4; ++i)
		EXPECT_TRUE(gltest::near(devicePixel(i % 2, i / 2), pixelOf(picture.argb[i], true), 1)) << i;
}

TEST_F(EGL_ImageFileTest, UnreadableFileRaisesTheStreamOrReaderError)
{
	const imgtest::Picture picture = imgtest::referencePicture();
	const std::string bmp = imgtest::bmpFile(picture, 24);
	const std::string png = imgtest::pngFile(picture, imgtest::PngLayout());
	imgtest::PvrLayout badType;
	// The unsupported type number reappears in the expected message as 20.
	badType.flags = 20;
	// PVRTC blocks only tile sides of a power of two: decoding refuses the rest.
	imgtest::PvrLayout oddPvrtc;
	oddPvrtc.width = 12;
	oddPvrtc.height = 8;
	oddPvrtc.flags = 0x19;
	oddPvrtc.bitsPerPixel = 4;
	imgtest::DizLayout oldDiz;
	// One below the lowest accepted version, 259.
	oldDiz.version = 258;
	imgtest::TgaLayout rle;
	rle.depth = 32;
	rle.rle = true;
	// Distinct colours make raw packets, which the header check cannot size exactly.
	const std::string tga = imgtest::tgaFile(imgtest::gradientPicture(8, 8), rle);

	struct Case
	{
		const char* name;
		std::string bytes;
		/** Expected message with {path} for the file's path; "" to expect the reader's own message. */
		std::string message;
		// Whether the error must arrive as an IOException; false expects another lang::Exception.
		bool isIO;
	};
	// photo.jpg contains intact BMP bytes, so only its name can cause the refusal. The short files
	// are valid ones with their ends cut off, and odd.pvr carries the full 48 bytes that 12x8
	// pixels at 4 bits need, so its size is the reason it fails.
	const Case cases[] = {
		{"missing.png", "", "Failed to open {path}", true},
		{"photo.jpg", bmp, "Unsupported image file format while reading {path}", true},
		{"bad-type.pvr", imgtest::pvrFile(badType, {std::string(4, '\0')}),
			"Unsupported surface format 20 while reading PVR texture: {path}", false},
		{"old.diz", imgtest::dizFile(picture, oldDiz), "DIZ file {path} has incorrect version (258, expected to be from 259 to 260",
			true},
		{"short.bmp", bmp.substr(0, bmp.size() - 4), "", true},
		// Cut inside the run-length packets: the texture already exists when the read fails.
		{"short.tga", tga.substr(0, tga.size() - 20), "", true},
		{"short.png", png.substr(0, png.size() / 2), "", true},
		{"odd.pvr", imgtest::pvrFile(oddPvrtc, {std::string(48, '\0')}), "", false},
	};
	// Keeps odd.pvr on the decoding path, where its side of 12 is refused, whatever the driver
	// supports.
	gr::setGLExtensionsOverride(WITHOUT_PVRTC);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Empty bytes mean that no file is written: only the path is formed, which gives the
		// missing-file case.
		const std::string path = c.bytes.empty() ? m_folder.file(c.name) : m_folder.write(c.name, c.bytes);
		std::string expected = c.message;
		// Without a fixed text the reader runs alone on the same file, and the context has to pass
		// on exactly its message. A fixed text must contain {path}, whose 6 characters are
		// replaced.
		if (expected.empty())
			expected = readerError(path);
		else
			expected.replace(expected.find("{path}"), 6, path);
		// An empty string is also what loadError returns on success, so without this check a file
		// that loads without error would pass as a match.
		ASSERT_FALSE(expected.empty());

		for (bool asImage : {false, true})
		{
			bool isIO = false;
			EXPECT_EQ(loadError(path, asImage, &isIO), expected) << (asImage ? "image" : "texture");
			EXPECT_EQ(isIO, c.isIO);
			// Matters most for short.tga, where the read fails after the texture has been created,
			// so the failed load has to give it up again.
			EXPECT_TRUE(m_context->textures().empty()) << "a failed load leaves no texture behind";
		}
	}
}
