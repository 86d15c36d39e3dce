// The world's drawing through the GL back end, read back pixel by pixel: the
// immediate rectangle, the theme layers with their parallax, the flight trails;
// the world's passes through a recording context, draw by draw; and the demo's
// level in the program's window of each device.
#include "support/DemoFixture.h"
#include "support/GameView.h"
#include "support/Screenshot.h"

#include <ChunkWriter.h>
#include <framework/linux/GLView.h>
#include <gr/RenderState2D.h>
#include <lang/HashTable.h>
#include <toolkit/support/DrawingContext.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using gametest::BLACK;
using gametest::BLUE;
using gametest::CYAN;
using gametest::expectSpots;
using gametest::GREEN;
using gametest::MAGENTA;
using gametest::RED;
using gametest::Rgb;
using gametest::WHITE;
using gametest::YELLOW;

namespace
{

class GameViewPicturesTest : public gametest::GameViewTest
{
protected:
	void SetUp() override
	{
		GameViewTest::SetUp();
		// "band" is 16 x 8, white on its left half and cyan on its right; the trail
		// sprites are 4 x 4 squares of one colour each, placed by their centres; the
		// object sprites are 16 x 16 squares of one colour each.
		const imgtest::Picture sheet = gametest::picture(128, 16, [](int x, int y) -> uint32_t {
			if (y < 8 && x < 16)
				return x < 8 ? 0xFFFFFFFFu : 0xFF00FFFFu;
			if (y < 4 && x >= 16 && x < 32)
			{
				const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
				return colours[(x - 16) / 4];
			}
			if (x >= 32)
			{
				const uint32_t colours[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FFFFu, 0xFF808080u, 0xFF00FF00u};
				return colours[(x - 32) / 16];
			}
			return 0u;
		});
		loadSheet("gfx", sheet, {{"band", 0, 0, 16, 8, 0, 0}, {"TRAIL_WHITE_1", 16, 0, 4, 4, 2, 2},
			{"TRAIL_WHITE_2", 20, 0, 4, 4, 2, 2}, {"TRAIL_WHITE_3", 24, 0, 4, 4, 2, 2}, {"BIRD_SPECIAL", 28, 0, 4, 4, 2, 2},
			{"red", 32, 0, 16, 16, 0, 0}, {"blue", 48, 0, 16, 16, 0, 0}, {"white", 64, 0, 16, 16, 0, 0},
			{"cyan", 80, 0, 16, 16, 0, 0}, {"shape", 96, 0, 16, 16, 0, 0}, {"green", 112, 0, 16, 16, 0, 0}});
		// A sheet whose picture only paints masked objects.
		loadSheet("paint", gametest::picture(16, 16, [](int, int) { return 0xFFFF00FFu; }), {});
		run("objects.world = {}\nobjects.joints = {}");
	}

	void clear() { context->clear(0xFF000000u, true, true, false); }
};

/**
 * A host drawing into a recording context, with a sheet of one sprite for each
 * of the names "red", "blue", "white" and "cyan" (16 by 16, pivot at the top
 * left), so that each draw names its sprite by its sheet's image, and a sheet
 * "paint" that masks static objects.
 */
class GameViewPassesTest : public gametest::HostFixture
{
protected:
	lang::Ptr<toolkittest::DrawingContext> drawing = new toolkittest::DrawingContext;

	GameViewPassesTest()
	{
		for (const char* sheet : {"red", "blue", "white", "cyan", "paint"})
		{
			const std::string name(sheet);
			folder.write("data/" + name + ".png", "picture");
			folder.write("data/" + name + ".dat", datatool::chunk::sheetFile(name + ".png", {{name, 0, 0, 16, 16, 0, 0}}));
		}
		app.reset(new gametest::IdleApp(&os));
		resources = new game::LuaResources(lua, drawing);
		resources->setPath(dataPath().c_str());
	}

	~GameViewPassesTest() override
	{
		// Everything that draws goes before the context it draws into.
		destroyHost();
		resources = nullptr;
	}

	/** A new host, with no object yet, and the sheets loaded. */
	void makeDrawingHost()
	{
		destroyHost();
		host = new GameLua(app.get(), resources->getResources(), lua, drawing, keys);
		run("function calculatePlaytime() end objects.world = {} objects.joints = {}");
		for (const char* sheet : {"red", "blue", "white", "cyan", "paint"})
			run(std::string("_G.res.createSpriteSheet('") + sheet + ".dat')");
	}

