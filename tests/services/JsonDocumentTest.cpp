// The JSON files of the documents folder are outside input: nesting that would
// exhaust the stack when written back, a FIFO in a file's place and a second
// damaged file are refused or kept aside, never fatal and never lost.
#include "support/ScriptedGameService.h"
#include "support/ServiceHost.h"
#include <GameAppirater.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <linux/GameService.h>
#include <linux/JsonDocument.h>
#include <linux/RatingPrompt.h>
#include <PlayerFiles.h>
#include <support/Fifo.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using servicestest::ScriptedGameService;
using servicestest::ServiceHost;

namespace
{

/** An object holding arrays nested levels deep in all. */
std::string nested(int levels)
{
	return "{\"a\":" + std::string(static_cast<size_t>(levels - 1), '[') + std::string(static_cast<size_t>(levels - 1), ']') +
		"}";
}

class JsonDocumentTest : public ::testing::Test
{
protected:
	ServiceHost game;

	/** What reading the named file throws: "corrupted", "io", or "missing" or "nothing" when it returns. */
	std::string readFailure(const std::string& name)
	{
		try
		{
			nlohmann::json document;
			if (!JsonDocument::read(name.c_str(), &document))
				return "missing";
		}
		catch (const io::DataCorruptedException&)
		{
			return "corrupted";
		}
		catch (const io::IOException&)
		{
			return "io";
		}
		return "nothing";
	}
};

} // namespace

TEST_F(JsonDocumentTest, NestingBeyondTheLimitIsDamage)
{
	const struct
	{
		int levels;
		const char* failure;
	} cases[] = {
		{JsonDocument::MAX_DEPTH, "nothing"},
		{JsonDocument::MAX_DEPTH + 1, "corrupted"},
		{500000, "corrupted"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.levels);
		game.folder.write("docs/deep.json", nested(c.levels));
		EXPECT_EQ(c.failure, readFailure("deep.json"));
	}
}

// A document reads as the JSON library reads its text: every kind of value, a name given
// twice keeping its last value; and what is no JSON object is damage.
TEST_F(JsonDocumentTest, ADocumentReadsAsTheLibraryReadsItsText)
{
	const struct
	{
		const char* text;
		const char* failure;
	} cases[] = {
		{R"({})", "nothing"},
		{R"({"n":null,"t":true,"f":false,"i":-42,"u":18446744073709551615,"d":-2.5e-3,"s":"\u00e9\n"})", "nothing"},
		{R"({"a":[1,[2,[]],{"b":{}}],"o":{"x":[{"value":3,"time":4}]}})", "nothing"},
		{R"({"k":1,"k":[2,3],"j":{"a":1},"j":{"b":2},"l":[1],"l":"last"})", "nothing"},
		{" \n{\"spaced\" : [ 1 , 2 ] }\n ", "nothing"},
		{"", "corrupted"},
		{"[1,2]", "corrupted"},
		{"7", "corrupted"},
		{R"({"a":1,})", "corrupted"},
		{R"({"a":1} {"b":2})", "corrupted"},
		{"{\"a\":\"\xff\"}", "corrupted"},
		{R"({"a":[1,2})", "corrupted"},
		{R"({"a":1 // a comment
})", "corrupted"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text);
		game.folder.write("docs/read.json", c.text);
		EXPECT_EQ(c.failure, readFailure("read.json"));
		if (std::string(c.failure) != "nothing")
			continue;
		nlohmann::json document;
		ASSERT_TRUE(JsonDocument::read("read.json", &document));
		EXPECT_EQ(nlohmann::json::parse(c.text), document);
		EXPECT_EQ(nlohmann::json::parse(c.text).dump(), document.dump());
	}
}

TEST_F(JsonDocumentTest, DeeplyNestedFilesNeitherCrashTheServicesNorGetLost)
{
	// Half a million levels in a megabyte: read back and written again, this
	// exhausted the stack at every start.
	const std::string deep = nested(500000);
	game.folder.write("docs/ratingPrompt.json", deep);
	GameAppirater::appStarted();
	EXPECT_EQ(1, RatingPrompt::launchCount());
	EXPECT_TRUE(game.folder.read("docs/ratingPrompt.json.damaged") == deep);

	GameService::setShared(new ScriptedGameService);
	game.folder.write("docs/gameService.json", deep);
	game.startGameCenter();
	game.pump();
	EXPECT_EQ("true", game.value("gameCenterEnabled"));
	EXPECT_TRUE(game.folder.read("docs/gameService.json.damaged") == deep);
	game.run("unlockAchievement('demo.firstBlock', '')");
	game.pump();
	EXPECT_NE(std::string::npos, game.folder.read("docs/gameService.json").find("\"demo.firstBlock\":100"));
}

TEST_F(JsonDocumentTest, KeepingAsideNeverReplacesAnEarlierDamagedFile)
{
	game.folder.write("docs/gameService.json.damaged", "first");
	game.folder.write("docs/gameService.json", "second, no JSON");
	EXPECT_TRUE(PlayerFiles().keepAside("gameService.json", KeepAside::UNREADABLE));
	EXPECT_EQ("first", game.folder.read("docs/gameService.json.damaged"));
	EXPECT_EQ("second, no JSON", game.folder.read("docs/gameService.json.damaged-2"));
	EXPECT_FALSE(game.folder.exists("docs/gameService.json"));
}

TEST_F(JsonDocumentTest, AFifoInAFilesPlaceIsRefusedWithoutWaiting)
{
	const std::string fifo = game.folder.file("docs/gameService.json");
	ASSERT_TRUE(testsupport::makeFifo(fifo));
	std::string failure;
	EXPECT_TRUE(testsupport::returnsWithoutAWriter(fifo, [&] { failure = readFailure("gameService.json"); }));
	EXPECT_EQ("io", failure);
}

TEST_F(JsonDocumentTest, OnlyAFileThatIsNotThereStartsAfresh)
{
	const std::string store = game.folder.file("docs/gameService.json");
	ASSERT_EQ(0, symlink("gameService.json", store.c_str()));
	game.folder.write("docs/folder.json/inside", "");
	ASSERT_EQ(0, truncate(game.folder.write("docs/large.json", "").c_str(), JsonDocument::MAX_BYTES + 1));
	const std::string fill = "{\"a\":\"\"}";
	game.folder.write("docs/full.json",
		"{\"a\":\"" + std::string(static_cast<size_t>(JsonDocument::MAX_BYTES) - fill.size(), ' ') + "\"}");
	const struct
	{
		const char* name;
		const char* failure;
	} cases[] = {
		{"absent.json", "missing"},
		{"gameService.json", "io"},
		{"folder.json", "io"},
		{"large.json", "corrupted"},
		{"full.json", "nothing"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.failure, readFailure(c.name));
	}

	// A store that is there but cannot be opened may be sound: it stays where it
	// is, for the next start, and is not saved over.
	GameService::setShared(new ScriptedGameService);
	game.startGameCenter();
	game.pump();
	game.run("unlockAchievement('demo.firstBlock', '')");
	game.pump();
	struct stat st;
	ASSERT_EQ(0, lstat(store.c_str(), &st));
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_NE(0, lstat(game.folder.file("docs/gameService.json.damaged").c_str(), &st));
}
