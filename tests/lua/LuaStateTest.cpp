/*
 * Checks how lua::LuaState opens an interpreter, compiles and runs chunks, converts stack values
 * and turns script errors into LuaException. Two allocators handed to its constructor bring memory
 * failures about on demand: refuseAllocation yields no block at all, budgetAllocation works until
 * the limit in a Budget is reached. A test typically runs a chunk through run, errorOf or
 * callGlobal, then reads its effect from the globals or compares the exception's text. Several
 * note state.top() beforehand and compare it afterwards, because a failed call that left a value
 * behind would make the stack grow with every error.
 */
#include <lua/LuaState.h>
#include <lua/LuaException.h>
#include <io/ByteArrayInputStream.h>
#include <io/IOException.h>
#include <gtest/gtest.h>
#include <LuaTestSupport.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace lua;
using luatest::errorOf;
using luatest::messageOf;
using luatest::run;

namespace
{

// An allocator in the form lua_newstate takes, where a new size of 0 means release. Any other
// request gets null, so creating the interpreter fails at its first block.
void* refuseAllocation(void*, void* ptr, size_t, size_t nsize)
{
	if (nsize == 0)
		free(ptr);
	return nullptr;
}

// Shared between a test and budgetAllocation through the allocator's data pointer. It must outlive
// the LuaState that uses it, since closing the interpreter still releases blocks through it; the
// tests declare it first for that reason.
struct Budget
{
	size_t used = 0;
	// The largest size_t, which no sum can exceed, so it stands for no limit.
	size_t limit = static_cast<size_t>(-1);
};

// Keeps used equal to the bytes now held by adding the difference between new and old size on each
// success. That relies on oldSize being 0 for a fresh block.
void* budgetAllocation(void* data, void* ptr, size_t oldSize, size_t newSize)
{
	Budget* budget = static_cast<Budget*>(data);
	if (newSize == 0)
	{
		free(ptr);
		budget->used -= oldSize;
		return nullptr;
	}
	// Only growth is held against the limit; a block that shrinks or keeps its size passes. With
	// used at 1000 and limit at 1100, growing a block from 50 to 150 bytes is allowed and to 151
	// is refused.
	if (newSize > oldSize && budget->used + (newSize - oldSize) > budget->limit)
		return nullptr;
	void* block = realloc(ptr, newSize);
	// The difference is unsigned and wraps when a block shrinks: from 100 to 60 bytes it adds 2^64
	// - 40 with a 64-bit size_t, which takes 40 off. A failed realloc leaves the old block in
	// place, so used stays as it was.
	if (block)
		budget->used += newSize - oldSize;
	return block;
}

// Calls a global without arguments or results and gives the error's text, or an empty string if
// nothing was raised. A name that is not set pushes nil, and the error then comes from the call
// itself.
std::string callGlobal(LuaState& state, const char* name)
{
	try
	{
		lua_getglobal(state.lua(), name);
		state.call(0, 0);
	}
	catch (const LuaException& e)
	{
		return messageOf(e);
	}
	return std::string();
}

} // namespace

// Six libraries are looked up as tables of their own name. The seventh, the base library, puts its
// functions straight into the globals, so print and pairs stand for it.
TEST(LuaStateTest, OpensItsSevenLibrariesButNotDebug)
{
	LuaState state;
	const char* opened[] = {"string", "math", "table", "io", "os", "package"};
	for (const char* name : opened)
		EXPECT_TRUE(state.globals().isTable(name)) << name;
	EXPECT_FALSE(state.globals().isTable("debug"));
	run(state, "ok = type(print) == 'function' and type(pairs) == 'function'");
	EXPECT_TRUE(state.globals().getBoolean("ok"));
}

