// The level the back key (Escape) saves in the documents folder, through the game
// application on the demo data the build makes: played again from the menu, in the same
// run or the next, or from its text, it comes back as it stood, an author's owner and
// startNumber with it; and a level too large to keep never costs the player's settings.
#include "support/DebugCapture.h"
#include "support/DemoFixture.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>

using DemoLevelsTest = gametest::DemoFixture;
using gametest::turn;

TEST_F(DemoLevelsTest, TheLevelSavedWithEscapeComesBackAsItStood)
{
	struct Level { int index; int throws; const char* tilt; int frames; };
	const Level levels[] = {
		// Three balls thrown, the first gone from the world; then the house leans: a
		// pillar lies on the ground, the top box is still falling.
		{1, 3, "setRotation('wood_pillar_1', 1.5707963) setPosition('wood_pillar_1', 12, -0.25) "
			"setRotation('stone_box_2', 0.4) applyImpulse('stone_box_2', 30, 0, 19, -5.4) "
			"applyImpulse('light_plank_1', 0, -8, 25.4, -2.25)", 8},
		// The wheel has turned and the lift is on its way up.
		{2, 0, "", 45},
	};
	for (const Level& level : levels)
	{
		SCOPED_TRACE("level " + std::to_string(level.index));
		startOnLevel(level.index);
		const float given = numberOf("objects.counts.balls");
		for (int i = 0; i < level.throws; ++i)
			throwAway();
		run(level.tilt);
		frames(level.frames);
		press(framework::App::KEY_ESCAPE);
		const std::map<std::string, Pose> saved = poses();
		const std::string text = folder.read("docs/edited_level.lua");
		// The balls the level gives, not those left after the throws.
		EXPECT_EQ(given, numberOf("settings.savedLevel.counts.balls"));
		ASSERT_NE(std::string::npos, text.find("ground")) << text;
		EXPECT_EQ(std::string::npos, text.find("ball_")) << "thrown balls are no part of the level: " << text;
		if (level.index == 1)
		{
			ASSERT_TRUE(saved.count("wood_pillar_1") && saved.count("stone_box_2"));
			EXPECT_GT(std::fabs(turn(saved.at("wood_pillar_1").angle, 0)), 1.5f);
			EXPECT_GT(std::fabs(turn(saved.at("stone_box_2").angle, 0)), 0.05f) << "the top box did not tilt";
		}

		// The menu plays it again in this run and the next; its text, encrypted under
		// the content key, is a level of the game's own. Each way it is built whole,
		// every body where it was and turned as it was.
		copyOfDemoData("edited");
		folder.write("edited/data_iphone/levels/level2.lua",
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), text));
		struct Case { const char* name; std::function<void()> play; int level; };
		const Case cases[] = {
			{"in the same run", [&] { chooseFromMenu(3); }, 3},
			{"in the next run", [&] { app.reset(); start(); frames(2); chooseFromMenu(3); }, 3},
			{"from its text", [&] { app.reset(); startOnLevel(2, folder.file("edited")); }, 2},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			gametest::DebugCapture debug;
			c.play();
			const std::string printed = debug.text();
			EXPECT_EQ(std::string::npos, printed.find("Unknown block definition")) << printed;
			EXPECT_TRUE(isTrue("objects.world.ground.definition == 'ground' and objects.world.ground.y == 1"));
			EXPECT_TRUE(isTrue("settings.level == " + std::to_string(c.level)));
			const std::map<std::string, Pose> built = poses();
			EXPECT_EQ(saved.size(), built.size());
			for (const auto& [name, pose] : saved)
			{
				SCOPED_TRACE(name);
				ASSERT_TRUE(built.count(name));
				EXPECT_NEAR(pose.x, built.at(name).x, 1e-3f);
				EXPECT_NEAR(pose.y, built.at(name).y, 1e-3f);
				EXPECT_NEAR(0.f, turn(pose.angle, built.at(name).angle), 1e-3f);
			}
			// Every ball the level gives is the player's again.
			recordDrawnTexts();
			const std::string screen = nextFrameTexts();
			const std::regex ballsLeft("(^| )BALLS_LEFT " + std::to_string(static_cast<int>(given)) + "( |$)");
			EXPECT_TRUE(std::regex_search(screen, ballsLeft)) << screen;
			if (level.index == 2)
			{
				// The wheel turns about its axle again, and the lift keeps to its shaft.
				frames(60);
				const b2Vec2 wheel = host()->getBody("wheel")->GetPosition();
				EXPECT_NEAR(0.f, (wheel - b2Vec2(19, -3)).Length(), 0.05f);
				const b2Vec2 lift = host()->getBody("lift")->GetPosition();
				EXPECT_NEAR(23.5f, lift.x, 0.05f);
				EXPECT_TRUE(lift.y > -7.3f && lift.y < -3.2f) << lift.y;
			}
		}
		app.reset();
		std::filesystem::remove_all(folder.file("edited"));
	}
}

