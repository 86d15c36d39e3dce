// Level text checked as data: it runs under budgets in an empty environment, its
// tables reach the scripts as it made them, and keys or strings that would share
// a hash chain fail the check.
#include "support/CollidingLiterals.h"
#include "support/GameFixture.h"
#include "support/GrowingTableKeys.h"
#include "support/LevelLoadFixture.h"
#include "support/PlainLevel.h"

#include <OutsideTableText.h>

#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>

using gametest::checkRefusal;
using gametest::collidingLevel;
using gametest::collidingLiterals;
using gametest::DebugCapture;

namespace
{

class LevelCheckTest : public gametest::LevelLoadFixture
{
};

/** Wall-clock microseconds that f takes. */
template <class F>
long long microsOf(F f)
{
	const auto start = std::chrono::steady_clock::now();
	f();
	return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

/**
 * 32,768 number keys that Lua 5.1 hashes (the two words of the double added,
 * modulo 2^15 - 1) into one chain of a table made for them, in a table that the
 * text first sized up with as many filler keys and then emptied of them: there
 * they are spread over twice the slots.
 */
const char* const s_collidingKeys =
	"keys = {}\n"
	"for i = 1, 32768 do keys[i + 0.5] = true end\n"
	"local n = 0\n"
	"for e = -600, 600 do\n"
	"  local t = (0 - ((e + 1023) * 1048576) % 32767) % 32767\n"
	"  while t < 1048576 and n < 32768 do keys[(1048576 + t) * 2 ^ (e - 20)] = e n = n + 1 t = t + 32767 end\n"
	"end\n"
	"for i = 1, 32768 do keys[i + 0.5] = nil end\n";

/** Whether the expression holds in the interpreter's globals. */
bool holds(lua::LuaState* lua, const std::string& expression)
{
	const std::string code = "ok = " + expression;
	lua->compile(code.data(), static_cast<int>(code.size()), "check", &lua->globals());
	return lua->globals().getBoolean("ok");
}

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

// The check foresees the sizes a table reaches as the scripts add to it: keys
// spread in the table the copy makes, but sharing two chains once one more key
// grows it, are refused; keys that spread at every size still load, and take
// the scripts' additions.
TEST_F(LevelCheckTest, NumberKeysThatWouldShareAChainOnceTheTableGrowsFailTheCheck)
{
	const struct
	{
		int step;
		int status;
	} cases[] = {{131071, -1}, {1, 3}};
	int n = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.step);
		serveLevel(gametest::growingTableKeys(c.step));
		DebugCapture debug;
		run("loadLevelFile('levels/none', 'day" + std::to_string(++n) + "')");
		EXPECT_EQ(c.status, finalStatus().status);
		const bool refused =
			debug.text().find("/level.lua: too many of its keys or strings share a hash") != std::string::npos;
		EXPECT_EQ(c.status == -1, refused);
		if (c.status == 3)
		{
			EXPECT_TRUE(isTrue("(function() loadLevel('x') loadedObjects.counts.shots = 1 local n = 0 "
				"for k in _G.next, loadedObjects.counts do n = n + 1 end return n == 65537 end)()"));
		}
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
	OutsideTableText::Limits limits;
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

// A player's file is read under the budget of its own size, and saved again
// under the budget of the text it writes, which can be far smaller: a file
// whose reading took longer than that save's check may is refused when read,
// before the game holds what it could not save.
TEST(OutsideTableText, ATableFileThatReadsLongerThanItsSaveMayCheckIsRefused)
{
	// Millions of instructions that write back as thirteen bytes.
	const std::string text =
		"volume = 0.5 local x = 0 for i = 1, 4000000 do x = x + i end\n--" + std::string(100000, '-') + "\n";
	const struct
	{
		int floorMillis;
		bool refused;
	} cases[] = {{1, true}, {60000, false}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.floorMillis);
		OutsideTableText::Limits limits = OutsideTableText::Limits::writableBack();
		limits.maxCpuMillis = c.floorMillis;
		// Ten seconds for reading the text, the floor for saving what it holds.
		limits.bytesPerCpuMilli = 10;
		std::string error;
		try
		{
			const OutsideTableText file(text.data(), static_cast<int>(text.size()), "settings.lua", "settings.lua",
				lua::LuaState::CHUNK_SOURCE_ONLY, limits);
		}
		catch (const lua::LuaException& e)
		{
			error = e.getMessage().format().c_str();
		}
		if (c.refused)
			EXPECT_EQ("settings.lua could not be saved again: settings.lua runs too long", error);
		else
			EXPECT_EQ("", error);
	}
}

TEST(OutsideTableText, ThePlayersLevelIsParsedWithinTheBudget)
{
	const std::string text = collidingLevel(30000);
	// The time budget of a small text, so that the parse alone runs out of it quickly.
	OutsideTableText::Limits limits;
	limits.bytesPerCpuMilli = 0;
	const std::string error = checkRefusal(text, "level", "level", lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	EXPECT_NE(std::string::npos, error.find("level runs too long")) << error;
}

TEST(OutsideTableText, StringsKeepTheMethodsThatWorkOnThemAlone)
{
	const std::string text = "upper = ('ab'):upper() lower = ('AB'):lower() sub = ('abc'):sub(2, 2)\n"
		"rep = ('ab'):rep(3) empty = (''):rep(1e15) len = ('abc'):len() byte = ('a'):byte()\n"
		"char = ('65'):char() reverse = ('abc'):reverse() format = ('%d-%s'):format(7, 'x')\n";
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "level", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY);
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
	// The same tables and strings twice: a megabyte referenced 20,000 times and
	// a byte once, and the other way round. Pushing a string once per reference
	// would compare the megabyte with the interned one each time, for seconds;
	// pushed once, it costs the first copy what it costs the second.
	const auto text = [](const char* inArray, const char* aside) {
		return std::string("local s = ('x'):rep(1048576) world = {} for i = 1, 20000 do world[i] = ") + inArray +
			" end world.aside = " + aside;
	};
	const std::string manyText = text("s", "'x'");
	const std::string onceText = text("'x'", "s");
	// Time for the checks on a busy machine: what is timed here is the copy.
	OutsideTableText::Limits limits;
	limits.maxCpuMillis = 5000;
	const OutsideTableText many(manyText.data(), static_cast<int>(manyText.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	const OutsideTableText once(onceText.data(), static_cast<int>(onceText.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	// The fastest of a few copies of each, taken in turn, so that a busy moment
	// of the machine weighs on neither. Only time shows the fault, so the two
	// cases of one run are compared with a wide ratio: pushed once, the two
	// copies cost alike; pushed per reference, the first costs about a hundred
	// times the second. The line sits ten times from both.
	long long fastestMany = LLONG_MAX;
	long long fastestOnce = LLONG_MAX;
	for (int i = 0; i < 5; ++i)
	{
		for (const OutsideTableText* level : {&many, &once})
		{
			lang::Ptr<lua::LuaState> lua = new lua::LuaState;
			const long long micros = microsOf([&] { level->copyTo(lua); });
			long long& fastest = level == &many ? fastestMany : fastestOnce;
			fastest = std::min(fastest, micros);
		}
	}
	EXPECT_LT(fastestMany, 10 * fastestOnce) << "microseconds, against " << fastestOnce << " for one reference";
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lua->globals().setTable("copy", many.copyTo(lua));
	EXPECT_TRUE(holds(lua, "#copy.world == 20000 and #copy.world[20000] == 1048576 and copy.world[1] == copy.world[20000]"));
}

TEST(OutsideTableText, KeysOrStringsThatWouldShareAChainInTheCopyFailTheCheck)
{
	// The keys are spread in the table the text made, and share one chain at a
	// size the table takes once emptied. Four thousand strings of one hash cost
	// eight million comparisons, which Lua pays for any such text, and pass;
	// sixteen thousand cost over a hundred million. Budgets that no machine runs
	// out of, so that the verdict is the chains' on any of them.
	OutsideTableText::Limits limits;
	limits.maxInstructions = INT_MAX;
	limits.maxCpuMillis = INT_MAX;
	const struct
	{
		std::string text;
		bool refused;
	} cases[] = {
		{s_collidingKeys, true},
		{"keys = {" + collidingLiterals(4000) + "}", false},
		{"keys = {" + collidingLiterals(16384) + "}", true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text.substr(0, 40) + "... " + std::to_string(c.text.size()) + " bytes");
		const std::string error = checkRefusal(c.text, "dummy", "level", lua::LuaState::CHUNK_SOURCE_ONLY, limits);
		if (c.refused)
			EXPECT_NE(std::string::npos, error.find("level: too many of its keys or strings share a hash")) << error;
		else
			EXPECT_EQ("", error);
	}
}

TEST(OutsideTableText, PlainDataUpToTheDownloadBoundIsAdmitted)
{
	const std::string text = gametest::plainLevel(4 << 20);
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY);
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lua->globals().setTable("copy", level.copyTo(lua));
	EXPECT_TRUE(holds(lua, "copy.world.block_40000.definition == 'stone_box' and copy.world.block_40000.x == 0.25"));
}

TEST(OutsideTableText, PlainValuesCrossToAnotherInterpreterByValue)
{
	struct Case
	{
		const char* value;
		bool pushed;
		const char* holdsThere;
	};
	// 0.1 and 2^53 + 2 catch a narrowing to the scripts' single precision; the
	// zero byte, a string cut at it.
	const Case cases[] = {
		{"0.1", true, "v == 0.1"},
		{"2^53 + 2", true, "v == 2^53 + 2"},
		{"0/0", true, "v ~= v"},
		{"true", true, "v == true"},
		{"false", true, "v == false"},
		{"'a\\0b'", true, "v == 'a\\0b' and #v == 3"},
		{"{}", false, ""},
		{"function() end", false, ""},
		{"nil", false, ""},
	};
	lang::Ptr<lua::LuaState> from = new lua::LuaState;
	lang::Ptr<lua::LuaState> to = new lua::LuaState;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.value);
		const std::string code = std::string("v = ") + c.value;
		from->compile(code.data(), static_cast<int>(code.size()), "value", &from->globals());
		lua_getglobal(from->lua(), "v");
		const int type = lua_type(from->lua(), -1);
		const int top = lua_gettop(to->lua());
		EXPECT_EQ(c.pushed, pushPlainValue(from->lua(), -1, to->lua()));
		// A number is not turned into a string in place, which would upset a walk over its table.
		EXPECT_EQ(type, lua_type(from->lua(), -1));
		lua_pop(from->lua(), 1);
		ASSERT_EQ(top + (c.pushed ? 1 : 0), lua_gettop(to->lua()));
		if (!c.pushed)
			continue;
		lua_setglobal(to->lua(), "v");
		EXPECT_TRUE(holds(to, c.holdsThere));
	}
}