TEST(LuaStateTest, InterpreterThatCannotBeCreatedIsReported)
{
	// The constructor has to throw: there is no interpreter yet that could carry a script error.
	try
	{
		LuaState state(refuseAllocation, nullptr);
		FAIL() << "a state without memory was created";
	}
	catch (const LuaException& e)
	{
		EXPECT_EQ("Failed to initialized Lua interpreter", messageOf(e));
	}
}

TEST(LuaStateTest, RunningOutOfMemoryIsAScriptErrorAndTheStateLivesOn)
{
	Budget budget;
	LuaState state(budgetAllocation, &budget);
	// Set after construction, so that opening the libraries does not eat into the 256 KB of
	// headroom.
	budget.limit = budget.used + 256 * 1024;
	EXPECT_EQ("not enough memory (call stack not available)",
		errorOf(state, "t = {} for i = 1, 1e7 do t[i] = i end"));
	// Lifted before the next chunk, which needs memory to compile. The table t is a global, so it
	// stays reachable until that chunk sets it to nil and collects.
	budget.limit = static_cast<size_t>(-1);
	run(state, "t = nil collectgarbage() x = 1");
	EXPECT_EQ(1.f, state.globals().getNumber("x"));
}

// The rows run in turn on one interpreter, each with the headroom given, so that the
// errors after a memory error show it left nothing of itself behind.
TEST(LuaStateTest, TheInterpretersMemoryErrorIsToldApartWhereverItRises)
{
	// No headroom means that the first net growth fails, which creating one table is enough to
	// cause.
	const size_t NONE = 0;
	const size_t SOME = 256 * 1024;
	const size_t ANY = static_cast<size_t>(-1);
	struct Case
	{
		const char* where;
		size_t headroom;
		void (*action)(LuaState& state);
		const char* message;
		// Expected of isOutOfMemory(). The text alone cannot decide it, as a script may raise the
		// same words itself.
		bool outOfMemory;
	};
	const Case cases[] =
	{
		{"in a script", SOME, [](LuaState& state) { run(state, "local t = {} for i = 1, 1e7 do t[i] = i end"); },
			"not enough memory (call stack not available)", true},
		// 40,000 constants take more than the headroom before any of them runs.
		{"in the parser", SOME,
			[](LuaState& state) {
				std::string text = "t = {0";
				for (int i = 1; i < 40000; ++i)
					text += "," + std::to_string(i);
				run(state, text + "}");
			},
			"Error while compiling Lua: not enough memory", true},
		{"outside a protected call", NONE, [](LuaState& state) { LuaTable table(&state); },
			"not enough memory (call stack not available)", true},
		{"a script's error of the same text", ANY, [](LuaState& state) { run(state, "error('not enough memory')"); },
			"not enough memory\nCall stack:\ntest.lua(1)\n(end)\n", false},
		{"the interpreter's other errors", ANY, [](LuaState& state) { run(state, "local t = nil; t.x = 1"); },
			"[string \"test.lua\"]:1: attempt to index local 't' (a nil value) (call stack not available)", false},
		{"an error outside a protected call", ANY,
			[](LuaState& state) {
				lua_pushstring(state.lua(), "raised");
				lua_error(state.lua());
			},
			"raised (call stack not available)", false},
	};
	Budget budget;
	LuaState state(budgetAllocation, &budget);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.where);
		const int top = state.top();
		// ANY is not added to used, because the sum would wrap to used - 1 and refuse the next
		// growth instead of allowing it.
		budget.limit = c.headroom == ANY ? ANY : budget.used + c.headroom;
		try
		{
			c.action(state);
			ADD_FAILURE() << "nothing was raised";
		}
		catch (const LuaException& e)
		{
			EXPECT_EQ(c.message, messageOf(e));
			EXPECT_EQ(c.outOfMemory, e.isOutOfMemory());
		}
		// The limit goes first, since the cleanup chunk has to be compiled. Resetting the top then
		// drops whatever the action left on the stack, and the collection frees its tables before
		// the next row measures its headroom from used.
		budget.limit = ANY;
		lua_settop(state.lua(), top);
		run(state, "t = nil collectgarbage()");
	}
}

