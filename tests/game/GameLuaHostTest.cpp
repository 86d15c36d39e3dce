// The script host's small operations and its part of a frame, seen from the scripts.
#include "support/GameFixture.h"

#include <framework/TouchEvent.h>

namespace
{

class GameLuaHostTest : public gametest::HostFixture
{
};

} // namespace

TEST_F(GameLuaHostTest, AFramePublishesScreenAndTouchesAndCallsTheScriptsUpdate)
{
	makeHost();
	app->touchBegan(framework::TouchEvent(reinterpret_cast<const void*>(7), 10, 20));
	app->touchBegan(framework::TouchEvent(reinterpret_cast<const void*>(9), 30, 40));
	run("function update(a, b) seen = {a, b, screenWidth, screenHeight, touchcount, (touches['7'] or {}).y, touches['9'].x} end");
	// No audio output exists: the frame runs all the same.
	host->update(0.05f);
	EXPECT_TRUE(isTrue("seen[1] == seen[2] and _G.math.abs(seen[1] - 0.05) < 1e-6"));
	EXPECT_TRUE(isTrue("seen[3] == 480 and seen[4] == 320 and seen[5] == 2 and seen[6] == 20 and seen[7] == 30"));

	app->touchEnded(framework::TouchEvent(reinterpret_cast<const void*>(7), 10, 20));
	host->update(0.f);
	EXPECT_TRUE(isTrue("seen[5] == 1 and touches['7'] == nil"));
}

TEST_F(GameLuaHostTest, LifeCycleCallsReachTheScriptsOnlyOnceTheGameLogicRan)
{
	makeHost();
	run("calls = 0\nfunction gamePaused() calls = calls + 1 end\nfunction gameResumed() calls = calls + 1 end");
	host->activate(false);
	host->activate(true);
	EXPECT_TRUE(isTrue("calls == 0"));

	writeData("scripts/gamelogic.lua", "function updateValues() updated = true end");
	host->compile(app->path("scripts/gamelogic.lua"));
	host->activate(false);
	EXPECT_TRUE(isTrue("calls == 1 and updated == true"));
}

TEST_F(GameLuaHostTest, SmallHostFunctions)
{
	makeHost();
	run("function createStartUpAssets() assets = true end");
	// Without an audio output there are no track limits to set, and start-up goes on.
	EXPECT_NO_THROW(host->createAssets());
	EXPECT_TRUE(isTrue("assets == true"));

	run("print('100% sure')\nprintGlobals()\nsetEditing(true)\ngoToTaskSwitcherLua()\nsetGameOn(true)");
	EXPECT_FALSE(app->quitRequested());
	run("requestExit()");
	EXPECT_TRUE(app->quitRequested());
	EXPECT_EQ(0, app->exitCode());

	EXPECT_EQ("playVideo is not available yet", runFailure("playVideo('intro.mp4')").substr(0, 30));
	EXPECT_EQ(0u, runFailure("createBox('a', 5)").find("Excepted type STRING at stack position 2 but found NUMBER"));
}
