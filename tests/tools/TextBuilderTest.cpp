/*
 * Builds text files from small sources with the data tool and reads them back through the game's
 * TextGroupSet. The fixture's build runs the whole path from source to loaded language codes, so a
 * fault in the source surfaces as an exception from that one call. One test compares texts in two
 * languages, the other the message for each kind of faulty source.
 */
#include "ToolTest.h"
#include <TextBuilder.h>
#include <game/TextGroupSet.h>
#include <lang/Ptr.h>
#include <gtest/gtest.h>

using namespace tooltest;

namespace
{

class TextBuilderTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;

	lang::Ptr<game::TextGroupSet> build(const std::string& source)
	{
		datatool::TextBuilder::build(folder.write("texts.txt", source), folder.file("TEXTS_BASIC.dat"));
		lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(str(folder.file("TEXTS_BASIC.dat")));
		// Loads the codes only; the tests load the texts of a language when they ask for its
		// group.
		set->loadLocaleCodes();
		return set;
	}
};

} // namespace

TEST_F(TextBuilderTest, EveryLanguageReadsBackThroughTheTextGroupSet)
{
	lang::Ptr<game::TextGroupSet> set = build(
		"# comment\n"
		"[en_EN]\n"
		"TITLE = Blocks Demo\n"
		"HELP =  Drag the ball,\\nlet go   \n"
		"EQUALS = a = b \\\\ c\n"
		"EMPTY =\n"
		"\n"
		"[de_DE]\n"
		"EMPTY =\n"
		"HELP = Ziehen,\\nloslassen\n"
		"EQUALS = =\n"
		"TITLE = Blöcke\n");
	// The languages keep the order of their sections in the source.
	ASSERT_EQ(2, set->getLocaleCodes().size());
	EXPECT_EQ(str("en_EN"), set->getLocaleCodes()[0]);
	EXPECT_EQ(str("de_DE"), set->getLocaleCodes()[1]);

	struct Case
	{
		const char* language;
		const char* id;
		const char* text;
	};
	const Case cases[] = {
		{"en_EN", "TITLE", "Blocks Demo"},
		{"en_EN", "HELP", "Drag the ball,\nlet go"},
		{"en_EN", "EQUALS", "a = b \\ c"},
		{"en_EN", "EMPTY", ""},
		{"de_DE", "TITLE", "Blöcke"},
		{"de_DE", "HELP", "Ziehen,\nloslassen"},
		{"de_DE", "EQUALS", "="},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.language) + " " + c.id);
		game::TextGroup* group = set->loadTextGroup(c.language);
		ASSERT_NE(nullptr, group);
		EXPECT_EQ(4, group->size());
		EXPECT_EQ(str(c.text), group->get(c.id));
	}
}

TEST_F(TextBuilderTest, SourceFaultsNameTheLine)
{
	const std::string path = folder.file("texts.txt");
	const SourceFault cases[] = {
		{"", path + ": no texts"},
		{"A = a\n", path + ":1: a text before the first [LANGUAGE]"},
		{"[en_EN]\nA = a\nA = b\n", path + ":3: A is given twice in en_EN"},
		{"[en_EN]\nA = a\n[fi_FI]\nB = b\n", path + ":3: fi_FI lacks A"},
		{"[en_EN]\nA = a\n[fi_FI]\nA = a\nB = b\n", path + ":3: fi_FI has texts that en_EN lacks"},
		{"[en_EN]\nA = a\n[en_EN]\nA = a\n", path + ":3: language en_EN has two sections"},
		{"[en_EN]\nA = a\\t\n", path + ":2: only \\n and \\\\ may follow a backslash"},
		{"[en_EN]\nA B = a\n", path + ":2: an identifier is one word"},
		{"[en_EN\nA = a\n", path + ":1: a section header is [LANGUAGE]"},
		{"[en_EN]\njust text\n", path + ":2: expected \"ID = text\" or [LANGUAGE]"},
		{"[en_EN]\nA = " + std::string(32768, 'x') + "\n", path + ":2: text is longer than 32767 bytes"},
	};
	for (const SourceFault& c : cases)
	{
		// Cut to 40 characters, or the trace of the last case would print more than 32000.
		SCOPED_TRACE(c.text.substr(0, 40));
		EXPECT_EQ(c.message, errorOf([&] { build(c.text); }));
		EXPECT_FALSE(folder.exists("TEXTS_BASIC.dat"));
	}
}
