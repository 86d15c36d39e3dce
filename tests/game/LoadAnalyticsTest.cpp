// The analytics events of the load paths: a data script or a player's table that
// fails as script text logs "Load failed", a game logic that cannot be read or run
// logs "Loading gamelogic failed"; a file that is missing or does not decrypt logs
// nothing. Read back from the analytics log in the documents folder.
#include "support/GameFixture.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class LoadAnalyticsTest : public gametest::HostFixture
{
protected:
	/** The events logged so far, in order. */
	std::vector<nlohmann::json> events()
	{
		std::vector<nlohmann::json> lines;
		if (!folder.exists("docs/analytics.log"))
			return lines;
		std::istringstream in(folder.read("docs/analytics.log"));
		for (std::string line; std::getline(in, line);)
			lines.push_back(nlohmann::json::parse(line));
		return lines;
	}

	std::string dataFile(const std::string& name) { return app->path(name.c_str()).c_str(); }
};

} // namespace

TEST_F(LoadAnalyticsTest, ScriptTextThatFailsLogsLoadFailedWithTheFileAndTheReason)
{
	writeDocument("highscores.lua", "highscores = {");
	writeData("broken.lua", "t = {1, 2");
	writeData("raising.lua", "x = 1\n_G.error('no more')");
	writeData("fine.lua", "y = 2");
	folder.write("data/data_iphone/plain.lua", "z = 3");
	makeHost();
	host->loadLuaFile("broken.lua", "table");
	host->loadLuaFile("missing.lua", "table");
	host->loadLuaFile("plain.lua", "table");
	host->loadLuaFile("fine.lua", "table");
	host->loadLuaFile("raising.lua", "");

	const std::vector<nlohmann::json> logged = events();
	const struct
	{
		const char* file;
		const char* reason;
	} expected[] = {{"highscores.lua", "near '<eof>'"}, {"broken.lua", "'}' expected"}, {"raising.lua", "no more"}};
	ASSERT_EQ(3u, logged.size());
	for (size_t i = 0; i < logged.size(); ++i)
	{
		SCOPED_TRACE(expected[i].file);
		EXPECT_EQ("Load failed", logged[i]["event"]);
		EXPECT_EQ(expected[i].file, logged[i]["parameters"]["Filename"]);
		const std::string reason = logged[i]["parameters"]["Reason"];
		EXPECT_NE(std::string::npos, reason.find(expected[i].reason)) << reason;
		EXPECT_EQ(2u, logged[i]["parameters"].size());
	}
	// The text before the error still ran.
	EXPECT_TRUE(isTrue("x == 1"));
}

TEST_F(LoadAnalyticsTest, AGameLogicThatCannotBeReadOrRunLogsLoadingGamelogicFailed)
{
	const struct
	{
		const char* text;
		const char* reason;
	} cases[] = {
		{nullptr, "missing.lua"},
		{"function updateValues() end\nlocal x = ", "unexpected symbol"},
		{"function updateValues() _G.error('values gone') end", "values gone"},
	};
	makeHost();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.reason);
		const size_t before = events().size();
		const std::string name = c.text ? "gamelogic.lua" : "missing.lua";
		if (c.text)
			writeData(name, c.text);
		host->compile(dataFile(name).c_str());
		const std::vector<nlohmann::json> logged = events();
		ASSERT_EQ(before + 1, logged.size());
		EXPECT_EQ("Loading gamelogic failed", logged.back()["event"]);
		ASSERT_EQ(1u, logged.back()["parameters"].size());
		const std::string reason = logged.back()["parameters"]["Reason"];
		EXPECT_NE(std::string::npos, reason.find(c.reason)) << reason;
	}
	// A game logic that runs logs nothing.
	writeData("gamelogic.lua", "function updateValues() end");
	host->compile(dataFile("gamelogic.lua").c_str());
	EXPECT_EQ(3u, events().size());
}
