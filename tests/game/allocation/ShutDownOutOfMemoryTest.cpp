// Memory that is still out when the host ends: the world is given back for the scripts'
// "calculatePlaytime" and the save of the settings after a frame ran out of memory, and
// a save that runs out is tried again once it has been. The test takes the C++
// allocator's place, so it is a program of its own.
#include "InterpreterThroughNew.h"
#include "support/WorldFixture.h"

#include <LevelBuildMark.h>

#include <lang/OutOfMemoryException.h>
#include <lua/LuaState.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <limits>
#include <new>
#include <string>

namespace
{

const std::string MARK = std::string("docs/") + LevelBuildMark::FILE_NAME;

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
		newInterpreter();
		writeData("scripts/gamelogic.lua", GAME_LOGIC);
	}

	/**
	 * The hosts of the tests run over an interpreter of their own, whose memory comes
	 * from the C++ allocator; the next host made runs over a new one, whose stack has
	 * never grown.
	 */
	void newInterpreter()
	{
		destroyHost();
		resources = nullptr;
		app.reset();
		lua = new lua::LuaState(gametest::allocateThroughNew, nullptr);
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

	/**
	 * Fails each allocation of a frame in turn, on a new host that prepare readies after
	 * startHost, and keeps the memory out from then on: the program gets only what it
	 * gives back. Wherever the memory ran out, the frame must end as the game's
	 * out-of-memory failure, and the shut-down must give the world back first, so that
	 * "calculatePlaytime" runs and its settings are saved. Returns how many frames ran
	 * out; the host of the frame that made all its allocations stays for the caller.
	 */
	template <class Prepare>
	int failEachAllocationOfAFrame(Prepare prepare)
	{
		int ranOut = 0;
		for (long failAt = 0;; ++failAt)
		{
			SCOPED_TRACE("allocation " + std::to_string(failAt));
			startHost();
			prepare();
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
				if (!failed && failure.made() <= failAt)
					return ranOut;
				if (!failed)
				{
					ADD_FAILURE() << "an allocation failed and the frame went on";
					destroyHost();
					continue;
				}
				failure.runOut();
				destroyHost();
			}
			++ranOut;
			EXPECT_TRUE(savedSettingsHold("ended " + mark)) << readDocument("settings.lua");
		}
	}
};

} // namespace

// Each allocation of a frame is failed in turn, in the step, in the scripts' update or in
// the interpreter under them.
TEST_F(ShutDownOutOfMemoryTest, AFrameThatRunsOutOfMemoryAnywhereIsTheGamesFailureAndCalculatePlaytimeIsSaved)
{
	EXPECT_GT(failEachAllocationOfAFrame([] {}), 0);
}

// Memory that runs out while the scripts load a level, in the game's own interpreter (the
// level's text, or the copy of what the check of a level from outside made), in the files
// it reads or in the mark of a level from outside: the level is the game's to load, and
// its want of memory is the game's.
TEST_F(ShutDownOutOfMemoryTest, MemoryThatRunsOutWhileALevelIsLoadedIsTheGamesFailure)
{
	writeData("blocks.lua", "damageFactors = {[''] = {damageMultiplier = {}, velocityMultiplier = {}}}");
	const std::string level = "world = {a = {x = 2}, b = {x = 'two', y = {1, 2}}}";
	writeData("levels/shipped.lua", level);
	folder.write("docs/day.level.lua", gametest::encrypted(keys.contentKey, level));
	const std::string whole = "loaded.a.x == 2 and loaded.b.x == 'two' and loaded.b.y[2] == 2";
	const auto loadSavedCopy = [this](const std::string& update) {
		run("loadLevelFile('levels/none', 'day') function update() " + update + " end");
		// The copy is checked on a thread of its own, which must not meet the failing allocations.
		host->joinLoads(false);
	};
	const struct
	{
		const char* what;
		std::function<void()> prepare;
		// What the frame that had all its memory leaves.
		std::function<bool()> done;
	} cases[] = {
		{"a shipped level",
			[this] { run("function update() loadLevelFile('levels/shipped', '') loadLevel('x') loaded = loadedObjects.world end"); },
			[&] { return isTrue(whole); }},
		{"the saved copy of a level from outside", [&] { loadSavedCopy("loadLevel('x') loaded = loadedObjects.world"); },
			[&] { return isTrue(whole) && folder.exists(MARK); }},
		{"the mark going after the level's first steps",
			[&] {
				loadSavedCopy("");
				run("loadLevel('x')");
				for (int step = 1; step < LevelBuildMark::GUARDED_STEPS; ++step)
					host->update(1.f / 30.f);
			},
			[&] { return !folder.exists(MARK); }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_GT(failEachAllocationOfAFrame(c.prepare), 0);
		EXPECT_TRUE(c.done());
	}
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

// A save whose table is deep makes the interpreter grow its stack while it writes the
// text, and the interpreter's "not enough memory" there is the game's own want of memory
// like any other: each allocation of the shut-down fails in turn, and a save that failed
// is tried again once the world has been given back.
TEST_F(ShutDownOutOfMemoryTest, SettingsWhoseTextRunsTheInterpreterOutOfMemoryAreSavedOnceTheWorldIsGivenBack)
{
	long failAt = 0;
	for (;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		newInterpreter();
		writeDocument("settings.lua", "round = 'saved before'\n");
		makeWorld();
		// The settings hold one table, so that the allocations come in the same order
		// whatever order the interpreter walks the keys in.
		const std::string mark = "saved at the end " + std::to_string(failAt);
		run("settings = {deep = {}} local t = settings.deep for i = 1, 30 do t[1] = {} t = t[1] end t[1] = '" +
			mark + "'");
		collectGarbage();
		long made = 0;
		{
			testsupport::FailingAllocation failure(failAt);
			destroyHost();
			made = failure.made();
		}
		EXPECT_TRUE(savedSettingsHold(mark)) << readDocument("settings.lua");
		if (made <= failAt)
			break;
	}
	EXPECT_GT(failAt, 0);
}
