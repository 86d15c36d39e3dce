/*
 * Checks LuaTable's text form: write, writeValue and measure turn a table into Lua source, and
 * read runs such source with the table as its environment. The fixture builds tables from scripts,
 * writes them to memory, reads them into fresh tables and compares both inside the interpreter.
 * Besides the exact layout, the tests hold the writer to one rule: what it writes must read back
 * equal, and a table that cannot is refused with a LuaException before any byte goes out. That
 * covers bad names, cycles, deep nesting, size, and the parser's limits on constants and
 * registers.
 */
#include <lua/LuaObject.h>
#include <lua/LuaTable.h>
#include <lua/LuaState.h>
#include <lua/LuaException.h>
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <gtest/gtest.h>
#include <LuaTestSupport.h>
#include <support/RegisterTower.h>
#include <functional>

using namespace lua;
using luatest::messageOf;
using luatest::run;

namespace
{

// Copies by length, so a zero byte in the output would not cut the text short.
std::string textOf(const io::ByteArrayOutputStream& out)
{
	return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.size()));
}

// tableOf, write and read form the round trip, and equal judges it. The helpers share one
// interpreter, so the tables being compared can be reached from the same script.
struct TextTest : public ::testing::Test
{
	LuaState state;

	/** Runs the source with a fresh table as environment and returns that table. */
	LuaTable tableOf(const std::string& source)
	{
		LuaTable t(&state);
		run(state, source, "data.lua", &t);
		return t;
	}

	std::string write(LuaTable& t)
	{
		io::ByteArrayOutputStream out;
		// Indent 0 and no comma is the form of a saved file, with the top entries written as
		// statements.
		t.write(&out, 0, false);
		return textOf(out);
	}

	LuaTable read(const std::string& text)
	{
		LuaTable t(&state);
		io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
		t.read(&in);
		return t;
	}

	/** Deep comparison in the interpreter itself (NaN equals NaN here; functions, written as nil, are absent). */
	bool equal(const LuaTable& a, const LuaTable& b)
	{
		// The first loop compares what a holds, and the second finds keys that only b has. The key
		// _G is passed over because the writer leaves it out. A table that contains itself would
		// make the comparison recurse without end.
		run(state,
			"function deepEqual(a, b)\n"
			"  if type(a) ~= type(b) then return false end\n"
			"  if type(a) == 'number' then return a == b or (a ~= a and b ~= b) end\n"
			"  if type(a) ~= 'table' then return a == b end\n"
			"  for k, v in pairs(a) do\n"
			"    if k ~= '_G' and type(v) ~= 'function' and not deepEqual(v, b[k]) then return false end\n"
			"  end\n"
			"  for k in pairs(b) do if a[k] == nil then return false end end\n"
			"  return true\n"
			"end\n", "equal.lua");
		// Handed over as globals, since a chunk run by run() takes no arguments.
		state.globals().setTable("left", a);
		state.globals().setTable("right", b);
		run(state, "same = deepEqual(left, right)", "equal.lua");
		return state.globals().getBoolean("same");
	}
};

} // namespace

