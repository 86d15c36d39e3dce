// Levels the demo did not ship: a level of its data it cannot build, and the level of
// the day from a level server on the loopback, as a player and its author meet them.
#include "support/DebugCapture.h"
#include "support/DemoFixture.h"

#include <support/LoopbackHttpServer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The level of the day as an author writes it, in plain text.
const std::string AUTHORS_LEVEL = "theme = 'meadow'\njoints = {}\nworld = {\n"
	"  left = { name = 'left', definition = 'wood_pillar', x = 16, y = -1.5, angle = 0 },\n"
	"  right = { name = 'right', definition = 'wood_pillar', x = 20, y = -1.5, angle = 0 },\n"
	"  top = { name = 'top', definition = 'wood_plank', x = 18, y = -3.25, angle = 0 },\n"
	"  crown = { name = 'crown', definition = 'stone_box', x = 18, y = -4.5, angle = 0 },\n"
	"}\n";

/** The author's level with one thing of it replaced. */
std::string authorsLevelWith(const std::string& what, const std::string& by)
{
	std::string level = AUTHORS_LEVEL;
	const size_t at = level.find(what);
	return at == std::string::npos ? "" : level.replace(at, what.size(), by);
}

/** The level author's reference, docs/levels.md. */
std::string authorsReference()
{
	// ZO_TEST_DATA_DIR names tests/game/data of the source tree, a folder the game's tests
	// do not need; the reference is docs/levels.md of the same tree.
	const std::filesystem::path top = std::filesystem::path(ZO_TEST_DATA_DIR).parent_path().parent_path().parent_path();
	std::ifstream in(top / "docs/levels.md");
	return {std::istreambuf_iterator<char>(in), {}};
}

/** The text of the reference's example level, or empty where it has none. */
std::string exampleLevel(const std::string& reference)
{
	const size_t section = reference.find("\n## An example level\n");
	const std::string fence = "```lua\n";
	const size_t begin = section == std::string::npos ? section : reference.find(fence, section);
	const size_t end = begin == std::string::npos ? begin : reference.find("```\n", begin + fence.size());
	return end == std::string::npos ? "" : reference.substr(begin + fence.size(), end - begin - fence.size());
}

} // namespace

class LevelOfTheDayTest : public gametest::DemoFixture
{
protected:
	/** What the author reads of a level of the day: the screen, and the lines on it in the debug output. */
	struct Told
	{
		std::string screen;
		/** The demo's lines on the level ("The level daily …") and the game's on its joints ("Joint …"). */
		std::vector<std::string> lines;
	};

	/**
	 * Starts the demo on the title screen with a level server named, which serves its
	 * level of the day; recordDrawnTexts() is on. The server is the caller's, to outlive
	 * the app.
	 */
	void startWithServer(testsupport::LoopbackHttpServer& server)
	{
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		const gametest::LevelServerNamed named(server.url("/day"));
		writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
		start();
		frames(2);
		recordDrawnTexts();
	}

	/** Serves level as the level of the day, picks it from the menu and tells what the author reads. */
	Told pickServed(testsupport::LoopbackHttpServer& server, const std::string& level)
	{
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), level)));
		gametest::DebugCapture debug;
		chooseFromMenu(4);
		host()->joinLoads(false);
		frames(2);
		Told told;
		told.screen = nextFrameTexts();
		std::istringstream lines(debug.text());
		for (std::string line; std::getline(lines, line);)
		{
			if (line.rfind("The level daily ", 0) == 0 || line.rfind("Joint ", 0) == 0)
				told.lines.push_back(line);
		}
		// A level that builds is kept as the day's copy, which the next pick would play.
		removeSavedCopies();
		return told;
	}
};

TEST_F(LevelOfTheDayTest, ALevelThatCannotBeBuiltIsReportedAndTheFirstLevelPlayed)
{
	namespace fs = std::filesystem;
	const fs::path shipped = fs::path(ZO_GAME_DATA) / "data_iphone";
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	std::ifstream in(shipped / "levels/level2.lua", std::ios::binary);
	const std::string level2 = gametest::decrypted(contentKey, std::string(std::istreambuf_iterator<char>(in), {}));
	ASSERT_NE(std::string::npos, level2.find("joints = {")) << level2;

	// The second level of a copy of the demo's data, with one wrong value added at its end.
	struct Case { const char* name; const char* wrong; };
	const Case cases[] = {
		{"joints that are not a table", "joints = 5"},
		{"a joint to no body", "joints = { j = { name = 'j', type = 2, end1 = 'beam', end2 = 'nobody', x1 = 0, "
			"y1 = 0, x2 = 0, y2 = 0 } }"},
		{"a position that is not a number", "world.beam.x = 'left'"},
		// The world's solver made NaN of a lever this long, and the step never returned.
		{"a joint anchor far away", "joints = { j = { name = 'j', type = 1, end1 = 'beam', end2 = 'swing', "
			"coordType = 2, x1 = 0, y1 = 0, x2 = 1e30, y2 = 0 } }"},
		{"a position far away", "world.beam.x = -1e30"},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const fs::path data = copyOfDemoData("data" + std::to_string(++n));
		folder.write(fs::relative(data / "data_iphone/levels/level2.lua", folder.path()).string(),
			gametest::encrypted(contentKey, level2 + "\n" + c.wrong + "\n"));
		writeDocument("settings.lua", "level = 2\nintroSeen = true\n");

		// The demo's report goes to the debug output.
		setenv("ZO_DEBUG", "1", 1);
		testing::internal::CaptureStderr();
		try
		{
			start(data.string());
			frames(2);
			app->mouseMove(100, 200);
			press(framework::App::KEY_LBUTTON);
			frames(5);
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << e.getMessage().format().c_str();
		}
		const std::string debug = testing::internal::GetCapturedStderr();
		unsetenv("ZO_DEBUG");
		ASSERT_TRUE(app && host());
		EXPECT_NE(std::string::npos, debug.find("The level level2 could not be built")) << debug;
		// The first level from its file.
		EXPECT_EQ(nullptr, host()->getBody("swing"));
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
		EXPECT_TRUE(isTrue("objects.world.light_plank_1 ~= nil and objects.world.light_plank_1.definition == 'light_plank'"));
		EXPECT_TRUE(isTrue("settings.level == 1"));
		app.reset();
	}
}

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
		// The demo asks for the level of the day by itself after a second.
		frames(40);
		host()->joinLoads(false);
		frames(2);
		recordDrawnTexts();
		const std::string screen = nextFrameTexts();
		const std::string printed = debug.text();

		EXPECT_NE(std::string::npos, screen.find(c.screen)) << screen;
		run("result = _G.os.date('!%Y-%m-%d')");
		const std::string query = base + "?date=" + host()->getString("result").c_str() + "&version=1.1.1";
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

