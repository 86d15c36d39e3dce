// The level of the day from a level server on the loopback, as a player and its author
// meet it: the server named at start, why a level did not load, the server's refusal,
// the day's copy kept only of a level that builds, a best of each day's own, and a
// click while the demo loads it.
#include "support/DebugCapture.h"
#include "support/LevelOfTheDayFixture.h"

#include <support/LoopbackHttpServer.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

using LevelOfTheDayTest = gametest::LevelOfTheDayFixture;
using gametest::AUTHORS_LEVEL;
using gametest::authorsLevelWith;

TEST_F(LevelOfTheDayTest, TheLevelOfTheDayComesFromTheServerNamedAtStart)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const std::string level = "theme = 'meadow'\njoints = {}\n"
		"world = { served = { name = 'served', definition = 'wood_box', x = 16, y = -1, angle = 0 } }\n";
	struct Case { const char* name; const char* answer; const char* body; const char* message; };
	const Case cases[] = {
		{"a level", "url,LEVEL,today,T,seconds-to-next,3600,error,0", "served", ""},
		// The first level is played instead, under the server's own words.
		{"the server's error", "error,2,error-message,No level today", "light_plank_1",
			"The level daily did not load: No level today"},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::LoopbackHttpServer server;
		const std::string query = "/day" + std::to_string(++n);
		server.route(query, testsupport::LoopbackHttpServer::ok(
			std::regex_replace(c.answer, std::regex("LEVEL"), server.url("/level.lua"))));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, level)));
		// The server is named for this start alone, however the case ends.
		const gametest::LevelServerNamed named(server.url(query));
		gametest::DebugCapture debug;
		start();
		// The demo starts by itself after a second, asks for the level of the day and
		// waits for it; the load ends by itself within its deadlines.
		frames(40);
		host()->joinLoads(false);
		frames(2);
		const std::string printed = debug.text();
		ASSERT_FALSE(server.targets().empty()) << printed;
		EXPECT_TRUE(std::regex_match(server.targets()[0], std::regex(query + "\\?date=[0-9]{4}-[0-9]{2}-[0-9]{2}&version=1\\.1\\.1")))
			<< server.targets()[0];
		EXPECT_NE(nullptr, host()->getBody(c.body)) << printed;
		EXPECT_NE(nullptr, host()->getBody("ground"));
		EXPECT_NE(std::string::npos, printed.find(c.message)) << printed;
		EXPECT_EQ(std::string::npos, printed.find("Unknown block definition")) << printed;
		app.reset();
		removeSavedCopies();
	}
}