	/** The draws recorded, each as "sprite at x,y". */
	std::vector<std::string> draws() const
	{
		std::vector<std::string> made;
		for (const toolkittest::Draw& d : drawing->draws)
		{
			const size_t slash = d.image.rfind('/');
			const std::string image = d.image.substr(slash == std::string::npos ? 0 : slash + 1);
			made.push_back(image.substr(0, image.find('.')) + " at " + std::to_string(static_cast<int>(d.x)) + "," +
				std::to_string(static_cast<int>(d.y)));
		}
		return made;
	}
};

/**
 * The demo in the window the program opens for a device of scale pixels a point, made
 * as the program makes it: the phone's portrait screen of 320 by 480 points is drawn
 * into the window's framebuffer and shown turned, in a landscape window of 480 by 320
 * points, on SDL's offscreen driver. The context's native size is the screen's in pixels.
 */
class DemoWindowTest : public gametest::DemoFixture
{
protected:
	std::unique_ptr<framework::GLView> window;

	void SetUp() override
	{
		// The fixture's context goes while the surface it was made on is current; each
		// window brings a GL context of its own.
		context = nullptr;
		ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
	}

	void TearDown() override
	{
		closeWindow();
		SDL_Quit();
	}

	void closeWindow()
	{
		app.reset();
		context = nullptr;
		window.reset();
	}

	/** The screenshot of the window of a device of scale pixels a point, as the player's tap has started the first level. */
	gametest::Screenshot firstLevelInWindow(int scale)
	{
		closeWindow();
		const framework::App::Configuration config;
		window.reset(new framework::GLView("zo", 320, 480, 480 * scale, 320 * scale, config.bits, config.depthbuffer));
		window->layoutSubviews();
		EGL_State::sm_current = EGL_State();
		context = gr::EGL_createContext(320, 480, gr::Context::ORIENTATION_270, nullptr);
		context->setNativeSize(320 * scale, 480 * scale);
		window->setZo3dContext(context);
		startOnLevel(1);
		frames(10);
		const std::string shot = folder.file("window" + std::to_string(scale) + ".png");
		window->writeScreenshot(shot.c_str());
		return gametest::readScreenshot(shot);
	}

	/**
	 * The middle of the red of the ball in the launcher's fork, in the screenshot's pixels:
	 * of its extent, since its highlight, up and to the left, is not red enough to count.
	 */
	static std::array<double, 2> ballCentre(const gametest::Screenshot& shot)
	{
		int left = shot.width, right = -1, top = shot.height, bottom = -1;
		for (int row = 0; row < shot.height; ++row)
			for (int column = 0; column < shot.width; ++column)
			{
				const unsigned char* p = shot.at(column, row);
				if (p[0] > 150 && p[1] < 90 && p[2] < 90)
				{
					left = std::min(left, column);
					right = std::max(right, column);
					top = std::min(top, row);
					bottom = std::max(bottom, row);
				}
			}
		EXPECT_GE(right, 0) << "no ball";
		return {right >= 0 ? (left + right + 1) / 2.0 : -1, right >= 0 ? (top + bottom + 1) / 2.0 : -1};
	}
};

} // namespace

TEST_F(GameViewPicturesTest, DrawRectFillsItsRectangleWithTheScriptsColour)
{
	context->getRenderState2D().translation = math::float2(40.f, 40.f);
	host->drawRect(1.f, 0.f, 0.f, 0.5f, 10.f, 20.f, 30.f, 60.f, false);
	const gametest::FramePixels pixels = frame();
	// Alpha 0x7F red over black, in the default state whatever the state was before.
	const int inside[][2] = {{10, 20}, {29, 20}, {10, 59}, {29, 59}};
	for (const auto& p : inside)
	{
		const Rgb c = pixels.at(p[0], p[1]);
		EXPECT_NEAR(127, c[0], 1) << p[0] << "," << p[1];
		EXPECT_EQ(0, c[1]);
		EXPECT_EQ(0, c[2]);
	}
	const int outside[][2] = {{9, 40}, {30, 40}, {20, 19}, {20, 60}};
	for (const auto& p : outside)
		EXPECT_EQ(BLACK, pixels.at(p[0], p[1])) << p[0] << "," << p[1];
}

