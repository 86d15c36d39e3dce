// "Your saved level", row 3 of the level menu, through the game application on the demo
// data the build makes: the level Escape saves comes back from the player's settings as
// the file holds it, in the same run and the next, every false, 0, empty text and empty
// table with it; saved again before the world has stepped, it is the same level. A level
// whose tables the settings cannot hold is not saved at all.
#include "support/FirstSave.h"
#include "support/LevelMaker.h"
#include "support/SavedLevelFixture.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using DemoSavedLevelRoundTrip = gametest::SavedLevelFixture;
using gametest::FirstSave;
using gametest::LevelMaker;
using gametest::fromTheWorld;
using gametest::linesOf;

// A level with every key levels.md lists and each kind of value, false, 0, "" and {} at
// every depth, in lists and under number keys, down to the deepest the settings hold.
TEST_F(DemoSavedLevelRoundTrip, EveryValueOfALevelComesBackInTheSavedLevel)
{
	const std::string level = R"(
theme = "meadow"
physicsToWorld = 0
doNotWaitForMovingObjects = false
counts = { balls = 0, bonus = false, note = "", extra = {}, false, 0 }
birdCameraData = { x = 0, y = -4.1, follow = false, label = "", zoom = {} }
castleCameraData = { x = 20, y = 0, false, 0, "", {} }
themeSprites = { {}, { id = "", sprite = "cloud", x = 0, y = -12, scaleX = 1, scaleY = 1, angle = 0, layer = 0, shown = false } }
-- The tables below the level's keys nest 98 deep at most: the settings hold the level
-- itself in a table of their own.
local deep = { f = false }
for i = 2, 96 do
	deep = { f = false, z = 0, s = "", e = {}, list = { false, 0, "", {} },
		numbers = { [0] = false, [2] = 0, [-1] = "", [1.5] = {} }, next = deep }
end
weather = {
	rain = false, wind = 0, sky = "", clouds = {},
	list = { false, true, false }, holes = { false, nil, 0 },
	numbers = { [0] = false, [-7] = 0, [1.5] = "", [2^53] = {}, [1e300] = true, [-1e-300] = "tiny" },
	[true] = false, [false] = {}, [""] = false, ["1"] = 0, [1] = "one", ["end"] = "", ["a b"] = {},
	text = "line\nbreak, \"quoted\", back\\slash, \0zero and \255",
	odd = { 1/0, -1/0, 0/0, 1e-300, -2.5, 12345678.901234567, 2^53 + 2, -0.1 },
	deep = deep,
}
world = {
	post = { name = "post", definition = "stone_post", x = 12, y = -1.5, angle = 0 },
	gate = { definition = "wood_plank", x = 14, y = -3.25, angle = 0, strength = 0, owner = 0, startNumber = 0 },
	box = { name = "box", definition = "wood_box", x = 20, y = -1.15, angle = 0.5, strength = 3.5, owner = -1, startNumber = 7 },
	wheel = { definition = "wheel", x = 24, y = -1.34 },
	slider = { definition = "light_box", x = 24, y = -4 },
	lift = { definition = "light_plank", x = 27, y = -3 },
	{ definition = "stone_box", x = 17, y = -1.15 },
}
joints = {
	hinge = { name = "hinge", type = 3, end1 = "post", end2 = "gate", x1 = 0, y1 = -1.5, x2 = 0, y2 = 0,
		motor = false, motorSpeed = 0, maxTorque = 0, limit = false, lowerLimit = 0, upperLimit = 0,
		backAndForth = false, collideConnected = false },
	turner = { type = 3, end1 = "box", end2 = "wheel", x1 = 0.5, y1 = 0, motor = true, motorSpeed = -1,
		maxTorque = 400, limit = true, lowerLimit = -1.25, upperLimit = 0.5, backAndForth = true, collideConnected = true },
	rod = { name = "rod", type = 1, end1 = "post", end2 = "slider", coordType = 2, x1 = 0, y1 = 0.25, x2 = 0, y2 = -1,
		frequency = 0, dampingRatio = 0, collideConnected = false },
	spring = { type = 1, end1 = "gate", end2 = "box", coordType = 0, frequency = 4, dampingRatio = 1, collideConnected = true },
	keel = { name = "keel", type = 4, end1 = "wheel", end2 = "slider", x1 = 0, y1 = 0, worldAxisX = 0, worldAxisY = 1,
		motor = false, limit = false, backAndForth = false, lowerLimit = 0, upperLimit = 0 },
	elevator = { type = 4, end1 = "post", end2 = "lift", x1 = 0, y1 = -1.5, worldAxisX = 1, worldAxisY = 0,
		motor = true, limit = true, backAndForth = true, lowerLimit = -4, upperLimit = 0, motorSpeed = -0.5, maxTorque = 500 },
	weld = { type = 2, end1 = "gate", end2 = "lift", x1 = 2, y1 = 0, x2 = -2, y2 = 0, collideConnected = false },
	{ type = 2, end1 = 1, end2 = "box" },
}
)";
	const std::string first = roundTrip([&] { startOfTheDayStill(level); });
	const std::string authored = dumpOfText(level);

	// The first save holds what the level gave: the tables the demo keeps, whole, and
	// the joints' own values (their anchors and a slide's limits are the world's).
	const std::map<std::string, std::string> savedLines = linesOf(first);
	std::string kept;
	std::string joints;
	for (const auto& [path, value] : linesOf(authored))
	{
		const bool keptKey = path.rfind("[\"world\"]", 0) != 0 && path.rfind("[\"joints\"]", 0) != 0;
		const bool namedJoint = path.rfind("[\"joints\"][\"", 0) == 0 && !fromTheWorld(path);
		if (keptKey || namedJoint)
		{
			const auto saved = savedLines.find(path);
			if (saved == savedLines.end() || saved->second != value)
				(keptKey ? kept : joints) += path + " " + value + "\n";
		}
	}
	EXPECT_TRUE(kept.empty()) << "the kept keys' values the first save lost:\n" << kept;
	EXPECT_TRUE(joints.empty()) << "the joints' values the first save lost:\n" << joints;
}