TEST_F(LevelOfTheDayTest, ALevelsStaticsPastTheDepthAreLeftOutAndTheRestPlays)
{
	// Twenty stone beams at one spot with a wooden box on them, and sixty beams turned
	// about one point: the level is built with sixteen beams of the stack and forty-eight
	// of the turned ones, each block left out named in the debug output, and plays on.
	// The box hangs on a rod from every beam of the stack: the rods of the beams left out
	// go with them, and the other sixteen are made.
	std::string joints = "joints = {\n";
	for (int i = 0; i < 20; ++i)
		joints += "{ name = 'r" + std::to_string(i) + "', type = 1, end1 = 's" + std::to_string(i) +
			"', end2 = 'box', frequency = 0 },\n";
	std::string world = joints + "}\nworld = { box = { definition = 'wood_box', x = 19, y = -5.5 },\n";
	for (int i = 0; i < 20; ++i)
		world += "s" + std::to_string(i) + " = { definition = 'stone_beam', x = 19, y = -4.25 },\n";
	for (int i = 0; i < 60; ++i)
	{
		const double angle = 3.14159265 * i / 60.0;
		world += "t" + std::to_string(i) + " = { definition = 'stone_beam', x = " +
			std::to_string(30.0 + 1.9 * std::cos(angle)) + ", y = " + std::to_string(-10.0 + 1.9 * std::sin(angle)) +
			", angle = " + std::to_string(angle) + " },\n";
	}
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	copyOfDemoData("stacked");
	folder.write("stacked/data_iphone/levels/level1.lua", gametest::encrypted(contentKey, world + "}\n"));
	gametest::DebugCapture debug;
	startOnLevel(1, folder.file("stacked"));
	frames(30);
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("Built level level1 with 16 joints")) << printed;
	const std::regex rodLeftOut("(?:^|\n)The level level1 leaves out joint r([0-9]+): its block s\\1 is left out(?=\n)");
	EXPECT_EQ(4, std::distance(std::sregex_iterator(printed.begin(), printed.end(), rodLeftOut), std::sregex_iterator()))
		<< printed;
	// The game says why once; the demo's own line, naming the level, repeats it.
	const std::regex stackLeftOut("(?:^|\n)Static object s[0-9]+ at \\(19, -4.25\\) is left out: 16 static objects stand at its "
								  "centre already(?=\n)");
	EXPECT_EQ(4, std::distance(std::sregex_iterator(printed.begin(), printed.end(), stackLeftOut), std::sregex_iterator()))
		<< printed;
	const std::regex fanLeftOut("(?:^|\n)Static object t[0-9]+ at \\([-0-9.]+, [-0-9.]+\\) is (left out|not turned): the bounds "
								"of 48 static objects meet at a point of its own already(?=\n)");
	EXPECT_EQ(12, std::distance(std::sregex_iterator(printed.begin(), printed.end(), fanLeftOut), std::sregex_iterator()))
		<< printed;
	for (const auto& kept : {std::make_pair('s', 16), std::make_pair('t', 48)})
	{
		const std::string first(1, kept.first);
		EXPECT_TRUE(isTrue("(function() local n = 0 for name in _G.pairs(objects.world) do if name:sub(1, 1) == '" + first +
			"' then n = n + 1 end end return n end)() == " + std::to_string(kept.second)));
		int bodies = 0;
		for (int i = 0; i < 60; ++i)
			bodies += host()->getBody((first + std::to_string(i)).c_str()) ? 1 : 0;
		EXPECT_EQ(kept.second, bodies) << first;
	}
	EXPECT_NE(nullptr, host()->getBody("box"));
	EXPECT_NE(nullptr, host()->getBody("ground"));
	app.reset();
}

