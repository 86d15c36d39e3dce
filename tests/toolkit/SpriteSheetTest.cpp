/*
 * Checks how anchor words are parsed and how a sprite sheet file becomes sprites that draw in the
 * right place. The fixture writes the sheet and its pictures to a temporary folder, and the sheet
 * gets its image from a recording context. Draws land in that context's list, where the tests
 * compare positions, sizes and source rectangles without a real renderer. A texture size must be
 * set on the context before the sheet loads, because the image receives its texture when it is
 * created.
 */
#include <DrawingContext.h>
#include <ToolkitTest.h>
#include <game/Anchor.h>
#include <game/SpriteSheet.h>
#include <lang/Ptr.h>
#include <ChunkWriter.h>

using namespace datatool::chunk;
using game::Anchor;
using toolkittest::errorOf;
using toolkittest::str;

namespace
{

TEST(AnchorTest, WordsSetTheirOwnPart)
{
	struct Case
	{
		const char* word;
		int vertical;
		int horizontal;
	};
	const Case cases[] = {
		{"TOP", Anchor::TOP, Anchor::HPIVOT},
		{"VCENTER", Anchor::VCENTER, Anchor::HPIVOT},
		{"BOTTOM", Anchor::BOTTOM, Anchor::HPIVOT},
		{"BASELINE", Anchor::BASELINE, Anchor::HPIVOT},
		{"VPIVOT", Anchor::VPIVOT, Anchor::HPIVOT},
		{"LEFT", Anchor::VPIVOT, Anchor::LEFT},
		{"HCENTER", Anchor::VPIVOT, Anchor::HCENTER},
		{"RIGHT", Anchor::VPIVOT, Anchor::RIGHT},
		{"HPIVOT", Anchor::VPIVOT, Anchor::HPIVOT},
		{"", Anchor::VPIVOT, Anchor::HPIVOT},
		{nullptr, Anchor::VPIVOT, Anchor::HPIVOT},
	};
	for (const Case& c : cases)
	{
		// Both parts start at their pivot values, so a word that changes the wrong part shows up
		// as a mismatch. The empty and null words must leave this start untouched.
		Anchor a(Anchor::VPIVOT, Anchor::HPIVOT);
		a.fromString(c.word);
		EXPECT_EQ(c.vertical, a.vertical) << (c.word ? c.word : "null");
		EXPECT_EQ(c.horizontal, a.horizontal) << (c.word ? c.word : "null");
	}

	// Words combine over calls: VCENTER must keep RIGHT, and LEFT must then keep VCENTER.
	Anchor a(Anchor::TOP, Anchor::RIGHT);
	a.fromString("VCENTER");
	a.fromString("LEFT");
	EXPECT_EQ(Anchor::VCENTER, a.vertical);
	EXPECT_EQ(Anchor::LEFT, a.horizontal);
}

TEST(AnchorTest, UnknownWordThrowsAndChangesNothing)
{
	Anchor a(Anchor::BOTTOM, Anchor::RIGHT);
	// Matching is case-sensitive: lower-case "top" is refused although "TOP" is valid.
	EXPECT_EQ("Invalid anchor: top", errorOf([&] { a.fromString("top"); }));
	EXPECT_EQ(Anchor::BOTTOM, a.vertical);
	EXPECT_EQ(Anchor::RIGHT, a.horizontal);
}

class SpriteSheetTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<toolkittest::DrawingContext> context = new toolkittest::DrawingContext();

	// The pictures need only exist, since the context opens them without decoding them. The sheet
	// goes into the same folder by default, because its image name is resolved relative to the
	// sheet file.
	lang::Ptr<game::SpriteSheet> load(const std::string& bytes, const std::string& name = "gfx/sheet.dat")
	{
		folder.write("gfx/sheet.png", "picture");
		folder.write("gfx/other.png", "picture");
		return new game::SpriteSheet(context, str(folder.write(name, bytes)));
	}
};