TEST_F(GameViewPicturesTest, BackgroundLayerScrollsAtItsParallax)
{
	run(R"(
blockTable = {themes = {hills = {
  color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 0, b = 0},
  bgLayers = {{"gfx", "band", 0.5}}, fgLayers = {}}}}
setTheme("hills")
)");
	// Screen column x shows band column (x + shift) mod 16: white below 8, cyan above.
	const struct
	{
		float topLeftX;
		bool layerAlone;
		int shift;
	} cases[] = {{0.f, false, 0}, {8.f, false, 4}, {40.f, false, 20}, {8.f, true, 8}};
	for (const auto& c : cases)
	{
		clear();
		host->setTopLeft(c.topLeftX, 0.f);
		if (c.layerAlone)
			host->drawLayer(0.f); // without the parallax factor
		else
			host->drawBackground();
		const gametest::FramePixels pixels = frame();
		for (int x = 0; x < WIDTH; x += 3)
		{
			const Rgb expected = (x + c.shift) % 16 < 8 ? WHITE : CYAN;
			ASSERT_EQ(expected, pixels.at(x, 4)) << "column " << x << " at top-left " << c.topLeftX;
		}
		EXPECT_EQ(BLACK, pixels.at(80, 8)) << "one row of tiles";
	}
}

TEST_F(GameViewPicturesTest, TrailDotsCycleTheirSpritesAndPuffsLieOverThem)
{
	host->addPuffToTrajectory(1.f, 10.f, 10.f);
	for (int i = 0; i < 7; ++i)
		host->addToTrajectory(1.f, 10.f + 10.f * i, 10.f);
	host->addToTrajectory(2.f, 90.f, 10.f);
	host->drawGame();
	{
		const gametest::FramePixels pixels = frame();
		const Rgb expected[] = {YELLOW, GREEN, BLUE, RED, GREEN, BLUE, RED, BLACK, RED};
		for (int i = 0; i < 9; ++i)
			EXPECT_EQ(expected[i], pixels.at(10 + 10 * i, 10)) << "dot " << i;
	}

	// The next trajectory goes to slots 3 to 5; the previous one stays on screen.
	host->startNewTrajectory();
	host->addToTrajectory(1.f, 10.f, 30.f);
	host->addToTrajectory(2.9f, 20.f, 30.f);
	const float outside[] = {4.f, -3.f, -1e30f, 1e30f};
	for (float trail : outside)
		host->addToTrajectory(trail, 30.f, 30.f);
	// Trail 0 of this group is slot 2, of the other group.
	host->addToTrajectory(0.f, 40.f, 30.f);
	clear();
	host->drawGame();
	// At 20: the first dot of slot 4; at 30 the trails outside the six slots; at 40 slot 2.
	expectSpots(frame(), {{10, 10, YELLOW}, {10, 30, RED}, {20, 30, RED}, {30, 30, BLACK}, {40, 30, RED}});

	// The one after that empties slots 0 to 2 again.
	host->startNewTrajectory();
	clear();
	host->drawGame();
	expectSpots(frame(), {{10, 10, BLACK}, {90, 10, BLACK}, {40, 30, BLACK}, {10, 30, RED}});
}

TEST_F(GameViewPicturesTest, LayersThatCannotReachTheScreensEdgeDrawNothingAndEnd)
{
	run(R"(
blockTable = {themes = {
  flat = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 0, b = 0},
    bgLayers = {{"gfx", "band"}}, fgLayers = {{"gfx", "band"}}},
  lost = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 0, b = 0},
    bgLayers = {{"gfx", "nothing"}, {"gfx", "band", 1, 0}, {"gfx", "band", 1, -2}, {"gfx", "band", 1, 0/0}},
    fgLayers = {{"gfx", "nothing"}}}}}
)");
	const struct
	{
		const char* theme;
		float worldScale;
	} cases[] = {{"lost", 1.f}, {"flat", 0.f}, {"flat", -1.f}, {"flat", std::nanf("")}, {"flat", INFINITY}};
	for (const auto& c : cases)
	{
		run(std::string("setTheme('") + c.theme + "')");
		host->setWorldScale(c.worldScale);
		clear();
		host->drawBackground();
		// Layer numbers beyond the theme's layers draw nothing.
		for (float layer : {-1.f, 0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 7.f, 1e30f, -1e30f})
			host->drawLayer(layer);
		host->drawForegroundNative();
		const gametest::FramePixels pixels = frame();
		EXPECT_NE(WHITE, pixels.at(2, 2)) << c.theme << " at scale " << c.worldScale;
	}

	// A layer far too small to see is drawn no more often than the screen has pixels.
	run("setTheme('flat')");
	host->setWorldScale(1e-6f);
	context->statistics.reset();
	host->drawBackground();
	context->present();
	EXPECT_LE(context->statistics.renderedImages, WIDTH + 3);
	EXPECT_GT(context->statistics.renderedImages, 0);
}

