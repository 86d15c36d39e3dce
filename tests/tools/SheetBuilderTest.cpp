/*
 * Packs small generated pictures into a sheet with the data tool and checks the result from two
 * sides: the PNG's pixels, and the sprite records as the game's SpriteSheet loads them. One table
 * of sprites drives the source pictures, the layout text and the expected values, so a new row is
 * covered by both the pixel and the spacing test. writeSources has to run before build, because it
 * makes the folders and the pictures that the layout names. The last test feeds faulty layouts and
 * expects a message and no .dat file.
 */
#include "ToolTest.h"
#include <DrawingContext.h>
#include <ReadImage.h>
#include <SheetBuilder.h>
#include <game/SpriteSheet.h>
#include <lang/Ptr.h>
#include <gtest/gtest.h>

using namespace tooltest;

namespace
{

// One picture to pack and what the loaded sprite must report. The pivots are half the size rounded
// down, 31 giving 15, which the tool must find by itself; launcher's 12, 66 is written in the
// layout instead.
struct SourceSprite
{
	const char* name;
	int width, height;
	uint32_t colour;
	int pivotX, pivotY;
};

// Mixed sizes, so the sprites land on several shelves; the last pivot is given.
const SourceSprite s_sprites[] = {
	{"box", 40, 40, 0xFF8A5A2Au, 20, 20},
	{"plank", 80, 10, 0xFF6E7080u, 40, 5},
	{"pillar", 10, 60, 0x80B0DEFAu, 5, 30},
	{"ball", 31, 31, 0xFFD6342Cu, 15, 15},
	{"launcher", 24, 70, 0xFF403020u, 12, 66},
};

class SheetBuilderTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;

	std::string layout(const std::string& text) { return folder.write("src/sheet.txt", text); }

	// Sprite files are looked up in src, and the picture named by the "image" line ends up beside
	// sheet.dat in out.
	void build(const std::string& text)
	{
		datatool::SheetBuilder::build(layout(text), folder.file("src"), folder.file("out/sheet.dat"));
	}

	void writeSources()
	{
		folder.write("out/.keep", "");
		folder.write("src/.keep", "");
		for (const SourceSprite& s : s_sprites)
			picture(s.width, s.height, s.colour).write(folder.file(std::string("src/") + s.name + ".png"));
	}

	// Only launcher gets explicit pivot numbers, so both forms of the sprite line are used. A row
	// added with another pivot than its centre needs the same treatment here.
	std::string fullLayout() const
	{
		std::string text = "# test sheet\nimage sheet.png\n";
		for (const SourceSprite& s : s_sprites)
			text += std::string("sprite ") + s.name + " " + s.name + ".png" +
				(std::string(s.name) == "launcher" ? " 12 66" : "") + "\n";
		return text;
	}
};

} // namespace

TEST_F(SheetBuilderTest, SheetLoadsWithEverySpriteWhereItsPixelsAre)
{
	writeSources();
	build(fullLayout());

	// The engine's own reader takes the picture; its sides are powers of two.
	const std::vector<uint32_t> sheet = imgtest::readArgb(folder.read("out/sheet.png"), io::FILEFORMAT_PNG);
	const datatool::PngImage image = datatool::PngImage::read(folder.file("out/sheet.png"));
	// A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64.
	EXPECT_EQ(0, image.width() & (image.width() - 1));
	EXPECT_EQ(0, image.height() & (image.height() - 1));
	ASSERT_EQ(static_cast<size_t>(image.width() * image.height()), sheet.size());

	toolkittest::DrawingContext context;
	lang::Ptr<game::SpriteSheet> loaded = new game::SpriteSheet(&context, str(folder.file("out/sheet.dat")));
	ASSERT_EQ(1u, context.loadedImages.size());
	EXPECT_EQ(folder.file("out/sheet.png"), context.loadedImages[0]);
	EXPECT_EQ(5, loaded->getSprites().size());

	for (const SourceSprite& s : s_sprites)
	{
		SCOPED_TRACE(s.name);
		const game::Sprite* sprite = loaded->getSprite(s.name);
		ASSERT_NE(nullptr, sprite);
		EXPECT_EQ(s.width, sprite->getWidth());
		EXPECT_EQ(s.height, sprite->getHeight());
		EXPECT_EQ(s.pivotX, sprite->getPivotX());
		EXPECT_EQ(s.pivotY, sprite->getPivotY());
		const int x0 = sprite->getPositionInSheetX();
		const int y0 = sprite->getPositionInSheetY();
		// These assertions stop the test before the pixel loop could index past the end of the
		// sheet.
		ASSERT_LE(x0 + s.width, image.width());
		ASSERT_LE(y0 + s.height, image.height());
		// Made afresh from the table and never packed, so it shows what the pixels were before the
		// tool touched them, the half-transparent ones of pillar included.
		const datatool::PngImage expected = picture(s.width, s.height, s.colour);
		// Mismatches are counted and checked once, so a misplaced sprite gives one failure and not
		// one for each pixel.
		int wrong = 0;
		for (int y = 0; y < s.height; ++y)
			for (int x = 0; x < s.width; ++x)
				wrong += sheet[static_cast<size_t>((y0 + y) * image.width() + x0 + x)] != expected.pixel(x, y);
		EXPECT_EQ(0, wrong);
		// The edges are repeated one pixel outward, and the sheet always has room
		// for that: a sprite never touches its sides.
		ASSERT_GE(x0, 1);
		ASSERT_GE(y0, 1);
		ASSERT_LT(x0 + s.width, image.width());
		ASSERT_LT(y0 + s.height, image.height());
		// Takes no care of bounds itself; the four assertions above keep the positions one pixel
		// outside the sprite within the sheet.
		const auto at = [&](int x, int y) { return sheet[static_cast<size_t>(y * image.width() + x)]; };
		// Samples the border at the four corners: diagonally outside the top left and bottom
		// right, and straight to the side at the other two. Each must equal the nearest corner
		// pixel of the sprite.
		EXPECT_EQ(expected.pixel(0, 0), at(x0 - 1, y0 - 1));
		EXPECT_EQ(expected.pixel(0, s.height - 1), at(x0 - 1, y0 + s.height - 1));
		EXPECT_EQ(expected.pixel(s.width - 1, 0), at(x0 + s.width, y0));
		EXPECT_EQ(expected.pixel(s.width - 1, s.height - 1), at(x0 + s.width, y0 + s.height));
	}
}

