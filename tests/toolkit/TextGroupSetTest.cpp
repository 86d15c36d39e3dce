/*
 * Checks how localised texts are read from a data file, in both the chunked and the headerless
 * layout. The fixture writes the bytes, builds the set and loads the locale codes; a test then
 * loads one language, or "ALL", before it asks for that group. Texts are matched to identifiers by
 * position, and languages to their text blocks likewise. Errors about languages and damaged data
 * come from the later group calls, so the tests wrap those in errorOf and compare the message.
 */
#include <ToolkitTest.h>
#include <game/TextGroupSet.h>
#include <lang/Ptr.h>
#include <ChunkWriter.h>
#include <string>

using namespace datatool::chunk;
using toolkittest::errorOf;
using toolkittest::str;

namespace
{

// Text i of each language belongs to id i, so "bye" is "Hei hei" in "fi". The lengths of these
// texts also enter the offset arithmetic in DamagedHeaderlessTablesAreRefused.
const std::vector<std::string> s_ids = {"hello", "bye"};
const std::vector<Language> s_languages = {{"en", {"Hello", "Bye"}}, {"fi", {"Hei", "Hei hei"}}};

class TextGroupSetTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;

	// Reading the codes is a separate step after construction, and it must succeed even for the
	// files whose groups later fail to load. Each call overwrites the same texts.dat.
	lang::Ptr<game::TextGroupSet> load(const std::string& bytes)
	{
		lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(str(folder.write("texts.dat", bytes)));
		set->loadLocaleCodes();
		return set;
	}

	std::string file() const { return folder.file("texts.dat"); }
};

TEST_F(TextGroupSetTest, BothLayoutsGiveTheSameTexts)
{
	const std::string layouts[] = {textFile(s_ids, s_languages), headerlessText(s_ids, s_languages)};
	for (const std::string& bytes : layouts)
	{
		lang::Ptr<game::TextGroupSet> set = load(bytes);
		ASSERT_EQ(2, set->getLocaleCodes().size());
		EXPECT_EQ(str("en"), set->getLocaleCodes()[0]);
		EXPECT_EQ(str("fi"), set->getLocaleCodes()[1]);

		game::TextGroup* fi = set->loadTextGroup("fi");
		ASSERT_NE(nullptr, fi);
		EXPECT_EQ(str("Hei hei"), fi->get("bye"));
		EXPECT_EQ(fi, set->getTextGroup("fi"));

		// "ALL" loads every language but returns the group of the first one in the file, here
		// "en".
		game::TextGroup* en = set->loadTextGroup("ALL");
		ASSERT_NE(nullptr, en);
		EXPECT_EQ(str("Hello"), en->get("hello"));
		EXPECT_EQ(str("Hei"), set->getTextGroup("fi")->get("hello"));
	}
}

TEST_F(TextGroupSetTest, MissingIdIsEnteredAsItself)
{
	lang::Ptr<game::TextGroupSet> set = load(textFile(s_ids, s_languages));
	game::TextGroup* en = set->loadTextGroup("en");
	EXPECT_EQ(2, en->size());
	// An unknown id is returned as its own text and added to the group, so the size goes from 2 to
	// 3. The second lookup finds that entry and adds nothing.
	EXPECT_EQ(str("nothing"), en->get("nothing"));
	EXPECT_EQ(3, en->size());
	EXPECT_EQ(str("nothing"), en->get("nothing"));
	EXPECT_EQ(3, en->size());
}

TEST_F(TextGroupSetTest, TextStaysValidWhileTheGroupGrows)
{
	lang::Ptr<game::TextGroupSet> set = load(textFile(s_ids, s_languages));
	game::TextGroup* en = set->loadTextGroup("en");
	// Held by reference, since a copied string would compare equal whatever happened to the
	// group's table.
	const lang::String& hello = en->get("hello");
	// Unknown ids enter the group and make its table grow under the text held above.
	for (int i = 0; i < 200; ++i)
		en->get(str("id" + std::to_string(i)));
	EXPECT_EQ(str("Hello"), hello);
}