// Levels made at random from what a level holds: the first save holds every field the
// level gives, as the game keeps it, and nothing beyond what the game writes for it
// (FirstSave); saved again, it is the same level. ZO_SAVED_LEVEL_SEED picks another
// seed, to try more of them.
TEST_F(DemoSavedLevelRoundTrip, LevelsMadeAtRandomComeBackAsEscapeSavedThem)
{
	const char* given = std::getenv("ZO_SAVED_LEVEL_SEED");
	const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 20261216u;
	std::cout << "Levels made at random from the seed " << seed << " (ZO_SAVED_LEVEL_SEED)\n";
	LevelMaker maker(seed);
	for (int i = 0; i < 24; ++i)
	{
		const std::string level = maker.level();
		SCOPED_TRACE("level " + std::to_string(i) + " of the seed " + std::to_string(seed) + ":\n" + level);
		app.reset();
		const std::string first = roundTrip([&] { startOfTheDayStill(level); });
		// The level itself was saved, every block of it.
		for (const std::string& name : maker.blocks())
			EXPECT_NE(std::string::npos, first.find("[\"world\"][\"" + name + "\"]")) << name;
		// Field by field, as the level was made.
		const std::string lines = FirstSave(dumpOfText(level), definitionStrengths()).differences(first);
		EXPECT_TRUE(lines.empty()) << "the first save (- expected, + saved):\n" << lines;
		if (HasFailure())
			break;
	}
}

TEST_F(DemoSavedLevelRoundTrip, TheShippedLevelsComeBackAsEscapeSavedThemAtTheirStart)
{
	for (int index : {1, 2})
	{
		SCOPED_TRACE("level " + std::to_string(index));
		app.reset();
		roundTrip([&] { startStill(index); });
	}
}