TEST_F(SpriteSheetTest, TextureCoordinatesAreRelativeToTheTexture)
{
	context->setTextureSize("sheet.png", 64, 64);
	lang::Ptr<game::SpriteSheet> sheet = load(sheetFile("sheet.png", {{"s", 16, 32, 16, 8, 0, 0}}));
	const math::float2* uv = sheet->getSprite("s")->getTextureCoords();
	// Corners run top-left, top-right, bottom-left, bottom-right. On a 64 x 64 texture the left
	// edge is 16/64 = 0.25, the right 32/64 = 0.5, the top 32/64 = 0.5 and the bottom 40/64 =
	// 0.625.
	const float expected[8] = {0.25f, 0.5f, 0.5f, 0.5f, 0.25f, 0.625f, 0.5f, 0.625f};
	for (int i = 0; i < 4; ++i)
	{
		EXPECT_FLOAT_EQ(expected[2 * i], uv[i].x) << i;
		EXPECT_FLOAT_EQ(expected[2 * i + 1], uv[i].y) << i;
	}
}

TEST_F(SpriteSheetTest, ImageIsNamedRelativeToTheSheetFile)
{
	// The image is loaded even though the sheet lists no sprites.
	lang::Ptr<game::SpriteSheet> sheet = load(sheetFile("sheet.png", {}));
	ASSERT_EQ(1u, context->loadedImages.size());
	EXPECT_EQ(folder.file("gfx/sheet.png"), context->loadedImages[0]);
	EXPECT_NE(nullptr, sheet->getImage());
}

TEST_F(SpriteSheetTest, AnchorPlacesTheSpriteByItsOwnSize)
{
	// The odd width and negative height pin the rounding of the centre: halves round down, so x is
	// 100 - 10 = 90 and y is 50 - (-2) = 52. Rounding toward zero would give 51.
	lang::Ptr<game::SpriteSheet> sheet = load(sheetFile("sheet.png", {
		{"s", 0, 0, 20, 10, 5, 4}, {"odd", 0, 0, 21, -3, 0, 0}}));
	struct Case
	{
		const char* sprite;
		const char* vertical;
		const char* horizontal;
		float width, height;	// 0: own size
		float x, y;				// top-left corner drawn
	};
	// For "s", BOTTOM and RIGHT subtract the full 20 x 10, and the pivot anchors subtract (5, 4);
	// BASELINE acts like VPIVOT. The row stretched to 40 x 20 still expects (90, 45), because the
	// offset comes from the sprite's own size and not the drawn one.
	const Case cases[] = {
		{"s", "TOP", "LEFT", 0, 0, 100, 50},
		{"s", "VCENTER", "HCENTER", 0, 0, 90, 45},
		{"s", "BOTTOM", "RIGHT", 0, 0, 80, 40},
		{"s", "VPIVOT", "HPIVOT", 0, 0, 95, 46},
		{"s", "BASELINE", "HPIVOT", 0, 0, 95, 46},
		{"s", "VCENTER", "HCENTER", 40, 20, 90, 45},
		{"odd", "VCENTER", "HCENTER", 0, 0, 90, 52},
	};
	for (const Case& c : cases)
	{
		Anchor a(Anchor::TOP, Anchor::LEFT);
		a.fromString(c.vertical);
		a.fromString(c.horizontal);
		const game::Sprite* sprite = sheet->getSprite(c.sprite);
		// The context keeps draws in order, so without this draws[0] would still be the first
		// case's.
		context->draws.clear();
		if (c.width > 0)
			sprite->draw(context, 100, 50, c.width, c.height, a);
		else
			sprite->draw(context, 100, 50, a);
		ASSERT_EQ(1u, context->draws.size());
		const toolkittest::Draw& d = context->draws[0];
		EXPECT_TRUE(d.textured);
		EXPECT_FLOAT_EQ(c.x, d.x) << c.sprite << " " << c.vertical << " " << c.horizontal;
		EXPECT_FLOAT_EQ(c.y, d.y) << c.sprite << " " << c.vertical << " " << c.horizontal;
		EXPECT_FLOAT_EQ(c.width > 0 ? c.width : sprite->getWidth(), d.width);
		EXPECT_FLOAT_EQ(c.height > 0 ? c.height : sprite->getHeight(), d.height);
	}
}

