/*
 * Checks lua::LuaTable, the C++ handle to a table inside an interpreter: reading and writing by
 * string or integer key, counting, removing, and copying the handle itself. Most tests start from
 * a fixture whose script builds a global table t with one entry of each interesting kind, and the
 * C++ member t refers to that same table. Changes made on one side are therefore visible on the
 * other, and some tests use a short chunk to look at what a setter stored. Error cases also
 * compare the stack height, as a throwing call must leave nothing behind.
 */
#include <lua/LuaTable.h>
#include <lua/LuaState.h>
#include <lua/LuaException.h>
#include <gtest/gtest.h>
#include <LuaTestSupport.h>
#include <functional>
#include <limits>
#include <string>

using namespace lua;
using luatest::messageOf;
using luatest::run;

namespace
{

struct TableTest : public ::testing::Test
{
	// Declared before t so that it is destroyed after it: the handle goes while its interpreter
	// still exists.
	LuaState state;
	LuaTable t;

	void SetUp() override
	{
		// The two values without keys become entries 1 and 2.
		run(state, "t = { n = 1.5, big = 1000000, s = '12', b = false, zero = 0, str = 'hi', sub = {}, 10, 20 }");
		t = state.globals().getTable("t");
	}
};

} // namespace

// A getter falls back to 0, an empty string or false where the interpreter has no conversion. The
// string '12' counts as a number, 0 is true because only nil and false are not, and 1000000 turns
// into "1e+06".
TEST_F(TableTest, GettersConvertLikeTheInterpreter)
{
	struct Case
	{
		const char* key;
		float number;
		const char* text;
		bool boolean;
		bool isNumber;
		bool isString;
	};
	const Case cases[] =
	{
		{"n", 1.5f, "1.5", true, true, true},
		{"big", 1e6f, "1e+06", true, true, true},
		{"s", 12.f, "12", true, true, true},
		{"b", 0.f, "", false, false, false},
		{"zero", 0.f, "0", true, true, true},
		{"str", 0.f, "hi", true, false, true},
		{"sub", 0.f, "", true, false, false},
		{"missing", 0.f, "", false, false, false},
	};
	const int top = state.top();
	for (const Case& c : cases)
	{
		EXPECT_EQ(c.number, t.getNumber(c.key)) << c.key;
		// The lang::String overload must agree with the one for C strings.
		EXPECT_EQ(c.number, t.getNumber(lang::String(c.key))) << c.key;
		EXPECT_STREQ(c.text, t.getString(c.key).c_str()) << c.key;
		EXPECT_EQ(c.boolean, t.getBoolean(c.key)) << c.key;
		EXPECT_EQ(c.isNumber, t.isNumber(c.key)) << c.key;
		EXPECT_EQ(c.isString, t.isString(c.key)) << c.key;
	}
	EXPECT_EQ(top, state.top());
}

// The number 3 and the string "3" are two keys, and setting one must not touch the other.
TEST_F(TableTest, IntegerAndStringKeysAreSeparate)
{
	EXPECT_EQ(10.f, t.getNumber(1));
	EXPECT_STREQ("20", t.getString(2).c_str());
	EXPECT_TRUE(t.isNumber(2));
	EXPECT_FALSE(t.isNumber(3));
	t.setString(3, "three");
	t.setNumber("3", 4);
	EXPECT_STREQ("three", t.getString(3).c_str());
	EXPECT_EQ(4.f, t.getNumber("3"));
	EXPECT_TRUE(t.isTable("sub"));
	EXPECT_TRUE(t.isTable(lang::String("sub")));
	EXPECT_FALSE(t.isTable(1));
}

// Values stored from C++ are checked by a script, and removals by what the table still holds.
TEST_F(TableTest, SettersStoreAndRemove)
{
	LuaTable other(&state);
	other.setBoolean("flag", true);
	t.setTable("other", other);
	t.setString("name", lang::String("x"));
	t.setBoolean(lang::String("on"), true);
	run(state, "seen = t.other.flag and t.name == 'x' and t.on");
	EXPECT_TRUE(state.globals().getBoolean("seen"));

	const LuaTable empty;
	// Storing a handle without a table removes the entry, whether it was set from C++ or, like
	// sub, by the script.
	t.setTable("other", empty);
	EXPECT_FALSE(t.isTable("other"));
	t.setTable(lang::String("sub"), empty);
	EXPECT_FALSE(t.isTable("sub"));
	const int before = t.size();
	// Removing an absent key is no error and leaves the count alone.
	t.remove("never-there");
	EXPECT_EQ(before, t.size());
	t.remove("name");
	EXPECT_EQ(before - 1, t.size());
}

// A decimal the player reads in a saved file: the shortest that reads back as the float,
// where the float widened as it is keeps digits nobody wrote.
TEST_F(TableTest, SetDecimalStoresTheShortestDecimalThatReadsBackAsTheFloat)
{
	const struct
	{
		float value;
		const char* decimal;
	} cases[] = {{0.6f, "0.6"}, {0.65f + 0.1f, "0.75"}, {0.1f, "0.1"}, {1.f, "1"}, {0.f, "0"}, {-2.5f, "-2.5"},
		{1e-8f, "1e-08"}, {3.4028235e38f, "3.4028235e+38"}, {0.3333333f, "0.3333333"},
		{std::numeric_limits<float>::infinity(), "1/0"}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.decimal);
		t.setDecimal("v", c.value);
		// The script parses the decimal itself, so the stored double must be exactly the one that
		// text gives. Reading it back must then round to the float that was passed in.
		run(state, std::string("same = t.v == ") + c.decimal);
		EXPECT_TRUE(state.globals().getBoolean("same"));
		EXPECT_EQ(c.value, t.getNumber("v"));
	}
	// setNumber keeps the float's own value, which is no tenth.
	t.setNumber("v", 0.6f);
	run(state, "same = t.v == 0.6");
	EXPECT_FALSE(state.globals().getBoolean("same"));
}

