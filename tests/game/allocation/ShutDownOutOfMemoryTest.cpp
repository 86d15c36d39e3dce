// Memory that is still out when the host ends: the world is given back for the scripts'
// "calculatePlaytime" and the save of the settings after a frame ran out of memory, and
// a save that runs out is tried again once it has been. The test takes the C++
// allocator's place, so it is a program of its own.
#include "InterpreterThroughNew.h"
#include "support/WorldFixture.h"

#include <lang/OutOfMemoryException.h>
#include <lua/LuaState.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <limits>
#include <new>
#include <string>

namespace
{

// The game logic's "calculatePlaytime" writes a new text of the host's "mark" into the
// settings: it needs memory to do it.
const char* const GAME_LOGIC =
	"mark = 0\n"
	"function updateValues() end\n"
	"function calculatePlaytime() settings.ended = 'ended ' .. mark end\n";

// 40 boxes on a ground, whose contacts the first step makes, and a scripts' "update" that
// makes a body.
const char* const LEVEL =
	"createBox('ground', '', 0, 1, 200, 2, 0, 0.5, 0, true, false, 0)\n"
	"for i = 1, 40 do\n"
	"  createBox('b' .. i, '', (i % 10) * 1.2, -2 - _G.math.floor(i / 10) * 1.2, 1, 1, 1, 0.5, 0, true, false, 0)\n"
	"end\n"
	"function update() createBox('new', '', 0, -20, 1, 1, 1, 0.5, 0, true, false, 0) end\n"
	"setPhysicsEnabled(true)\n";

class ShutDownOutOfMemoryTest : public gametest::WorldTest
{
protected:
	ShutDownOutOfMemoryTest()
	{
		// The hosts of the tests run over an interpreter of their own, whose memory comes
		// from the C++ allocator.
		destroyHost();
		resources = nullptr;
		app.reset();
		lua = new lua::LuaState(gametest::allocateThroughNew, nullptr);
		writeData("scripts/gamelogic.lua", GAME_LOGIC);
	}

	/** A new host with the game logic and the level, over settings saved before. */
	void startHost()
	{
		writeDocument("settings.lua", "round = 'saved before'\n");
		makeWorld();
		host->compile(app->path("scripts/gamelogic.lua"));
		run(LEVEL);
	}

	/** Collects the interpreter's garbage, so that no memory comes free while it is out. */
	void collectGarbage() { lua_gc(lua->lua(), LUA_GCCOLLECT, 0); }

	/** Whether the settings the host saved last hold the text. */
	bool savedSettingsHold(const std::string& text) { return readDocument("settings.lua").find(text) != std::string::npos; }
};

} // namespace

// Each allocation of a frame is failed in turn, in the step, in the scripts' update or in
// the interpreter under them, and the memory stays out from then on: the program gets only
// what it gives back. Wherever the memory ran out, the frame ends as the game's
// out-of-memory failure, and the shut-down gives the world back first, so that
// "calculatePlaytime" runs and its settings are saved.
TEST_F(ShutDownOutOfMemoryTest, AFrameThatRunsOutOfMemoryAnywhereIsTheGamesFailureAndCalculatePlaytimeIsSaved)
{
	int ranOut = 0;
	for (long failAt = 0;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		startHost();
		const std::string mark = std::to_string(failAt);
		run("mark = " + mark);
		collectGarbage();
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				host->update(1.f / 30.f);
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
			if (failed)
				failure.runOut();
			destroyHost();
		}
		if (!failed)
			break;
		++ranOut;
		EXPECT_TRUE(savedSettingsHold("ended " + mark)) << readDocument("settings.lua");
	}
	EXPECT_GT(ranOut, 0);
}

// Memory that runs out from the shut-down on, with no frame failed before: the save is
// the game's own out-of-memory failure, and is tried again once the world has been given
// back.
TEST_F(ShutDownOutOfMemoryTest, SettingsAreSavedWhenMemoryRunsOutFromTheShutDownOn)
{
	startHost();
	host->update(1.f / 30.f);
	run("settings.round = 'saved at the end'");
	collectGarbage();
	{
		testsupport::FailingAllocation failure(std::numeric_limits<long>::max());
		failure.runOut();
		destroyHost();
	}
	EXPECT_TRUE(savedSettingsHold("saved at the end")) << readDocument("settings.lua");
}
