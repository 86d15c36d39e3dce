// Memory that runs out anywhere in the game's frame, not only in the host's part of it:
// in the key tables, the volume and the resolution the frame hands the scripts before
// they run; and in the calls the program's loop makes between frames: the input, the
// pause and the calls the platform services post. The test takes the C++ allocator's
// place, so it is a program of its own.
#include "InterpreterThroughNew.h"
#include "support/GameFixture.h"
#include "support/WorldFixture.h"

#include "GameApp.h"

#include <framework/GameCall.h>
#include <framework/linux/GLViewController.h>
#include <lua/LuaState.h>
#include <pf/linux/PostedCalls.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>

namespace
{

// "calculatePlaytime" writes a new text of "mark" into the settings: it needs memory to do it.
const std::string GAME_LOGIC = std::string("mark = 0\n"
	"function updateValues() end\n"
	"function createStartUpAssets() end\n"
	"function calculatePlaytime() settings.ended = 'ended ' .. mark end\n"
	"function gamePaused() paused = 'paused ' .. mark end\n"
	"function gameResumed() resumed = 'resumed ' .. mark end\n") + gametest::WORLD_SCRIPTS;

// 40 boxes on a ground, whose memory the shut-down gives back after a frame ran out.
const char* const LEVEL =
	"createBox('ground', '', 0, 1, 200, 2, 0, 0.5, 0, true, false, 0)\n"
	"for i = 1, 40 do\n"
	"  createBox('b' .. i, '', (i % 10) * 1.2, -2 - _G.math.floor(i / 10) * 1.2, 1, 1, 1, 0.5, 0, true, false, 0)\n"
	"end\n"
	"setPhysicsEnabled(true)\n";

class GameAppOutOfMemoryTest : public gametest::GameFolders
{
protected:
	// The frame's render scene holds a reference to the context. A phone of 640 by 960
	// pixels switches its resolution when the scripts ask.
	lang::Ptr<gametest::PhoneContext> context = new gametest::PhoneContext(640, 960);
	frameworktest::FakeOSInterface os{dataPath().c_str()};
	std::unique_ptr<GameApp> app;

	GameAppOutOfMemoryTest()
	{
		writeData("scripts/gamelogic.lua", GAME_LOGIC);
		for (const char* name : {"starLimits", "particles", "iphonelite/leaderboards", "iphonelite/achievements", "loadlist"})
			writeData(std::string("scripts/") + name + ".lua", "-- nothing");
	}

	/**
	 * A new game over settings saved before, which hold no volume, with the level, a
	 * volume key pressed and a resolution asked for: the frame's own steps write to the
	 * scripts' tables. The interpreter takes its memory from the C++ allocator from
	 * here on, so that it runs out with the rest.
	 */
	void startGame(const std::string& mark)
	{
		app.reset();
		writeDocument("settings.lua", "round = 'saved before'\n");
		framework::App::Configuration config;
		framework::configure(config, os);
		app.reset(new GameApp(context, &os, keys));
		lua_State* state = app->getGameLua()->luaState()->lua();
		lua_setallocf(state, gametest::allocateThroughNew, nullptr);
		run(LEVEL);
		run("mark = " + mark + " changeResolution = true wantedResolution = 'FULL'");
		app->keyDown(framework::App::KEY_VOLUME_UP);
		// No memory comes free while it is out.
		lua_gc(state, LUA_GCCOLLECT, 0);
	}

	void run(const std::string& code)
	{
		GameLua* host = app->getGameLua();
		host->luaState()->compile(code.c_str(), static_cast<int>(code.size()), "test", host,
			lua::LuaState::CHUNK_SOURCE_ONLY);
	}

	bool holds(const std::string& expression)
	{
		run("result = " + expression);
		GameLua* host = app->getGameLua();
		return host->isBoolean("result") && host->getBoolean("result");
	}

