// The demo as a player sees it play: how many throws a block takes, and the level menu,
// which stops the world while it is open.
#include "support/DemoFixture.h"

#include <filesystem>
#include <regex>
#include <string>

using DemoPlayTest = gametest::DemoFixture;

// A level of one block, thrown at by the demo at full pull until the block is gone: a
// light or wooden block breaks at the first throw, a stone one at the first or the second.
TEST_F(DemoPlayTest, ABallBreaksALightOrWoodenBlockAtAThrowAndAStoneOneAtOneOrTwo)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	struct Case { const char* block; const char* place; int fewest; int most; };
	const Case cases[] = {
		{"light_plank", "x = 15, y = -0.4", 1, 1},
		{"wood_box", "x = 15, y = -1.15", 1, 1},
		{"wood_pillar", "x = 15, y = -1.65", 1, 1},
		{"stone_box", "x = 15, y = -1.15", 1, 2},
		{"stone_box", "x = 20, y = -1.15", 1, 2},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.block) + " at " + c.place);
		// The first level of a copy of the demo's data is the one block.
		const std::filesystem::path data = copyOfDemoData("data" + std::to_string(++n));
		folder.write(std::filesystem::relative(data / "data_iphone/levels/level1.lua", folder.path()).string(),
			gametest::encrypted(contentKey, std::string("counts = { balls = 9 }\nworld = { block = { definition = '") +
				c.block + "', " + c.place + " } }\n"));
		writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
		start(data.string());
		// Each ball the demo throws is made as "ball_" and a number.
		run("throwsMade = 0 local circle = createCircle createCircle = function(name, ...) "
			"if _G.string.sub(name, 1, 5) == 'ball_' then throwsMade = throwsMade + 1 end return circle(name, ...) end");
		ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.swing ~= nil", 900))
			<< "the block stood through half a minute of play";
		const int throws = static_cast<int>(host()->getNumber("throwsMade"));
		EXPECT_GE(throws, c.fewest);
		EXPECT_LE(throws, c.most);
		app.reset();
	}
}

// The menu over a level stops its world: the wheel of the second level turns on its motor
// and the lift moves, but not while the menu is open, and again once F10 closes it. Its last
// line says that Escape saves the level; over the title screen only that F10 closes it.
TEST_F(DemoPlayTest, TheWorldStandsStillWhileTheLevelMenuIsOpen)
{
	const std::regex savesHint("(^| )MENU_HINT( |$)");
	const std::regex closesHint("(^| )MENU_HINT_CLOSE( |$)");
	writeDocument("settings.lua", "level = 2\nintroSeen = true\n");
	start();
	frames(2);
	press(framework::App::KEY_F10);
	recordDrawnTexts();
	std::string screen = nextFrameTexts();
	EXPECT_TRUE(std::regex_search(screen, closesHint)) << screen;
	EXPECT_FALSE(std::regex_search(screen, savesHint)) << screen;
	press(framework::App::KEY_F10);

	app->mouseMove(100, 200);
	press(framework::App::KEY_LBUTTON);
	ASSERT_NE(nullptr, host()->getBody("wheel"));
	frames(30);
	press(framework::App::KEY_F10);
	const float wheel = host()->getBody("wheel")->GetAngle();
	const float lift = host()->getBody("lift")->GetPosition().y;
	frames(30);
	EXPECT_EQ(wheel, host()->getBody("wheel")->GetAngle()) << "the wheel turned behind the menu";
	EXPECT_EQ(lift, host()->getBody("lift")->GetPosition().y) << "the lift moved behind the menu";
	screen = nextFrameTexts();
	EXPECT_TRUE(std::regex_search(screen, savesHint)) << screen;
	EXPECT_FALSE(std::regex_search(screen, closesHint)) << screen;

	press(framework::App::KEY_F10);
	frames(10);
	EXPECT_NE(wheel, host()->getBody("wheel")->GetAngle()) << "the wheel did not turn again";
}
