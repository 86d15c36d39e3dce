#include <DrawingContext.h>
#include <ToolkitTest.h>
#include <game/CompoSpriteSet.h>
#include <game/SpriteProvider.h>
#include <game/SpriteSheet.h>
#include <lang/Ptr.h>
#include <ChunkWriter.h>

using namespace datatool::chunk;
using game::Anchor;
using toolkittest::errorOf;
using toolkittest::str;

namespace
{

/** Finds sprites in one sheet. */
struct SheetProvider : public game::SpriteProvider
{
	game::SpriteSheet* sheet = nullptr;
	game::Sprite* getSprite(const lang::String& name) override { return sheet->getSprite(name); }
};

class CompoSpriteTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<toolkittest::DrawingContext> context = new toolkittest::DrawingContext();
	lang::Ptr<game::SpriteSheet> sheet;
	SheetProvider provider;

	void SetUp() override
	{
		folder.write("sheet.png", "picture");
		sheet = new game::SpriteSheet(context, str(folder.write("sheet.dat", sheetFile("sheet.png", {
			{"A", 0, 0, 10, 10, 0, 0}, {"B", 10, 0, 10, 10, 0, 0}, {"C", 0, 10, 20, 10, 5, 4}, {"W", 0, 0, 31, 2, 0, 0}}))));
		provider.sheet = sheet;
	}

	lang::Ptr<game::CompoSpriteSet> load(const std::string& bytes)
	{
		return new game::CompoSpriteSet(str(folder.write("compo.dat", bytes)), &provider);
	}
};

TEST_F(CompoSpriteTest, BoundsHoldEveryPlacedSprite)
{
	lang::Ptr<game::CompoSpriteSet> set = load(compoFile({
		{"one", {{"C", 0, 0}}},
		{"two", {{"A", 0, 0}, {"B", -20, 5}}},
		{"none", {}},
	}));
	struct Case
	{
		const char* name;
		int width, height, pivotX, pivotY, count;
	};
	const Case cases[] = {
		{"one", 20, 10, 5, 4, 1},
		{"two", 30, 15, 20, 0, 2},
		{"none", 0, 0, 0, 0, 0},
	};
	for (const Case& c : cases)
	{
		const game::CompoSprite* compo = set->getCompoSprite(c.name);
		ASSERT_NE(nullptr, compo) << c.name;
		EXPECT_EQ(c.width, compo->getWidth()) << c.name;
		EXPECT_EQ(c.height, compo->getHeight()) << c.name;
		EXPECT_EQ(c.pivotX, compo->getPivotX()) << c.name;
		EXPECT_EQ(c.pivotY, compo->getPivotY()) << c.name;
		EXPECT_EQ(c.count, compo->getSpriteCount()) << c.name;
	}
	const game::CompoSprite::Entry& b = set->getCompoSprite("two")->getSpriteEntry(1);
	EXPECT_EQ(str("B"), b.spriteName);
	EXPECT_EQ(sheet->getSprite("B"), b.sprite);
	EXPECT_FLOAT_EQ(-20, b.x);
	EXPECT_FLOAT_EQ(5, b.y);
}

TEST_F(CompoSpriteTest, AnchorPlacesTheOrigin)
{
	lang::Ptr<game::CompoSpriteSet> set = load(compoFile({{"two", {{"A", 0, 0}}, }, {"wide", {{"W", 0, 0}}}}));
	// Build the example with B placed by code, after A.
	game::CompoSprite* two = set->getCompoSprite("two");
	two->addSprite(1, "B", -20, 5, sheet->getSprite("B"));
	struct Case
	{
		const char* name;
		const char* vertical;
		const char* horizontal;
		float originX, originY;
	};
	const Case cases[] = {
		{"two", "TOP", "LEFT", 120, 50},
		{"two", "VCENTER", "HCENTER", 105, 43},
		{"two", "BOTTOM", "RIGHT", 90, 35},
		{"two", "VPIVOT", "HPIVOT", 100, 50},
		{"two", "BASELINE", "HPIVOT", 100, 50},
		{"wide", "TOP", "HCENTER", 85, 50},	// 0 - (31 >> 1)
	};
	for (const Case& c : cases)
	{
		const game::CompoSprite* compo = set->getCompoSprite(c.name);
		Anchor a(Anchor::TOP, Anchor::LEFT);
		a.fromString(c.vertical);
		a.fromString(c.horizontal);
		context->draws.clear();
		compo->draw(context, 100, 50, a);
		ASSERT_EQ(static_cast<size_t>(compo->getSpriteCount()), context->draws.size());
		// The parts' pivots are (0, 0): each is drawn with its top-left on origin + offset, in entry order.
		for (int i = 0; i < compo->getSpriteCount(); ++i)
		{
			const game::CompoSprite::Entry& e = compo->getSpriteEntry(i);
			EXPECT_FLOAT_EQ(c.originX + e.x, context->draws[static_cast<size_t>(i)].x) << c.name << " " << c.vertical;
			EXPECT_FLOAT_EQ(c.originY + e.y, context->draws[static_cast<size_t>(i)].y) << c.name << " " << c.vertical;
		}
	}
	context->draws.clear();
	two->draw(context, 100, 50, Anchor(Anchor::TOP, Anchor::LEFT));
	EXPECT_FLOAT_EQ(100, context->draws[1].x);
	EXPECT_FLOAT_EQ(55, context->draws[1].y);
}

TEST_F(CompoSpriteTest, LaterChunksAndNamesAddAndReplace)
{
	const std::string bytes = ChunkFile()
		.chunk("COMP", compoPayload({{"x", {{"A", 0, 0}}}, {"x", {{"B", 0, 0}, {"A", 1, 1}}}}))
		.chunk("COMP", compoPayload({}))
		.chunk("COMP", compoPayload({{"ignored", {{"A", 0, 0}}}}, 3).substr(0, 2))
		.chunk("COMP", compoPayload({{"y", {{"C", 0, 0}}}}))
		.bytes();
	lang::Ptr<game::CompoSpriteSet> set = load(bytes);
	EXPECT_EQ(2, set->getCompoSprites().size());
	EXPECT_EQ(2, set->getCompoSprite("x")->getSpriteCount());
	EXPECT_NE(nullptr, set->getCompoSprite("y"));
	EXPECT_EQ(nullptr, set->getCompoSprite("ignored"));
}

TEST_F(CompoSpriteTest, UnknownSpriteFailsTheWholeSet)
{
	const std::string bytes = compoFile({{"ok", {{"A", 0, 0}}}, {"bad", {{"A", 0, 0}, {"Z", 0, 0}}}});
	EXPECT_EQ("Sprite \"Z\" not loaded while loading " + folder.file("compo.dat"), errorOf([&] { load(bytes); }));
}

TEST_F(CompoSpriteTest, CompositeKeepsItsSheetAlive)
{
	lang::Ptr<game::CompoSpriteSet> set = load(compoFile({{"one", {{"C", 0, 0}}}}));
	provider.sheet = nullptr;
	sheet = nullptr;
	set->getCompoSprite("one")->draw(context, 10, 10, Anchor(Anchor::TOP, Anchor::LEFT));
	ASSERT_EQ(1u, context->draws.size());
	EXPECT_FLOAT_EQ(20, context->draws[0].width);
}

} // namespace