// An author who serves a level of the day sees why it did not load or did not build:
// a short reason on the screen, over the first level played instead, and the whole
// reason, naming the address that failed, in the demo's line of the debug output. A
// block the demo cannot make is left out, said so, and the rest of the level is played.
TEST_F(LevelOfTheDayTest, AnAuthorIsToldWhyTheLevelOfTheDayDidNotLoad)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const std::string answer = "url,LEVEL,today,T,seconds-to-next,3600,error,0";
	const std::string padded = answer + ",padding," + std::string(4096, 'x');
	const std::string notLoaded = "The level daily did not load: ";
	const std::string namesNoLevel = "The answer from QUERY names no level file: its \"url\" is missing or empty\n";
	const std::string notKeysAndValues = "The answer from QUERY is not keys and values: Malformed response\n";
	struct Case
	{
		const char* name;
		/**
		 * The path the server's address names; "down" names a port nobody listens on,
		 * "https" the server's /day by https.
		 */
		std::string query;
		/** The server's answer; LEVEL stands for the level's address. */
		std::string answer;
		std::string level;
		bool otherKey;
		/** What the screen says. */
		std::string screen;
		/** The demo's line; QUERY stands for the level query, LEVEL for the level's address. */
		std::string line;
		/** A block of the level played. */
		const char* block;
		/**
		 * When not 0, the level is checked under this processor time and instructions
		 * it never reaches; else under the fixture's budgets, whose time it never reaches.
		 */
		int cpuMillis = 0;
	};
	const Case cases[] = {
		{"a syntax error", "/day", answer, authorsLevelWith("joints = {}", "joints = = {}"), false,
			"Syntax error at line 2: unexpected symbol near '='",
			notLoaded + "Error while compiling Lua: LEVEL:2: unexpected symbol near '='\n", "light_plank_1"},
		{"a server that is down", "down", answer, AUTHORS_LEVEL, false, "Level server not reached",
			notLoaded + "QUERY: Could not connect to host 127.0.0.1\n", "light_plank_1"},
		{"an https server", "https", answer, AUTHORS_LEVEL, false,
			"Level server not reached: only http addresses can be fetched",
			notLoaded + "Only http addresses can be fetched: QUERY\n", "light_plank_1"},
		// Words written with echo end in a line break, which the debug line escapes.
		{"the server's words", "/day", "error,1,error-message,No level\ttoday\n", AUTHORS_LEVEL, false,
			"No level", notLoaded + "\"No level\\ttoday\\n\" (error 1 from QUERY)\n", "light_plank_1"},
		// An answer that names no level file is the answer's fault, not the level file's.
		{"an answer without url", "/day", "today,2026-12-17,seconds-to-next,86400,error,0", AUTHORS_LEVEL, false,
			"No usable answer from the level server", notLoaded + namesNoLevel, "light_plank_1"},
		{"an answer with an empty url", "/day", "url,,today,2026-12-17,seconds-to-next,86400,error,0", AUTHORS_LEVEL,
			false, "No usable answer from the level server", notLoaded + namesNoLevel, "light_plank_1"},
		{"an HTML page with a comma", "/day", "<html><body>Moved, see the new address</body></html>", AUTHORS_LEVEL,
			false, "No usable answer from the level server", notLoaded + namesNoLevel, "light_plank_1"},
		// Text that does not split into keys and values at its commas.
		{"a plain-text answer", "/day", "No level today", AUTHORS_LEVEL, false,
			"Answer refused: it is not keys and values", notLoaded + notKeysAndValues, "light_plank_1"},
		{"a JSON answer", "/day", R"({"url": "LEVEL", "today": "2026-12-17", "error": 0})", AUTHORS_LEVEL, false,
			"Answer refused: it is not keys and values", notLoaded + notKeysAndValues, "light_plank_1"},
		{"a 404", "/nowhere", answer, AUTHORS_LEVEL, false, "Answer refused: HTTP status 404",
			notLoaded + "HTTP request for QUERY failed with status 404\n", "light_plank_1"},
		{"a wrong content key", "/day", answer, AUTHORS_LEVEL, true,
			"Level refused: it does not decrypt with the game's content key", notLoaded + "Failed to decrypt level LEVEL\n",
			"light_plank_1"},
		{"an answer over 4 KB", "/day", padded, AUTHORS_LEVEL, false, "Answer refused: larger than 4 KB",
			notLoaded + "HTTP body of SIZE bytes from QUERY exceeds the limit (at most 4 KB)\n", "light_plank_1"},
		{"a function in the level", "/day", answer, authorsLevelWith("joints = {}", "joints = {}\nfunction setup() end"),
			false, "Level refused: holds a function",
			notLoaded + "LEVEL: holds a function, and only tables, strings, numbers and booleans are data\n",
			"light_plank_1"},
		{"too many instructions", "/day", answer, "x = 0\nwhile true do x = x + 1 end\n" + AUTHORS_LEVEL, false,
			"Level refused: runs too many instructions", notLoaded + "LEVEL runs too many instructions", "light_plank_1"},
		{"too long", "/day", answer, "x = 0\nwhile true do x = x + 1 end\n" + AUTHORS_LEVEL, false,
			"Level refused: runs too long", notLoaded + "LEVEL runs too long", "light_plank_1", 100},
		{"an unknown block", "/day", answer, authorsLevelWith("'stone_box'", "'marble_box'"), false,
			"1 block left out. crown: Unknown block definition: marble_box",
			"The level daily leaves out crown: Unknown block definition: marble_box\n", "top"},
		{"a position that is not a number", "/day", answer, authorsLevelWith("x = 18, y = -4.5", "x = 0/0, y = -4.5"),
			false, "Level not built: x of object crown is not a number from -100000 to 100000",
			"The level daily could not be built: x of object crown is not a number from -100000 to 100000\n",
			"light_plank_1"},
		{"a world that is not a table", "/day", answer, "world = 'not a table'\n", false,
			"Level not built: Its world is a string, not a table",
			"The level daily could not be built: Its world is a string, not a table\n", "light_plank_1"},
		{"no world", "/day", answer, "joints = {}\n", false, "Level not built: It holds no world",
			"The level daily could not be built: It holds no world\n", "light_plank_1"},
		{"a world that is a number", "/day", answer, "world = 5\n", false,
			"Level not built: Its world is a number, not a table",
			"The level daily could not be built: Its world is a number, not a table\n", "light_plank_1"},
		// No world at all, to a reader that takes false for nil: no empty level, cleared at once.
		{"a world that is false", "/day", answer, "world = false\n", false,
			"Level not built: Its world is a boolean, not a table",
			"The level daily could not be built: Its world is a boolean, not a table\n", "light_plank_1"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_FALSE(c.level.empty());
		testsupport::LoopbackHttpServer server;
		const std::string levelUrl = server.url("/level.lua");
		const std::string served = std::regex_replace(c.answer, std::regex("LEVEL"), levelUrl);
		server.route("/day", testsupport::LoopbackHttpServer::ok(served));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(
			gametest::encrypted(c.otherKey ? keys.contentKey : contentKey, c.level)));
		const std::string base = c.query == "down" ? "http://127.0.0.1:1/day" :
			c.query == "https" ? "https" + server.url("/day").substr(4) : server.url(c.query);
		const gametest::LevelServerNamed named(base);
		levelLimits = c.cpuMillis ? gametest::processorTimeAlone(c.cpuMillis) : gametest::instructionsAlone();
		gametest::DebugCapture debug;
		start();
		// The day the demo asks for, whenever the test runs.
		run("_G.os.date = function() return '2026-12-17' end");
		// The demo asks for the level of the day by itself after a second.
		frames(40);
		host()->joinLoads(false);
		frames(2);
		recordDrawnTexts();
		const std::string screen = nextFrameTexts();
		const std::string printed = debug.text();

		EXPECT_NE(std::string::npos, screen.find(c.screen)) << screen;
		const std::string query = base + "?date=2026-12-17&version=1.1.1";
		std::string line = std::regex_replace(c.line, std::regex("QUERY"), query);
		line = std::regex_replace(line, std::regex("LEVEL"), levelUrl);
		line = std::regex_replace(line, std::regex("SIZE"), std::to_string(served.size()));
		EXPECT_NE(std::string::npos, printed.find(line)) << printed;
		EXPECT_NE(nullptr, host()->getBody(c.block)) << printed;
		EXPECT_EQ(nullptr, host()->getBody("crown"));
		app.reset();
		removeSavedCopies();
	}
}