TEST_F(SheetBuilderTest, SpritesNeverOverlapAndKeepAGap)
{
	writeSources();
	build(fullLayout());
	toolkittest::DrawingContext context;
	lang::Ptr<game::SpriteSheet> loaded = new game::SpriteSheet(&context, str(folder.file("out/sheet.dat")));
	for (const SourceSprite& a : s_sprites)
	{
		for (const SourceSprite& b : s_sprites)
		{
			// Compares addresses, so a sprite is skipped only against itself.
			if (&a == &b)
				continue;
			const game::Sprite* p = loaded->getSprite(a.name);
			const game::Sprite* q = loaded->getSprite(b.name);
			// Two sprites are apart when at least two free pixels lie between them along one axis,
			// one for the repeated edge of each. A sprite at x 1 that is 40 wide ends before 41,
			// so a neighbour to its right may start at 43 or later.
			const bool apart = p->getPositionInSheetX() + p->getWidth() + 2 <= q->getPositionInSheetX() ||
				q->getPositionInSheetX() + q->getWidth() + 2 <= p->getPositionInSheetX() ||
				p->getPositionInSheetY() + p->getHeight() + 2 <= q->getPositionInSheetY() ||
				q->getPositionInSheetY() + q->getHeight() + 2 <= p->getPositionInSheetY();
			EXPECT_TRUE(apart) << a.name << " and " << b.name;
		}
	}
}

TEST_F(SheetBuilderTest, LayoutFaultsNameTheLine)
{
	// With the folders and all pictures in place, the fault in the layout is the only reason left
	// for a build to fail.
	writeSources();
	const std::string path = folder.file("src/sheet.txt");
	const SourceFault cases[] = {
		{"sprite box box.png\n", path + ": no \"image\" line"},
		{"image sheet.png\n", path + ": no sprites"},
		{"image sheet.png\nsprite box box.png\nsprite box ball.png\n", path + ":3: sprite \"box\" is named twice"},
		{"image ../sheet.png\n", path + ":1: \"../sheet.png\" must be a plain file name without folders"},
		{"image sheet.png\nsprite box box.png 1\n", path + ":2: expected \"image FILE\" or \"sprite NAME FILE [PIVOTX PIVOTY]\""},
		{"image sheet.png\nsprite box box.png 1 x\n", path + ":2: pivot y must be a whole number from -32767 to 32767, not \"x\""},
		{"image a.png\nimage b.png\n", path + ":2: the sheet has one image"},
		{"image sheet.png\nsprite box missing.png\n", "Failed to read image " + folder.file("src/missing.png")},
	};
	for (const SourceFault& c : cases)
	{
		SCOPED_TRACE(c.text);
		const std::string message = errorOf([&] { build(c.text); });
		// Only the start of the message is compared, so the tool may add details after it, such as
		// why an image couldn't be read.
		EXPECT_EQ(0u, message.find(c.message)) << message;
		EXPECT_FALSE(folder.exists("out/sheet.dat"));
	}
}