// What a script's pcall catches is the script's business, the interpreter's want of
// memory too: the script goes on.
TEST(LuaStateTest, ScriptPcallCatchesTheInterpretersMemoryError)
{
	Budget budget;
	LuaState state(budgetAllocation, &budget);
	budget.limit = budget.used + 256 * 1024;
	run(state,
		"ok, msg = pcall(function() local t = {} for i = 1, 1e7 do t[i] = i end end)\n"
		"after = true\n");
	EXPECT_FALSE(state.globals().getBoolean("ok"));
	// The script sees the interpreter's bare message. The note about the call stack appears only
	// in the exception that reaches C++.
	EXPECT_STREQ("not enough memory", state.globals().getString("msg").c_str());
	EXPECT_TRUE(state.globals().getBoolean("after"));
}

// A chunk given an environment table has its global assignments land there and not in the
// interpreter's globals.
TEST(LuaStateTest, ChunkWithEnvironmentWritesIntoThatTable)
{
	LuaState state;
	LuaTable env(&state);
	run(state, "x = 5", "env.lua", &env);
	EXPECT_EQ(5.f, env.getNumber("x"));
	EXPECT_FALSE(state.globals().isNumber("x"));
}

// The chunk is parsed as a whole before it runs, so the valid first line has no effect when the
// second is broken.
TEST(LuaStateTest, SyntaxErrorIsReportedAndNothingRuns)
{
	LuaState state;
	const int top = state.top();
	EXPECT_EQ("Error while compiling Lua: [string \"bad.lua\"]:2: unexpected symbol near '='",
		errorOf(state, "ran = true\nx = = 2", "bad.lua"));
	EXPECT_FALSE(state.globals().getBoolean("ran"));
	EXPECT_EQ(top, state.top());
}

// A default-constructed LuaTable refers to no table and shows up as nil where the environment is
// expected. The error comes before the chunk runs, and the stack is back at its old height.
TEST(LuaStateTest, EnvironmentHandleWithoutTableIsATypeError)
{
	LuaState state;
	LuaTable empty;
	const int top = state.top();
	EXPECT_EQ("Excepted type TABLE at stack position -1 but found NIL (call stack not available)",
		errorOf(state, "ran = true", "env.lua", &empty));
	EXPECT_FALSE(state.globals().getBoolean("ran"));
	EXPECT_EQ(top, state.top());
}

TEST(LuaStateTest, StreamChunkStopsAtTheGivenSize)
{
	LuaState state;
	const std::string text = "x = 1 y = 2";
	io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
	// Five bytes are exactly "x = 1"; the rest of the stream must not become part of the chunk.
	// The null environment means the globals.
	state.compile(&in, 5, "part.lua", nullptr);
	EXPECT_EQ(1.f, state.globals().getNumber("x"));
	EXPECT_FALSE(state.globals().isNumber("y"));
}

// The text is 6 bytes plus 10 for each further line, so the loop stops at 10006 bytes with 1000
// increments. A piece lost or read twice would change n or break the syntax.
TEST(LuaStateTest, LongStreamChunkIsReadInPieces)
{
	LuaState state;
	std::string text = "n = 0\n";
	while (text.size() < 10000)
		text += "n = n + 1\n";
	// Less one for the first line, which sets n to 0 and adds nothing.
	const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
	io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
	state.compile(&in, static_cast<int>(text.size()), "long.lua", nullptr);
	EXPECT_EQ(static_cast<float>(lines), state.globals().getNumber("n"));
}

// An error raised by the stream while the interpreter is reading must come out of compile as an
// io::IOException, not reworded as a script error, and leave the stack as it was.
TEST(LuaStateTest, ReaderFailureReachesTheCallerAsItself)
{
	LuaState state;
	luatest::FailingInputStream in(100);
	const int top = state.top();
	try
	{
		state.compile(&in, 100, "broken.lua", nullptr);
		FAIL() << "a failing stream compiled";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Failed to read 1 bytes from broken.lua", messageOf(e));
	}
	EXPECT_EQ(top, state.top());
}

