// Levels the demo did not ship, as it builds them, and the lines their author reads: a
// level of its data it cannot build, statics past the depth, a world written as a list,
// number keys and joints without a name, a value that is no number, a pin the world
// cannot hold; and whether a joint's objects collide, kept through the save.
#include "support/DebugCapture.h"
#include "support/LevelOfTheDayFixture.h"

#include <support/LoopbackHttpServer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using LevelOfTheDayTest = gametest::LevelOfTheDayFixture;
using gametest::authorsLevelWith;

TEST_F(LevelOfTheDayTest, ALevelThatCannotBeBuiltIsReportedAndTheFirstLevelPlayed)
{
	namespace fs = std::filesystem;
	const fs::path shipped = fs::path(ZO_GAME_DATA) / "data_iphone";
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	std::ifstream in(shipped / "levels/level2.lua", std::ios::binary);
	const std::string level2 = gametest::decrypted(contentKey, std::string(std::istreambuf_iterator<char>(in), {}));
	ASSERT_NE(std::string::npos, level2.find("joints = {")) << level2;

	// The second level of a copy of the demo's data, with one wrong value added at its end,
	// and why it is not built.
	struct Case { const char* name; const char* wrong; const char* why; };
	const Case cases[] = {
		{"joints that are not a table", "joints = 5", "Its joints is a number, not a table"},
		{"a joint to no body", "joints = { j = { name = 'j', type = 2, end1 = 'beam', end2 = 'nobody', x1 = 0, "
			"y1 = 0, x2 = 0, y2 = 0 } }", "Joint j names no object nobody"},
		{"a position that is not a number", "world.beam.x = 'left'",
			"x of object beam is not a number from -100000 to 100000"},
		// The world's solver made NaN of a lever this long, and the step never returned.
		{"a joint anchor far away", "joints = { j = { name = 'j', type = 1, end1 = 'beam', end2 = 'swing', "
			"coordType = 2, x1 = 0, y1 = 0, x2 = 1e30, y2 = 0 } }",
			"x2 of joint j is not a number from -100000 to 100000"},
		{"a position far away", "world.beam.x = -1e30", "x of object beam is not a number from -100000 to 100000"},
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
		EXPECT_NE(std::string::npos, debug.find(std::string("The level level2 could not be built: ") + c.why + "\n"))
			<< debug;
		// The first level from its file.
		EXPECT_EQ(nullptr, host()->getBody("swing"));
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
		EXPECT_TRUE(isTrue("objects.world.light_plank_1 ~= nil and objects.world.light_plank_1.definition == 'light_plank'"));
		EXPECT_TRUE(isTrue("settings.level == 1"));
		app.reset();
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
		{"a position left out", authorsLevelWith("x = 18, y = -4.5", "x = 18"), "y of object crown is missing"},
		{"an angle that is text", authorsLevelWith("x = 18, y = -4.5, angle = 0", "x = 18, y = -4.5, angle = 'flat'"),
			"angle of object crown is not a number from -3.40282e+38 to 3.40282e+38"},
		{"a strength that is text", authorsLevelWith("x = 18, y = -4.5", "x = 18, y = -4.5, strength = '12'"),
			"strength of object crown is not a number"},
		{"a joint's point in quotes", world + "joints = { rod = { type = 3, end1 = 'crown', end2 = 'top', x1 = '1' } }\n",
			"x1 of joint rod is not a number from -100000 to 100000"},
		{"a spring's frequency that is text",
			world + "joints = { rod = { type = 1, end1 = 'crown', end2 = 'top', frequency = 'high' } }\n",
			"frequency of joint rod is not a number from -3.40282e+38 to 3.40282e+38"},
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

// An angle, a spring's frequency and damping ratio and a hinge's limits are taken at
// any size a float holds, and keep the float nearest them; beyond it, and NaN and the
// infinities, stop the build with the line that names the bound levels.md gives.
TEST_F(LevelOfTheDayTest, AnglesSpringsAndLimitsAreTakenAsFarAsAFloatHoldsAndRefusedBeyond)
{
	const std::string bound = " is not a number from -3.40282e+38 to 3.40282e+38";
	// The house of the author's level, its crown turned, a spring between its pillars and
	// a hinge between its plank and its crown, each key given the number or "N" alone.
	const auto level = [](const std::string& key, const std::string& number) {
		const auto given = [&](const char* k, const std::string& otherwise) {
			return std::string(k) + " = " + (key == k || key == "all" ? number : otherwise);
		};
		const std::string negated = key == "all" ? "-(" + number + ")" : "0";
		return authorsLevelWith("x = 18, y = -4.5, angle = 0", "x = 18, y = -4.5, " + given("angle", "0")) +
			"joints = { rod = { type = 1, end1 = 'left', end2 = 'right', " + given("frequency", "4") + ", " +
			given("dampingRatio", "0.5") + " },\n" +
			"  hinge = { type = 3, end1 = 'top', end2 = 'crown', limit = true, lowerLimit = " +
			(key == "lowerLimit" ? number : negated) + ", " + given("upperLimit", "1") + " } }\n";
	};
	struct Taken
	{
		const char* number;
		float kept;
	};
	const Taken taken[] = {{"1e38", 1e38f}, {"3.4e38", 3.4e38f}, {"3.4028235e38", std::numeric_limits<float>::max()}};
	const char* const refused[] = {"1e39", "1e300", "-1e39", "1/0", "0/0"};
	const char* const keys[] = {"angle", "frequency", "dampingRatio", "lowerLimit", "upperLimit"};

	testsupport::LoopbackHttpServer server;
	startWithServer(server);
	for (const Taken& t : taken)
	{
		SCOPED_TRACE(t.number);
		const Told told = pickServed(server, level("all", t.number));
		EXPECT_EQ(std::vector<std::string>{}, told.lines);
		ASSERT_NE(nullptr, host()->getBody("crown")) << told.screen;
		EXPECT_TRUE(std::isfinite(host()->getBody("crown")->GetAngle()));
		char kept[64];
		snprintf(kept, sizeof(kept), "%.17g", static_cast<double>(t.kept));
		const std::string k = kept;
		EXPECT_TRUE(isTrue("objects.joints.rod.frequency == " + k + " and objects.joints.rod.dampingRatio == " + k +
			" and objects.joints.hinge.lowerLimit == -" + k + " and objects.joints.hinge.upperLimit == " + k));
	}
	for (const char* number : refused)
	{
		for (const char* key : keys)
		{
			SCOPED_TRACE(std::string(key) + " = " + number);
			const std::string line = std::string(key) + (key == std::string("angle") ? " of object crown" :
				key == std::string("frequency") || key == std::string("dampingRatio") ? " of joint rod" : " of joint hinge") + bound;
			const Told told = pickServed(server, level(key, number));
			EXPECT_EQ(std::vector<std::string>{"The level daily could not be built: " + line}, told.lines);
			EXPECT_NE(std::string::npos, told.screen.find("Level not built: " + line)) << told.screen;
			EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
		}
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
