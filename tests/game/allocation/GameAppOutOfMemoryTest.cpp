// Memory that runs out anywhere in the game's frame, not only in the host's part of it:
// in the key tables, the volume and the resolution the frame hands the scripts before
// they run. The test takes the C++ allocator's place, so it is a program of its own.
#include "InterpreterThroughNew.h"
#include "support/GameFixture.h"
#include "support/WorldFixture.h"

#include "GameApp.h"

#include <lang/OutOfMemoryException.h>
#include <lua/LuaState.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <new>
#include <string>

namespace
{

// "calculatePlaytime" writes a new text of "mark" into the settings: it needs memory to do it.
const std::string GAME_LOGIC = std::string("mark = 0\n"
	"function updateValues() end\n"
	"function createStartUpAssets() end\n"
	"function calculatePlaytime() settings.ended = 'ended ' .. mark end\n") + gametest::WORLD_SCRIPTS;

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
};

} // namespace

// Each allocation of a frame is failed in turn, and the memory stays out from then on.
// Wherever in the frame the memory ran out, the frame ends as the game's out-of-memory
// failure, and the shut-down gives the world back first, so that "calculatePlaytime"
// runs and its settings are saved.
TEST_F(GameAppOutOfMemoryTest, AFrameThatRunsOutOfMemoryAnywhereIsTheGamesFailureAndCalculatePlaytimeIsSaved)
{
	long failAt = 0;
	for (;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		const std::string mark = std::to_string(failAt);
		startGame(mark);
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				app->update(1.f / 30.f, context, 0);
			}
			catch (const lang::OutOfMemoryException&)
			{
				failed = true;
			}
			catch (const lang::Exception& e)
			{
				// Only the one allocation failed so far: the message can still be made.
				failed = true;
				ADD_FAILURE() << "the frame ended as \"" << e.getMessage().format().c_str() << "\"";
			}
			catch (const std::bad_alloc&)
			{
				failed = true;
				ADD_FAILURE() << "the frame ended as std::bad_alloc";
			}
			if (!failed)
			{
				EXPECT_LE(failure.made(), failAt) << "an allocation failed and the frame went on";
				break;
			}
			failure.runOut();
			app.reset();
		}
		EXPECT_NE(std::string::npos, readDocument("settings.lua").find("ended " + mark)) << readDocument("settings.lua");
	}
	EXPECT_GT(failAt, 0);
}