// A world written as a list: its objects are named by their numbers as text, and joints
// may name them by either.
TEST_F(LevelOfTheDayTest, AWorldWrittenAsAListNamesItsObjectsByTheirNumbersAsText)
{
	// What is made: each object's name, the kind of the name and its definition.
	struct Case
	{
		const char* name;
		const char* level;
		const char* objects;
		const char* leftOut;
		const char* tied1 = "1";
		const char* tied2 = "2";
	};
	const Case cases[] = {
		{"a list", "world = { { definition = 'wood_box', x = 20, y = -1.15 }, "
			"{ definition = 'light_box', x = 24, y = -1.15 } }\n"
			"joints = { { name = 'rod', type = 1, end1 = 1, end2 = '2', frequency = 0 } }\n",
			"string:1 wood_box, string:2 light_box, string:ground ground", nullptr},
		// The entry under the text "1" holds the name, and the rod ties it; the list's
		// first entry is left out, and the author told which and what to write.
		{"a list beside names", "world = { { definition = 'wood_box', x = 20, y = -1.15 }, "
			"{ definition = 'light_box', x = 24, y = -1.15 }, ['1'] = { definition = 'stone_box', x = 16, y = -1.15 }, "
			"box = { definition = 'wood_box', x = 28, y = -1.15 } }\n"
			"joints = { { name = 'rod', type = 1, end1 = 1, end2 = 2, frequency = 0 } }\n",
			"string:1 stone_box, string:2 light_box, string:box wood_box, string:ground ground",
			"The level daily leaves out [1]: The list's entry 1 has the name of the entry \"1\": "
			"give one of the two another key\n"},
		// Numbers whose text, to tostring's 14 digits, is the same: each names its object
		// with the digits that tell it from the other, and a joint ties them by the numbers.
		{"numbers that print alike", "world = { [0.3] = { definition = 'wood_box', x = 20, y = -1.15 }, "
			"[0.30000000000000004] = { definition = 'light_box', x = 24, y = -1.15 }, "
			"c = { definition = 'stone_box', x = 28, y = -1.15 } }\n"
			"joints = { { name = 'rod', type = 1, end1 = 0.3, end2 = 0.30000000000000004, frequency = 0 } }\n",
			"string:0.3 wood_box, string:0.30000000000000004 light_box, string:c stone_box, string:ground ground",
			nullptr, "0.3", "0.30000000000000004"},
		{"numbers past 2^53 that print alike", "world = { [2^53] = { definition = 'wood_box', x = 20, y = -1.15 }, "
			"[2^53 + 2] = { definition = 'light_box', x = 24, y = -1.15 } }\n"
			"joints = { { name = 'rod', type = 1, end1 = 2^53, end2 = '9007199254740994', frequency = 0 } }\n",
			"string:9007199254740992 wood_box, string:9007199254740994 light_box, string:ground ground", nullptr,
			"9007199254740992", "9007199254740994"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		gametest::DebugCapture debug;
		startLevelOfTheDay(c.level);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("Built level daily with 1 joints")) << printed;
		EXPECT_EQ(c.leftOut != nullptr, printed.find("leaves out") != std::string::npos) << printed;
		if (c.leftOut)
		{
			EXPECT_NE(std::string::npos, printed.find(c.leftOut)) << printed;
		}
		run("local names = {} for name in _G.pairs(objects.world) do names[#names + 1] = name end "
			"_G.table.sort(names) for i, name in _G.ipairs(names) do "
			"names[i] = _G.type(name) .. ':' .. name .. ' ' .. _G.tostring(objects.world[name].definition) end "
			"made = _G.table.concat(names, ', ')");
		EXPECT_EQ(c.objects, std::string(host()->getString("made").c_str()));
		EXPECT_EQ(1, jointsOf(c.tied1));
		EXPECT_EQ(1, jointsOf(c.tied2));
		app.reset();
		removeSavedCopies();
	}
}

// Every line the author reads names a number key by the digits that tell it from every
// other number, as its object is named, and writes a key as Lua does: the text key "1"
// quoted, the number key 1 in brackets. Numbers that print alike to tostring's 14 digits
// are each their own key: in the world's entries, in the names joints take from their
// keys, in the blocks a joint's ends name.
TEST_F(LevelOfTheDayTest, EveryLineTheAuthorReadsNamesANumberKeyWhole)
{
	const std::string twoBoxes = "c = { definition = 'stone_box', x = 28, y = -1.15 }, "
		"d = { definition = 'wood_box', x = 32, y = -1.15 }";
	struct Case
	{
		const char* name;
		std::string level;
		/** The lines of the debug output on what the level leaves out or leaves without a name, in order. */
		std::vector<std::string> told;
		/** The objects made, by name, the ground among them. */
		const char* objects;
		/** The joints made, as objects.joints mirrors them: each name quoted. */
		const char* joints;
		int built;
	};
	const Case cases[] = {
		{"a joint ties a block left out whose number prints as another's",
			"world = { [0.3] = { definition = 'wood_box', x = 20, y = -1.15 }, "
			"[0.30000000000000004] = { definition = 'nonesuch', x = 24, y = -1.15 }, " + twoBoxes + " }\n"
			"joints = { rod = { type = 1, end1 = 0.30000000000000004, end2 = 'c', frequency = 0 } }\n",
			{"The level daily leaves out 0.30000000000000004: Unknown block definition: nonesuch",
				"The level daily leaves out joint rod: its block 0.30000000000000004 is left out"},
			"0.3 c d ground", "", 0},
		{"a joint ties a block whose number prints as one left out",
			"world = { [0.3] = { definition = 'nonesuch', x = 20, y = -1.15 }, "
			"[0.30000000000000004] = { definition = 'wood_box', x = 24, y = -1.15 }, " + twoBoxes + " }\n"
			"joints = { rod = { type = 1, end1 = 'c', end2 = 0.30000000000000004, frequency = 0 } }\n",
			{"The level daily leaves out 0.3: Unknown block definition: nonesuch"}, "0.30000000000000004 c d ground",
			"\"rod\"", 1},
		{"a number key beside the text its number prints as",
			"world = { [0.30000000000000004] = { definition = 'wood_box', x = 20, y = -1.15 }, "
			"['0.3'] = { definition = 'light_box', x = 24, y = -1.15 } }\n",
			{}, "0.3 0.30000000000000004 ground", "", 0},
		{"a number key beside the text of its own digits",
			"world = { [0.30000000000000004] = { definition = 'wood_box', x = 20, y = -1.15 }, "
			"['0.30000000000000004'] = { definition = 'light_box', x = 24, y = -1.15 } }\n",
			{"The level daily leaves out [0.30000000000000004]: The list's entry 0.30000000000000004 has the name "
			 "of the entry \"0.30000000000000004\": give one of the two another key"},
			"0.30000000000000004 ground", "", 0},
		{"joints without a name under numbers that print alike",
			"world = { " + twoBoxes + " }\n"
			"joints = { [0.3] = { type = 1, end1 = 'c', end2 = 'd', frequency = 0 }, "
			"[0.30000000000000004] = { type = 1, end1 = 'd', end2 = 'c', frequency = 0 } }\n",
			{}, "c d ground", "\"0.3\" \"0.30000000000000004\"", 2},
		{"joints without a name under the number 1 and the text \"1\"",
			"world = { " + twoBoxes + " }\n"
			"joints = { [1] = { type = 1, end1 = 'c', end2 = 'd', frequency = 0 }, "
			"['1'] = { type = 1, end1 = 'd', end2 = 'c', frequency = 0 } }\n",
			{"The level daily gives joint [1] no name, and another of its joints claims \"1\" too: give it a name of "
			 "its own",
				"The level daily gives joint [\"1\"] no name, and another of its joints claims \"1\" too: give it a "
				"name of its own"},
			"c d ground", "\"\"", 2},
		{"joints under the number 1 and the text \"1\" tie a block left out",
			"world = { " + twoBoxes + ", e = { definition = 'nonesuch', x = 36, y = -1.15 } }\n"
			"joints = { [1] = { type = 1, end1 = 'c', end2 = 'e', frequency = 0 }, "
			"['1'] = { type = 1, end1 = 'e', end2 = 'd', frequency = 0 } }\n",
			{"The level daily leaves out e: Unknown block definition: nonesuch",
				"The level daily leaves out joint [1]: its block e is left out",
				"The level daily leaves out joint [\"1\"]: its block e is left out"},
			"c d ground", "", 0},
	};
	const std::string madeNames = "local function names(t, form) local list = {} for name in _G.pairs(t) do "
		"list[#list + 1] = _G.string.format(form, name) end _G.table.sort(list) return _G.table.concat(list, ' ') end "
		"made = names(objects.world, '%s') tied = names(objects.joints, '%q')";
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		gametest::DebugCapture debug;
		startLevelOfTheDay(c.level);
		const std::string printed = debug.text();
		std::vector<std::string> told;
		std::istringstream lines(printed);
		for (std::string line; std::getline(lines, line);)
		{
			if (line.find(" leaves out ") != std::string::npos || line.find(" no name") != std::string::npos)
				told.push_back(line);
		}
		EXPECT_EQ(c.told, told) << printed;
		EXPECT_NE(std::string::npos, printed.find("Built level daily with " + std::to_string(c.built) + " joints\n"))
			<< printed;
		run(madeNames);
		EXPECT_EQ(c.objects, std::string(host()->getString("made").c_str()));
		EXPECT_EQ(c.joints, std::string(host()->getString("tied").c_str()));
		app.reset();
		removeSavedCopies();
	}
}