	/**
	 * Fails each allocation of a call into the game in turn, on a new game that prepare
	 * readies after startGame, and keeps the memory out from then on. The call goes
	 * through the framework's callGame, as the program's loop makes every call into the
	 * game. Wherever the memory ran out, the call must end as the game's out-of-memory
	 * failure ("Exception from game: out of memory"), and the shut-down must
	 * give the world back first, so that "calculatePlaytime" runs and its settings are
	 * saved. A call may go on past a failed allocation only where goesOnHaving, a script
	 * expression, then holds: the part of the call that was the scripts' is whole.
	 * Returns how many allocations the call made.
	 */
	long failEachAllocationOf(const std::function<void()>& prepare, const std::function<void()>& call,
		const char* goesOnHaving = nullptr)
	{
		for (long failAt = 0;; ++failAt)
		{
			SCOPED_TRACE("allocation " + std::to_string(failAt));
			const std::string mark = std::to_string(failAt);
			startGame(mark);
			prepare();
			bool failed = false;
			long made = 0;
			testing::internal::CaptureStderr();
			{
				testsupport::FailingAllocation failure(failAt);
				failed = !framework::callGame(call);
				made = failure.made();
				if (failed)
				{
					failure.runOut();
					app.reset();
				}
			}
			const std::string said = testing::internal::GetCapturedStderr();
			if (!failed && made <= failAt)
				return failAt;
			if (!failed)
			{
				EXPECT_TRUE(goesOnHaving && holds(goesOnHaving)) << "an allocation failed and the call went on";
				continue;
			}
			EXPECT_NE(std::string::npos, said.find("Exception from game: out of memory\n")) << said;
			EXPECT_NE(std::string::npos, readDocument("settings.lua").find("ended " + mark)) << readDocument("settings.lua");
		}
	}
};

} // namespace

// Wherever in a frame the memory ran out, in the key tables, the volume, the resolution,
// the scene or the host's part of it, the frame ends as the game's out-of-memory failure.
TEST_F(GameAppOutOfMemoryTest, AFrameThatRunsOutOfMemoryAnywhereIsTheGamesFailureAndCalculatePlaytimeIsSaved)
{
	EXPECT_GT(failEachAllocationOf([] {}, [&] { app->update(1.f / 30.f, context, 0); }), 0);
}

// The calls the program's loop makes into the game between frames write to the scripts'
// tables or run scripts, and their memory is the game's too: a finger that comes down
// (the touch list, the cursor and the button the scripts see), the mouse wheel, the pause
// and the return that run "gamePaused" and "gameResumed", and a call a platform service
// posted (the news page that loaded). The return also counts the activation for the
// rating prompt, which leaves it uncounted when its file cannot be read: that is no
// script's memory, and the game goes on, to meet the shortage in its next call.
TEST_F(GameAppOutOfMemoryTest, AnEventBetweenFramesThatRunsOutOfMemoryIsTheGamesFailureAndCalculatePlaytimeIsSaved)
{
	framework::GLViewController fingers;
	const framework::GLViewController::Touch finger = {&fingers, 100.f, 50.f};
	const struct
	{
		const char* what;
		std::function<void()> prepare;
		std::function<void()> call;
		const char* goesOnHaving;
	} cases[] = {
		{"a finger down", [&] { fingers.resetTouches(); }, [&] { fingers.touchesBegan(&finger, 1); }, nullptr},
		{"the mouse wheel", [] {}, [&] { app->mouseWheel(1); }, nullptr},
		{"the pause", [] {},
			[&] {
				app->activate(false);
				app->activateAudio(false);
			},
			nullptr},
		{"the return", [] {},
			[&] {
				app->activate(true);
				app->activateAudio(true);
			},
			"resumed == 'resumed ' .. mark"},
		{"a call a service posted",
			[&] {
				// A call that memory kept from running stays posted, for the next game.
				if (pf::PostedCalls::pending() == 0)
					pf::PostedCalls::post([&] { app->getGameLua()->onUrlLoadCompleted(true, "news", nullptr); });
			},
			[] { pf::PostedCalls::runPending(); }, nullptr},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_GT(failEachAllocationOf(c.prepare, c.call, c.goesOnHaving), 0);
	}
}