TEST(LuaStateTest, PrecompiledChunkIsRefusedWhereOnlySourceIsAllowed)
{
	LuaState state;
	run(state, "code = string.dump(function() marker = true end)");
	const std::string code = luatest::rawGlobal(state, "code");
	// Makes sure the dump carries the signature of precompiled code, so that the refusals below
	// are about its form.
	ASSERT_EQ(0, code.compare(0, 4, "\x1bLua"));

	// The buffer and the stream overloads are checked separately, as both take the mode. The
	// marker stays unset until the last call, which leaves the mode at its default.
	EXPECT_THROW(state.compile(code.data(), static_cast<int>(code.size()), "evil", nullptr, LuaState::CHUNK_SOURCE_ONLY), LuaException);
	io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
	EXPECT_THROW(state.compile(&in, static_cast<int>(code.size()), "evil", nullptr, LuaState::CHUNK_SOURCE_ONLY), LuaException);
	EXPECT_FALSE(state.globals().getBoolean("marker"));

	// Shipped data may still be precompiled.
	state.compile(code.data(), static_cast<int>(code.size()), "shipped", nullptr);
	EXPECT_TRUE(state.globals().getBoolean("marker"));
}

TEST(LuaStateTest, ScriptErrorListsScriptFramesInnermostFirst)
{
	LuaState state;
	run(state,
		"function inner()\n"
		"  error('boom')\n"
		"end\n"
		"function outer()\n"
		"  inner()\n"
		"end\n", "nested.lua");
	EXPECT_EQ("boom\nCall stack:\nnested.lua(2)\nnested.lua(5)\n(end)\n", callGlobal(state, "outer"));
}

// Each script's full error text, with the stack height compared around it. In the recursive row f
// runs for n = 15 down to 0, which is 16 frames besides the chunk, and ten of them are listed
// before the end mark.
TEST(LuaStateTest, ErrorTexts)
{
	struct Case
	{
		const char* script;
		std::string expected;
	};
	const Case cases[] =
	{
		// The stack text alone for a value without text.
		{"error({})", "\nCall stack:\nt.lua(1)\n(end)\n"},
		// A number is its text.
		{"error(42)", "42\nCall stack:\nt.lua(1)\n(end)\n"},
		// In the scripts' own number text ("%.6g"), not the interpreter's double.
		{"error(1/3)", "0.333333\nCall stack:\nt.lua(1)\n(end)\n"},
		// A level after the message (the standard library's second argument) leaves the
		// message as it is.
		{"error('boom', 0)", "boom\nCall stack:\nt.lua(1)\n(end)\n"},
		{"error('boom', 2)", "boom\nCall stack:\nt.lua(1)\n(end)\n"},
		// Script text is never a message pattern.
		{"error('bad {0} \\\\ {x')", "bad {0} \\ {x\nCall stack:\nt.lua(1)\n(end)\n"},
		// No room for the stack after 1999 bytes of message.
		{"error(string.rep('a', 2500))", std::string(1999, 'a')},
		// Ten levels at most.
		{"local function f(n) if n == 0 then error('deep') end f(n - 1) end f(15)",
			"deep\nCall stack:\n" + [] { std::string s; for (int i = 0; i < 10; ++i) s += "t.lua(1)\n"; return s; }() + "(end)\n"},
		// The interpreter's own errors have no frames left to list.
		{"local t = nil; t.x = 1", "[string \"t.lua\"]:1: attempt to index local 't' (a nil value) (call stack not available)"},
	};
	LuaState state;
	for (const Case& c : cases)
	{
		const int top = state.top();
		EXPECT_EQ(c.expected, errorOf(state, c.script, "t.lua")) << c.script;
		EXPECT_EQ(top, state.top()) << c.script;
	}
}