// Joints without a name, each made under its key: each is mirrored in objects.joints,
// and the level saved with Escape and played again from the menu keeps them all. A key
// that another joint holds as its name is left to that joint.
TEST_F(LevelOfTheDayTest, JointsWithoutANameAreNamedByTheirKeysAndTheSavedLevelKeepsThem)
{
	const std::string world = "world = { a = { definition = 'wood_box', x = 16, y = -1.15 }, "
		"b = { definition = 'light_box', x = 20, y = -1.15 }, c = { definition = 'stone_box', x = 24, y = -1.15 } }\n";
	// What objects.joints mirrors: each name, the kind of the name and the objects it ties.
	struct Case
	{
		const char* name;
		const char* joints;
		int made;
		const char* mirrored;
		std::map<std::string, int> ties;
		const char* told;
	};
	const Case cases[] = {
		{"a list and a key", "joints = { { type = 1, end1 = 'a', end2 = 'b', frequency = 0 }, "
			"{ type = 1, end1 = 'b', end2 = 'c', frequency = 0 }, rod = { type = 1, end1 = 'a', end2 = 'c', frequency = 0 } }\n",
			3, "string:1 a-b, string:2 b-c, string:rod a-c", {{"a", 2}, {"b", 2}, {"c", 2}}, nullptr},
		{"a key another joint names", "joints = { a = { type = 1, end1 = 'a', end2 = 'b', frequency = 0 }, "
			"b = { name = 'a', type = 1, end1 = 'b', end2 = 'c', frequency = 0 } }\n",
			2, "string: a-b, string:a b-c", {{"a", 1}, {"b", 2}, {"c", 1}},
			"The level daily gives joint a no name, and another of its joints claims \"a\" too: give it a name of its own\n"},
	};
	const std::string mirrored = "local names = {} for name in _G.pairs(objects.joints) do names[#names + 1] = name end "
		"_G.table.sort(names) for i, name in _G.ipairs(names) do local joint = objects.joints[name] "
		"names[i] = _G.type(name) .. ':' .. name .. ' ' .. _G.tostring(joint.end1) .. '-' .. _G.tostring(joint.end2) end "
		"made = _G.table.concat(names, ', ')";
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		gametest::DebugCapture debug;
		startLevelOfTheDay(world + c.joints);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("Built level daily with " + std::to_string(c.made) + " joints"))
			<< printed;
		EXPECT_EQ(c.told != nullptr, printed.find("no name") != std::string::npos) << printed;
		if (c.told)
		{
			EXPECT_NE(std::string::npos, printed.find(c.told)) << printed;
		}
		// As the level of the day is built, then saved with Escape and played again from the menu.
		for (const char* when : {"built", "saved and played again"})
		{
			SCOPED_TRACE(when);
			if (std::string(when) != "built")
			{
				frames(10);
				press(framework::App::KEY_ESCAPE);
				chooseFromMenu(3);
				ASSERT_TRUE(isTrue("settings.level == 3"));
			}
			run(mirrored);
			EXPECT_EQ(c.mirrored, std::string(host()->getString("made").c_str()));
			for (const auto& [object, count] : c.ties)
				EXPECT_EQ(count, jointsOf(object.c_str())) << object;
		}
		app.reset();
		removeSavedCopies();
	}
}