// Three list values and two named ones make 5. The C++ u is a new table of its own, unaffected by
// the script's global of that name, and stays empty.
TEST_F(TableTest, SizeCountsEveryPair)
{
	LuaTable u(&state);
	run(state, "u = {1, 2, 3, a = 1, b = 2}");
	EXPECT_EQ(5, state.globals().getTable("u").size());
	EXPECT_EQ(0, u.size());
}

// The message names the key, an integer one as its digits, and the type that was found; an absent
// entry is reported as NIL.
TEST_F(TableTest, GetTableOfNonTableThrowsWithTheFoundType)
{
	struct Case
	{
		std::function<void()> get;
		const char* expected;
	};
	const Case cases[] =
	{
		{[&] { t.getTable("n"); }, "Tried to get value n from table, but type was NUMBER instead of TABLE"},
		{[&] { t.getTable(lang::String("missing")); }, "Tried to get value missing from table, but type was NIL instead of TABLE"},
		{[&] { t.getTable(7); }, "Tried to get value 7 from table, but type was NIL instead of TABLE"},
		{[&] { t.getTable(1); }, "Tried to get value 1 from table, but type was NUMBER instead of TABLE"},
	};
	const int top = state.top();
	for (const Case& c : cases)
	{
		try
		{
			c.get();
			ADD_FAILURE() << c.expected;
		}
		catch (const LuaException& e)
		{
			EXPECT_EQ(c.expected, messageOf(e));
		}
		EXPECT_EQ(top, state.top());
	}
}

TEST_F(TableTest, HandlesOwnTheirReferences)
{
	LuaTable a;
	{
		// When b goes out of scope its reference goes too, so a must have taken one of its own.
		LuaTable b(&state);
		b.setNumber("v", 3);
		a = b;
	}
	EXPECT_EQ(3.f, a.getNumber("v"));
	// Assigning a handle to itself must not release the reference before it is taken again, or the
	// table would be lost.
	a = a;
	EXPECT_EQ(3.f, a.getNumber("v"));
	LuaTable c(a);
	// Emptying a leaves the copy c as the handle that keeps the table alive through the collection
	// below.
	a = LuaTable();
	EXPECT_FALSE(a.isValid());
	EXPECT_EQ(3.f, c.getNumber("v"));
	// A table that no handle holds any more is collected.
	lua_gc(state.lua(), LUA_GCCOLLECT, 0);
	EXPECT_EQ(3.f, c.getNumber("v"));
}

// Reads and writes are raw. Otherwise __newindex would swallow the write and set called, and the
// absent key would give 99 instead of 0.
TEST_F(TableTest, AccessIgnoresMetatables)
{
	run(state,
		"hooked = setmetatable({}, { __newindex = function(t, k, v) called = true end,"
		"                            __index = function() return 99 end })");
	LuaTable hooked = state.globals().getTable("hooked");
	hooked.setNumber("k", 1);
	EXPECT_FALSE(state.globals().getBoolean("called"));
	EXPECT_EQ(1.f, hooked.getNumber("k"));
	EXPECT_EQ(0.f, hooked.getNumber("absent"));
}

// The table has to be on the stack for the lookup, but just the value remains, and the caller pops
// it.
TEST_F(TableTest, PushMemberLeavesOnlyTheValue)
{
	const int top = state.top();
	t.pushMember("str");
	EXPECT_EQ(top + 1, state.top());
	EXPECT_STREQ("hi", state.toString(-1));
	state.pop(1);
}

// On a handle without a table even the questions, such as isTable and size, throw instead of
// answering false or 0. The stack height is compared after each operation.
TEST(LuaTableEmptyTest, KeyedOperationsOnAnEmptyHandleThrow)
{
	LuaState state;
	// Assigning an empty handle empties a handle that referred to a table.
	LuaTable handle = state.globals().getTable("string");
	handle = LuaTable();
	const std::function<void(LuaTable&)> operations[] =
	{
		[](LuaTable& h) { h.getNumber("x"); },
		[](LuaTable& h) { h.getString(1); },
		[](LuaTable& h) { h.getBoolean("x"); },
		[](LuaTable& h) { h.isTable("x"); },
		[](LuaTable& h) { h.getTable("x"); },
		[](LuaTable& h) { h.setNumber("x", 1); },
		[](LuaTable& h) { h.setDecimal("x", 1); },
		[](LuaTable& h) { h.setString(1, "x"); },
		[](LuaTable& h) { h.remove("x"); },
		[](LuaTable& h) { h.pushMember("x"); },
		[](LuaTable& h) { h.size(); },
	};
	const int top = state.top();
	for (const auto& op : operations)
	{
		EXPECT_THROW(op(handle), LuaException);
		EXPECT_EQ(top, state.top());
	}
}
