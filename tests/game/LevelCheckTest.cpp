// Level text checked as data: it runs under budgets in an empty environment, and
// its tables reach the scripts as it made them.
#include "support/CheckRefusal.h"
#include "support/CollidingLiterals.h"
#include "support/GameFixture.h"
#include "support/GrowingTableKeys.h"
#include "support/LevelLoadFixture.h"
#include "support/OneBudget.h"
#include "support/PlainLevel.h"

#include <LevelLoadFailure.h>
#include <OutsideTableText.h>

#include <lua/LuaException.h>
#include <lua/LuaMemoryBudget.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua/support/LuaTestSupport.h>

#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

using gametest::checkRefusal;
using gametest::collidingLevel;
using gametest::DebugCapture;

using luatest::holds;

namespace
{

class LevelCheckTest : public gametest::LevelLoadFixture
{
};

} // namespace

TEST_F(LevelCheckTest, AShippedLevelRunsWithTheStringMethods)
{
	writeData("levels/shipped.lua", "theme = ('meadow'):upper() world = {a = {x = ('abc'):len()}}");
	run("loadLevelFile('levels/shipped', 'day')");
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(3.f, loadedX());
	EXPECT_TRUE(isTrue("loadedObjects.theme == 'MEADOW'"));
}

TEST_F(LevelCheckTest, ALevelsTablesReachTheScriptsAsTheTextMadeThem)
{
	folder.write("docs/day.level.lua", cipher("shared = {n = 1} pair = {shared, shared}\n"
		"ring = {} ring.self = ring\n"
		"local t = {} for i = 1, 20000 do t = {t} end deep = t\n"
		"world = {a = {x = 2, [1.5] = true, ['']  = 'e'}}\n"));
	run("loadLevelFile('levels/none', 'day')");
	ASSERT_EQ(2, finalStatus().status);
	EXPECT_EQ(2.f, loadedX());
	EXPECT_TRUE(isTrue("loadedObjects.pair[1] == loadedObjects.pair[2] and loadedObjects.pair[1].n == 1"));
	EXPECT_TRUE(isTrue("loadedObjects.ring.self == loadedObjects.ring"));
	EXPECT_TRUE(isTrue("loadedObjects.world.a[1.5] == true and loadedObjects.world.a[''] == 'e'"));
	run("depth = 0 local t = loadedObjects.deep while t[1] do depth = depth + 1 t = t[1] end");
	EXPECT_EQ(20000.f, host->getNumber("depth"));
}

// Number keys that the stock Lua 5.1 hash puts into two chains once one more key
// grows their table, and keys that spread at every size: both load, and take
// the scripts' additions.
TEST_F(LevelCheckTest, NumberKeysMadeToShareAChainLoadAsAnyOthers)
{
	int n = 0;
	for (const int step : {131071, 1})
	{
		SCOPED_TRACE(step);
		serveLevel(gametest::growingTableKeys(step));
		run("loadLevelFile('levels/none', 'day" + std::to_string(++n) + "')");
		EXPECT_EQ(3, finalStatus().status);
		EXPECT_TRUE(isTrue("(function() loadLevel('x') loadedObjects.counts.shots = 1 local n = 0 "
			"for k in _G.next, loadedObjects.counts do n = n + 1 end return n == 65537 end)()"));
	}
}

/** A level's entries [key(i)] = i for i < count, written out in one constructor of counts. */
template <class Key>
std::string writtenOut(int count, Key key)
{
	std::string text = "counts = {\n";
	for (int i = 0; i < count; ++i)
		text += "[" + key(i) + "] = " + std::to_string(i % 100) + ",\n";
	return text + "}\n";
}

