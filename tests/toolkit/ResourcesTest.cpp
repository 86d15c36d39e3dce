#include <DrawingContext.h>
#include <ToolkitData.h>
#include <ToolkitTest.h>
#include <game/Resources.h>
#include <lang/Ptr.h>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace datatool::chunk;
using game::Anchor;
using toolkittest::errorOf;
using toolkittest::str;

namespace
{

const Anchor s_pivot(Anchor::VPIVOT, Anchor::HPIVOT);

class ResourcesTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<toolkittest::DrawingContext> context = new toolkittest::DrawingContext();
	game::Resources resources{context};

	void SetUp() override
	{
		toolkittest::ToolkitData::write(folder);
		resources.setPath(str(folder.file("data")));
	}

	std::string path(const std::string& name) const { return folder.file("data/" + name); }
};

TEST_F(ResourcesTest, SheetsAreStoredUnderTheirBaseName)
{
	game::SpriteSheet* sheet = resources.createSpriteSheet("gfx/menu.dat", false);
	ASSERT_NE(nullptr, sheet);
	EXPECT_EQ(path("gfx/menu.png"), context->loadedImages.at(0));
	EXPECT_EQ(sheet, resources.getSpriteSheet("menu"));
	EXPECT_EQ(nullptr, resources.getSpriteSheet("gfx/menu.dat"));

	EXPECT_EQ(sheet, resources.createSpriteSheet("gfx/menu.dat", false));
	EXPECT_EQ(1u, context->loadedImages.size());

	// Another folder, the same base name: the stored sheet answers.
	folder.write("data/b/menu.dat", sheetFile("../gfx/menu.png", {}));
	EXPECT_EQ(sheet, resources.createSpriteSheet("b/menu.dat", false));
}

TEST_F(ResourcesTest, SpriteQueriesAndDrawsGoByName)
{
	resources.createSpriteSheet("gfx/menu.dat", false);
	EXPECT_EQ(20, resources.getSpriteWidth("ball"));
	EXPECT_EQ(10, resources.getSpriteHeight("ball"));
	EXPECT_EQ(5, resources.getSpritePivotX("ball"));
	EXPECT_EQ(4, resources.getSpritePivotY("ball"));
	EXPECT_NE(nullptr, resources.getSprite("ball"));

	resources.drawSprite("ball", 100, 50, s_pivot);
	resources.drawSprite("ball", 100, 50, 40, 20, Anchor(Anchor::TOP, Anchor::LEFT));
	resources.drawSprite("nothing", 100, 50, s_pivot);
	ASSERT_EQ(2u, context->draws.size());
	EXPECT_FLOAT_EQ(95, context->draws[0].x);
	EXPECT_FLOAT_EQ(46, context->draws[0].y);
	EXPECT_FLOAT_EQ(40, context->draws[1].width);

	for (const char* query : {"nothing", ""})
	{
		EXPECT_EQ(0, resources.getSpriteWidth(query) + resources.getSpriteHeight(query) +
			resources.getSpritePivotX(query) + resources.getSpritePivotY(query));
		EXPECT_EQ(nullptr, resources.getSprite(query));
		EXPECT_EQ(nullptr, resources.getCompoSprite(query));
	}
}

TEST_F(ResourcesTest, ReloadRereadsAndRegistersAnew)
{
	game::SpriteSheet* first = resources.createSpriteSheet("gfx/menu.dat", false);
	folder.write("data/gfx/menu.dat", sheetFile("menu.png", {{"ball", 0, 0, 7, 7, 0, 0}}));
	game::SpriteSheet* second = resources.createSpriteSheet("gfx/menu.dat", true);
	EXPECT_NE(first, second);
	EXPECT_EQ(7, resources.getSpriteWidth("ball"));
	EXPECT_EQ(0, resources.getSpriteWidth("box"));
}

