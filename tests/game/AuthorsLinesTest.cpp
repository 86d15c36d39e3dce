// The lines the author of a level reads, on the screen and in the debug output, are one
// line each: a level that is not built gives its reason alone, without the call stack a
// script's error carries; words from outside (a block's definition, the server's answer,
// the level's text that the interpreter's words on it quote) are written as Lua writes
// them; and a key the level needs and left out is named as missing, not read as the
// empty name or the number it would stand for.
#include "support/LevelOfTheDayFixture.h"

#include <support/LoopbackHttpServer.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using LevelOfTheDayTest = gametest::LevelOfTheDayFixture;
using gametest::authorsLevelWith;
using namespace std::string_literals;

TEST_F(LevelOfTheDayTest, EveryLineTheAuthorReadsOfALevelNotBuiltOrBuiltWithoutABlockIsOneLine)
{
	const std::string world = "world = { crown = { definition = 'stone_box', x = 20, y = -1.15 }, "
		"top = { definition = 'wood_box', x = 24, y = -1.15 } }\n";
	const std::string notBuilt = "The level daily could not be built: ";
	struct Case
	{
		const char* name;
		std::string level;
		/** The lines of the debug output on the level, in order. */
		std::vector<std::string> lines;
		/** What the screen says of it. */
		std::string screen;
		/** Run in the game before the pick: a fault of the demo's scripts. */
		std::string before = "";
		/** Whether the call stack follows the line: only a fault of the scripts has one. */
		bool stack = false;
	};
	const Case cases[] = {
		{"no world", "joints = {}\n", {notBuilt + "It holds no world"}, "Level not built: It holds no world"},
		{"a world that is a number", "world = 5\n", {notBuilt + "Its world is a number, not a table"},
			"Level not built: Its world is a number, not a table"},
		{"a world that is false", "world = false\n", {notBuilt + "Its world is a boolean, not a table"},
			"Level not built: Its world is a boolean, not a table"},
		// Every other key the demo reads is told so too, by its kind, where the scripts would
		// fail on it (joints) or play on as though it were not there (counts, balls, the wait).
		{"joints that are a number", world + "joints = 5\n", {notBuilt + "Its joints is a number, not a table"},
			"Level not built: Its joints is a number, not a table"},
		{"joints that are text", world + "joints = 'x'\n", {notBuilt + "Its joints is a string, not a table"},
			"Level not built: Its joints is a string, not a table"},
		{"joints that are true", world + "joints = true\n", {notBuilt + "Its joints is a boolean, not a table"},
			"Level not built: Its joints is a boolean, not a table"},
		{"counts that are a number", world + "counts = 3\n", {notBuilt + "Its counts is a number, not a table"},
			"Level not built: Its counts is a number, not a table"},
		{"balls given as text", world + "counts = { balls = '3' }\n",
			{notBuilt + "Its counts.balls is a string, not a number"},
			"Level not built: Its counts.balls is a string, not a number"},
		{"a wait given as text", world + "doNotWaitForMovingObjects = 'true'\n",
			{notBuilt + "Its doNotWaitForMovingObjects is a string, not a boolean"},
			"Level not built: Its doNotWaitForMovingObjects is a string, not a boolean"},
		{"a wait given as a number", world + "doNotWaitForMovingObjects = 1\n",
			{notBuilt + "Its doNotWaitForMovingObjects is a number, not a boolean"},
			"Level not built: Its doNotWaitForMovingObjects is a number, not a boolean"},
		{"a strength that is text", authorsLevelWith("x = 18, y = -4.5", "x = 18, y = -4.5, strength = 'x'"),
			{notBuilt + "strength of object crown is not a number"},
			"Level not built: strength of object crown is not a number"},
		{"a distance joint of coordType 1", world + "joints = { rod = { type = 1, end1 = 'crown', end2 = 'top', "
			"coordType = 1 } }\n",
			{notBuilt + "coordType of joint rod is 1, which a level cannot use"},
			"Level not built: coordType of joint rod is 1, which a level cannot use"},
		{"a type given as text", world + "joints = { rod = { type = 'weld', end1 = 'crown', end2 = 'top' } }\n",
			{notBuilt + R"(Joint rod has unknown type "weld")"}, R"(Level not built: Joint rod has unknown type "weld")"},
		{"a joint that is no table", world + "joints = { rod = 'crown-top' }\n",
			{notBuilt + "Joint rod is a string, not a table"}, "Level not built: Joint rod is a string, not a table"},
		// Named as Lua writes a string, as an unknown definition of plain text is named as it is.
		{"a definition with a line break", authorsLevelWith("'stone_box'", "'stone\\nbox'"),
			{R"(The level daily leaves out crown: Unknown block definition: "stone\nbox")"},
			R"(1 block left out. crown: Unknown block definition: "stone\nbox")"},
		{"a definition with a carriage return and a tab", authorsLevelWith("'stone_box'", "'stone\\r\\tbox'"),
			{R"(The level daily leaves out crown: Unknown block definition: "stone\r\tbox")"},
			R"(1 block left out. crown: Unknown block definition: "stone\r\tbox")"},
		// What the level left out is named as missing.
		{"a block without a definition", authorsLevelWith("definition = 'stone_box', ", ""),
			{"The level daily leaves out crown: No block definition"}, "1 block left out. crown: No block definition"},
		{"a joint without end1", world + "joints = { rod = { type = 1, end2 = 'top' } }\n",
			{notBuilt + "Joint rod has no end1"}, "Level not built: Joint rod has no end1"},
		{"a joint without end2", world + "joints = { rod = { type = 1, end1 = 'crown' } }\n",
			{notBuilt + "Joint rod has no end2"}, "Level not built: Joint rod has no end2"},
		{"a joint without a type", world + "joints = { rod = { end1 = 'crown', end2 = 'top' } }\n",
			{notBuilt + "Joint rod has no type"}, "Level not built: Joint rod has no type"},
		{"a joint without a name or end2", world + "joints = { { type = 3, end1 = 'crown' } }\n",
			{notBuilt + "Joint [1] has no end2"}, "Level not built: Joint [1] has no end2"},
		// An empty name is written, and named as written.
		{"a joint whose end2 is empty text", world + "joints = { rod = { type = 1, end1 = 'crown', end2 = '' } }\n",
			{notBuilt + R"(Joint rod names no object [""])"}, R"(Level not built: Joint rod names no object [""])"},
		{"a joint whose end1 is no name", world + "joints = { rod = { type = 1, end1 = true, end2 = 'top' } }\n",
			{notBuilt + "end1 of joint rod is a boolean, not an object's name"},
			"Level not built: end1 of joint rod is a boolean, not an object's name"},
		// A fault of the scripts, not of the level: its developer is given the call stack.
		{"a fault of the scripts", gametest::AUTHORS_LEVEL, {notBuilt + "no boxes today"},
			"Level not built: no boxes today",
			"local made = createBox createBox = function() createBox = made _G.error('no boxes today') end", true},
	};
	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_FALSE(c.level.empty());
		run(c.before);
		const Told told = pickServed(server, c.level);
		EXPECT_EQ(c.lines, told.lines) << told.printed;
		EXPECT_NE(std::string::npos, told.screen.find(c.screen)) << told.screen;
		const size_t line = told.printed.find(c.lines.front() + "\n");
		EXPECT_NE(std::string::npos, line) << told.printed;
		if (line != std::string::npos)
		{
			EXPECT_EQ(c.stack, told.printed.compare(line + c.lines.front().size(), 13, "\nCall stack:\n") == 0)
				<< told.printed;
		}
		if (!c.stack)
		{
			EXPECT_EQ(std::string::npos, told.printed.find("Call stack:")) << told.printed;
		}
	}
	app.reset();
}