TEST(LuaStateTest, CallOfMissingGlobalIsTheInterpretersCallError)
{
	LuaState state;
	EXPECT_EQ("attempt to call a nil value (call stack not available)", callGlobal(state, "missing"));
}

// A caught error stays in the script: run returns normally, the message begins with the raised
// text, and the next chunk runs as usual.
TEST(LuaStateTest, ScriptPcallCatchesScriptErrors)
{
	LuaState state;
	run(state, "ok, msg = pcall(error, 'caught')");
	EXPECT_FALSE(state.globals().getBoolean("ok"));
	EXPECT_EQ(0, state.globals().getString("msg").indexOf("caught"));
	run(state, "after = 1");
	EXPECT_EQ(1.f, state.globals().getNumber("after"));
}

// The to... conversions take only the exact type, without the interpreter's own coercions: '12' is
// no number, 5 no string and nil no boolean. A position above the top is INVALID, which differs
// from a nil stored there.
TEST(LuaStateTest, ExactConversionsRejectOtherTypes)
{
	struct Case
	{
		const char* values;	// pushed by a chunk that returns them
		int which;			// 0 toNumber, 1 toString, 2 toBoolean, 3 toTable
		int index;
		const char* expected;
	};
	const Case cases[] =
	{
		{"'12'", 0, 1, "Excepted type NUMBER at stack position 1 but found STRING (call stack not available)"},
		{"5", 1, 1, "Excepted type STRING at stack position 1 but found NUMBER (call stack not available)"},
		{"nil", 2, 1, "Excepted type BOOLEAN at stack position 1 but found NIL (call stack not available)"},
		{"1, 2", 0, 3, "Excepted type NUMBER at stack position 3 but found INVALID (call stack not available)"},
		{"true", 3, -1, "Excepted type TABLE at stack position -1 but found BOOLEAN (call stack not available)"},
		{"print", 1, -1, "Excepted type STRING at stack position -1 but found FUNCTION (call stack not available)"},
	};
	LuaState state;
	for (const Case& c : cases)
	{
		// Empties the stack so that the chunk's first result is at position 1, the number the
		// messages quote. It also clears what the previous row left when its conversion threw.
		lua_settop(state.lua(), 0);
		const std::string chunk = std::string("return ") + c.values;
		luaL_loadstring(state.lua(), chunk.c_str());
		state.call(0, LUA_MULTRET);
		try
		{
			switch (c.which)
			{
			case 0: state.toNumber(c.index); break;
			case 1: state.toString(c.index); break;
			case 2: state.toBoolean(c.index); break;
			default: state.toTable(c.index); break;
			}
			ADD_FAILURE() << c.values << " was accepted";
		}
		catch (const LuaException& e)
		{
			EXPECT_EQ(c.expected, messageOf(e)) << c.values;
		}
	}
	lua_settop(state.lua(), 0);
}

// The is... tests follow the interpreter's coercions, so 1.5 passes as a string and "12" as a
// number, while type and the to... conversions go by the stored type. A position above the top has
// type -1.
TEST(LuaStateTest, PermissiveTestsAndExactConversions)
{
	LuaState state;
	lua_settop(state.lua(), 0);
	state.pushNumber(1.5f);
	state.pushString(lang::String("12"));
	state.pushBoolean(false);
	state.newTable();
	EXPECT_EQ(4, state.top());
	EXPECT_TRUE(state.isString(1));
	EXPECT_TRUE(state.isNumber(2));
	EXPECT_FALSE(state.isNumber(3));
	EXPECT_TRUE(state.isBoolean(3));
	EXPECT_EQ(1.5f, state.toNumber(1));
	EXPECT_STREQ("12", state.toString(2));
	EXPECT_FALSE(state.toBoolean(3));
	EXPECT_EQ(LuaState::TYPE_TABLE, state.type(4));
	EXPECT_EQ(-1, state.type(9));
	LuaTable t = state.toTable(4);
	EXPECT_EQ(4, state.top());
	// The handle and the stack slot refer to one table, so a write through the handle is seen when
	// position 4 is read again.
	t.setNumber("k", 2);
	EXPECT_EQ(2.f, state.toTable(4).getNumber("k"));
	state.pop(4);
	EXPECT_EQ(0, state.top());
}

