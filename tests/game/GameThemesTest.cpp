// Themes and the view's colours from the scripts: the layers "setTheme" makes of a
// theme table, the layer numbers of the theme sprites, and colours clamped to their
// range before they are packed.
#include "support/GameView.h"

#include <cmath>

namespace
{

// Loads one sprite sheet and a script table of three themes before each test, then calls the host
// directly and reads its layer lists and packed background colour back. A test first calls
// setTheme, which fills the background and foreground lists that the small accessors index. Theme
// sprites are then placed, changed or removed through a single layer number that runs across both
// lists. The themes other than "hills" are deliberately incomplete, to show where reading a theme
// ends or fails.
class GameThemesTest : public gametest::GameViewTest
{
protected:
	void SetUp() override
	{
		GameViewTest::SetUp();
		// Each entry gives name, x, y, width, height and pivot. The two sprites differ in every
		// size and pivot, so a layer that took the wrong sprite shows up.
		loadSheet("gfx", gametest::picture(64, 16, [](int, int) { return 0xFFFFFFFFu; }),
			{{"band", 0, 0, 16, 8, 3, 2}, {"rock", 16, 0, 10, 12, 5, 6}});
		// A layer entry lists sheet, sprite, parallax, scale, tiled and x position; whatever is
		// left out falls back to a default. "gappy" has no entry 3, and "noGround" has no
		// groundColor.
		run(R"(
blockTable = {themes = {
  hills = {
    color = {r = 300, g = -5, b = 128.9}, groundColor = {r = 10, g = 20},
    bgLayers = {{"sky", "band"}, {"far", "rock", 0.5, 1.0, false, 100}},
    fgLayers = {{"grass", "band", 1.5, 2}, {"stones", "rock"}, {"front", "band"}}},
  gappy = {
    color = {}, groundColor = {},
    bgLayers = {{"a", "band"}, {"b", "band"}, [4] = {"d", "band"}}, fgLayers = {}},
  noGround = {color = {r = 1, g = 2, b = 3}, bgLayers = {}, fgLayers = {}}}}
)");
	}

	// The index is not checked here, so tests assert the list's size first.
	const GameLua::ThemeLayerData& background(int i) { return host->getBackgroundLayers()[i]; }
	const GameLua::ThemeLayerData& foreground(int i) { return host->getForegroundLayers()[i]; }

	int placed(bool backgroundLayer, int i)
	{
		return (backgroundLayer ? host->getBackgroundLayers() : host->getForegroundLayers())[i].sprites.size();
	}
};

} // namespace

TEST_F(GameThemesTest, LayersTakeTheirEntriesOrTheDefaults)
{
	host->setTheme("hills");
	ASSERT_EQ(2, host->getBackgroundLayers().size());
	ASSERT_EQ(3, host->getForegroundLayers().size());
	const struct
	{
		// A reference into the host's current layers, so the loop must finish before the switch to
		// "gappy".
		const GameLua::ThemeLayerData& layer;
		const char* sheet;
		float width, pivotX, parallax, scale, posX;
		bool tiled;
	} cases[] = {
		{background(0), "sky", 16.f, 3.f, 1.f, 1.f, 4.f, true},
		{background(1), "far", 10.f, 5.f, 0.5f, 1.f, 100.f, false},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(lang::String(c.sheet), c.layer.sheetName);
		EXPECT_EQ(c.width, c.layer.spriteWidth) << c.sheet;
		EXPECT_EQ(c.pivotX, c.layer.pivotX) << c.sheet;
		EXPECT_EQ(c.parallax, c.layer.parallax) << c.sheet;
		EXPECT_EQ(c.scale, c.layer.scale) << c.sheet;
		EXPECT_EQ(c.posX, c.layer.posX) << c.sheet;
		EXPECT_EQ(c.tiled, c.layer.tiled) << c.sheet;
		EXPECT_EQ(0.f, c.layer.scrollOffset) << c.sheet;
	}
	EXPECT_EQ(8.f, foreground(0).spriteHeight);
	EXPECT_EQ(2.f, foreground(0).pivotY);
	EXPECT_EQ(1.5f, foreground(0).parallax);
	EXPECT_EQ(2.f, foreground(0).scale);
	EXPECT_EQ(12.f, foreground(1).spriteHeight);

	// The theme's colour becomes the clear colour once the background is drawn.
	host->drawBackground();
	// 300 clamps to 255 (FF), -5 to 0, and 128.9 loses its fraction to give 128 (80).
	EXPECT_EQ(0x00FF0080u, host->getBGColor());

	host->setTheme("gappy");
	EXPECT_EQ(2, host->getBackgroundLayers().size()) << "the list ends at the first gap";
}