// A level whose tables the settings cannot hold is not saved at all: the screen says
// so, and the file and the level kept before stay as they were, in the settings of
// this run and on the disk.
TEST_F(DemoSavedLevelRoundTrip, ALevelTheSettingsCannotHoldIsNotSavedAtAll)
{
	const std::string world = "world = { box = { definition = 'wood_box', x = 20, y = -1.15 } }\n";
	struct Case { const char* name; const char* tables; };
	const Case cases[] = {
		{"a table that holds itself", "weather = { rain = false }\nweather.again = { weather }\n"},
		// Written out, the text would hold 2^40 copies of the innermost table.
		{"tables shared forty times over", "local t = { false }\nfor i = 1, 40 do t = { a = t, b = t } end\nweather = t\n"},
		// One deeper than the settings hold: the level's file alone could.
		{"tables nested 99 deep", "local t = { false }\nfor i = 2, 98 do t = { next = t } end\nweather = { t }\n"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		app.reset();
		const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua",
			testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, world + c.tables)));
		const gametest::LevelServerNamed named(server.url("/day"));
		removeSavedCopies();
		startStill(1);
		host()->joinLoads(false);
		still();
		chooseStill(1);
		const std::string kept = escape();
		const std::string file = folder.read("docs/edited_level.lua");

		chooseStill(4);
		host()->joinLoads(false);
		still();
		ASSERT_NE(nullptr, host()->getBody("box")) << "the level of the day was not built";
		recordDrawnTexts();
		pressStill(framework::App::KEY_ESCAPE);
		EXPECT_NE(std::string::npos, nextFrameTexts().find("LEVEL_NOT_SAVED")) << "\"The level could not be saved\" is not shown";
		EXPECT_EQ(file, folder.read("docs/edited_level.lua"));
		expectSame(kept, dumpOf("settings.savedLevel"), false, "the level kept in the settings");
		expectSame(kept, savedLevelOnDisk(), false, "the level kept in the settings on the disk");
	}
}

// When the file cannot be written, the settings, saved with the level a moment before,
// go back to the level kept before: on the disk too, so that the next start plays the
// level the file holds.
TEST_F(DemoSavedLevelRoundTrip, ALevelWhoseFileCannotBeWrittenIsNotKeptEither)
{
	startStill(1);
	const std::string kept = escape();
	std::filesystem::remove(docs() + "edited_level.lua");
	std::filesystem::create_directory(docs() + "edited_level.lua");
	chooseStill(2);
	recordDrawnTexts();
	pressStill(framework::App::KEY_ESCAPE);
	EXPECT_NE(std::string::npos, nextFrameTexts().find("LEVEL_NOT_SAVED")) << "\"The level could not be saved\" is not shown";
	expectSame(kept, dumpOf("settings.savedLevel"), false, "the level kept in the settings");
	expectSame(kept, savedLevelOnDisk(), false, "the level kept in the settings on the disk");
}

// A theme is text the level's author writes, any byte in it: a zero byte ends no text
// of the saved level, so the theme comes back whole from every save.
TEST_F(DemoSavedLevelRoundTrip, AThemeHoldingAZeroByteComesBackWhole)
{
	const std::string level = "theme = \"meadow\\0night\"\n"
		"world = { box = { definition = 'wood_box', x = 20, y = -1.15 } }\n";
	const std::string first = roundTrip([&] { startOfTheDayStill(level); });
	const std::map<std::string, std::string> authored = linesOf(dumpOfText(level));
	ASSERT_EQ(1u, authored.count("[\"theme\"]"));
	const std::map<std::string, std::string> saved = linesOf(first);
	ASSERT_EQ(1u, saved.count("[\"theme\"]")) << "the theme was not saved";
	EXPECT_EQ(authored.at("[\"theme\"]"), saved.at("[\"theme\"]"));
}