// The interpreter's words on a level that does not load quote its text: a token near a
// syntax error, the name of a field. A line break among them is written as Lua escapes
// it, on the screen and in the debug output.
TEST_F(LevelOfTheDayTest, EveryLineTheAuthorReadsOfALevelThatDoesNotLoadIsOneLine)
{
	struct Case
	{
		const char* name;
		std::string level;
		/** The line of the debug output, LEVEL standing for the level's address. */
		std::string line;
		std::string screen;
	};
	const Case cases[] = {
		{"a syntax error near text of two lines", "x = 1 'stone\\nbox'\n",
			R"(The level daily did not load: Error while compiling Lua: LEVEL:1: unexpected symbol near ''stone\nbox'')",
			R"(Syntax error at line 1: unexpected symbol near ''stone\nbox'')"},
		{"an error naming a field of two lines", "t = {}\nx = t['stone\\r\\nbox'].y\n",
			R"(The level daily did not load: LEVEL:2: attempt to index field 'stone\r\nbox' (a nil value))",
			R"(Error at line 2: attempt to index field 'stone\r\nbox' (a nil value))"},
	};
	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const Told told = pickServed(server, c.level);
		const std::string line = std::regex_replace(c.line, std::regex("LEVEL"), server.url("/level.lua"));
		EXPECT_EQ(std::vector<std::string>{line}, told.lines) << told.printed;
		EXPECT_NE(std::string::npos, told.screen.find(c.screen)) << told.screen;
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
	}
	app.reset();
}