// Levels keyed as games key their tables, up to the download bound, load and
// take the scripts' additions.
TEST_F(LevelCheckTest, LevelsKeyedAsGamesKeyTheirTablesLoadAndTakeTheScriptsAdditions)
{
	const auto loop = [](const std::string& key, int count) {
		return "counts = {} for i = 0, " + std::to_string(count - 1) + " do counts[" + key + "] = i end\n";
	};
	const struct
	{
		const char* what;
		std::string fill;
		int count;
	} cases[] = {
		{"60,000 timestamps 15 seconds apart", loop("1765432100 + 15 * i", 60000), 60000},
		{"60,000 timestamps 45 seconds apart", loop("1765432100 + 45 * i", 60000), 60000},
		{"20,000 consecutive ids from 1e9", loop("1e9 + i", 20000), 20000},
		{"a grid of 100 by 200", loop("i % 100 * 1000 + (i - i % 100) / 100", 20000), 20000},
		{"20,000 tenths", loop("i * 0.1", 20000), 20000},
		{"20,000 negative integers", loop("-1 - i", 20000), 20000},
		{"20,000 names", loop("('block%06d'):format(i)", 20000), 20000},
		{"215,000 timestamps 11 seconds apart, written out (4 MB)",
			writtenOut(215000, [](int i) { return std::to_string(1765432100LL + 11LL * i); }), 215000},
		{"34,000 paths after one 64-byte prefix, written out",
			writtenOut(34000,
				[](int i) {
					return "'/home/player/.local/share/zo/downloaded-levels/season-2026/pk-07/" + std::to_string(i) +
						".lua'";
				}),
			34000},
	};
	int day = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		// Encrypted, within the download bound.
		ASSERT_GE((4u << 20) - 100, c.fill.size());
		serveLevel("theme = 'meadow'\nworld = {a = {name = 'a', x = 1}}\n" + c.fill);
		run("loadLevelFile('levels/none', 'day" + std::to_string(++day) + "')");
		ASSERT_EQ(3, finalStatus().status);
		EXPECT_EQ(1.f, loadedX());
		// Two entries go, a shot's key comes and goes, and the rest is walked.
		EXPECT_TRUE(isTrue("(function() local t = loadedObjects.counts local gone = 0\n"
			"for k in _G.pairs(t) do if gone < 2 then t[k] = nil gone = gone + 1 end end\n"
			"t.shots = 1 t.shots = nil local n = 0 for k in _G.pairs(t) do n = n + 1 end\n"
			"return n == " + std::to_string(c.count - 2) + " end)()"));
	}
}

TEST(OutsideTableText, RunsUnderBudgetsInAnEmptyEnvironment)
{
	struct Case { std::string text; lua::LuaState::ChunkKind kind; std::string error; };
	const Case cases[] = {
		{"world = {a = {x = 1}}", lua::LuaState::CHUNK_SOURCE_ONLY, ""},
		{"\x1bLua\x51", lua::LuaState::CHUNK_SOURCE_ONLY, "precompiled"},
		{"world = {", lua::LuaState::CHUNK_SOURCE_ONLY, "Error while compiling Lua"},
		{"print('x')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call global 'print'"},
		{"x = ('a'):find('a')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'find'"},
		{"x = ('a'):gsub('a', 'b')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'gsub'"},
		{"x = ('a'):match('a')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'match'"},
		{"x = ('a'):gmatch('a')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'gmatch'"},
		{"x = ('a'):rep(1e12)", lua::LuaState::CHUNK_SOURCE_ONLY, "string too long to repeat"},
		{"while true do end", lua::LuaState::CHUNK_SOURCE_ONLY, "2011-05-20.lua runs too many instructions"},
		{"local s = 'x' while true do s = s .. s end", lua::LuaState::CHUNK_SOURCE_ONLY, "not enough memory"},
		{"a = {b = {c = {function() end}}}", lua::LuaState::CHUNK_SOURCE_ONLY, "2011-05-20.lua: holds a function"},
	};
	OutsideTableText::Limits limits = gametest::instructionsAlone();
	limits.maxInstructions = 100000;
	limits.maxMemory = 4 << 20;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		// Levels keep the chunk name "dummy"; the messages name the text's source.
		const std::string error = checkRefusal(c.text, "dummy", "2011-05-20.lua", c.kind, limits);
		if (c.error.empty())
			EXPECT_EQ("", error);
		else
			EXPECT_NE(std::string::npos, error.find(c.error)) << error;
	}
}

