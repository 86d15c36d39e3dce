// The world's drawing through the GL back end, read back pixel by pixel: the
// immediate rectangle, the theme layers with their parallax, the flight trails.
#include "support/GameView.h"

#include <gr/RenderState2D.h>

#include <cmath>

using gametest::BLACK;
using gametest::BLUE;
using gametest::CYAN;
using gametest::GREEN;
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
		// sprites are 4 x 4 squares of one colour each, placed by their centres.
		const imgtest::Picture sheet = gametest::picture(64, 16, [](int x, int y) -> uint32_t {
			if (y < 8 && x < 16)
				return x < 8 ? 0xFFFFFFFFu : 0xFF00FFFFu;
			if (y < 4 && x >= 16 && x < 32)
			{
				const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
				return colours[(x - 16) / 4];
			}
			return 0u;
		});
		loadSheet("gfx", sheet, {{"band", 0, 0, 16, 8, 0, 0}, {"TRAIL_WHITE_1", 16, 0, 4, 4, 2, 2},
			{"TRAIL_WHITE_2", 20, 0, 4, 4, 2, 2}, {"TRAIL_WHITE_3", 24, 0, 4, 4, 2, 2}, {"BIRD_SPECIAL", 28, 0, 4, 4, 2, 2}});
	}

	void clear() { context->clear(0xFF000000u, true, true, false); }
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
	{
		const gametest::FramePixels pixels = frame();
		EXPECT_EQ(YELLOW, pixels.at(10, 10));
		EXPECT_EQ(RED, pixels.at(10, 30));
		EXPECT_EQ(RED, pixels.at(20, 30)) << "the first dot of slot 4";
		EXPECT_EQ(BLACK, pixels.at(30, 30)) << "trails outside the six slots";
		EXPECT_EQ(RED, pixels.at(40, 30)) << "slot 2";
	}

	// The one after that empties slots 0 to 2 again.
	host->startNewTrajectory();
	clear();
	host->drawGame();
	{
		const gametest::FramePixels pixels = frame();
		EXPECT_EQ(BLACK, pixels.at(10, 10));
		EXPECT_EQ(BLACK, pixels.at(90, 10));
		EXPECT_EQ(BLACK, pixels.at(40, 30));
		EXPECT_EQ(RED, pixels.at(10, 30));
	}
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
		for (int layer = 0; layer < 8; ++layer)
			host->drawLayer(static_cast<float>(layer));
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