// Every line the author reads names a joint as the other lines do, by its name or else by
// its key as Lua writes it in a table: the line that stops the build too, and those of a
// joint whose name another joint claims. Each is one line: a line break or another
// control character in a key or a name is written as Lua escapes it, an empty text key
// is [""] and an infinite number key [1/0].
TEST_F(LevelOfTheDayTest, EveryLineTheAuthorReadsNamesAJointOrAKeyAsTheLevelWritesItOnALineOfItsOwn)
{
	const std::string twoBoxes = "world = { c = { definition = 'stone_box', x = 28, y = -1.15 }, "
		"d = { definition = 'wood_box', x = 32, y = -1.15 } }\n";
	const std::string notBuilt = "The level daily could not be built: ";
	const std::string noName = " no name, and another of its joints claims \"1\" too: give it a name of its own";
	struct Case
	{
		const char* name;
		std::string level;
		std::vector<std::string> lines;
		std::string screen;
	};
	const Case cases[] = {
		{"a number key", twoBoxes + "joints = { [1] = { type = 9, end1 = 'c', end2 = 'd' } }\n",
			{notBuilt + "Joint [1] has unknown type 9"}, "Level not built: Joint [1] has unknown type 9"},
		{"a text key of the same text", twoBoxes + "joints = { ['1'] = { type = 9, end1 = 'c', end2 = 'd' } }\n",
			{notBuilt + R"(Joint ["1"] has unknown type 9)"}, R"(Level not built: Joint ["1"] has unknown type 9)"},
		{"a reserved word", twoBoxes + "joints = { ['end'] = { type = 1, end1 = 'c', end2 = 'nobody' } }\n",
			{notBuilt + R"(Joint ["end"] names no object nobody)"},
			R"(Level not built: Joint ["end"] names no object nobody)"},
		{"text with a space", twoBoxes + "joints = { ['a b'] = { type = 9, end1 = 'c', end2 = 'd' } }\n",
			{notBuilt + R"(Joint ["a b"] has unknown type 9)"}, R"(Level not built: Joint ["a b"] has unknown type 9)"},
		{"a number that prints as another",
			twoBoxes + "joints = { [0.30000000000000004] = { type = 3, end1 = 'c', end2 = 'd', x1 = 1e6 } }\n",
			{notBuilt + "x1 of joint [0.30000000000000004] is not a number from -100000 to 100000"},
			"Level not built: x1 of joint [0.30000000000000004] is not a number from -100000 to 100000"},
		{"the text of that number",
			twoBoxes + "joints = { ['0.30000000000000004'] = { type = 3, end1 = 'c', end2 = 'd', x1 = 1e6 } }\n",
			{notBuilt + R"(x1 of joint ["0.30000000000000004"] is not a number from -100000 to 100000)"},
			R"(Level not built: x1 of joint ["0.30000000000000004"] is not a number from -100000 to 100000)"},
		// Neither takes the name "1": the one the build stops at is named by its key all the same.
		{"a number key and its text, neither named",
			twoBoxes + "joints = { [1] = { type = 1, end1 = 'c', end2 = 'd' }, "
			"['1'] = { type = 9, end1 = 'd', end2 = 'c' } }\n",
			{"The level daily gives joint [1]" + noName, R"(The level daily gives joint ["1"])" + noName,
				notBuilt + R"(Joint ["1"] has unknown type 9)"},
			R"(Level not built: Joint ["1"] has unknown type 9)"},
		{"a line break in a joint's key", twoBoxes + "joints = { ['x\\ny'] = { type = 9, end1 = 'c', end2 = 'd' } }\n",
			{notBuilt + R"(Joint ["x\ny"] has unknown type 9)"}, R"(Level not built: Joint ["x\ny"] has unknown type 9)"},
		{"a line break in the object a joint names",
			twoBoxes + "joints = { rod = { type = 1, end1 = 'c', end2 = 'x\\ny' } }\n",
			{notBuilt + R"(Joint rod names no object ["x\ny"])"},
			R"(Level not built: Joint rod names no object ["x\ny"])"},
		{"a line break in a block's key",
			"world = { ['x\\ny'] = { definition = 'wood_box', x = 1e6, y = -1.15 } }\n",
			{notBuilt + R"(x of object ["x\ny"] is not a number from -100000 to 100000)"},
			R"(Level not built: x of object ["x\ny"] is not a number from -100000 to 100000)"},
		// A level that builds, with a line for each block and joint left out, each joint
		// left without a name, and the pin the world cannot hold.
		{"the lines of a level that builds",
			"world = {\n"
			"  a = { definition = 'wood_box', x = 20, y = -1.15 }, b = { definition = 'wood_box', x = 22, y = -1.15 },\n"
			"  c = { definition = 'wood_box', x = 26, y = -1.15 }, e = { definition = 'nonesuch', x = 30, y = -1.15 },\n"
			"  ['x\\ny'] = { definition = 'nonesuch', x = 31, y = -1.15 },\n"
			"  [''] = { definition = 'nonesuch', x = 32, y = -1.15 },\n"
			"  [1/0] = { definition = 'wood_box', x = 33, y = -1.15 }, inf = { definition = 'wood_box', x = 34, y = -1.15 },\n"
			"  [-1/0] = { definition = 'wood_box', x = 35, y = -1.15 },\n"
			"  ['-inf'] = { definition = 'wood_box', x = 36, y = -1.15 },\n"
			"}\n"
			"joints = {\n"
			// (1, 16.3) on a 2 x 2 box lies 20 radii of gyration from it and from the box to its right.
			"  [1] = { type = 3, end1 = 'a', end2 = 'b', x1 = 1, y1 = 16.3 },\n"
			"  ['1'] = { type = 3, end1 = 'b', end2 = 'c', x1 = 2, y1 = 0 },\n"
			"  [1/0] = { type = 1, end1 = 'a', end2 = 'e' }, [-1/0] = { type = 1, end1 = 'a', end2 = 'e' },\n"
			"  ['end'] = { type = 1, end1 = 'a', end2 = 'e' }, ['a b'] = { type = 1, end1 = 'a', end2 = 'e' },\n"
			"  ['1a'] = { type = 1, end1 = 'a', end2 = 'e' }, ['say \"hi\"'] = { type = 1, end1 = 'a', end2 = 'e' },\n"
			"  rod = { type = 1, end1 = 'e', end2 = 'a' }, tie = { type = 1, end1 = 'a', end2 = 'x\\ny' },\n"
			"  ['q\\nr'] = { type = 1, end1 = 'a', end2 = 'c', frequency = 0 },\n"
			"  named = { name = 'q\\nr', type = 1, end1 = 'b', end2 = 'c', frequency = 0 },\n"
			"}\n",
			{
				R"(The level daily leaves out [""]: Unknown block definition: nonesuch)",
				R"(The level daily leaves out ["x\ny"]: Unknown block definition: nonesuch)",
				R"(The level daily leaves out [-1/0]: The list's entry -inf has the name of the entry "-inf": give one )"
				"of the two another key",
				R"(The level daily leaves out [1/0]: The list's entry inf has the name of the entry "inf": give one of )"
				"the two another key",
				"The level daily leaves out e: Unknown block definition: nonesuch",
				"The level daily leaves out joint [-1/0]: its block e is left out",
				"The level daily gives joint [1]" + noName,
				"Joint [1] is left out: its point lies 20 radii of gyration from both of its bodies, beyond the 15.5 at "
				"which the world holds a pin between two bodies that turn",
				"The level daily leaves out joint [1/0]: its block e is left out",
				R"(The level daily gives joint ["1"])" + noName,
				R"(The level daily leaves out joint ["1a"]: its block e is left out)",
				R"(The level daily leaves out joint ["a b"]: its block e is left out)",
				R"(The level daily leaves out joint ["end"]: its block e is left out)",
				R"(The level daily gives joint ["q\nr"] no name, and another of its joints claims "q\nr" too: give it )"
				"a name of its own",
				"The level daily leaves out joint rod: its block e is left out",
				R"(The level daily leaves out joint ["say \"hi\""]: its block e is left out)",
				R"(The level daily leaves out joint tie: its block ["x\ny"] is left out)",
			},
			R"(5 blocks left out. [""]: Unknown block definition: nonesuch)"},
	};
	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Told told = pickServed(server, c.level);
		EXPECT_EQ(c.lines, told.lines);
		EXPECT_NE(std::string::npos, told.screen.find(c.screen)) << told.screen;
	}
	app.reset();
}

