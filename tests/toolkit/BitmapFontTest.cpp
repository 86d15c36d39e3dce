/*
 * Checks how a bitmap font is read from a file and how it measures, filters and draws text. Each
 * test builds the font file's bytes in memory, has the fixture write them to a temporary folder
 * and load them, and then asks the font for metrics or has it draw. Drawing goes to a context that
 * records the draws, so positions, sizes and image paths can be compared as plain values. Most
 * tests share one two-glyph font, whose small numbers make the expected results easy to work out
 * by hand.
 */
#include <DrawingContext.h>
#include <ToolkitTest.h>
#include <game/BitmapFont.h>
#include <lang/Ptr.h>
#include <ChunkWriter.h>
#include <climits>
#include <string>

using namespace datatool::chunk;
using game::Anchor;
using toolkittest::str;

namespace
{

// Tracking 1; A: width 10, height 12, baseline 9; B: width 8, height 14, baseline 9.
const std::vector<GlyphRecord> s_glyphs = {{65, 0, 0, 10, 12, 9}, {66, 10, 0, 8, 14, 9}};

class BitmapFontTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	lang::Ptr<toolkittest::DrawingContext> context = new toolkittest::DrawingContext();

	// Both sheet pictures are written before the font is made, because a font file names its sheet
	// relative to its own folder. The font data goes to the same place in each call.
	lang::Ptr<game::BitmapFont> load(const std::string& bytes)
	{
		folder.write("fonts/font.png", "picture");
		folder.write("fonts/other.png", "picture");
		return new game::BitmapFont(context, str(folder.write("fonts/font.dat", bytes)));
	}

	/** Top-left corners of the glyphs drawn for text. */
	std::vector<std::pair<float, float> > corners(const game::BitmapFont* font, const char* text, Anchor anchor)
	{
		// Draws pile up in the shared context, so those of an earlier call are dropped first.
		context->draws.clear();
		font->drawString(context, text, 100, 50, anchor);
		std::vector<std::pair<float, float> > result;
		for (const toolkittest::Draw& d : context->draws)
			result.push_back({d.x, d.y});
		return result;
	}
};

TEST_F(BitmapFontTest, MetricsComeFromTheGlyphs)
{
	// The largest descent is height less baseline: 12 - 9 = 3 for A and 14 - 9 = 5 for B, so 5 is
	// expected. Leading 17 and tracking 1 come straight from the file.
	lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 17, 1, s_glyphs));
	EXPECT_EQ(9, font->getMaxAscending());
	EXPECT_EQ(5, font->getMaxDescending());
	EXPECT_EQ(17, font->getLeading());
	EXPECT_EQ(1, font->getTracking());
}

TEST_F(BitmapFontTest, WidthCountsGlyphsAndGaps)
{
	lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 0, 1, s_glyphs));
	struct Case
	{
		const char* text;
		int first;
		int count;
		int width;
	};
	// AB is 10 + 1 + 8 = 19. In AXB the X has no glyph and adds no width, yet its gap still
	// counts: 10 + 8 + 2 = 20. A range that starts past the end, or holds no characters, is 0
	// wide.
	const Case cases[] = {
		{"AB", 0, 2147483647, 19},
		{"AXB", 0, 2147483647, 20},
		{"AB", 0, 1, 10},
		{"", 0, 2147483647, 0},
		{"AB", 5, 3, 0},
		{"AB", 1, 2147483647, 8},	// first + count must not wrap around
		{"AB", 0, 0, 0},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.width, font->getStringWidth(c.text, c.first, c.count)) << c.text << " " << c.first << " " << c.count;
}

TEST_F(BitmapFontTest, WidthOfAHugeRangeStaysInRange)
{
	// 70000 glyphs of the largest width and tracking a file can hold sum past 2^31.
	const std::vector<GlyphRecord> wide = {{65, 0, 0, 32767, 1, 1}, {66, 0, 0, 1, 1, 1}};
	struct Case
	{
		int tracking;
		char glyph;
		int width;
	};
	// For A the sum is 70000 * 32767 + 69999 * 32767, about 4.59 billion; for B it is 70000 -
	// 69999 * 32768, about -2.29 billion. Both leave the range of int, and the width must stop at
	// its limits instead of wrapping.
	const Case cases[] = {
		{32767, 'A', INT_MAX},
		{-32768, 'B', INT_MIN},
	};
	for (const Case& c : cases)
	{
		lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 0, c.tracking, wide));
		const std::string text(70000, c.glyph);
		EXPECT_EQ(c.width, font->getStringWidth(str(text), 0, 2147483647)) << c.glyph;
	}
}