// Instructions and processor time each stop an endless text by themselves, and the
// author is told which: whichever of the two would run out first on this build and
// machine, the other is set far beyond it. Under the game's own budgets, a text whose
// every instruction copies 100 KB runs out of time long before its instructions.
TEST(OutsideTableText, EachBudgetStopsAnEndlessTextAndSaysWhich)
{
	const std::string busy = "x = 0 while true do x = x + 1 end";
	const std::string slow = "local s = ('x'):rep(100000) while true do local t = s:upper() end";
	OutsideTableText::Limits fewInstructions = gametest::instructionsAlone();
	fewInstructions.maxInstructions = 100000;
	struct Case
	{
		const char* what;
		std::string text;
		OutsideTableText::Limits limits;
		const char* error;
		const char* reason;
	};
	const Case cases[] = {
		{"instructions", busy, fewInstructions, "level.lua runs too many instructions",
			"Level refused: runs too many instructions"},
		{"processor time", busy, gametest::processorTimeAlone(50), "level.lua runs too long",
			"Level refused: runs too long"},
		{"the game's budgets, slow instructions", slow, OutsideTableText::Limits(), "level.lua runs too long",
			"Level refused: runs too long"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		std::string error;
		std::exception_ptr failure;
		try
		{
			OutsideTableText::check(c.text.data(), static_cast<int>(c.text.size()), "dummy", "level.lua",
				lua::LuaState::CHUNK_SOURCE_ONLY, c.limits);
		}
		catch (const lua::LuaException& e)
		{
			error = e.getMessage().format().c_str();
			failure = std::current_exception();
		}
		ASSERT_TRUE(failure) << "admitted";
		EXPECT_NE(std::string::npos, error.find(c.error)) << error;
		const LevelLoadFailure told = LevelLoadFailure::describe(LevelLoadFailure::CHECK, "level.lua", 4 << 20, failure);
		EXPECT_EQ(c.reason, std::string(told.reason.c_str())) << told.detail.c_str();
	}
}

// Reading the text runs no instruction, yet the budget looks at every piece of
// it: a budget already spent stops the parse at its first piece, before the
// syntax error at the text's end is reached.
TEST(OutsideTableText, ThePlayersLevelIsParsedWithinTheBudget)
{
	const std::string text = collidingLevel(30000) + "\nworld = {";
	const struct
	{
		const char* what;
		bool spent;
		const char* error;
	} cases[] = {
		{"budget left", false, "Error while compiling Lua"},
		{"budget spent", true, "level check cancelled"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::atomic<bool> spent(c.spent);
		OutsideTableText::Limits limits = gametest::instructionsAlone();
		limits.cancel = &spent;
		int looks = 0;
		limits.onLook = [&](const char*) { ++looks; };
		const std::string error = checkRefusal(text, "level", "level", lua::LuaState::CHUNK_SOURCE_ONLY, limits);
		EXPECT_NE(std::string::npos, error.find(c.error)) << error;
		// Read whole, the text is looked at once a piece (hundreds of them); spent, at the first.
		if (c.spent)
			EXPECT_EQ(1, looks);
		else
			EXPECT_LT(static_cast<int>(text.size()) / 4096, looks);
	}
}

// The check's own work may run out of memory (or fail otherwise) wherever it
// looks at its budget: in the parse, the run and the walk over the tables. The
// failure reaches the caller as itself, never as a refused text.
TEST(OutsideTableText, AFailureOfTheMachineInsideTheCheckReachesTheCallerAsItself)
{
	const std::string text = "world = {} for i = 1, 1000 do world[i] = {name = 'block' .. i} end\n--" +
		std::string(20000, '-') + "\n";
	int total = 0;
	{
		OutsideTableText::Limits limits = gametest::instructionsAlone();
		limits.onLook = [&](const char*) { ++total; };
		OutsideTableText::check(text.data(), static_cast<int>(text.size()), "level", "level",
			lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	}
	ASSERT_LT(10, total);
	// The first look falls in the parse, those in the middle in the run, the last ones in the walk.
	for (const int failing : {1, total / 2, total - 2, total})
	{
		SCOPED_TRACE(failing);
		OutsideTableText::Limits limits = gametest::instructionsAlone();
		int looks = 0;
		limits.onLook = [&](const char*) {
			if (++looks == failing)
				throw std::bad_alloc();
		};
		EXPECT_THROW(OutsideTableText(text.data(), static_cast<int>(text.size()), "level", "level",
						 lua::LuaState::CHUNK_SOURCE_ONLY, limits),
			std::bad_alloc);
	}
}

// The game's interpreter that runs out of memory while it takes the copy says so, as its
// own errors do: the game's want of memory, not a fault of the text.
TEST(OutsideTableText, ACopyThatRunsTheGamesInterpreterOutOfMemorySaysSo)
{
	const std::string text = "world = {} for i = 1, 1000 do world[i] = {name = 'block' .. i} end";
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, gametest::instructionsAlone());
	lua::LuaMemoryBudget memory(SIZE_MAX);
	lang::Ptr<lua::LuaState> lua = new lua::LuaState(lua::LuaMemoryBudget::allocate, &memory);
	lua_gc(lua->lua(), LUA_GCCOLLECT, 0);
	memory.limit = memory.used + 16 * 1024;
	bool outOfMemory = false;
	std::string message;
	try
	{
		level.copyTo(lua);
	}
	catch (const lua::LuaException& e)
	{
		outOfMemory = e.isOutOfMemory();
		message = e.getMessage().format().c_str();
	}
	memory.limit = SIZE_MAX;
	EXPECT_TRUE(outOfMemory) << message;
	EXPECT_NE(std::string::npos, message.find("not enough memory")) << message;
}

TEST(OutsideTableText, StringsKeepTheMethodsThatWorkOnThemAlone)
{
	const std::string text = "upper = ('ab'):upper() lower = ('AB'):lower() sub = ('abc'):sub(2, 2)\n"
		"rep = ('ab'):rep(3) empty = (''):rep(1e15) len = ('abc'):len() byte = ('a'):byte()\n"
		"char = ('65'):char() reverse = ('abc'):reverse() format = ('%d-%s'):format(7, 'x')\n";
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "level", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, gametest::instructionsAlone());
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	const lua::LuaTable t = level.copyTo(lua);
	const struct
	{
		const char* key;
		const char* value;
	} cases[] = {
		{"upper", "AB"}, {"lower", "ab"}, {"sub", "b"}, {"rep", "ababab"}, {"empty", ""}, {"len", "3"},
		{"byte", "97"}, {"char", "A"}, {"reverse", "cba"}, {"format", "7-x"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.value, std::string(t.getString(c.key).c_str())) << c.key;
}

TEST(OutsideTableText, AStringReferencedManyTimesIsCopiedOnce)
{
	// A megabyte referenced 20,000 times, and a byte once. Pushing a string once
	// per reference would hash and compare the megabyte with the interned one
	// each time, for seconds: each distinct string is made once.
	const std::string text = "local s = ('x'):rep(1048576) world = {} for i = 1, 20000 do world[i] = s end "
		"world.aside = 'x'";
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, gametest::instructionsAlone());
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	int strings = 0;
	lua->globals().setTable("copy", level.copyTo(lua, &strings));
	// The megabyte and "x", and the keys "world" and "aside".
	EXPECT_EQ(4, strings);
	EXPECT_TRUE(holds(lua, "#copy.world == 20000 and #copy.world[20000] == 1048576 and copy.world[1] == copy.world[20000]"));
}

// Within the game's budgets of instructions and memory. How much processor time
// it takes is a speed goal, measured by table_text_benchmark, not a test's verdict.
TEST(OutsideTableText, PlainDataUpToTheDownloadBoundIsAdmitted)
{
	const std::string text = gametest::plainLevel(4 << 20);
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, gametest::instructionsAlone());
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lua->globals().setTable("copy", level.copyTo(lua));
	EXPECT_TRUE(holds(lua, "copy.world.block_40000.definition == 'stone_box' and copy.world.block_40000.x == 0.25"));
}