// A value that is no number where the level needs one stops the build as a number out of
// bounds does, and the line names the object or joint and the key: not the line of a
// script's call of the wrong type, which names neither.
TEST_F(LevelOfTheDayTest, AValueThatIsNoNumberWhereTheLevelNeedsOneIsNamedByItsObjectAndKey)
{
	const std::string world = "world = { crown = { definition = 'stone_box', x = 20, y = -1.15 }, "
		"top = { definition = 'wood_box', x = 24, y = -1.15 } }\n";
	struct Case
	{
		const char* name;
		std::string level;
		std::string line;
	};
	const Case cases[] = {
		{"a position in quotes", authorsLevelWith("x = 18, y = -4.5", "x = '18', y = -4.5"),
			"x of object crown is not a number from -100000 to 100000"},
		{"a position left out", authorsLevelWith("x = 18, y = -4.5", "x = 18"),
			"y of object crown is not a number from -100000 to 100000"},
		{"an angle that is text", authorsLevelWith("x = 18, y = -4.5, angle = 0", "x = 18, y = -4.5, angle = 'flat'"),
			"angle of object crown is not a finite number"},
		{"a strength that is text", authorsLevelWith("x = 18, y = -4.5", "x = 18, y = -4.5, strength = '12'"),
			"strength of object crown is not a number"},
		{"a joint's point in quotes", world + "joints = { rod = { type = 3, end1 = 'crown', end2 = 'top', x1 = '1' } }\n",
			"x1 of joint rod is not a number from -100000 to 100000"},
		{"a spring's frequency that is text",
			world + "joints = { rod = { type = 1, end1 = 'crown', end2 = 'top', frequency = 'high' } }\n",
			"frequency of joint rod is not a finite number"},
		{"a motor's speed that is text",
			world + "joints = { rod = { type = 3, end1 = 'crown', end2 = 'top', motorSpeed = 'fast' } }\n",
			"motorSpeed of joint rod is not a number from -10000 to 10000"},
		{"an axis in quotes",
			world + "joints = { rod = { type = 4, end1 = 'crown', end2 = 'top', worldAxisX = 0, worldAxisY = '1' } }\n",
			"worldAxisY of joint rod is not a number from -100000 to 100000"},
		{"a distance joint of coordType 1", world + "joints = { rod = { type = 1, end1 = 'crown', end2 = 'top', "
			"coordType = 1, x1 = 20, y1 = -1, x2 = 24, y2 = -1 } }\n",
			"coordType of joint rod is 1, which a level cannot use"},
		{"a coordType that is text",
			world + "joints = { rod = { type = 1, end1 = 'crown', end2 = 'top', coordType = 'two' } }\n",
			"coordType of joint rod is not a finite number"},
		{"a type in quotes", world + "joints = { rod = { type = '1', end1 = 'crown', end2 = 'top' } }\n",
			R"(Joint rod has unknown type "1")"},
		{"a joint that is no table", world + "joints = { rod = 5 }\n", "Joint rod is a number, not a table"},
	};
	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_FALSE(c.level.empty());
		const Told told = pickServed(server, c.level);
		EXPECT_EQ(std::vector<std::string>{"The level daily could not be built: " + c.line}, told.lines);
		EXPECT_NE(std::string::npos, told.screen.find("Level not built: " + c.line)) << told.screen;
		// The first level is played instead.
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
	}
	app.reset();
}

// Whether a joint's objects still collide with each other survives Escape's save, for
// every kind of joint: a distance joint's mirror holds it as the number 1 or 0, and the
// save writes the boolean the joint is made from.
TEST_F(LevelOfTheDayTest, EachJointKeepsWhetherItsObjectsCollideThroughTheSave)
{
	std::string world = "world = {\n";
	std::string joints = "joints = {\n";
	const char* kinds[] = {"type = 1, frequency = 0", "type = 2", "type = 3", "type = 4, worldAxisX = 1"};
	std::map<std::string, bool> collide;
	int n = 0;
	for (const char* kind : kinds)
	{
		for (const bool on : {true, false})
		{
			const std::string a = "a" + std::to_string(n);
			const std::string b = "b" + std::to_string(n);
			const std::string x = std::to_string(8 + 4 * n);
			world += a + " = { definition = 'wood_box', x = " + x + ", y = -1.15 }, " + b +
				" = { definition = 'wood_box', x = " + x + ", y = -3.55 },\n";
			joints += "j" + std::to_string(n) + " = { " + kind + ", end1 = '" + a + "', end2 = '" + b + "'" +
				(on ? ", collideConnected = true" : "") + " },\n";
			collide[a] = on;
			++n;
		}
	}
	startLevelOfTheDay(world + "}\n" + joints + "}\n");
	// 1 where the objects of the joint at name collide, 0 where not, -1 where it has none.
	const auto connected = [this](const std::string& name) {
		b2Body* body = host()->getBody(name.c_str());
		if (!body || !body->GetJointList())
			return -1;
		return body->GetJointList()->joint->GetCollideConnected() ? 1 : 0;
	};
	for (const char* when : {"built", "saved and played again"})
	{
		SCOPED_TRACE(when);
		if (std::string(when) != "built")
		{
			frames(5);
			press(framework::App::KEY_ESCAPE);
			// The level played on keeps its mirrors as the game wrote them.
			EXPECT_TRUE(isTrue("objects.joints.j0.collideConnected == 1 and objects.joints.j1.collideConnected == 0"));
			chooseFromMenu(3);
			ASSERT_TRUE(isTrue("settings.level == 3"));
		}
		for (const auto& [name, on] : collide)
			EXPECT_EQ(on ? 1 : 0, connected(name)) << name;
	}
	app.reset();
	removeSavedCopies();
}