TEST_F(TextGroupSetTest, LanguageErrorsNameTheCode)
{
	lang::Ptr<game::TextGroupSet> set = load(textFile(s_ids, s_languages));
	struct Case
	{
		std::function<void()> call;
		std::string message;
	};
	// No row loads a group, so the rows don't affect each other. "fi" is in the file but not
	// loaded, which has its own message; "EN" counts as absent because codes are case-sensitive.
	// Releasing a known language, or "ALL", is allowed when nothing is loaded.
	const Case cases[] = {
		{[&] { set->getTextGroup("fi"); }, "Trying to get TextGroup for language which is not loaded. Language: \"fi\""},
		{[&] { set->getTextGroup("de"); }, "Trying to get TextGroup for language not present in data file. Language: \"de\""},
		{[&] { set->getTextGroup("EN"); }, "Trying to get TextGroup for language not present in data file. Language: \"EN\""},
		{[&] { set->loadTextGroup("de"); }, "Trying to load TextGroup for language not present in data file. Language: \"de\""},
		{[&] { set->releaseTextGroup("de"); }, "Trying to release TextGroup for language not present in data file. Language: \"de\""},
		{[&] { set->releaseTextGroup("ALL"); }, "(no exception)"},
		{[&] { set->releaseTextGroup("fi"); }, "(no exception)"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.message, errorOf(c.call));
}

TEST_F(TextGroupSetTest, ReleaseDropsLoadedGroups)
{
	lang::Ptr<game::TextGroupSet> set = load(textFile(s_ids, s_languages));
	set->loadTextGroup("ALL");
	set->releaseTextGroup("en");
	// errorOf yields "(no exception)" when the call returns normally, so this only demands that
	// something is thrown. "fi" must survive until "ALL" is released.
	EXPECT_NE("(no exception)", errorOf([&] { set->getTextGroup("en"); }));
	EXPECT_NE(nullptr, set->getTextGroup("fi"));
	set->releaseTextGroup("ALL");
	EXPECT_NE("(no exception)", errorOf([&] { set->getTextGroup("fi"); }));
}

TEST_F(TextGroupSetTest, LanguageWithoutTextsLoadsNothing)
{
	Bytes text;
	// Three codes but two text blocks: "sv" is third and has none. Loading it gives null and
	// leaves it not loaded, while "fi" still finds the second block.
	text.s16(1).raw(ldat({"en", "fi", "sv"})).raw(lids(s_ids)).raw(txgp({"Hello", "Bye"})).raw(txgp({"Hei", "Hei hei"}));
	lang::Ptr<game::TextGroupSet> set = load(ChunkFile().chunk("TEXT", text.str()).bytes());
	EXPECT_EQ(nullptr, set->loadTextGroup("sv"));
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"sv\"",
		errorOf([&] { set->getTextGroup("sv"); }));
	EXPECT_NE(nullptr, set->loadTextGroup("fi"));
}

TEST_F(TextGroupSetTest, TextsBeforeIdentifiersAreRefused)
{
	// An identifier chunk that comes too late and one that is present but empty give the same
	// error, as both leave no ids when the texts are reached.
	Bytes early;
	early.s16(1).raw(ldat({"en"})).raw(txgp({"Hello"})).raw(lids(s_ids));
	Bytes empty;
	empty.s16(1).raw(ldat({"en"})).raw(lids({})).raw(txgp({}));
	for (const std::string& text : {early.str(), empty.str()})
	{
		lang::Ptr<game::TextGroupSet> set = load(ChunkFile().chunk("TEXT", text).bytes());
		EXPECT_EQ("Missing LIDS chunk before TXGP chunk in file " + file(), errorOf([&] { set->loadTextGroup("en"); }));
	}
}

TEST_F(TextGroupSetTest, NoLanguagesMeansNothingToLoad)
{
	// With no TEXT chunk there are no codes, and loading "ALL" returns null instead of throwing.
	lang::Ptr<game::TextGroupSet> set = load(ChunkFile().bytes());
	EXPECT_EQ(nullptr, set->loadTextGroup("ALL"));
}

TEST_F(TextGroupSetTest, DamagedHeaderlessTablesAreRefused)
{
	const std::string good = headerlessText(s_ids, s_languages);
	// Layout: byte, s32 code block length at 1, codes, ids, then two s32 offsets.
	const size_t offsets = good.size() - 4 * 2 - (2 + 5 + 2 + 3) - (2 + 3 + 2 + 7);
	struct Case
	{
		const char* what;
		size_t at;
		int64_t value;
	};
	const Case cases[] = {
		{"code block past the end", 1, 100000},
		{"negative code block", 1, -4},
		{"offset past the end", offsets + 4, 100000},
		{"negative offset", offsets + 4, -12},
	};
	for (const Case& c : cases)
	{
		std::string bytes = good;
		// Four bytes replace four, so everything after the damaged field keeps its place.
		bytes.replace(c.at, 4, Bytes().s32(c.value).str());
		lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(str(folder.write("texts.dat", bytes)));
		set->loadLocaleCodes();
		EXPECT_EQ("Malformed ZO3D file: " + file(), errorOf([&] { set->loadTextGroup("fi"); })) << c.what;
	}
}

TEST_F(TextGroupSetTest, HeaderlessOffsetsPointAtEachLanguage)
{
	// A third language shows that entry i skips the later entries and the earlier blocks.
	const std::vector<Language> three = {{"en", {"1", "2"}}, {"fi", {"3", "4"}}, {"sv", {"5", "6"}}};
	lang::Ptr<game::TextGroupSet> set = load(headerlessText(s_ids, three));
	// The last language is loaded before the middle one, so a position carried over from an
	// earlier load would give wrong texts.
	EXPECT_EQ(str("6"), set->loadTextGroup("sv")->get("bye"));
	EXPECT_EQ(str("3"), set->loadTextGroup("fi")->get("hello"));
}

} // namespace