// A script's number reaches the game as the float nearest it, read as an argument or
// from a table: up to the largest float, and whatever rounds to it, each keeps the value
// it had; beyond, it is an infinity, which every bound on a number refuses.
TEST(LuaStateTest, NumbersArriveAsTheNearestFloatAndBeyondTheLargestAsAnInfinity)
{
	const float largest = std::numeric_limits<float>::max();
	const float infinity = std::numeric_limits<float>::infinity();
	struct Case
	{
		const char* number;
		float expected;
	};
	// The largest float is 2^128 - 2^104. Halfway to the next step, at 2^128 - 2^103 or about
	// 3.4028235677973366e38, rounding goes up to infinity; the double just below still gives the
	// largest float.
	const Case cases[] = {
		{"1e38", 1e38f},
		{"-3.4e38", -3.4e38f},
		{"3.4028234663852886e38", largest},
		{"3.4028235e38", largest},
		// Half a float's last step above the largest, and the double just below that.
		{"3.4028235677973362e38", largest},
		{"-3.4028235677973362e38", -largest},
		{"3.4028235677973366e38", infinity},
		{"-3.4028235677973366e38", -infinity},
		{"1e39", infinity},
		{"-1e39", -infinity},
		{"1e300", infinity},
		{"1/0", infinity},
		{"-1/0", -infinity},
		{"1e-50", 0.f},
	};
	LuaState state;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.number);
		lua_settop(state.lua(), 0);
		// Returns the number twice, bare and inside a table, so that toNumber and getNumber are
		// held to the same rounding.
		const std::string chunk = std::string("local n = ") + c.number + " return n, { n = n }";
		ASSERT_EQ(0, luaL_loadstring(state.lua(), chunk.c_str()));
		state.call(0, 2);
		EXPECT_EQ(c.expected, state.toNumber(1));
		EXPECT_EQ(c.expected, state.toTable(2).getNumber("n"));
	}
	lua_settop(state.lua(), 0);
	// Kept out of the table of cases because NaN is not equal to itself and EXPECT_EQ would fail
	// on it.
	luaL_loadstring(state.lua(), "return 0/0");
	state.call(0, 1);
	EXPECT_TRUE(std::isnan(state.toNumber(1)));
	lua_settop(state.lua(), 0);
}

// The names follow the type values 0 to 8 in order. The values on either side give INVALID, among
// them the -1 that type() returns for an empty position.
TEST(LuaStateTest, TypeNames)
{
	const char* names[] = {"NIL", "BOOLEAN", "LIGHTUSERDATA", "NUMBER", "STRING", "TABLE", "FUNCTION", "USERDATA", "THREAD"};
	for (int i = 0; i < 9; ++i)
		EXPECT_STREQ(names[i], LuaState::toString(static_cast<LuaState::Type>(i)));
	EXPECT_STREQ("INVALID", LuaState::toString(static_cast<LuaState::Type>(-1)));
	EXPECT_STREQ("INVALID", LuaState::toString(static_cast<LuaState::Type>(9)));
}

// The lang::String holds five characters, but only the two before the zero byte reach the
// interpreter.
TEST(LuaStateTest, StringWithNulIsPushedUpToIt)
{
	LuaState state;
	state.pushString(lang::String("ab\0cd", 5));
	size_t len = 0;
	lua_tolstring(state.lua(), -1, &len);
	EXPECT_EQ(2u, len);
	state.pop(1);
}