TEST_F(GameThemesTest, LayerNumbersCountBackgroundLayersFirst)
{
	host->setTheme("hills");
	// Fractions are cut towards zero, then the two background layers are subtracted: 3.7 becomes
	// 3, foreground 1, while -0.5 becomes 0, background 0.
	const struct
	{
		float layer;
		bool backgroundLayer;
		int index;
	} cases[] = {{3.7f, false, 1}, {-0.5f, true, 0}, {1.f, true, 1}, {2.f, false, 0}, {4.99f, false, 2}};
	for (const auto& c : cases)
	{
		const int before = placed(c.backgroundLayer, c.index);
		host->createThemeSprite("tree", "rock", 1.f, 2.f, 1.f, 1.f, 0.f, c.layer);
		EXPECT_EQ(before + 1, placed(c.backgroundLayer, c.index)) << c.layer;
	}

	// Numbers that name no layer, and sprites that do not exist, place nothing.
	const float none[] = {5.f, -1.f, 1e30f, -1e30f};
	// 5 is one past the last layer. 1e30 fits no int, so the range has to be checked before
	// converting.
	for (float layer : none)
		host->createThemeSprite("tree", "rock", 0.f, 0.f, 1.f, 1.f, 0.f, layer);
	// Layer 0 exists, so only the unknown sprite name can stop this one.
	host->createThemeSprite("ghost", "no such sprite", 0.f, 0.f, 1.f, 1.f, 0.f, 0.f);
	host->modifyThemeSprite("tree", 0.f, 0.f, 1.f, 1.f, 0.f, 7.f);
	host->removeThemeSprite("tree", -3.f);
	int total = 0;
	for (int i = 0; i < 2; ++i)
		total += placed(true, i);
	for (int i = 0; i < 3; ++i)
		total += placed(false, i);
	// One sprite from each of the five cases above.
	EXPECT_EQ(5, total);
}

TEST_F(GameThemesTest, ThemeSpritesOfOneIdAreChangedAndRemovedFirstPlacedFirst)
{
	host->setTheme("hills");
	host->createThemeSprite("tree", "rock", 1.f, 1.f, 1.f, 1.f, 0.f, 0.f);
	host->createThemeSprite("tree", "band", 2.f, 2.f, 1.f, 1.f, 0.f, 0.f);
	host->modifyThemeSprite("tree", 5.f, 6.f, 2.f, 3.f, 0.5f, 0.f);
	// "tre" is only a prefix of the id, so it must match nothing.
	host->modifyThemeSprite("tre", 9.f, 9.f, 9.f, 9.f, 9.f, 0.f);
	const ThemeSpriteList& sprites = background(0).sprites;
	ASSERT_EQ(2, sprites.size());
	EXPECT_EQ(5.f, sprites[0].x);
	EXPECT_EQ(6.f, sprites[0].y);
	EXPECT_EQ(3.f, sprites[0].scaleY);
	EXPECT_EQ(0.5f, sprites[0].angle);
	EXPECT_EQ(2.f, sprites[1].x);

	host->removeThemeSprite("tree", 0.f);
	ASSERT_EQ(1, background(0).sprites.size());
	EXPECT_EQ(2.f, background(0).sprites[0].x);
	host->removeThemeSprite("tree", 0.f);
	EXPECT_EQ(0, background(0).sprites.size());

	host->createThemeSprite("tree", "rock", 1.f, 1.f, 1.f, 1.f, 0.f, 0.f);
	// Setting the same theme again still rebuilds its layers.
	host->setTheme("hills");
	EXPECT_EQ(0, background(0).sprites.size()) << "a new theme discards the placed sprites";
}

TEST_F(GameThemesTest, AMissingPartStopsTheThemeWhereItIs)
{
	host->setTheme("hills");
	const std::string message = failureOf([&] { host->setTheme("noGround"); });
	EXPECT_NE(std::string::npos, message.find("groundColor")) << message;
	// "noGround" has no background layers, so a count of 2 shows that the failure came before the
	// lists were replaced.
	EXPECT_EQ(2, host->getBackgroundLayers().size()) << "the old layers stay";
	EXPECT_NE(std::string::npos, failureOf([&] { host->setTheme("nowhere"); }).find("nowhere"));
}

TEST_F(GameThemesTest, ColourComponentsAreClampedBeforeTheyArePacked)
{
	// NaN packs as 0, and 255.9 stays at 255 without spilling into the next component.
	const struct
	{
		float r, g, b;
		unsigned int packed;
	} cases[] = {{300.f, -5.f, 128.9f, 0x00FF0080u}, {0.f, 0.f, 0.f, 0u}, {255.f, 255.9f, 1e30f, 0x00FFFFFFu},
		{std::nanf(""), -1e30f, 16.5f, 0x00FF0010u}};
	for (const auto& c : cases)
	{
		host->setBGColor(c.r, c.g, c.b);
		EXPECT_EQ(c.packed, host->getBGColor()) << c.r << " " << c.g << " " << c.b;
	}
}
