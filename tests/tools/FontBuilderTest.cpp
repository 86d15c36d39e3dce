/*
 * Builds fonts from short descriptions with the data tool and loads the results through the game's
 * own BitmapFont, so writer and reader are checked against each other. The fixture's build writes
 * the description, runs the tool and opens the .dat file, while the drawing context records which
 * picture the font asked for. Expected widths come from FreeType directly instead of fixed
 * numbers. The pixel test also reads the PNG beside the .dat file, and the last test expects a
 * message and no output for each faulty description.
 */
#include "ToolTest.h"
#include <DrawingContext.h>
#include <FontBuilder.h>
#include <ReadImage.h>
#include <game/BitmapFont.h>
#include <lang/Ptr.h>
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

using namespace tooltest;

namespace
{

const char* const FONT = "DejaVuSans-Bold.ttf";
// Must match the "size 18" lines in the descriptions below, or advanceOf measures another size
// than the tool draws.
const int SIZE = 18;

/** FreeType's own advance of a character at the test size, in whole pixels. */
int advanceOf(unsigned code)
{
	FT_Library library = nullptr;
	FT_Face face = nullptr;
	// EXPECT is used because the ASSERT macros return without a value and so don't compile in a
	// function that returns int.
	EXPECT_EQ(0, FT_Init_FreeType(&library));
	EXPECT_EQ(0, FT_New_Face(library, (std::string(ZO_DEMO_FONT_DIR) + "/" + FONT).c_str(), 0, &face));
	FT_Set_Pixel_Sizes(face, 0, SIZE);
	FT_Load_Char(face, code, FT_LOAD_DEFAULT);
	// FreeType gives advances in 64ths of a pixel. Adding 32 before the shift rounds to the
	// nearest pixel: 864 is 13.5 pixels, and (864 + 32) >> 6 is 14.
	const int advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
	FT_Done_Face(face);
	FT_Done_FreeType(library);
	return advance;
}

class FontBuilderTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;

	lang::Ptr<game::BitmapFont> build(const std::string& description)
	{
		// Writing a placeholder makes the out folder exist before the tool puts its files there.
		folder.write("out/.keep", "");
		datatool::FontBuilder::build(folder.write("font.txt", description), ZO_DEMO_FONT_DIR,
			folder.file("out/big.dat"));
		return new game::BitmapFont(&context, str(folder.file("out/big.dat")));
	}

	toolkittest::DrawingContext context;
};

} // namespace

TEST_F(FontBuilderTest, GlyphsAdvanceAsFreeTypeSaysAndSitOnOneBaseline)
{
	// Mixes the accepted forms of a character code: a hexadecimal range for A to C, decimal 32 for
	// the space and a single 0xE4 for ä.
	lang::Ptr<game::BitmapFont> font = build(std::string("font ") + FONT + "\nsize 18\ncharacters 0x41-0x43 32 0xE4\n"
		"tracking 1\nleading 3\n");
	EXPECT_EQ(1, font->getTracking());
	EXPECT_EQ(3, font->getLeading());
	EXPECT_EQ(folder.file("out/big.png"), context.loadedImages.at(0));

	const unsigned codes[] = {'A', 'B', 'C', ' ', 0xE4};
	// Negative until the first glyph sets it; the later glyphs must then have the same pivot y,
	// which is their common baseline.
	int ascender = -1;
	for (unsigned code : codes)
	{
		SCOPED_TRACE(code);
		const game::Sprite* glyph = font->getGlyph(static_cast<unsigned short>(code));
		ASSERT_NE(nullptr, glyph);
		EXPECT_EQ(advanceOf(code), glyph->getWidth());
		if (ascender < 0)
			ascender = glyph->getPivotY();
		EXPECT_EQ(ascender, glyph->getPivotY());
		// Every box spans the full line height, even that of the space, so the height doesn't
		// depend on a glyph's own ink.
		EXPECT_EQ(font->getMaxAscending() + font->getMaxDescending(), glyph->getHeight());
	}
	EXPECT_GT(ascender, SIZE / 2);
	EXPECT_EQ(nullptr, font->getGlyph('D'));
	// "AB C" with tracking 1 between the four glyphs.
	EXPECT_EQ(advanceOf('A') + advanceOf('B') + advanceOf(' ') + advanceOf('C') + 3,
		font->getStringWidth(str("AB C"), 0, 100));
	// D was not in the description, so filter drops it, while ä stays because it is the 0xE4 that
	// was asked for.
	EXPECT_EQ(str("ABä"), font->filter(str("ABDä")));
}