// The level server's refusal (status -1) builds no level: the screen shows the
// server's words, the debug output no failed build, and the first level, loaded
// before, plays on as itself, not as a "daily" built from its table.

TEST_F(LevelOfTheDayTest, ALevelOfTheDayTheServerRefusesBuildsNothingAndTheFirstLevelPlaysOn)
{
	testsupport::LoopbackHttpServer server;
	server.route("/day", testsupport::LoopbackHttpServer::ok("error,1,error-message,No level today"));
	const gametest::LevelServerNamed named(server.url("/day"));
	writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
	start();
	frames(2);
	chooseFromMenu(1);
	ASSERT_NE(nullptr, host()->getBody("light_plank_1"));

	recordDrawnTexts();
	gametest::DebugCapture debug;
	chooseFromMenu(4);
	frames(5);
	host()->joinLoads(false);
	frames(2);
	const std::string screen = nextFrameTexts();
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, screen.find("No level today")) << screen;
	EXPECT_NE(std::string::npos, printed.find("The level daily did not load: No level today")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("could not be built")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("Built level daily")) << printed;
	EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
	EXPECT_TRUE(isTrue("settings.level == 1"));
}

// Only a level of the day that builds is kept as the day's copy: the next pick from
// the menu plays the copy without asking the server. One that passed its check but
// failed to build is not kept, and the next pick asks the server again.

TEST_F(LevelOfTheDayTest, OnlyALevelOfTheDayThatBuildsIsKeptAsTheDaysCopy)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	struct Case { const char* name; std::string level; const char* block; int copies; size_t asked; };
	const Case cases[] = {
		{"a level that builds", AUTHORS_LEVEL, "crown", 1, 2},
		{"a level that does not", authorsLevelWith("x = 18, y = -4.5", "x = 0/0, y = -4.5"), "light_plank_1", 0, 4},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, c.level)));
		const gametest::LevelServerNamed named(server.url("/day"));
		start();
		frames(40);
		host()->joinLoads(false);
		frames(2);
		ASSERT_NE(nullptr, host()->getBody(c.block));
		EXPECT_EQ(c.copies, savedCopies());

		chooseFromMenu(4);
		frames(5);
		host()->joinLoads(false);
		frames(2);
		EXPECT_EQ(c.asked, server.targets().size());
		EXPECT_NE(nullptr, host()->getBody(c.block));
		app.reset();
		removeSavedCopies();
	}
}

