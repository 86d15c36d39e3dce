// Analytics and the rating prompt: the parameter rules of the script functions, the
// log file's lines, the key and the home folder never written, and the counts.
#include "support/ServiceHost.h"
#include <GameAppirater.h>
#include <GameFlurry.h>
#include <linux/AnalyticsClient.h>
#include <linux/RatingPrompt.h>
#include <lua/LuaException.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using servicestest::ServiceHost;

namespace
{

/**
 * The log's lines, each read back as JSON, in file order (keys in written order). The
 * ordered object finds each key it reads by walking those read before it: a line of N
 * parameters reads in N * N / 2 comparisons (60,000 take a minute and more in a debug build).
 */
std::vector<nlohmann::ordered_json> logLines(ServiceHost& game)
{
	std::vector<nlohmann::ordered_json> lines;
	if (!game.folder.exists("docs/analytics.log"))
		return lines;
	std::istringstream in(game.folder.read("docs/analytics.log"));
	for (std::string line; std::getline(in, line);)
		lines.push_back(nlohmann::ordered_json::parse(line));
	return lines;
}

/** The events of the log without their times: {"event": ..., "parameters": ...}. */
std::vector<std::string> loggedEvents(ServiceHost& game)
{
	std::vector<std::string> events;
	for (nlohmann::ordered_json line : logLines(game))
	{
		EXPECT_TRUE(line.contains("time"));
		line.erase("time");
		events.push_back(line.dump());
	}
	return events;
}

TEST(AnalyticsTest, ScriptFunctionsLogTextParametersOnly)
{
	ServiceHost game;
	game.run(R"(
		progress = {level = "3", score = 1200, [7] = "seven", note = "kept"}
		numbers = {score = 1200, stars = 3}
		logFlurryEvent("Menu opened")
		logFlurryEventWithParam("Level won", "", "3")
		logFlurryEventWithParams("Level ended", "progress")
		logFlurryEventWithParams("Numbers only", "numbers")
		logFlurryEvent("Cut\0here")
	)");
	const std::vector<std::string> events = loggedEvents(game);
	ASSERT_EQ(5u, events.size());
	EXPECT_EQ(R"({"event":"Menu opened"})", events[0]);
	EXPECT_EQ(R"({"event":"Level won","parameters":{"":"3"}})", events[1]);
	const nlohmann::json ended = nlohmann::json::parse(events[2]);
	EXPECT_EQ((nlohmann::json{{"level", "3"}, {"note", "kept"}}), ended["parameters"]) << events[2];
	EXPECT_EQ(R"({"event":"Numbers only","parameters":{}})", events[3]);
	EXPECT_EQ(R"({"event":"Cut"})", events[4]);
}

TEST(AnalyticsTest, AScriptsTableOfManyParametersLogsEachKeyOnceWithItsValue)
{
	// Two keys that are one up to a NUL byte are one key in the log.
	ServiceHost game;
	game.run(R"(
		many = {["twin\0a"] = "both", ["twin\0b"] = "both"}
		for i = 1, 3000 do many["key" .. i] = _G.tostring(2 * i) end
		logFlurryEventWithParams("Many", "many")
	)");
	const std::vector<nlohmann::ordered_json> lines = logLines(game);
	ASSERT_EQ(1u, lines.size());
	const nlohmann::json logged = lines[0]["parameters"];
	ASSERT_EQ(3001u, logged.size()) << lines[0].dump().substr(0, 200);
	EXPECT_EQ("both", logged.value("twin", ""));
	for (int i = 1; i <= 3000; ++i)
		ASSERT_EQ(std::to_string(2 * i), logged.value("key" + std::to_string(i), "")) << i;
}

TEST(AnalyticsTest, KeysThatBecomeOneKeepThePlaceOfTheFirstAndTheValueOfTheLast)
{
	// The log's own text: a reader of JSON keeps one of two equal keys and would hide a second.
	struct Case
	{
		std::vector<std::pair<std::string, std::string>> given;
		const char* logged;
	};
	const std::string twinA("twin\0a", 6);
	const std::string twinB("twin\0b", 6);
	const Case cases[] = {
		{{{"score", "1200"}, {"level", "3"}}, R"({"score":"1200","level":"3"})"},
		{{{twinA, "first"}, {"other", "kept"}, {twinB, "last"}}, R"({"twin":"last","other":"kept"})"},
		{{{"other", "kept"}, {twinB, "first"}, {"same", "1"}, {twinA, "last"}, {"same", "2"}},
			R"({"other":"kept","twin":"last","same":"2"})"},
		{{{"same", "1"}, {"same", "2"}, {"same", "3"}}, R"({"same":"3"})"},
	};
	ServiceHost game;
	for (const Case& c : cases)
	{
		lang::Array<AnalyticsParameter> parameters;
		for (const auto& [key, value] : c.given)
			parameters.add(AnalyticsParameter{lang::String(key.data(), static_cast<int>(key.size())), value.c_str()});
		AnalyticsClient::logEvent("Placed", parameters);
		const std::string log = game.folder.read("docs/analytics.log");
		const std::string lead = R"(,"event":"Placed","parameters":)";
		const size_t at = log.rfind(lead);
		ASSERT_NE(std::string::npos, at) << log;
		EXPECT_EQ(std::string(c.logged) + "}\n", log.substr(at + lead.size())) << c.logged;
	}
}

TEST(AnalyticsTest, ParametersFromANameThatHoldsNoTableFailBeforeAnythingIsLogged)
{
	ServiceHost game;
	try
	{
		game.run("notATable = 5; logFlurryEventWithParams('Broken', 'notATable')");
		FAIL() << "no error";
	}
	catch (const lua::LuaException& e)
	{
		EXPECT_NE(std::string::npos,
			std::string(e.getMessage().format().c_str()).find("Tried to get value notATable from table, but type was"));
	}
	EXPECT_TRUE(loggedEvents(game).empty());
}

TEST(AnalyticsTest, TheKeyAndTheHomeFolderAreNeverWritten)
{
	ServiceHost game;
	const char* key = "ZX81SPECTRUM64C128QL";
	const std::string home = game.folder.path() + "/home/alice";
	const char* realHome = getenv("HOME");
	const std::string oldHome = realHome ? realHome : "";
	setenv("HOME", home.c_str(), 1);
	GameFlurry::startSession(key);
	lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > parameters;
	parameters["Reason"] = ("Failed to open " + home + "/.local/share/zo/settings.lua").c_str();
	GameFlurry::logEvent("Load failed", parameters);
	GameFlurry::endSession();
	setenv("HOME", oldHome.c_str(), 1);
	const std::string log = game.folder.read("docs/analytics.log");
	EXPECT_EQ(std::string::npos, log.find(key)) << log;
	EXPECT_EQ(std::string::npos, log.find("alice")) << log;
	EXPECT_NE(std::string::npos, log.find("Failed to open ~/.local/share/zo/settings.lua")) << log;
	const auto lines = logLines(game);
	ASSERT_EQ(2u, lines.size());
	EXPECT_EQ("start", lines[0]["session"]);
	EXPECT_EQ(2u, lines[0].size()) << lines[0].dump();
	// Reports on close are switched off when the session starts.
	AnalyticsClient::closeSession();
	EXPECT_EQ(2u, logLines(game).size());
}

// A log of 1 MB still takes the next line; once past 1 MB it moves to analytics.log.1,
// over an older one, before the next line, which begins the log anew.
TEST(AnalyticsTest, ALogPastOneMegabyteMovesAsideBeforeTheNextLine)
{
	ServiceHost game;
	const std::string full = std::string(AnalyticsClient::MAX_LOG_BYTES - 1, 'x') + "\n";
	game.folder.write("docs/analytics.log", full);
	game.folder.write("docs/analytics.log.1", "older\n");
	AnalyticsClient::logEvent("First");
	const std::string past = game.folder.read("docs/analytics.log");
	EXPECT_EQ(full, past.substr(0, full.size())) << "a log of 1 MB moved";
	EXPECT_EQ("older\n", game.folder.read("docs/analytics.log.1"));

	AnalyticsClient::logEvent("Second");
	EXPECT_TRUE(game.folder.read("docs/analytics.log.1") == past) << "the log past 1 MB did not replace the older one";
	EXPECT_EQ((std::vector<std::string>{R"({"event":"Second"})"}), loggedEvents(game));
}

TEST(AnalyticsTest, RatingPromptCountsLaunchesAndActivationsAndNeverAsks)
{
	ServiceHost game;
	GameAppirater::appStarted();
	GameAppirater::appBecameActive();
	GameAppirater::appBecameActive();
	EXPECT_EQ(1, RatingPrompt::launchCount());
	EXPECT_EQ(2, RatingPrompt::activationCount());
	EXPECT_FALSE(RatingPrompt::wouldPrompt());
	GameAppirater::appStarted();
	EXPECT_EQ(2, RatingPrompt::launchCount());
	// Counts that cannot be read begin again instead of failing the start.
	game.folder.write("docs/ratingPrompt.json", "[1, 2");
	GameAppirater::appStarted();
	EXPECT_EQ(1, RatingPrompt::launchCount());
}

} // namespace