// Top entries are written as "name = value" lines. Inside braces, list values come first and the
// other keys follow with a comma each. A string key that is no plain name, or is a reserved word,
// goes in brackets and quotes. A zero byte is written with three digits, \000, so that a digit
// after it stays a separate character: \0 followed by 1 would read as byte 1.
TEST_F(TextTest, LayoutOfEachKindOfEntry)
{
	struct Case
	{
		const char* source;
		const char* text;
	};
	const Case cases[] =
	{
		{"volume = 0.5", "volume = 0.5\n"},
		{"on = true", "on = true\n"},
		{"list = {1, 2, 3}", "list = {\n    1,2,3\n}\n"},
		{"rec = {a = 1}", "rec = {\n    a = 1,\n\n}\n"},
		{"empty = {}", "empty = {\n\n}\n"},
		{"records = {{a = 1}, {a = 2}}", "records = {\n    {\n        a = 1,\n\n    },{\n        a = 2,\n\n    }\n}\n"},
		{"s = 'say \"hi\"\\\\\\n\\r'", "s = \"say \\\"hi\\\"\\\\\\n\\r\"\n"},
		{"k = {['12'] = 1}", "k = {\n    [\"12\"] = 1,\n\n}\n"},
		{"k = {['a b'] = 1}", "k = {\n    [\"a b\"] = 1,\n\n}\n"},
		{"k = {['end'] = 1}", "k = {\n    [\"end\"] = 1,\n\n}\n"},
		{"f = function() end", "f = nil\n"},
		{"sub = {_G = 1}", "sub = {\n\n}\n"},
		{"_G = 1 x = 2", "x = 2\n"},
		{"s = 'pla\\0yer'", "s = \"pla\\000yer\"\n"},
		{"s = 'a\\0' .. '1'", "s = \"a\\0001\"\n"},
		{"k = {['a\\0b'] = 1}", "k = {\n    [\"a\\000b\"] = 1,\n\n}\n"},
		// Mended forms: what "%g" and the plain list rules would corrupt.
		{"score = 1234567", "score = 1234567\n"},
		{"tiny = 1e-05", "tiny = 1e-05\n"},
		{"third = 1/3", "third = 0.3333333333333333\n"},
		// Forms that read back alike wherever they stand: the parser makes one
		// constant of 1e999, where 1/0 divides by whichever zero came first.
		{"inf = 1/0", "inf = 1e999\n"},
		{"ninf = -1/0", "ninf = -1e999\n"},
		{"k = {[1/0] = 1}", "k = {\n    [1e999] = 1,\n\n}\n"},
		{"z = -0", "z = 0\n"},
		{"nan = 0/0", "nan = 0/0\n"},
		{"k = {inf = 1}", "k = {\n    inf = 1,\n\n}\n"},
		{"k = {['1e5'] = 2}", "k = {\n    [\"1e5\"] = 2,\n\n}\n"},
		{"sparse = {[1] = 10, [5] = 20}", "sparse = {\n    10,\n    [5] = 20,\n\n}\n"},
		{"mixed = {7, x = 1}", "mixed = {\n    7,\n    x = 1,\n\n}\n"},
		{"flags = {[true] = 1}", "flags = {\n    [true] = 1,\n\n}\n"},
	};
	for (const Case& c : cases)
	{
		LuaTable t = tableOf(c.source);
		EXPECT_EQ(c.text, write(t)) << c.source;
	}
}

TEST_F(TextTest, TopLevelEntriesAreStatementsInTraversalOrder)
{
	LuaTable t = tableOf("volume = 0.5 audioEnabled = true");
	const std::string text = write(t);
	// The traversal order of the two keys is not fixed, so either order passes.
	EXPECT_TRUE(text == "volume = 0.5\naudioEnabled = true\n" || text == "audioEnabled = true\nvolume = 0.5\n") << text;
}

// Full round trip through write and read, over numbers that need many digits, infinities and NaN,
// escapes, gaps in lists, number and text keys of the same digits, and empty tables.
TEST_F(TextTest, WrittenTextReadsBackEqual)
{
	const char* sources[] =
	{
		"volume = 0.5 audioEnabled = true name = 'Zed'",
		"score = 1234567 big = 123456789012 frac = 0.1 third = 1/3 neg = -2.5e-7 huge = 1e300",
		"inf = 1/0 ninf = -1/0 nan = 0/0",
		// Made at run time: a -0 in this text would turn its own 1/0 negative.
		"local one, zero = 1, 0 list = {-zero, one / zero, -one / zero} keys = {-zero, [-one / zero] = 1, [one / zero] = 2}",
		"s = 'quote \" backslash \\\\ newline \\n return \\r tab \\t'",
		"levels = { {name = 'a', stars = {1, 2, 3}}, {name = 'b', stars = {}} }",
		"sparse = {10, 20, [5] = 50, [9] = 90, [-1] = 1, [0] = 0, [2.5] = 2}",
		"mixed = {7, 8, x = 1, y = {z = {1}}}",
		"keys = {['12'] = 'text key', [12] = 'number key', ['a b'] = 1, ['while'] = 2, [true] = 3, [false] = 4}",
		"empty = {} nested = {{}, {{}}}",
		"name = 'pla\\0yer' tail = 'a\\0' .. '1' zero = '\\0' keys = {['a\\0b'] = 1, a = 2}",
	};
	for (const char* source : sources)
	{
		LuaTable original = tableOf(source);
		const std::string text = write(original);
		LuaTable copy = read(text);
		EXPECT_TRUE(equal(original, copy)) << source << "\n" << text;
	}
}

// The text has no way to say that two entries are one table, so the content is written at both
// places and comes back as two equal, separate tables.
TEST_F(TextTest, SharedSubtableReadsBackAsTwoTables)
{
	LuaTable t = tableOf("local s = {1} a = s b = s");
	LuaTable copy = read(write(t));
	state.globals().setTable("copy", copy);
	run(state, "separate = not rawequal(copy.a, copy.b) and copy.a[1] == 1 and copy.b[1] == 1");
	EXPECT_TRUE(state.globals().getBoolean("separate"));
}