TEST_F(GameViewPicturesTest, WorldPassesLayEachKindOfObjectOverTheOnesBefore)
{
	// From left to right, 4 pixels apart, each drawn over the one before it when the
	// passes keep their order: a static block, a masked static block, a dynamic block,
	// a trail dot (the first dot of a trail is red), a projectile and a foreground
	// object. Physics is off: all stay put.
	run("createBox('static', 'red', 0, 1, 0.8, 0.8, 0, 0, 0, true, false, 0)\n"
		"createBox('masked', 'shape', 0.2, 1, 0.8, 0.8, 0, 0, 0, true, false, 4.9)\n"
		"setTexture('masked', 'paint')\n"
		"createBox('dynamic', 'blue', 0.4, 1, 0.8, 0.8, 1, 0, 0, true, false, 0)\n"
		"addToTrajectory(1, 14, 28)\n"
		"createBox('projectile', 'white', 0.8, 1, 0.8, 0.8, 1, 0, 0, true, true, 0)\n"
		"createBox('front', 'cyan', 1.0, 1, 0.8, 0.8, 1, 0, 0, true, false, 5)\n"
		// A dynamic block flagged with parameter 1 is drawn with the projectiles, over the trail.
		"createBox('flagged', 'green', 0, 3, 0.8, 0.8, 1, 0, 0, true, false, 0)\n"
		"setObjectParameter('flagged', 1, 1)\n"
		"addToTrajectory(1, 2, 62)\n"
		// Circles of z order 999 are drawn in front at twice their size.
		"createCircle('double', 'cyan', 5, 1, 0.4, 1, 0, 0, false, 999)\n"
		// A masked static block below the table's unmasked ones is still drawn over them.
		"createBox('under', 'red', 2, 3, 0.8, 0.8, 0, 0, 0, true, false, 0)\n"
		"createBox('over', 'shape', 2.2, 3, 0.8, 0.8, 0, 0, 0, true, false, 0)\n"
		"setTexture('over', 'paint')\n"
		"createBox('under2', 'red', 2.4, 3, 0.8, 0.8, 0, 0, 0, true, false, 0)\n");
	host->drawGame();
	expectSpots(frame(), {
		{2, 27, RED}, {6, 27, MAGENTA}, {10, 27, BLUE}, {13, 27, RED}, {18, 27, WHITE}, {22, 27, CYAN},
		{35, 27, CYAN}, {37, 27, BLACK},
		{2, 62, GREEN},
		// Magnified, the sheet's neighbours blend into the outermost pixels.
		{103, 23, CYAN}, {128, 48, CYAN}, {133, 40, BLACK},
		{42, 70, RED}, {46, 70, MAGENTA}, {57, 70, MAGENTA}, {62, 70, RED},
	});
}

TEST_F(GameViewPicturesTest, ObjectsFollowTheViewsScrollAndZoom)
{
	run("createBox('b', 'red', 2, 2, 0.8, 0.8, 0, 0, 0, true, false, 0)\n"
		"setTopLeft(20, 10)\nsetWorldScale(2)");
	host->drawGame();
	// View pixel (40, 40) shows at ((40 - 20) * 2, (40 - 10) * 2), 32 pixels wide; the
	// sheet's neighbours blend into its outermost pixels.
	expectSpots(frame(), {{43, 63, RED}, {68, 88, RED}, {39, 70, BLACK}, {73, 70, BLACK}});
}

