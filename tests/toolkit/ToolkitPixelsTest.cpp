// Sprites and composites drawn through the real GL back end (Mesa, off-screen),
// read back pixel by pixel: the anchors put the pictures where they belong, and a
// script's clip rectangle clips what it covers on the screen.
#include <EglSurface.h>
#include <ImageWriters.h>
#include <ToolkitTest.h>
#include <game/CompoSpriteSet.h>
#include <game/LuaResources.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>
#include <ChunkWriter.h>
#include <GLES/gl.h>
#include <array>
#include <vector>

using namespace datatool::chunk;
using game::Anchor;
using toolkittest::str;

namespace
{

const int WIDTH = 320;
const int HEIGHT = 480;
const uint32_t BACKGROUND = 0xFF000000;

typedef std::array<int, 3> Rgb;
const Rgb BLACK = {0, 0, 0};
const Rgb RED = {255, 0, 0};
const Rgb GREEN = {0, 255, 0};
const Rgb BLUE = {0, 0, 255};

struct SheetProvider : public game::SpriteProvider
{
	game::SpriteSheet* sheet = nullptr;
	game::Sprite* getSprite(const lang::String& name) override { return sheet->getSprite(name); }
};

class ToolkitPixelsTest : public ::testing::Test
{
protected:
	gltest::EglSurface surface{WIDTH, HEIGHT};
	lang::Ptr<gr::Context> context;
	lang::Ptr<game::SpriteSheet> sheet;
	std::vector<unsigned char> pixels;

	void SetUp() override
	{
		EGL_State::sm_current = EGL_State();
		context = gr::EGL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr);
		// A 32 x 32 sheet: the left half red, the right half blue.
		lang::Ptr<gr::Image> image = context->createImage(32, 32, 0, gr::SurfaceFormat::A8R8G8B8, nullptr);
		std::vector<unsigned char> texels;
		for (int y = 0; y < 32; ++y)
			for (int x = 0; x < 32; ++x)
				texels.insert(texels.end(), {static_cast<unsigned char>(x < 16 ? 255 : 0), 0,
					static_cast<unsigned char>(x < 16 ? 0 : 255), 255});
		image->blt(0, 0, texels.data(), 32 * 4, 0, 32, 32, gr::SurfaceFormat::A8B8G8R8, nullptr, gr::SurfaceFormat());
		sheet = new game::SpriteSheet(image);
		context->clear(BACKGROUND, true, true, false);
	}

	void TearDown() override
	{
		sheet = nullptr;
		context = nullptr;
	}