TEST_F(TextTest, UnwritableTablesAreRefusedBeforeAnyByte)
{
	struct Case
	{
		std::function<void(LuaTable&)> build;
		const char* what;
	};
	// At the top an entry is an assignment to a name, so keys that brackets would allow inside a
	// table are refused here. The key with a zero byte is set by a script, because a C string
	// would end at that byte.
	const Case cases[] =
	{
		{[](LuaTable& t) { t.setNumber(1, 5); }, "number key at the top"},
		{[](LuaTable& t) { t.setString("a b", "x"); }, "key that is no name"},
		{[](LuaTable& t) { t.setString("end", "x"); }, "reserved word"},
		{[&](LuaTable& t) { state.globals().setTable("target", t); run(state, "target['a\\0b'] = 'x'"); }, "name cut by a zero byte"},
		{[&](LuaTable& t) { t.setTable("me", t); }, "table that holds itself"},
		{[&](LuaTable& t) { LuaTable inner(&state); inner.setTable("up", t); t.setTable("down", inner); }, "cycle through a subtable"},
		{[&](LuaTable& t) {
			// Copying the handle leaves level on the same table as t; the loop then hangs 200 new
			// tables below it, one inside the other.
			LuaTable level = t;
			for (int i = 0; i < 200; ++i) { LuaTable next(&state); level.setTable("n", next); level = next; }
		}, "nesting deeper than any saved table"},
	};
	for (const Case& c : cases)
	{
		// Starts with one writable entry, so an output of 0 bytes means that it was not sent ahead
		// of the failure either.
		LuaTable t = tableOf("ok = 1");
		c.build(t);
		io::ByteArrayOutputStream out;
		const int top = state.top();
		EXPECT_THROW(t.write(&out, 0, false), LuaException) << c.what;
		EXPECT_EQ(0, out.size()) << c.what;
		EXPECT_EQ(top, state.top()) << c.what;
	}
}

// The limit is on the length of the text, not on the number of tables, which is small here.
TEST_F(TextTest, TablesReachedManyTimesAreRefusedWhenTheirTextGrowsTooLarge)
{
	// Each level holds the one below twice: the text doubles per level while the
	// tables only grow by one. Eighteen levels would be tens of megabytes, forty
	// would never end.
	for (int levels : {18, 40})
	{
		// The innermost table stands at 2^18 = 262144 places with 18 levels and at 2^40 with 40,
		// so the refusal must come without visiting every place.
		LuaTable t = tableOf("local t = {} for i = 1, " + std::to_string(levels) + " do t = {t, t} end shared = t");
		io::ByteArrayOutputStream out;
		const int top = state.top();
		try
		{
			t.write(&out, 0, false);
			ADD_FAILURE() << levels << " levels written as " << out.size() << " bytes";
		}
		catch (const LuaException& e)
		{
			// The message has to speak of bytes, which tells this refusal from the ones for cycles
			// or nesting.
			EXPECT_NE(std::string::npos, messageOf(e).find("bytes")) << messageOf(e);
		}
		EXPECT_EQ(0, out.size()) << levels;
		EXPECT_EQ(top, state.top()) << levels;
	}

	// Sharing that stays small is written out, once per place.
	LuaTable small = tableOf("local t = {1, {a = 'x'}} for i = 1, 8 do t = {t, k = t} end shared = t");
	// Eight doublings put the starting table at 2^8 = 256 places, still a small text.
	const std::string text = write(small);
	LuaTable copy = read(text);
	EXPECT_TRUE(equal(small, copy));

	// The bound is on the bytes themselves, shared tables counted in full: 4 MB
	// are written, one byte more is refused.
	const int limit = 4 << 20;
	// What remains of 4194304 bytes after the existing text and the 9 bytes of an empty pad entry
	// with its line end. That many x characters fill the limit exactly.
	const int padding = limit - static_cast<int>(text.size()) - static_cast<int>(std::string("pad = \"\"\n").size());
	for (int extra : {0, 1})
	{
		// Replaces the pad of the previous pass, so the second text is just one byte longer than
		// the first.
		small.setString("pad", std::string(static_cast<size_t>(padding + extra), 'x').c_str());
		io::ByteArrayOutputStream out;
		if (extra == 0)
		{
			EXPECT_NO_THROW(small.write(&out, 0, false));
			EXPECT_EQ(limit, out.size());
		}
		else
		{
			EXPECT_THROW(small.write(&out, 0, false), LuaException);
			EXPECT_EQ(0, out.size());
		}
	}
}