TEST_F(GameViewPicturesTest, ColourComponentsAreClampedBeforeTheyArePacked)
{
	host->drawLine2D(10.f, 100.f, 100.f, 100.f, 4.f, 300.f, -5.f, 128.9f, 999.f);
	host->drawRect(2.f, -1.f, 0.5f, 5.f, 120.f, 10.f, 140.f, 30.f, false);
	expectSpots(frame(), {{50, 100, Rgb{255, 0, 128}}, {130, 20, Rgb{255, 0, 127}}});
}

TEST_F(GameViewPicturesTest, TexturedRectShowsTheSheetScrolledWithTheView)
{
	host->setTopLeft(4.f, 0.f);
	host->drawTexturedRect("band", 0.f, 0.f, 12.f, 4.f, false);
	host->drawTexturedRect("no such sprite", 0.f, 50.f, 12.f, 60.f, false);
	// Screen x shows the sheet's x + 4: white up to 3, cyan from 4.
	expectSpots(frame(), {{1, 2, WHITE}, {6, 2, CYAN}, {13, 2, BLACK}, {6, 55, BLACK}});
}

TEST_F(GameViewPicturesTest, SetRenderStateTakesAsManyFieldsAsItHasArguments)
{
	gr::RenderState2D& state = context->getRenderState2D();
	const struct
	{
		const char* arguments;
		math::float2 translation, scale, pivot;
		float angle;
	} cases[] = {
		{"1", {0, 0}, {1, 1}, {0, 0}, 0.f},
		{"1, 2, 3", {1, 2}, {1, 1}, {0, 0}, 0.f},
		{"1, 2, 3, 4", {1, 2}, {3, 4}, {0, 0}, 0.f},
		{"1, 2, 3, 4, 0.5, 6", {1, 2}, {3, 4}, {0, 0}, 0.5f},
		{"1, 2, 3, 4, 0.5, 6, 7", {1, 2}, {3, 4}, {6, 7}, 0.5f},
	};
	for (const auto& c : cases)
	{
		state = gr::RenderState2D();
		run(std::string("setRenderState(") + c.arguments + ")");
		EXPECT_EQ(c.translation, state.translation) << c.arguments;
		EXPECT_EQ(c.scale, state.scale) << c.arguments;
		EXPECT_EQ(c.pivot, state.pivot) << c.arguments;
		EXPECT_FLOAT_EQ(c.angle, state.angle) << c.arguments;
		EXPECT_FLOAT_EQ(std::cos(c.angle), state.rotation[0][0]) << c.arguments;
		EXPECT_FLOAT_EQ(std::sin(c.angle), state.rotation[0][1]) << c.arguments;
	}
	// A wrong argument changes nothing.
	state = gr::RenderState2D();
	EXPECT_NE(std::string::npos, failureOf([&] { run("setRenderState(1, 2, 3, 'x')"); }).find("stack position 4"));
	EXPECT_EQ(math::float2(0.f, 0.f), state.translation);
}

TEST_F(GameViewPicturesTest, ObjectsAndThemeSpritesKeepWhatTheyDrawWhenTheirSheetGoes)
{
	// The scripts release the sheets, or load them again in place of the old ones,
	// while objects and theme sprites still show sprites of them.
	const char* removals[] = {"_G.res.releaseSpriteSheet('gfx.dat') _G.res.releaseSpriteSheet('paint.dat')",
		"_G.res.createSpriteSheet('gfx.dat', true) _G.res.createSpriteSheet('paint.dat', true)"};
	for (const char* removal : removals)
	{
		SCOPED_TRACE(removal);
		registry()->createSpriteSheet("gfx.dat", false);
		registry()->createSpriteSheet("paint.dat", false);
		run("objects.world = {}\n"
			"blockTable = {themes = {plain = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 0, b = 0},\n"
			"  bgLayers = {{'gfx', 'nothing'}}, fgLayers = {}}}}\n"
			"setTheme('plain')\n"
			"createThemeSprite('t', 'blue', 60, 60, 1, 1, 0, 0)\n"
			"createBox('plain', 'red', 0, 1, 0.8, 0.8, 0, 0, 0, true, false, 0)\n"
			"createBox('masked', 'shape', 1, 1, 0.8, 0.8, 0, 0, 0, true, false, 0)\n"
			"setTexture('masked', 'paint')\n"
			"createBox('moving', 'white', 2, 1, 0.8, 0.8, 1, 0, 0, true, false, 0)\n");
		run(removal);
		clear();
		host->drawBackground();
		host->drawGame();
		expectSpots(frame(), {{8, 28, RED}, {28, 28, MAGENTA}, {48, 28, WHITE}, {68, 68, BLUE}, {90, 28, BLACK}});
	}
	// Released, a sheet's sprites are no longer found: setSprite then shows nothing.
	run("_G.res.releaseSpriteSheet('gfx.dat') setSprite('plain', 'red')");
	clear();
	host->drawGame();
	expectSpots(frame(), {{8, 28, BLACK}, {28, 28, MAGENTA}});
}