TEST_F(ResourcesTest, FailedReloadKeepsTheOldSheetDrawable)
{
	game::SpriteSheet* sheet = resources.createSpriteSheet("gfx/menu.dat", false);
	std::remove(path("gfx/menu.dat").c_str());
	EXPECT_EQ("Failed to open " + path("gfx/menu.dat"), errorOf([&] { resources.createSpriteSheet("gfx/menu.dat", true); }));
	EXPECT_EQ(sheet, resources.getSpriteSheet("menu"));
	resources.drawSprite("ball", 100, 50, s_pivot);
	EXPECT_EQ(1u, context->draws.size());
}

TEST_F(ResourcesTest, SharedNamesBelongToTheLastLoaded)
{
	folder.write("data/a.dat", sheetFile("gfx/menu.png", {{"button", 0, 0, 3, 3, 0, 0}}));
	folder.write("data/b.dat", sheetFile("gfx/menu.png", {{"button", 0, 0, 5, 5, 0, 0}}));
	resources.createSpriteSheet("a.dat", false);
	resources.createSpriteSheet("b.dat", false);
	EXPECT_EQ(5, resources.getSpriteWidth("button"));

	resources.releaseSpriteSheet("a.dat");
	EXPECT_EQ(0, resources.getSpriteWidth("button"));
	resources.drawSprite("button", 0, 0, s_pivot);
	EXPECT_TRUE(context->draws.empty());

	resources.createSpriteSheet("b.dat", true);
	EXPECT_EQ(5, resources.getSpriteWidth("button"));
	resources.releaseSpriteSheet("b.dat");
	resources.releaseSpriteSheet("b.dat");
	EXPECT_EQ(nullptr, resources.getSpriteSheet("b"));
}

TEST_F(ResourcesTest, CompositesShareTheNameSpace)
{
	EXPECT_EQ("Sprite \"box\" not loaded while loading " + path("gfx/hud.dat"),
		errorOf([&] { resources.createCompoSpriteSet("gfx/hud.dat", false); }));
	resources.createSpriteSheet("gfx/menu.dat", false);
	folder.write("data/gfx/hud.dat", compoFile({{"pair", {{"box", 0, 0}, {"box", -20, 5}}}, {"ball", {{"box", 0, 0}}}}));
	resources.createCompoSpriteSet("gfx/hud.dat", false);

	EXPECT_EQ(nullptr, resources.getSprite("ball"));
	ASSERT_NE(nullptr, resources.getCompoSprite("ball"));
	EXPECT_EQ(30, resources.getSpriteWidth("pair"));
	EXPECT_EQ(15, resources.getSpriteHeight("pair"));
	EXPECT_EQ(20, resources.getSpritePivotX("pair"));

	// The stretched form draws a composite at its own size.
	resources.drawSprite("pair", 100, 50, 300, 300, Anchor(Anchor::TOP, Anchor::LEFT));
	ASSERT_EQ(2u, context->draws.size());
	EXPECT_FLOAT_EQ(120, context->draws[0].x);
	EXPECT_FLOAT_EQ(100, context->draws[1].x);
	EXPECT_FLOAT_EQ(55, context->draws[1].y);
	EXPECT_FLOAT_EQ(10, context->draws[1].width);

	resources.releaseCompoSpriteSet("gfx/hud.dat");
	EXPECT_EQ(nullptr, resources.getCompoSprite("pair"));
}

TEST_F(ResourcesTest, CompositeOutlivesTheSheetItUses)
{
	resources.createSpriteSheet("gfx/menu.dat", false);
	resources.createCompoSpriteSet("gfx/hud.dat", false);
	resources.releaseSpriteSheet("gfx/menu.dat");
	resources.drawSprite("pair", 100, 50, Anchor(Anchor::TOP, Anchor::LEFT));
	EXPECT_EQ(2u, context->draws.size());

	resources.createSpriteSheet("gfx/menu.dat", false);
	resources.createSpriteSheet("gfx/menu.dat", true);
	EXPECT_EQ(30, resources.getSpriteWidth("pair"));
}