// The example level of the level author's reference, docs/levels.md, served as the level
// of the day as its author would serve it: it is built whole, its joints hold, the gate
// goes up and down on its motor, and the player throws.
TEST_F(LevelOfTheDayTest, TheExampleLevelOfTheAuthorsReferencePlays)
{
	const std::string level = exampleLevel(authorsReference());
	ASSERT_FALSE(level.empty()) << "no example in the reference";

	gametest::DebugCapture debug;
	startLevelOfTheDay(level);
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("Built level daily with 4 joints")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("leaves out")) << printed;
	EXPECT_EQ(11u, levelObjects().size()) << "its ten objects and the ground";
	ASSERT_EQ(1, jointsOf("gate"));
	ASSERT_EQ(1, jointsOf("bob"));
	ASSERT_EQ(2, jointsOf("link1")) << "the rope's first link hangs from the beam and holds the second";
	ASSERT_EQ(1, jointsOf("link2"));

	// Every object but the gate stands where the level lays it, within a hair, however
	// long it is left alone: the reference's resting heights hold.
	run("laid = {} for name, entry in _G.pairs(loadedObjects.world) do laid[#laid + 1] = "
		"name .. ' ' .. entry.x .. ' ' .. entry.y .. ' ' .. (entry.angle or 0) end laidText = _G.table.concat(laid, ' ')");
	std::map<std::string, Pose> laid;
	std::istringstream words(host()->getString("laidText").c_str());
	for (std::string name; words >> name;)
		words >> laid[name].x >> laid[name].y >> laid[name].angle;
	laid.erase("gate");
	ASSERT_FALSE(laid.empty());

	// The gate rises to its limit, 1.2 radians anticlockwise, and comes down again; the
	// box hangs on its rod, 2.75 units below the beam's underside.
	float highest = 0.f;
	float after = -2.f;
	for (int i = 0; i < 150; ++i)
	{
		frames(1);
		const float angle = host()->getBody("gate")->GetAngle();
		highest = std::min(highest, angle);
		if (highest < -1.1f)
			after = std::max(after, angle);
	}
	EXPECT_NEAR(-1.2f, highest, 0.1f);
	EXPECT_GT(after, -0.2f) << "the gate did not come down";
	const b2Vec2 bob = host()->getBody("bob")->GetPosition();
	EXPECT_NEAR(3.75f, (bob - b2Vec2(26.f, -8.75f)).Length(), 0.05f);
	const std::map<std::string, Pose> standing = poses();
	for (const auto& [name, pose] : laid)
	{
		SCOPED_TRACE(name);
		ASSERT_TRUE(standing.count(name));
		EXPECT_LT(std::hypot(pose.x - standing.at(name).x, pose.y - standing.at(name).y), 0.05f);
		EXPECT_NEAR(0.f, gametest::turn(pose.angle, standing.at(name).angle), 0.01f);
	}
	throwAway();
	EXPECT_NE(nullptr, host()->getBody("ball_1"));
	app.reset();
}

// The reference's example with its house laid without the gaps a resting block keeps,
// each block at y = -h/2 above the one under it: the house settles leaning as the
// reference says, its figures read from the page.
TEST_F(LevelOfTheDayTest, TheExampleHouseLaidWithoutItsGapsLeansAsTheReferenceSays)
{
	const std::string reference = authorsReference();
	std::smatch said;
	ASSERT_TRUE(std::regex_search(reference, said, std::regex("settles within half a second with its pillars leaning "
		"([0-9.]+) and ([0-9.]+) degrees and its stone box ([0-9.]+) units from where it was laid")));
	std::string level = exampleLevel(reference);
	for (const auto& [laid, lower] : {std::make_pair("x = 18.25, y = -1.65", "x = 18.25, y = -1.5"),
			 std::make_pair("x = 21.75, y = -1.65", "x = 21.75, y = -1.5"), std::make_pair("x = 20, y = -3.55", "x = 20, y = -3.25"),
			 std::make_pair("x = 20, y = -4.95", "x = 20, y = -4.5")})
	{
		const size_t at = level.find(laid);
		ASSERT_NE(std::string::npos, at) << laid;
		level.replace(at, std::string(laid).size(), lower);
	}
	startLevelOfTheDay(level);
	// Half a second of steps from the first.
	frames(13);
	for (const char* name : {"left", "right", "top", "crown"})
	{
		ASSERT_NE(nullptr, host()->getBody(name)) << name;
		EXPECT_FALSE(host()->getBody(name)->IsAwake()) << name << " has not settled";
	}
	const float degrees = 180.f / static_cast<float>(M_PI);
	EXPECT_NEAR(std::stof(said[1]), std::fabs(host()->getBody("left")->GetAngle()) * degrees, 0.05f);
	EXPECT_NEAR(std::stof(said[2]), std::fabs(host()->getBody("right")->GetAngle()) * degrees, 0.05f);
	EXPECT_NEAR(std::stof(said[3]), (host()->getBody("crown")->GetPosition() - b2Vec2(20.f, -4.5f)).Length(), 0.005f);
	app.reset();
	removeSavedCopies();
}

