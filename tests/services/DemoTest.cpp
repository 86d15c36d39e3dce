// The demo's use of the services, with its own scripts: the first broken block earns
// the achievement, which the local game service keeps for the next run, and the
// level's end posts its score.
#include "support/ServiceHost.h"
#include <linux/GameService.h>
#include <linux/LocalGameService.h>
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

using servicestest::ServiceHost;

namespace
{

std::string demoSource(const std::string& name)
{
	std::ifstream in(std::string(ZO_DEMO_DATA_DIR) + "/" + name);
	std::stringstream text;
	text << in.rdbuf();
	EXPECT_FALSE(text.str().empty()) << name;
	return text.str();
}

/** The demo's game logic with its lite tables, as start-up reads them, signed in to the local service. */
class DemoGame : public ServiceHost
{
public:
	explicit DemoGame(const std::string& documents) :
		ServiceHost(demoSource("scripts/iphonelite/achievements.lua") + "\n" + demoSource("scripts/gamelogic.lua"),
			gr::Context::ORIENTATION_270, documents, true)
	{
		// The leaderboards file is read into a table of its own.
		lua::LuaTable boards(lua);
		const std::string text = demoSource("scripts/iphonelite/leaderboards.lua");
		lua->compile(text.data(), static_cast<int>(text.size()), "leaderboards.lua", &boards);
		host->setTable("leaderboards", boards);
		GameService::setShared(new LocalGameService("G:7", "Player"));
		startGameCenter();
		pump();
	}
};

const char* const s_achievement = "gameCenter.achievements['demo.lite.achievement.firstblock']";

TEST(DemoTest, FirstBrokenBlockEarnsTheAchievementKeptForTheNextRun)
{
	testsupport::TempFolder documents;
	{
		DemoGame game(documents.path());
		ASSERT_EQ("true", game.value("gameCenterEnabled"));
		EXPECT_EQ("Block Breaker", game.value(std::string(s_achievement) + ".title"));
		game.run("objects.world = {plank = {strength = 3}, box = {strength = -0.5}, ball = {}}");
		// Damage that breaks nothing earns nothing.
		game.run("blockCollision('plank', 'ball', 4, true); birdCollision('ball', 'plank', 4, 2)");
		game.pump();
		EXPECT_EQ("false", game.value(std::string(s_achievement) + ".completed"));
		game.run("blockCollision('plank', 'box', 6, true)");
		game.pump();
		EXPECT_EQ("true", game.value(std::string(s_achievement) + ".completed"));
	}
	GameService::setShared(nullptr);
	DemoGame next(documents.path());
	EXPECT_EQ("true", next.value(std::string(s_achievement) + ".completed"));
	EXPECT_EQ("false", next.value("gameCenter.achievements['demo.lite.achievement.firstlaunch'].completed"));
}

TEST(DemoTest, EveryLevelEndPostsTheScore)
{
	testsupport::TempFolder documents;
	DemoGame game(documents.path());
	game.run("scoreTable = {blocks = {score = 1530}}; objects.world = {ball = {}}; finishLevel()");
	game.pump();
	EXPECT_EQ("true", game.value("gameCenter.leaderboards['demo.lite.leaderboard.level1'].posted"));
	EXPECT_EQ("1530", game.value("gameCenter.leaderboards['demo.lite.leaderboard.level1'][1].score"));
	EXPECT_EQ("1530", game.value("highscores.level1"));

	// The level played again in the same run: its better score reaches the board too.
	game.run("scoreTable = {blocks = {score = 2100}}; finishLevel()");
	game.pump();
	EXPECT_EQ("2100", game.value("gameCenter.leaderboards['demo.lite.leaderboard.level1'][1].score"));
	EXPECT_EQ("2100", game.value("highscores.level1"));
}

} // namespace