TEST_F(ResourcesTest, ClipRectReachesTheContext)
{
	resources.setClipRect(gr::Rect(10, 20, 110, 220));
	EXPECT_EQ(gr::Rect(10, 20, 110, 220), context->getRenderState2D().clip);
	EXPECT_EQ(gr::Rect(10, 20, 110, 220), resources.getClipRect());
}

TEST_F(ResourcesTest, FontMetricsNeedACurrentFont)
{
	struct Case
	{
		std::function<void()> call;
		const char* message;
	};
	const Case cases[] = {
		{[&] { resources.getFontHeight(); }, "No font is set while trying to get font height!"},
		{[&] { resources.getFontMaxAscending(); }, "No font is set while trying to get font max ascending"},
		{[&] { resources.getFontMaxDescending(); }, "No font is set while trying to get font max descending"},
		{[&] { resources.getFontLeading(); }, "No font is set while trying to get font leading"},
		{[&] { resources.getFontTracking(); }, "No font is set while trying to get font tracking"},
		{[&] { resources.getStringWidth("AB", 0, 2); }, "No font is set while trying to get string width"},
		{[&] { resources.drawString("nothing", "nothing", 0, 0, s_pivot); }, "No font is set while trying to draw string"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.message, errorOf(c.call));

	resources.createBitmapFont("fonts/big.dat", false);
	resources.useFont("fonts/big.dat");
	EXPECT_EQ(cases[0].message, errorOf(cases[0].call));
	resources.useFont("big");
	EXPECT_EQ(14, resources.getFontHeight());
	EXPECT_EQ(9, resources.getFontMaxAscending());
	EXPECT_EQ(5, resources.getFontMaxDescending());
	EXPECT_EQ(3, resources.getFontLeading());
	EXPECT_EQ(1, resources.getFontTracking());
	EXPECT_EQ(19, resources.getStringWidth("AB", 0, 2147483647));

	// Releasing the current font leaves no font current.
	resources.releaseFont("fonts/big.dat");
	for (const Case& c : cases)
		EXPECT_EQ(c.message, errorOf(c.call));
}

TEST_F(ResourcesTest, ReloadedCurrentFontStaysCurrent)
{
	resources.createBitmapFont("fonts/big.dat", false);
	resources.useFont("big");
	folder.write("data/fonts/big.dat", fontFile("big.png", 3, 1, {{65, 0, 0, 10, 20, 12}}));
	resources.createBitmapFont("fonts/big.dat", true);
	EXPECT_EQ(12, resources.getFontMaxAscending());

	EXPECT_EQ(nullptr, resources.createSystemFont("system", false));
	resources.useFont("system");
	resources.useFont("unknown");
	EXPECT_EQ(12, resources.getFontMaxAscending());
}

TEST_F(ResourcesTest, TextsFollowTheLocale)
{
	EXPECT_EQ(str("en_EN"), resources.getLocale());
	EXPECT_EQ(str("title"), resources.getString("basic", "title"));
	resources.loadLocale("basic", "en_EN");

	resources.createTextGroupSet("texts/basic.dat", false);
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
		errorOf([&] { resources.getString("basic", "title"); }));
	resources.loadLocale("basic", "en_EN");
	EXPECT_EQ(str("Title"), resources.getString("basic", "title"));
	EXPECT_EQ(str("missing"), resources.getString("basic", "missing"));

	resources.loadLocale("basic", "de_DE");
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
		errorOf([&] { resources.getString("basic", "title"); }));
	resources.useLocale("de_DE");
	EXPECT_EQ(str("Titel"), resources.getString("basic", "title"));
	resources.useLocale("sv_SE");
	EXPECT_EQ("Trying to get TextGroup for language not present in data file. Language: \"sv_SE\"",
		errorOf([&] { resources.getString("basic", "title"); }));

	resources.useLocale("de_DE");
	resources.createTextGroupSet("texts/basic.dat", true);
	EXPECT_NE("(no exception)", errorOf([&] { resources.getString("basic", "title"); }));
	resources.releaseTextGroupSet("texts/basic.dat");
	EXPECT_EQ(str("title"), resources.getString("basic", "title"));
}