// Keys are compared over their full length. One that only starts with _G or a reserved word and
// goes on with a zero byte is ordinary and must survive the round trip.
TEST_F(TextTest, OnlyTheKeyExactlyGlobalsIsLeftOut)
{
	LuaTable t = tableOf("inner = {['_G'] = 1, ['_G\\0'] = 2, ['_G\\0x'] = 3, ['end\\0'] = 4}");
	LuaTable copy = read(write(t));
	state.globals().setTable("copy", copy);
	run(state, "ok = copy.inner._G == nil and copy.inner['_G\\0'] == 2 and copy.inner['_G\\0x'] == 3 and "
		"copy.inner['end\\0'] == 4", "check.lua");
	EXPECT_TRUE(state.globals().getBoolean("ok"));
}

TEST_F(TextTest, WhatIsWrittenReadsBackAndWhatWouldNotReadBackIsRefused)
{
	// The whole text is one function to the interpreter: it reads no more than
	// 2^18 - 1 different constants, and no constructor that needs 250 registers
	// (list values wait in registers, fifty at a time).
	const int most = (1 << 18) - 1;
	const auto towerWith = [](const char* bottom) { return testsupport::registerTower(bottom) + "tower = top"; };
	// Keyed entries of true, false and nil take a constant each early on.
	const auto specialsAnd = [](int numbers) {
		// Seven constants come on top of the numbers: the names all and f, the values true, false
		// and nil, and the two infinities. With most - 7 numbers the text therefore holds exactly
		// the most constants allowed, and one number more is too many.
		return "local one, zero = 1, 0 local special = {[true] = one / zero, [false] = -one / zero, f = function() end}\n"
			"local numbers = {} for i = 1, " + std::to_string(numbers) + " do numbers[i] = i + 0.5 end "
			"all = {special, numbers}";
	};
	struct Case
	{
		std::string source;
		bool written;
	};
	// The name being assigned is a constant too, so a list of most - 1 different values is the
	// longest that fits. In the nested lists each level keeps its table and 49 waiting values in
	// registers while its fiftieth value is built: four levels hold 200, five hold the 250 that
	// are refused.
	const Case cases[] =
	{
		{"list = {} for i = 1, " + std::to_string(most - 1) + " do list[i] = i + 0.5 end", true},
		{"list = {} for i = 1, " + std::to_string(most) + " do list[i] = i + 0.5 end", false},
		{"names = {} for i = 1, " + std::to_string(most - 1) + " do names[i] = 'n' .. i end", true},
		{"names = {} for i = 1, 131072 do names['n' .. i] = i + 0.5 end", false},
		{specialsAnd(most - 7), true},
		{specialsAnd(most - 6), false},
		{"local t = {} for d = 1, 4 do local n = {} for i = 1, 49 do n[i] = i end n[50] = t t = n end list = t", true},
		{"local t = {} for d = 1, 5 do local n = {} for i = 1, 49 do n[i] = i end n[50] = t t = n end list = t", false},
		{towerWith("one / zero"), true},
		{towerWith("-one / zero"), true},
		// 0/0 is a division at run time, of two registers once its constant lies that far.
		{towerWith("zero / zero"), false},
		{towerWith("1"), true},
		{"local t = {} for d = 1, 97 do t = {t, key = {1, 2}} end deep = t", true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.source.substr(0, 80));
		LuaTable t = tableOf(c.source);
		io::ByteArrayOutputStream out;
		// A row fails if it is written against expectation, and also if its text does not read
		// back equal. An exception from read on a row meant to be written ends in the same catch
		// and fails on c.written there.
		try
		{
			t.write(&out, 0, false);
			EXPECT_TRUE(c.written);
			EXPECT_TRUE(equal(t, read(textOf(out))));
		}
		catch (const LuaException& e)
		{
			EXPECT_FALSE(c.written) << messageOf(e);
			EXPECT_EQ(0, out.size());
		}
	}
}

// A LuaObject's table contains itself, so it is refused as a cycle, with an indent and a comma as
// well.
TEST_F(TextTest, ScriptObjectTableHoldsItselfAndIsRefused)
{
	LuaObject object(&state);
	io::ByteArrayOutputStream out;
	EXPECT_THROW(object.write(&out, 4, true), LuaException);
	EXPECT_EQ(0, out.size());
}