	void readBack()
	{
		context->present();
		pixels.assign(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
		ASSERT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
	}

	/** The colour at a screen pixel (y growing downward). */
	Rgb at(int x, int y) const
	{
		const unsigned char* p = &pixels[(static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 4];
		return {p[0], p[1], p[2]};
	}

	/**
	 * Checks that `colour` fills the screen box from (left, top) to (right, bottom),
	 * inclusive, at its four corners, and that the background shows one pixel past
	 * each of its sides: a picture shifted or sized by one pixel fails.
	 */
	void expectBox(const Rgb& colour, int left, int top, int right, int bottom) const
	{
		const int midX = (left + right) / 2, midY = (top + bottom) / 2;
		const int inside[][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
		for (const auto& p : inside)
			EXPECT_EQ(colour, at(p[0], p[1])) << "inside at " << p[0] << "," << p[1];
		const int outside[][2] = {{left - 1, midY}, {right + 1, midY}, {midX, top - 1}, {midX, bottom + 1}};
		for (const auto& p : outside)
			EXPECT_EQ(BLACK, at(p[0], p[1])) << "outside at " << p[0] << "," << p[1];
	}
};

TEST_F(ToolkitPixelsTest, SpritePivotLandsOnTheDrawingPosition)
{
	sheet->createSprite("red", 0, 0, 16, 16, 4, 12)->draw(context, 100, 50, Anchor(Anchor::VPIVOT, Anchor::HPIVOT));
	sheet->createSprite("blue", 16, 0, 16, 16, 0, 0)->draw(context, 200, 200, 8, 4, Anchor(Anchor::BOTTOM, Anchor::RIGHT));
	readBack();
	expectBox(RED, 96, 38, 111, 53);
	// blue, stretched to 8 x 4, is placed by its own size
	expectBox(BLUE, 184, 184, 191, 187);
}

TEST_F(ToolkitPixelsTest, CompositePartsLandAroundItsPivot)
{
	testsupport::TempFolder folder;
	sheet->createSprite("A", 0, 0, 10, 10, 0, 0);
	sheet->createSprite("B", 20, 0, 10, 10, 0, 0);
	SheetProvider provider;
	provider.sheet = sheet;
	lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(
		str(folder.write("hud.dat", compoFile({{"pair", {{"A", 0, 0}, {"B", -20, 5}}}}))), &provider);
	set->getCompoSprite("pair")->draw(context, 100, 50, Anchor(Anchor::TOP, Anchor::LEFT));
	readBack();
	// A's pivot on (120, 50), B's on (100, 55).
	expectBox(RED, 120, 50, 129, 59);
	expectBox(BLUE, 100, 55, 109, 64);
	EXPECT_EQ(BLACK, at(119, 50));
}

TEST_F(ToolkitPixelsTest, SheetFileCutsItsSpritesFromThePaddedTexture)
{
	// A 24 x 12 PNG in thirds red, green, blue lands on a 32 x 16 texture:
	// coordinates taken from the picture's size instead would sample blue.
	imgtest::Picture picture;
	picture.width = 24;
	picture.height = 12;
	for (int y = 0; y < picture.height; ++y)
		for (int x = 0; x < picture.width; ++x)
			picture.argb.push_back(x < 8 ? 0xFFFF0000u : (x < 16 ? 0xFF00FF00u : 0xFF0000FFu));
	testsupport::TempFolder folder;
	folder.write("gfx/rgb.png", imgtest::pngFile(picture, imgtest::PngLayout()));
	const std::string sheetPath = folder.write("gfx/rgb.dat",
		sheetFile("rgb.png", {{"green", 8, 0, 8, 12, 4, 6}}));
	lang::Ptr<game::SpriteSheet> fileSheet = new game::SpriteSheet(context, str(sheetPath));
	ASSERT_EQ(32, fileSheet->getImage()->getTexture()->width());

	fileSheet->getSprite("green")->draw(context, 100, 50, Anchor(Anchor::VPIVOT, Anchor::HPIVOT));
	readBack();
	expectBox(GREEN, 96, 44, 103, 55);
	EXPECT_EQ(GREEN, at(100, 50));
}

} // namespace

TEST(ToolkitPixelsScriptTest, AScriptsFarClipRectangleClipsTheNextClear)
{
	gltest::EglSurface surface{WIDTH, HEIGHT};
	EGL_State::sm_current = EGL_State();
	// Turned, as the game runs: the clip's edges are subtracted from the screen's size.
	lang::Ptr<gr::Context> context = gr::EGL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_270, nullptr);
	lang::Ptr<lua::LuaState> state = new lua::LuaState();
	game::LuaResources res(state, context);
	struct Case
	{
		const char* call;
		Rgb cleared;
	};
	const Case cases[] = {
		{"res.setClipRect(-1e300, 0, 1, 3)", BLACK},
		{"res.setClipRect(0/0, 1e30, 1/0, -1/0)", BLACK},
		{"res.setClipRect(-1e30, -1e30, 2e30, 2e30)", GREEN},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.call);
		context->getRenderState2D().clip = gr::Rect::unclipped();
		context->clear(BACKGROUND, true, false, false);
		const std::string source(c.call);
		state->compile(source.data(), static_cast<int>(source.size()), "test.lua", nullptr);
		context->clear(0xFF00FF00, true, false, false);
		context->present();
		std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
		for (const size_t offset : {size_t{0}, pixels.size() / 2, pixels.size() - 4})
			EXPECT_EQ(c.cleared, (Rgb{pixels[offset], pixels[offset + 1], pixels[offset + 2]})) << offset;
	}
	context->getRenderState2D().clip = gr::Rect::unclipped();
}