TEST_F(ResourcesTest, TextsAreReturnedByValue)
{
	// The id of an unknown set comes back as a text of its own, not as the
	// caller's temporary string.
	const lang::String& id = resources.getString("basic", str("not loaded"));
	EXPECT_EQ(str("not loaded"), id);

	resources.createTextGroupSet("texts/basic.dat", false);
	resources.loadLocale("basic", "en_EN");
	const lang::String& title = resources.getString("basic", "title");
	for (int i = 0; i < 200; ++i)
		resources.getString("basic", str("id" + std::to_string(i)));
	EXPECT_EQ(str("Title"), title);
}

TEST_F(ResourcesTest, ReleasesWriteTheNameAsGiven)
{
	resources.createSpriteSheet("gfx/menu.dat", false);
	resources.createCompoSpriteSet("gfx/hud.dat", false);
	resources.createBitmapFont("fonts/big.dat", false);
	resources.createTextGroupSet("texts/basic.dat", false);
	struct Case
	{
		std::function<void()> release;
		const char* line;
	};
	const Case cases[] = {
		{[&] { resources.releaseCompoSpriteSet("gfx/hud.dat"); }, "Releasing spritesheet gfx/hud.dat\n"},
		{[&] { resources.releaseSpriteSheet("gfx/menu.dat"); }, "Releasing spritesheet gfx/menu.dat\n"},
		{[&] { resources.releaseFont("fonts/big.dat"); }, "Releasing font fonts/big.dat\n"},
		{[&] { resources.releaseTextGroupSet("texts/basic.dat"); }, "Releasing textgroupset texts/basic.dat\n"},
	};
	setenv("ZO_DEBUG", "1", 1);
	for (const Case& c : cases)
	{
		testing::internal::CaptureStderr();
		c.release();
		EXPECT_EQ(c.line, testing::internal::GetCapturedStderr());
		// Nothing is stored under the key any more: a second release is silent.
		testing::internal::CaptureStderr();
		c.release();
		EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.line;
	}
	unsetenv("ZO_DEBUG");
	EXPECT_EQ(nullptr, resources.getSpriteSheet("menu"));
	EXPECT_EQ(nullptr, resources.getCompoSprite("pair"));
}

TEST_F(ResourcesTest, FailedTextSetStaysStored)
{
	EXPECT_EQ("Failed to open " + path("texts/none.dat"), errorOf([&] { resources.createTextGroupSet("texts/none.dat", false); }));
	EXPECT_NE(nullptr, resources.createTextGroupSet("texts/none.dat", false));
	EXPECT_NE("(no exception)", errorOf([&] { resources.createTextGroupSet("texts/none.dat", true); }));
}

TEST_F(ResourcesTest, DrawStringUsesTheCurrentFontAndLocale)
{
	resources.createBitmapFont("fonts/big.dat", false);
	resources.useFont("big");
	resources.createTextGroupSet("texts/basic.dat", false);
	resources.loadLocale("basic", "ALL");
	resources.useLocale("de_DE");
	resources.drawString("basic", "ab", 100, 50, Anchor(Anchor::TOP, Anchor::LEFT));
	// "BA": B first at the pen, then A after B's width and the tracking.
	ASSERT_EQ(2u, context->draws.size());
	EXPECT_FLOAT_EQ(8, context->draws[0].width);
	EXPECT_FLOAT_EQ(100, context->draws[0].x);
	EXPECT_FLOAT_EQ(50, context->draws[0].y);
	EXPECT_FLOAT_EQ(109, context->draws[1].x);
}

} // namespace