// A wheel is round and keeps no skin of its own: it rests 0.09 above what is under it,
// where a box rests 0.15 above. Laid there it stands still; laid at the boxes' 0.15 it
// settles there.
TEST_F(LevelOfTheDayTest, AWheelRestsItsCentre1Point34AboveTheTopUnderIt)
{
	startLevelOfTheDay("world = { ground1 = { definition = 'wheel', x = 10, y = -1.34 }, "
		"ground2 = { definition = 'wheel', x = 14, y = -1.4 }, "
		"plank = { definition = 'wood_plank', x = 22, y = -0.4 }, onPlank = { definition = 'wheel', x = 22, y = -1.99 } }\n");
	frames(30);
	for (const auto& [name, y] : {std::make_pair("ground1", -1.34f), std::make_pair("ground2", -1.34f),
			 std::make_pair("onPlank", -1.99f)})
	{
		ASSERT_NE(nullptr, host()->getBody(name)) << name;
		EXPECT_NEAR(y, host()->getBody(name)->GetPosition().y, 0.002f) << name;
		EXPECT_FALSE(host()->getBody(name)->IsAwake()) << name;
	}
	app.reset();
	removeSavedCopies();
}

// What an author works out a motor from: the blocks' masses (density times area) and
// gravity, 20 units a second squared. The example's gate, a wood_plank of mass 2 turning
// about its end, lifts with a torque above 20 m r = 80 and not below; a lift under a
// light_box (mass 2) rises with a force above 20 m = 40 and not below.
TEST_F(LevelOfTheDayTest, MotorsLiftWhatTheMassesAndGravityOfTheReferenceSay)
{
	std::string level = "world = {\n";
	const std::pair<const char*, float> masses[] = {{"wood_box", 4.f}, {"stone_box", 10.f}, {"light_box", 2.f},
		{"wood_plank", 2.f}, {"wood_pillar", 1.5f}, {"wheel", 4.9f}};
	float x = -24.f;
	for (const auto& [definition, mass] : masses)
	{
		level += std::string(definition) + " = { definition = '" + definition + "', x = " + std::to_string(x) + ", y = -2 },\n";
		x += 3.5f;
	}
	level += "weak_post = { definition = 'stone_post', x = 12, y = -1.5 }, weak_gate = { definition = 'wood_plank', x = 14, y = -3.25 },\n"
		"strong_post = { definition = 'stone_post', x = 20, y = -1.5 }, strong_gate = { definition = 'wood_plank', x = 22, y = -3.25 },\n"
		"weak_beam = { definition = 'stone_beam', x = 30, y = -12 }, weak_load = { definition = 'light_box', x = 30, y = -6 },\n"
		"strong_beam = { definition = 'stone_beam', x = 36, y = -12 }, strong_load = { definition = 'light_box', x = 36, y = -6 },\n"
		"}\njoints = {\n";
	for (const auto& [name, torque] : {std::make_pair("weak", 76), std::make_pair("strong", 84)})
		level += std::string(name) + "_hinge = { type = 3, end1 = '" + name + "_post', end2 = '" + name + "_gate', y1 = -1.5, "
			"motor = true, motorSpeed = -1, maxTorque = " + std::to_string(torque) + ", limit = true, lowerLimit = -1.2, upperLimit = 0 },\n";
	for (const auto& [name, force] : {std::make_pair("weak", 38), std::make_pair("strong", 42)})
		level += std::string(name) + "_lift = { type = 4, end1 = '" + name + "_beam', end2 = '" + name + "_load', worldAxisY = 1, "
			"lowerLimit = -4, upperLimit = 0, motorSpeed = -0.5, backAndForth = false, maxTorque = " + std::to_string(force) + " },\n";
	startLevelOfTheDay(level + "}\n");
	for (const auto& [definition, mass] : masses)
	{
		ASSERT_NE(nullptr, host()->getBody(definition)) << definition;
		EXPECT_NEAR(mass, host()->getBody(definition)->GetMass(), 0.01f) << definition;
	}
	EXPECT_FLOAT_EQ(20.f, host()->getBody("wheel")->GetWorld()->GetGravity().y);
	frames(60);
	EXPECT_NEAR(0.f, host()->getBody("weak_gate")->GetAngle(), 0.01f);
	EXPECT_LT(host()->getBody("strong_gate")->GetAngle(), -0.5f);
	EXPECT_NEAR(-6.f, host()->getBody("weak_load")->GetPosition().y, 0.01f);
	EXPECT_LT(host()->getBody("strong_load")->GetPosition().y, -6.5f);
	app.reset();
	removeSavedCopies();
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

// A pin far from both of two blocks that turn, 20 radii of gyration from each, is left
// out with its reason in the debug output; the level builds the rest and plays.
TEST_F(LevelOfTheDayTest, APinFarFromBothOfItsBlocksIsLeftOutAndTheRestPlays)
{
	// (1, 16.3) on a 2 x 2 box lies 20 radii of gyration (16.33 units) from it and from
	// the box 2 to its right.
	gametest::DebugCapture debug;
	startLevelOfTheDay("world = { a = { definition = 'wood_box', x = 20, y = -1.15 }, "
		"b = { definition = 'wood_box', x = 22, y = -1.15 }, c = { definition = 'wood_box', x = 26, y = -1.15 } }\n"
		"joints = { far = { name = 'far', type = 3, end1 = 'a', end2 = 'b', x1 = 1, y1 = 16.3 }, "
		"near = { name = 'near', type = 3, end1 = 'b', end2 = 'c', x1 = 2, y1 = 0 } }\n");
	frames(30);
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("Joint far is left out: its point lies 20 radii of gyration from both of "
		"its bodies")) << printed;
	EXPECT_NE(std::string::npos, printed.find("Built level daily with 1 joints")) << printed;
	EXPECT_EQ(0, jointsOf("a"));
	EXPECT_EQ(1, jointsOf("c"));
	EXPECT_TRUE(isTrue("objects.joints.far == nil and objects.joints.near ~= nil"));
	app.reset();
	removeSavedCopies();
}