// An author's owner and startNumber: an object that holds them keeps them in the level
// Escape saves, and the level played again brings them back, the saved text served as
// a level of the day too. An object that holds none gets none.
TEST_F(DemoLevelsTest, AnObjectsOwnerAndStartNumberComeBackInTheSavedLevel)
{
	const std::string level = "world = {\n"
		"  keep = { definition = 'wood_box', x = 20, y = -1.15, owner = 3, startNumber = 7 },\n"
		"  plain = { definition = 'light_box', x = 24, y = -1.15 } }\n";
	const std::string kept = "objects.world.keep.owner == 3 and objects.world.keep.startNumber == 7 "
		"and objects.world.plain.owner == nil and objects.world.plain.startNumber == nil";
	startLevelOfTheDay(level);
	ASSERT_NE(nullptr, host()->getBody("keep")) << "the level of the day was not built";
	EXPECT_TRUE(isTrue(kept)) << "as built";
	press(framework::App::KEY_ESCAPE);
	const std::string text = folder.read("docs/edited_level.lua");
	std::smatch entry;
	ASSERT_TRUE(std::regex_search(text, entry, std::regex("keep = \\{[^}]*\\}"))) << text;
	EXPECT_NE(std::string::npos, entry.str().find("owner = 3")) << entry.str();
	EXPECT_NE(std::string::npos, entry.str().find("startNumber = 7")) << entry.str();
	ASSERT_TRUE(std::regex_search(text, entry, std::regex("plain = \\{[^}]*\\}"))) << text;
	EXPECT_EQ(std::string::npos, entry.str().find("owner")) << entry.str();

	struct Case { const char* name; std::function<void()> play; int level; };
	const Case cases[] = {
		{"in the same run", [&] { chooseFromMenu(3); }, 3},
		{"in the next run", [&] { app.reset(); start(); frames(2); chooseFromMenu(3); }, 3},
		{"its text served as the level of the day", [&] { app.reset(); removeSavedCopies(); startLevelOfTheDay(text); },
			4},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.play();
		EXPECT_TRUE(isTrue("settings.level == " + std::to_string(c.level)));
		ASSERT_NE(nullptr, host()->getBody("keep"));
		EXPECT_TRUE(isTrue(kept));
	}
	app.reset();
	removeSavedCopies();
}

TEST_F(DemoLevelsTest, SavingALevelNeverCostsTheSettings)
{
	// Levels of the day of a box and many theme sprites, which the level keeps whole.
	const size_t bound = 4 * 1024 * 1024;
	struct Case { const char* name; int sprites; size_t idLength; };
	const Case cases[] = {
		// Saved, its text (3.7 MB) is within the bound, and the settings with it are not.
		{"a level whose saved text the settings cannot hold", 22000, 1},
		// Sprites with long names, so that few fill the text.
		{"a level at the bound of its text, 4 MB", -1, 400},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string level = "theme = 'meadow'\njoints = {}\n"
			"world = { box = { name = 'box', definition = 'wood_box', x = 16, y = -1, angle = 0 } }\n"
			"themeSprites = {\n";
		const std::string id(c.idLength, 's');
		for (int i = 0; i != c.sprites && level.size() < bound - 1000; ++i)
			level += "{ id = '" + id + std::to_string(i) + "', sprite = 'cloud', x = " + std::to_string(i % 1000)
				+ ", y = -200, scaleX = 1, scaleY = 1, angle = 0, layer = 1 },\n";
		level += "}\n";
		ASSERT_LE(level.size(), bound);

		gametest::DebugCapture debug;
		// The player's tap starts the level of the day.
		startLevelOfTheDay(level);
		ASSERT_NE(nullptr, host()->getBody("box")) << "the level of the day was not built";
		// The player turns the volume down, then saves the level: it is not saved.
		press(framework::App::KEY_SUBTRACT);
		press(framework::App::KEY_ESCAPE);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("The saved level is not kept: ")) << printed.substr(0, 2000);
		EXPECT_FALSE(std::filesystem::exists(docs() + "edited_level.lua")) << "a level reported as not saved was saved";
		app.reset();

		// The run's settings are kept, without the level.
		const std::string settings = readDocument("settings.lua");
		EXPECT_NE(std::string::npos, settings.find("level = 4")) << settings.substr(0, 2000);
		EXPECT_TRUE(std::regex_search(settings, std::regex("volume = 0\\.(9|8999)"))) << settings.substr(0, 2000);
		EXPECT_EQ(std::string::npos, settings.find("savedLevel")) << settings.substr(0, 2000);
		removeSavedCopies();
		std::filesystem::remove(docs() + "edited_level.lua");
	}
}