TEST_F(LevelOfTheDayTest, EachLevelOfTheDayKeepsABestOfItsOwn)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const std::string oneBox = "world = { box = { definition = 'wood_box', x = 16, y = -1.15 } }\n";
	const std::string twoBoxes = "world = { left = { definition = 'wood_box', x = 16, y = -1.15 },\n"
		"  right = { definition = 'wood_box', x = 20, y = -1.15 } }\n";
	// An older file's one best of the level of the day, of a day it does not say.
	writeDocument("highscores.lua", "daily = 50\nlevel1 = 7\n");
	// The days the level is asked for, in turn, what the player scores in each, and the best shown then.
	struct Case { const char* date; const std::string& level; int score; int best; };
	const Case cases[] = {
		{"2026-03-01", oneBox, 20, 20},
		{"2026-03-02", twoBoxes, 30, 30},
		{"2026-03-01", oneBox, 10, 20},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.date) + ", score " + std::to_string(c.score));
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, c.level)));
		const gametest::LevelServerNamed named(server.url("/day"));
		writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
		start();
		run("_G.os.date = function() return '" + std::string(c.date) + "' end");
		frames(2);
		app->mouseMove(100, 200);
		press(framework::App::KEY_LBUTTON);
		host()->joinLoads(false);
		frames(2);
		ASSERT_NE(nullptr, host()->getBody(c.level == oneBox ? "box" : "left")) << "the level of the day was not built";
		throwAway();
		run("scoreTable.blocks.score = " + std::to_string(c.score) +
			" for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
		frames(2);
		recordDrawnTexts();
		const std::string screen = nextFrameTexts();
		std::smatch shown;
		ASSERT_TRUE(std::regex_search(screen, shown, std::regex("LEVEL_CLEARED SCORE (\\S+) BEST (\\S+)"))) << screen;
		EXPECT_EQ(std::to_string(c.score), shown[1].str());
		EXPECT_EQ(std::to_string(c.best), shown[2].str());
		app.reset();
	}
	// The old best stays in the file, each day's best beside it.
	start();
	EXPECT_TRUE(isTrue("highscores.daily == 50 and highscores.level1 == 7"));
	EXPECT_TRUE(isTrue("highscores.daily_2026_03_01 == 20 and highscores.daily_2026_03_02 == 30"));
}

TEST_F(LevelOfTheDayTest, AClickWhileTheDemoLoadsTheLevelOfTheDayMakesItThePlayers)
{
	// A newcomer leaves the title alone for a second, and clicks (or presses Space or
	// Enter) while the demo, about to play by itself, waits for the level of the day; a
	// move of the mouse or a turn of its wheel meanwhile leaves the level the demo's.
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const struct
	{
		const char* name;
		framework::App::KeyType key;
		std::function<void(GameApp&)> meanwhile;
	} presses[] = {{"a click", framework::App::KEY_LBUTTON, nullptr}, {"Space", framework::App::KEY_SPACE, nullptr},
		{"Return", framework::App::KEY_RETURN, nullptr},
		{"the mouse moved", framework::App::KEY_NONE, [](GameApp& app) { app.mouseMove(300, 100); }},
		{"the wheel turned", framework::App::KEY_NONE, [](GameApp& app) { app.mouseWheel(-1); }}};
	for (const auto& p : presses)
	{
		SCOPED_TRACE(p.name);
		std::filesystem::remove(docs() + "settings.lua");
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, AUTHORS_LEVEL)));
		const gametest::LevelServerNamed named(server.url("/day"));
		start();
		run("intros = 0 local video = playVideo playVideo = function(...) intros = intros + 1 return video(...) end");
		recordDrawnTexts();
		ASSERT_NE(-1, framesUntil("_G.table.concat(drawn, ' '):find('LOADING') ~= nil", 60))
			<< "the demo did not start loading by itself";
		if (p.key == framework::App::KEY_NONE)
		{
			p.meanwhile(*app);
			frames(1);
			host()->joinLoads(false);
			frames(2);
			ASSERT_NE(nullptr, host()->getBody("crown")) << "the level of the day was not built";
			// The level is the demo's: it throws by itself, and the newcomer has seen no intro.
			EXPECT_NE(-1, framesUntil("objects.world.ball_1 ~= nil", 60)) << "the demo did not play the level";
			EXPECT_TRUE(isTrue("intros == 0 and settings.introSeen == nil"));
			app.reset();
			removeSavedCopies();
			continue;
		}
		if (p.key == framework::App::KEY_LBUTTON)
			app->mouseMove(300, 100);
		press(p.key);
		host()->joinLoads(false);
		frames(2);
		ASSERT_NE(nullptr, host()->getBody("crown")) << "the level of the day was not built";
		EXPECT_TRUE(isTrue("intros == 1 and settings.introSeen == true"));
		// The level is the player's: the game does not throw.
		frames(100);
		EXPECT_EQ(nullptr, host()->getBody("ball_1")) << "the game threw in the player's level";
		app.reset();
		removeSavedCopies();
	}
}