TEST_F(SpriteSheetTest, ImageWithoutTextureIsDrawnBySourceRectangle)
{
	// A zero size makes the context hand out an image with no texture, which leads the sprite to
	// the source-rectangle form of draw.
	context->setTextureSize("sheet.png", 0, 0);
	lang::Ptr<game::SpriteSheet> sheet = load(sheetFile("sheet.png", {{"s", 3, 7, 20, 10, 5, 4}}));
	sheet->getSprite("s")->draw(context, 100, 50, 40, 30, Anchor(Anchor::TOP, Anchor::LEFT));
	ASSERT_EQ(1u, context->draws.size());
	const toolkittest::Draw& d = context->draws[0];
	EXPECT_FALSE(d.textured);
	EXPECT_EQ(3, d.srcX);
	EXPECT_EQ(7, d.srcY);
	EXPECT_EQ(20, d.srcWidth);
	EXPECT_EQ(10, d.srcHeight);
	EXPECT_FLOAT_EQ(40, d.width);
	EXPECT_FLOAT_EQ(30, d.height);
}

TEST_F(SpriteSheetTest, LaterRecordsAndChunksReplaceEarlierOnes)
{
	context->setTextureSize("sheet.png", 64, 64);
	context->setTextureSize("other.png", 128, 128);
	const std::string bytes = ChunkFile()
		.chunk("SPRT", spritePayload("sheet.png", {{"a", 0, 0, 1, 1, 0, 0}, {"a", 32, 0, 2, 2, 0, 0}}))
		.chunk("SPRT", spritePayload("other.png", {{"b", 32, 0, 4, 4, 0, 0}}))
		.bytes();
	lang::Ptr<game::SpriteSheet> sheet = load(bytes);
	// Width 2 comes from the second "a" record. Its x of 32 gives 32/64 = 0.5, while the same x in
	// the second chunk gives 32/128 = 0.25.
	EXPECT_EQ(2, sheet->getSprite("a")->getWidth());
	// Each chunk's sprites keep the coordinates of the image named in their chunk.
	EXPECT_FLOAT_EQ(0.5f, sheet->getSprite("a")->getTextureCoords()[0].x);
	EXPECT_FLOAT_EQ(0.25f, sheet->getSprite("b")->getTextureCoords()[0].x);
	EXPECT_EQ(nullptr, sheet->getSprite("c"));
	EXPECT_EQ(folder.file("gfx/other.png"), context->loadedImages.back());
}

TEST_F(SpriteSheetTest, SheetWithoutImageMakesNoSprites)
{
	// A file without chunks still loads; the error comes only when a sprite is created, and
	// nothing is left in the sprite list.
	lang::Ptr<game::SpriteSheet> sheet = load(ChunkFile().bytes());
	EXPECT_EQ("Sprite sheet has no image for sprite x", errorOf([&] { sheet->createSprite("x", 0, 0, 1, 1, 0, 0); }));
	EXPECT_EQ(0, sheet->getSprites().size());
}

TEST_F(SpriteSheetTest, MissingImageFailsTheSheet)
{
	// load() does not write gone.png, so the context's attempt to open it throws, and that error
	// passes out of the sheet's constructor.
	const std::string bytes = sheetFile("gone.png", {{"a", 0, 0, 1, 1, 0, 0}});
	EXPECT_EQ("Failed to open " + folder.file("gfx/gone.png"), errorOf([&] { load(bytes); }));
}

TEST_F(SpriteSheetTest, SheetOfAnImageCreatesSprites)
{
	lang::Ptr<gr::Image> image = context->createImage(str(folder.write("pic.png", "picture")));
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(image);
	game::Sprite* first = sheet->createSprite("x", 0, 0, 4, 4, 1, 1);
	game::Sprite* second = sheet->createSprite("x", 8, 8, 6, 6, 2, 2);
	// Reusing a name makes a new sprite and points the lookup at it. The first pointer is only
	// compared here, never followed.
	EXPECT_NE(first, second);
	EXPECT_EQ(second, sheet->getSprite("x"));
	EXPECT_EQ(sheet.ptr(), second->getSheet());
	EXPECT_EQ(8, second->getPositionInSheetX());
	EXPECT_EQ(2, second->getPivotY());
}

} // namespace