TEST_F(GameViewPicturesTest, SetSpriteChangesWhatAnExistingObjectShows)
{
	run("createBox('b', 'red', 1, 1, 0.8, 0.8, 1, 0, 0, true, false, 0)");
	const struct
	{
		const char* sprite;
		Rgb colour;
	} cases[] = {{"blue", BLUE}, {"green", GREEN}, {"no such sprite", BLACK}, {"red", RED}};
	for (const auto& c : cases)
	{
		run(std::string("setSprite('b', '") + c.sprite + "')");
		clear();
		host->drawGame();
		expectSpots(frame(), {{28, 28, c.colour}});
	}
}

TEST_F(GameViewPicturesTest, TheGroundBandFillsTheScreenBelowTheFirstForegroundLayer)
{
	run(R"(
blockTable = {themes = {
  ground = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 255, b = 0}, bgLayers = {}, fgLayers = {{"gfx", "band"}}},
  bare = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 255, b = 0}, bgLayers = {}, fgLayers = {}}}}
)");
	// The band starts at trunc((trunc(sprite height - pivot y) * scale - top-left y) * world scale),
	// with no foreground layer at trunc(-top-left y * world scale); the layer's row ends just above it.
	const struct
	{
		const char* theme;
		float topLeftY;
		float worldScale;
		int top;
		Rgb above;
	} cases[] = {{"ground", -50.f, 1.f, 58, WHITE}, {"ground", -20.f, 2.f, 56, WHITE}, {"bare", -30.f, 1.f, 30, BLACK},
		{"bare", -30.5f, 1.5f, 45, BLACK}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(std::string(c.theme) + " " + std::to_string(c.topLeftY));
		run(std::string("setTheme('") + c.theme + "')");
		host->setTopLeft(0.f, c.topLeftY);
		host->setWorldScale(c.worldScale);
		clear();
		host->drawForegroundNative();
		expectSpots(frame(), {{5, c.top - 2, c.above}, {5, c.top, GREEN}, {WIDTH - 1, HEIGHT - 1, GREEN}, {80, 2, BLACK}});
	}
}

TEST_F(GameViewPicturesTest, ThemeSpritesLandAtTheirPlaceTimesTheSimulationScaleLessTheView)
{
	run(R"(
blockTable = {themes = {layered = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 0, b = 0},
  bgLayers = {{"gfx", "nothing", 0.5}}, fgLayers = {{"gfx", "nothing"}}}}}
setTheme("layered")
setPhysicsSimulationScale(10)
setTopLeft(20, 0)
createThemeSprite("wide", "red", 2, 3, 2, 1, 0, 0)
createThemeSprite("tall", "blue", 2, 3, 1, 2, 0, 1)
)");
	// The pivot (the sprite's top-left) lands at (10 x - F * 20, 10 y): F is the layer's
	// parallax 0.5 in the background, 1 when a layer is drawn alone.
	const struct
	{
		const char* what;
		std::function<void()> draw;
		int left, top, width, height;
		Rgb colour;
	} cases[] = {
		{"background", [&] { host->drawBackground(); }, 10, 30, 32, 16, RED},
		{"layer 0", [&] { host->drawLayer(0.f); }, 0, 30, 32, 16, RED},
		{"layer 1", [&] { host->drawLayer(1.f); }, 0, 30, 16, 32, BLUE},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		clear();
		c.draw();
		const int right = c.left + c.width - 1;
		const int bottom = c.top + c.height - 1;
		const int midX = c.left + c.width / 2;
		const int midY = c.top + c.height / 2;
		// Two pixels in from each edge, where the sheet's neighbours do not blend in.
		const gametest::FramePixels pixels = frame();
		expectSpots(pixels, {{c.left + 2, c.top + 2, c.colour}, {right - 2, bottom - 2, c.colour},
			{right + 3, midY, BLACK}, {midX, bottom + 3, BLACK}, {midX, c.top - 3, BLACK}});
		if (c.left >= 3)
			expectSpots(pixels, {{c.left - 3, midY, BLACK}});
	}
}