TEST_F(FontBuilderTest, InkIsInTheGlyphsBoxesInTheirColourAndSpaceIsClear)
{
	lang::Ptr<game::BitmapFont> font = build(std::string("font ") + FONT + "\nsize 18\ncharacters 32 72\n"
		"colour 20c040\nshadow 000000\n");
	const std::vector<uint32_t> sheet = imgtest::readArgb(folder.read("out/big.png"), io::FILEFORMAT_PNG);
	// Read a second time only for the width, which the flat pixel vector doesn't carry and the row
	// offsets below need.
	const datatool::PngImage image = datatool::PngImage::read(folder.file("out/big.png"));
	// Counts the pixels in a glyph's box that have exactly this colour. Blended edge pixels match
	// neither the letter nor the shadow colour, so the checks below ask for a minimum and not an
	// exact number.
	auto count = [&](const game::Sprite* g, uint32_t argb) {
		int n = 0;
		for (int y = 0; y < g->getHeight(); ++y)
			for (int x = 0; x < g->getWidth(); ++x)
				n += sheet[static_cast<size_t>((g->getPositionInSheetY() + y) * image.width() +
					g->getPositionInSheetX() + x)] == argb;
		return n;
	};
	const game::Sprite* h = font->getGlyph('H');
	const game::Sprite* space = font->getGlyph(' ');
	ASSERT_NE(nullptr, h);
	ASSERT_NE(nullptr, space);
	// H's strokes are solid letter colour, its shadow solid black; a space is all clear.
	EXPECT_GT(count(h, 0xFF20C040u), 20);
	EXPECT_GT(count(h, 0xFF000000u), 5);
	EXPECT_EQ(space->getWidth() * space->getHeight(), count(space, 0));
	// The shadow widens every box by its one pixel.
	EXPECT_EQ(advanceOf('H') + 1, h->getWidth());
}

TEST_F(FontBuilderTest, DescriptionFaultsAreReported)
{
	// The same file that build writes, so the messages can be spelled out in full before any
	// description exists.
	const std::string path = folder.file("font.txt");
	const SourceFault cases[] = {
		{"size 18\ncharacters 65\n", path + ": \"font\", \"size\" and \"characters\" are required"},
		{std::string("font ") + FONT + "\nsize 2\ncharacters 65\n", path + ":2: size must be a whole number from 4 to 256, not \"2\""},
		{std::string("font ") + FONT + "\nsize 18\ncharacters 0x10000\n", path + ":3: \"0x10000\" is no character code from 0 to 0xFFFF"},
		{std::string("font ") + FONT + "\nsize 18\ncharacters 90-65\n", path + ":3: range \"90-65\" runs backwards"},
		{std::string("font ") + FONT + "\nsize 18\ncharacters 65\ncolour red\n", path + ":4: a colour is six hexadecimal digits RRGGBB, not \"red\""},
		{std::string("font ") + FONT + "\nsize 18\ncharacters 65\nweight bold\n", path + ":4: unknown key \"weight\""},
		{"font missing.ttf\nsize 18\ncharacters 65\n", std::string("Failed to read font ") + ZO_DEMO_FONT_DIR + "/missing.ttf"},
		{std::string("font ") + FONT + "\nsize 18\ncharacters 0xE000\n", std::string("Font ") + FONT + " has none of the characters of " + path},
	};
	// A missing key has no line to point at, so that message names only the file; a fault within a
	// line also gives its number, counted from 1.
	for (const SourceFault& c : cases)
	{
		SCOPED_TRACE(c.text);
		EXPECT_EQ(c.message, errorOf([&] { build(c.text); }));
		EXPECT_FALSE(folder.exists("out/big.dat"));
	}
}