// Reading runs the text on the existing table without clearing it first.
TEST_F(TextTest, ReadOverwritesAssignedKeysAndKeepsOthers)
{
	LuaTable t = tableOf("x = 1 y = 2");
	const std::string text = "x = 5";
	io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
	t.read(&in);
	EXPECT_EQ(5.f, t.getNumber("x"));
	EXPECT_EQ(2.f, t.getNumber("y"));
}

// The text finds none of the interpreter's functions, not even print, and what it assigns goes to
// the table and not to the globals.
TEST_F(TextTest, ReadRunsWithTheTableAloneAsEnvironment)
{
	LuaTable t = read("noPrint = print == nil noGlobals = _G == nil");
	EXPECT_TRUE(t.getBoolean("noPrint"));
	EXPECT_TRUE(t.getBoolean("noGlobals"));
	EXPECT_FALSE(state.globals().isBoolean("noPrint"));
}

// Text that does not parse changes nothing, so keep is still 1. Text that fails while running has
// already made its earlier assignments, and they are not undone: keep is 3.
TEST_F(TextTest, ReadFailuresLeaveWhatRanBefore)
{
	LuaTable t = tableOf("keep = 1");
	const std::string broken = "keep = 2 x = = 1";
	io::ByteArrayInputStream bad(broken.data(), static_cast<int>(broken.size()));
	try
	{
		t.read(&bad);
		FAIL() << "broken text was read";
	}
	catch (const LuaException& e)
	{
		EXPECT_EQ(0u, messageOf(e).find("Error while compiling Lua: "));
	}
	EXPECT_EQ(1.f, t.getNumber("keep"));

	const std::string failing = "keep = 3 missing()";
	io::ByteArrayInputStream runs(failing.data(), static_cast<int>(failing.size()));
	EXPECT_THROW(t.read(&runs), LuaException);
	EXPECT_EQ(3.f, t.getNumber("keep"));
}

// read accepts source only. Had the dumped function run, its assignment would have shown up in the
// table or the globals, so both are checked.
TEST_F(TextTest, ReadRefusesPrecompiledText)
{
	run(state, "code = string.dump(function() injected = true end)");
	const std::string code = luatest::rawGlobal(state, "code");
	LuaTable t(&state);
	io::ByteArrayInputStream in(code.data(), static_cast<int>(code.size()));
	EXPECT_THROW(t.read(&in), LuaException);
	EXPECT_EQ(0, t.size());
	EXPECT_FALSE(state.globals().getBoolean("injected"));
}

// Writes a bare value without a name or a line end. Indent 4 is the level the value stands at: its
// content goes 4 further in, to 8, and the closing brace returns to 4.
TEST_F(TextTest, WriteValueOfAStackPosition)
{
	LuaTable t = tableOf("v = {1, 2}");
	t.pushMember("v");
	io::ByteArrayOutputStream out;
	t.writeValue(&out, -1, 4);
	state.pop(1);
	EXPECT_EQ("{\n        1,2\n    }", textOf(out));
}

// measure must agree with write to the byte, with and without the comma, shared tables counted at
// every place they stand.
TEST_F(TextTest, MeasuringGivesTheBytesAWriteWritesAndRefusesWhatItRefuses)
{
	const char* sources[] =
	{
		"volume = 0.5 name = 'Zed'",
		"local s = {1, {a = 'x'}} for i = 1, 6 do s = {s, k = s} end shared = s",
		"list = {10, 20, [5] = 50, [true] = 1/0} deep = {{{{}}}}",
	};
	for (const char* source : sources)
	{
		LuaTable t = tableOf(source);
		const int top = state.top();
		for (bool comma : {false, true})
		{
			io::ByteArrayOutputStream out;
			t.write(&out, 4, comma);
			EXPECT_EQ(out.size(), t.measure(4, comma)) << source;
		}
		EXPECT_EQ(top, state.top());
	}
	LuaTable cycle = tableOf("a = 1");
	cycle.setTable("me", cycle);
	EXPECT_THROW(cycle.measure(0, false), LuaException);
	LuaTable list = tableOf("");
	list.setNumber(1, 5);
	EXPECT_THROW(list.measure(0, false), LuaException);
	// With the comma the entries are fields of a surrounding table and no longer statements, so
	// the number key refused above is allowed.
	EXPECT_NO_THROW(list.measure(0, true));
}