// Every object is drawn in each pass it belongs to (a static bird, or a static
// object flagged by parameter 1, with the statics and again with the
// projectiles), and each pass draws its objects in the order the host's table of
// objects walks them.
TEST_F(GameViewPassesTest, EachPassDrawsItsObjectsInTheObjectTablesOrder)
{
	struct Thing
	{
		const char* name;
		const char* sprite;
		float x;
		/** 0 makes a static body. */
		float density;
		bool isBird;
		/** Parameter 1 set. */
		bool flagged;
		float zOrder;
		/** Masked by the sheet "paint": drawn by the masked image in the static pass. */
		bool masked;
	};
	enum
	{
		STATIC,
		DYNAMIC,
		PROJECTILE,
		FRONT,
		PASSES
	};
	const struct
	{
		const char* what;
		std::vector<Thing> things;
		/** The names each pass draws a sprite of, in any order: the table's order is the test's. */
		std::vector<std::string> passes[PASSES];
	} cases[] = {
		{"one of each pass",
			{{"dyn", "blue", 1, 1, false, false, 0, false}, {"front", "cyan", 2, 1, false, false, 5, false},
				{"bird", "white", 3, 1, true, false, 0, false}, {"block", "red", 4, 0, false, false, 0, false}},
			{{"block"}, {"dyn"}, {"bird"}, {"front"}}},
		{"a static bird, with the statics and again with the projectiles",
			{{"sling", "red", 1, 0, true, false, 0, false}, {"dyn", "blue", 2, 1, false, false, 0, false}},
			{{"sling"}, {"dyn"}, {"sling"}, {}}},
		{"a static object flagged by parameter 1, of z order 4.9, likewise",
			{{"post", "red", 1, 0, false, true, 4.9f, false}, {"dyn", "blue", 2, 1, false, false, 0, false}},
			{{"post"}, {"dyn"}, {"post"}, {}}},
		{"a masked static bird: its mask with the statics, its sprite with the projectiles",
			{{"sling", "red", 1, 0, true, false, 0, true}, {"dyn", "blue", 2, 1, false, false, 0, false}},
			{{}, {"dyn"}, {"sling"}, {}}},
		{"a static bird of z order 5: in front only",
			{{"sling", "red", 1, 0, true, false, 5, false}, {"dyn", "blue", 2, 1, false, false, 0, false}},
			{{}, {"dyn"}, {}, {"sling"}}},
		{"several in each pass",
			{{"stone", "red", 1, 0, false, false, 0, false}, {"plank", "blue", 2, 1, false, false, 0, false},
				{"ground", "red", 3, 0, false, false, 0, false}, {"crate", "blue", 4, 1, false, false, 0, false},
				{"sling", "white", 5, 0, true, false, 0, false}, {"ball", "white", 6, 1, true, false, 0, false},
				{"wall", "red", 7, 0, false, false, 0, false}, {"barrel", "blue", 8, 1, false, false, 0, false},
				{"hook", "white", 9, 1, false, true, 0, false}, {"bush", "cyan", 10, 0, false, false, 6, false},
				{"leaf", "cyan", 11, 1, false, false, 9, false}, {"tree", "cyan", 12, 1, true, false, 5, false}},
			{{"stone", "ground", "sling", "wall"}, {"plank", "crate", "barrel"}, {"sling", "ball", "hook"},
				{"bush", "leaf", "tree"}}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeDrawingHost();
		// The host keeps its objects in a table of this kind, by name: one filled
		// with the same names in the same order walks them as the host's does.
		lang::Hashtable<lang::String, GameLua::RenderObjectData*, lang::Hash<lang::String>> table;
		for (const Thing& t : c.things)
		{
			run(std::string("createBox('") + t.name + "', '" + t.sprite + "', " + std::to_string(t.x) + ", 1, 0.8, 0.8, " +
				std::to_string(t.density) + ", 0, 0, true, " + (t.isBird ? "true" : "false") + ", " +
				std::to_string(t.zOrder) + ")");
			if (t.flagged)
				run(std::string("setObjectParameter('") + t.name + "', 1, 1)");
			if (t.masked)
				run(std::string("setTexture('") + t.name + "', 'paint')");
			table[t.name] = nullptr;
		}
		std::vector<std::string> expected;
		for (const std::vector<std::string>& pass : c.passes)
		{
			for (auto it = table.begin(); it != table.end(); ++it)
			{
				for (const Thing& t : c.things)
				{
					if (it.key() == t.name && std::find(pass.begin(), pass.end(), t.name) != pass.end())
						expected.push_back(std::string(t.sprite) + " at " + std::to_string(static_cast<int>(t.x * 20)) +
							",20");
				}
			}
		}
		drawing->draws.clear();
		host->drawGame();
		EXPECT_EQ(expected, draws());
	}
}

TEST_F(GameViewPassesTest, ALevelAfterALargerOneDrawsItsObjectsAsALevelPlayedFirst)
{
	// Six boxes overlapping in a row: the one drawn later covers the one before. Played
	// after a level of sixty, as when played first, they are walked in the order of a
	// table that held nothing else.
	const char* const names[] = {"crate", "plank", "barrel", "stone", "box", "beam"};
	auto drawnRow = [&](int before) {
		makeDrawingHost();
		for (int i = 0; i < before; ++i)
			run("createBox('filler" + std::to_string(i) + "', 'red', " + std::to_string(i) + ", 5, 0.8, 0.8, 1, 0, 0, true, false, 0)");
		run("loadLevel('next')");
		for (int i = 0; i < 6; ++i)
			run(std::string("createBox('") + names[i] + "', '" + (i % 2 ? "blue" : "white") + "', " +
				std::to_string(2 + 0.25 * i) + ", 1, 0.8, 0.8, 1, 0, 0, true, false, 0)");
		drawing->draws.clear();
		host->drawGame();
		return draws();
	};
	const std::vector<std::string> first = drawnRow(0);
	ASSERT_EQ(6u, first.size());
	EXPECT_EQ(first, drawnRow(60));
}

// The game lays its view out on the screen's points, 480 by 320 on both devices: the
// retina window shows what the phone's shows, each point two pixels each way, so its
// ground's top is on row 544 where the phone's is on 272. A window that showed more of
// the world at the same scale (the retina screen at its full resolution of 960 by 640
// points) has the ball at (80, 526) and differs by about 46 in each 2 by 2 block.
TEST_F(DemoWindowTest, TheRetinaWindowShowsThePhonesViewEachPointTwoPixels)
{
	const gametest::Screenshot phone = firstLevelInWindow(1);
	const gametest::Screenshot retina = firstLevelInWindow(2);
	ASSERT_EQ(480, phone.width);
	ASSERT_EQ(320, phone.height);
	ASSERT_EQ(960, retina.width);
	ASSERT_EQ(640, retina.height);

	// The ball waits in the launcher's fork, at (80, 206); a pixel of the phone's window
	// spans two of the retina's each way, and their edges blend.
	const std::array<double, 2> ball = ballCentre(phone);
	EXPECT_NEAR(80, ball[0], 3);
	EXPECT_NEAR(206, ball[1], 3);
	const std::array<double, 2> retinaBall = ballCentre(retina);
	EXPECT_NEAR(2 * ball[0] + 0.5, retinaBall[0], 2.0);
	EXPECT_NEAR(2 * ball[1] + 0.5, retinaBall[1], 2.0);

	// Each 2 by 2 block of the retina window, averaged, against the phone's pixel: they
	// differ where the magnified frame blends its neighbours, by about 2 on average.
	double difference = 0;
	for (int y = 0; y < phone.height; ++y)
		for (int x = 0; x < phone.width; ++x)
			for (int c = 0; c < 3; ++c)
			{
				const int block = retina.at(2 * x, 2 * y)[c] + retina.at(2 * x + 1, 2 * y)[c] +
					retina.at(2 * x, 2 * y + 1)[c] + retina.at(2 * x + 1, 2 * y + 1)[c];
				difference += std::abs(block / 4.0 - phone.at(x, y)[c]);
			}
	EXPECT_LT(difference / (phone.width * phone.height * 3), 4.0);
}
