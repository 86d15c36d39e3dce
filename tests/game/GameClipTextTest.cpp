// "clipText": a localised text broken into lines narrower than a width in the
// current font, as the scripts find it in "clippedText".
#include "support/GameView.h"

#include <lua/LuaTable.h>

#include <string>
#include <vector>

namespace
{

// Letters a to e are 10 pixels wide, space and hyphen 5; no tracking. The other
// characters (line feed, zero-width space) have no glyph and measure 0.
class GameClipTextTest : public gametest::GameViewTest
{
protected:
	void SetUp() override
	{
		GameViewTest::SetUp();
		std::vector<datatool::chunk::GlyphRecord> glyphs = {{' ', 0, 0, 5, 10, 8}, {'-', 0, 0, 5, 10, 8}};
		for (unsigned c = 'a'; c <= 'e'; ++c)
			glyphs.push_back({c, 0, 0, 10, 10, 8});
		folder.write("data/data_iphone/font.png",
			imgtest::pngFile(gametest::picture(16, 16, [](int, int) { return 0xFFFFFFFFu; }), imgtest::PngLayout()));
		folder.write("data/data_iphone/font.dat", datatool::chunk::fontFile("font.png", 2, 0, glyphs));
		folder.write("data/data_iphone/texts.dat",
			datatool::chunk::textFile({"greeting"}, {{"en_EN", {"ab cd"}}, {"de_DE", {"abcde abcde"}}}));
	}

	void useFont()
	{
		registry()->createBitmapFont("font.dat", false);
		registry()->useFont("font");
	}

	/** The lines and the widest width of the last call. */
	std::vector<std::string> lines()
	{
		const lua::LuaTable list = host->getTable("clippedText").getTable("lines");
		std::vector<std::string> result;
		for (int i = 1; i <= list.size(); ++i)
			result.push_back(list.getString(i).c_str());
		return result;
	}

	float widest() { return host->getTable("clippedText").getNumber("widestLine"); }
};

} // namespace

TEST_F(GameClipTextTest, TextsBreakAtSpacesHyphensAndLineFeeds)
{
	useFont();
	typedef std::vector<std::string> Lines;
	const struct
	{
		const char* text;
		float width;
		Lines lines;
		float widest;
	} cases[] = {
		{"", 100.f, {}, 0.f},
		{"abc", 100.f, {"abc"}, 30.f},
		{"ab-cd ee", 50.f, {"ab-cd", "ee"}, 45.f},
		{"ab-cd ee", 30.f, {"ab-", "cd", "ee"}, 25.f},
		{"ab  cd", 30.f, {"ab", "cd"}, 20.f},
		{"a\n\nb", 100.f, {"a", "", "b"}, 10.f},
		{"ab\xE2\x80\x8B" "cd", 30.f, {"ab", "cd"}, 20.f},
		{"abcde", 25.f, {"ab", "cd", "e"}, 20.f},
		// A line exactly as wide as the width does not fit.
		{"ab cd", 21.f, {"ab", "cd"}, 20.f},
		{"ab cd", 20.f, {"a", "b", "c", "d"}, 10.f},
		// Narrower than any character: still one character a line.
		{"abc", 5.f, {"a", "b", "c"}, 10.f},
		{"ab c", 0.f, {"a", "b", " ", "c"}, 10.f},
		{"ab cd ", 100.f, {"ab cd"}, 45.f},
	};
	for (const auto& c : cases)
	{
		host->clipText("no such set", c.text, c.width);
		EXPECT_EQ(c.lines, lines()) << c.text << " in " << c.width;
		EXPECT_EQ(c.widest, widest()) << c.text << " in " << c.width;
	}
}

TEST_F(GameClipTextTest, LocalisedTextsAreWrappedInTheCurrentLanguage)
{
	useFont();
	registry()->createTextGroupSet("texts.dat", false);
	registry()->loadLocale("texts", "en_EN");
	registry()->useLocale("en_EN");
	run("clipText('texts', 'greeting', 25)");
	EXPECT_EQ((std::vector<std::string>{"ab", "cd"}), lines());

	registry()->loadLocale("texts", "de_DE");
	registry()->useLocale("de_DE");
	run("kept = clippedText.lines; clipText('texts', 'greeting', 100)");
	EXPECT_EQ((std::vector<std::string>{"abcde", "abcde"}), lines());
	EXPECT_EQ(2, host->getTable("kept").size()) << "a table the scripts kept keeps the old lines";
}

TEST_F(GameClipTextTest, ALongTextIsCopiedOutsideTheScratchArena)
{
	useFont();
	const std::string text(40000, 'a');
	host->clipText("no such set", text.c_str(), 1e9f);
	const std::vector<std::string> result = lines();
	ASSERT_EQ(1u, result.size());
	EXPECT_EQ(text, result[0]);
	EXPECT_EQ(400000.f, widest());
}

TEST_F(GameClipTextTest, WithoutAFontTheCallFailsAndChangesNothing)
{
	useFont();
	host->clipText("no such set", "ab", 100.f);
	registry()->releaseFont("font");
	const std::string message = failureOf([&] { run("clipText('no such set', 'cd ef', 100)"); });
	EXPECT_NE(std::string::npos, message.find("No font is set while trying to get string width")) << message;
	EXPECT_EQ((std::vector<std::string>{"ab"}), lines());
}