// A level's text that fails while it runs is the level's fault, not a fault of the demo's
// scripts: no line on it speaks of a call stack, neither the screen's nor the debug
// output's on the level in the data folder, on the day's saved copy, or on the download.
TEST_F(LevelOfTheDayTest, NoLineOnALevelThatFailsWhileItRunsSpeaksOfACallStack)
{
	struct Case
	{
		const char* name;
		std::string level;
		/** The interpreter's words on the text, LEVEL standing for its name. */
		std::string words;
		std::string screen;
	};
	const Case cases[] = {
		// A level's own interpreter has none of the game's functions, nor Lua's.
		{"print called", "world = {}\nprint('built')\n", "LEVEL:2: attempt to call global 'print' (a nil value)",
			"Error at line 2: attempt to call global 'print' (a nil value)"},
		{"a nil indexed", "world = {}\nworld.crown.x = 18\n", "LEVEL:2: attempt to index field 'crown' (a nil value)",
			"Error at line 2: attempt to index field 'crown' (a nil value)"},
		// Nor error: the text cannot raise words of its own.
		{"error called with a message", "world = {}\nerror('not today')\n",
			"LEVEL:2: attempt to call global 'error' (a nil value)",
			"Error at line 2: attempt to call global 'error' (a nil value)"},
	};
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const std::filesystem::path data = copyOfDemoData("data");
	testsupport::LoopbackHttpServer server;
	startWithServer(server, data.string());
	const auto words = [](const std::string& text, const std::string& name) {
		return std::regex_replace(text, std::regex("LEVEL"), name);
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The three sources hold the same text, each tried in turn.
		folder.write(std::filesystem::relative(data / "data_iphone/levels/daily.lua", folder.path()).string(),
			gametest::encrypted(contentKey, c.level));
		// The day the demo names its saved copy by, whenever the test runs.
		run("_G.os.date = function() return '2026-12-17' end");
		const std::string copy = "2026-12-17.level.lua";
		folder.write("docs/" + copy, gametest::encrypted(contentKey, c.level));
		const Told told = pickServed(server, c.level);
		EXPECT_NE(std::string::npos, told.printed.find("The level levels/daily of the data folder did not load: " +
			words(c.words, R"(levels/daily: [string "dummy"])") + "\n")) << told.printed;
		EXPECT_NE(std::string::npos, told.printed.find("The saved copy " + copy + " did not load: " +
			words(c.words, copy) + "\n")) << told.printed;
		EXPECT_EQ(std::vector<std::string>{"The level daily did not load: " + words(c.words, server.url("/level.lua"))},
			told.lines) << told.printed;
		EXPECT_NE(std::string::npos, told.screen.find(c.screen)) << told.screen;
		EXPECT_EQ(std::string::npos, told.screen.find("call stack")) << told.screen;
		// The library's trace of each exception made ("Created Throwable( … )") speaks to the game's developer.
		std::istringstream printed(told.printed);
		for (std::string line; std::getline(printed, line);)
		{
			if (line.rfind("Created Throwable(", 0) != 0)
			{
				EXPECT_EQ(std::string::npos, line.find("all stack")) << line;
			}
		}
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
	}
	app.reset();
}

// The level server's answer goes to the debug output as it came when it is one line, and
// as Lua writes a string when it holds a line break or another control character, as
// words written with echo end.
TEST_F(LevelOfTheDayTest, TheServersAnswerIsWrittenOnOneLine)
{
	struct Case
	{
		const char* name;
		/** The answer; LEVEL stands for the level's address. */
		std::string answer;
		/** The line that writes it; LEVEL stands for the level's address. */
		std::string line;
		/** A block of the level played. */
		const char* block;
	};
	const Case cases[] = {
		{"one line", "url,LEVEL,today,T,seconds-to-next,3600,error,0",
			"Got response: url,LEVEL,today,T,seconds-to-next,3600,error,0", "crown"},
		{"a line break at its end", "url,LEVEL,today,T,seconds-to-next,3600,error,0\n",
			R"(Got response: "url,LEVEL,today,T,seconds-to-next,3600,error,0\n")", "crown"},
		{"a refusal of two lines", "error,1,error-message,No level\r\ntoday\n",
			R"(Got response: "error,1,error-message,No level\r\ntoday\n")", "light_plank_1"},
		{"a tab and a zero byte", "error,1,error-message,No\tlevel today\0"s,
			R"(Got response: "error,1,error-message,No\tlevel today\000")", "light_plank_1"},
	};
	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	const std::string levelUrl = server.url("/level.lua");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/day", testsupport::LoopbackHttpServer::ok(std::regex_replace(c.answer, std::regex("LEVEL"), levelUrl)));
		const Told told = pickServed(server, gametest::AUTHORS_LEVEL);
		const std::string line = std::regex_replace(c.line, std::regex("LEVEL"), levelUrl);
		EXPECT_NE(std::string::npos, told.printed.find("\n" + line + "\n")) << told.printed;
		EXPECT_NE(nullptr, host()->getBody(c.block)) << told.printed;
	}
	app.reset();
}