TEST_F(BitmapFontTest, AnchorPlacesBaselineAndPen)
{
	lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 0, 1, s_glyphs));
	typedef std::vector<std::pair<float, float> > Corners;
	struct Case
	{
		const char* vertical;
		const char* horizontal;
		Corners expected;
	};
	// Both glyphs have baseline 9, so their corners lie 9 above the text's baseline. With y = 50
	// that baseline is at 50 for BASELINE, 50 + 9 = 59 for TOP, 50 - 5 = 45 for BOTTOM and 52 for
	// VCENTER, which centres the 14 high line. RIGHT starts at 100 - 19 = 81 and HCENTER at 91,
	// half the width rounded down to 9. The second glyph follows 10 + 1 further right.
	const Case cases[] = {
		{"BASELINE", "LEFT", {{100, 41}, {111, 41}}},
		{"TOP", "LEFT", {{100, 50}, {111, 50}}},
		{"BOTTOM", "LEFT", {{100, 36}, {111, 36}}},
		{"VCENTER", "LEFT", {{100, 43}, {111, 43}}},
		{"BASELINE", "RIGHT", {{81, 41}, {92, 41}}},
		{"BASELINE", "HCENTER", {{91, 41}, {102, 41}}},
		{"VPIVOT", "HPIVOT", {{100, 41}, {111, 41}}},
	};
	for (const Case& c : cases)
	{
		Anchor a(Anchor::TOP, Anchor::LEFT);
		a.fromString(c.vertical);
		a.fromString(c.horizontal);
		EXPECT_EQ(c.expected, corners(font, "AB", a)) << c.vertical << " " << c.horizontal;
	}
	// A character without glyph draws nothing and leaves the pen where it was.
	EXPECT_EQ((Corners{{100, 41}, {111, 41}}), corners(font, "AXB", Anchor(Anchor::BASELINE, Anchor::LEFT)));
	EXPECT_TRUE(corners(font, "", Anchor(Anchor::BASELINE, Anchor::LEFT)).empty());
}

TEST_F(BitmapFontTest, RangeDrawsOnlyItsCharacters)
{
	lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 0, 1, s_glyphs));
	// Characters 1 and 2 of ABAB are B and A: B is 8 wide, so A starts at 8 + 1 = 9.
	font->drawString(context, "ABAB", 1, 2, 0, 50, Anchor(Anchor::BASELINE, Anchor::LEFT));
	ASSERT_EQ(2u, context->draws.size());
	EXPECT_FLOAT_EQ(8, context->draws[0].width);
	EXPECT_FLOAT_EQ(9, context->draws[1].x);
	// A start past the end draws nothing; the count stays at 2 because the earlier draws are still
	// recorded.
	font->drawString(context, "AB", 7, 2147483647, 0, 50, Anchor(Anchor::BASELINE, Anchor::LEFT));
	EXPECT_EQ(2u, context->draws.size());
}

TEST_F(BitmapFontTest, FilterKeepsDrawableCharacters)
{
	lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 0, 1, s_glyphs));
	EXPECT_EQ(str("AB"), font->filter("AXB"));
	EXPECT_EQ(str(""), font->filter(""));
	EXPECT_EQ(str(""), font->filter("xyz"));
}

TEST_F(BitmapFontTest, CodesAreUnsigned)
{
	// Code 0xE000 would be -8192 if read as a signed 16-bit number. The three bytes in the strings
	// are its UTF-8 form.
	lang::Ptr<game::BitmapFont> font = load(fontFile("font.png", 0, 0, {{0xE000, 0, 0, 7, 7, 7}}));
	ASSERT_NE(nullptr, font->getGlyph(57344));
	EXPECT_EQ(7, font->getStringWidth("\xEE\x80\x80", 0, 2147483647));
	EXPECT_EQ(str("\xEE\x80\x80"), font->filter("a\xEE\x80\x80z"));
}

TEST_F(BitmapFontTest, FileWithoutFontChunkDrawsNothing)
{
	lang::Ptr<game::BitmapFont> font = load(ChunkFile().chunk("SPRT", "").bytes());
	EXPECT_EQ(0, font->getMaxAscending() + font->getMaxDescending() + font->getLeading() + font->getTracking());
	EXPECT_EQ(0, font->getStringWidth("AB", 0, 2147483647));
	font->drawString(context, "AB", 0, 0, Anchor(Anchor::TOP, Anchor::LEFT));
	EXPECT_TRUE(context->draws.empty());
}

TEST_F(BitmapFontTest, LaterFontChunkReplacesTheWholeFont)
{
	const std::string bytes = ChunkFile()
		.chunk("FONT", fontPayload("font.png", 0, 1, s_glyphs))
		.chunk("FONT", fontPayload("other.png", 3, 2, {{67, 0, 0, 6, 6, 4}}))
		.bytes();
	lang::Ptr<game::BitmapFont> font = load(bytes);
	// The glyphs of the first chunk went with its sheet.
	EXPECT_EQ(nullptr, font->getGlyph(65));
	ASSERT_NE(nullptr, font->getGlyph(67));
	EXPECT_EQ(4, font->getMaxAscending());
	EXPECT_EQ(2, font->getMaxDescending());
	EXPECT_EQ(2, font->getTracking());
	// Only C has a glyph now, so three characters give one draw, and its image must be the second
	// chunk's sheet.
	font->drawString(context, "ABC", 0, 0, Anchor(Anchor::BASELINE, Anchor::LEFT));
	ASSERT_EQ(1u, context->draws.size());
	EXPECT_EQ(folder.file("fonts/other.png"), context->draws[0].image);
}

TEST_F(BitmapFontTest, HeaderlessFontIsRead)
{
	lang::Ptr<game::BitmapFont> font = load(headerlessFont("font.png", 0, 1, s_glyphs));
	EXPECT_EQ(19, font->getStringWidth("AB", 0, 2147483647));
}

} // namespace
