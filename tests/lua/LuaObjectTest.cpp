/*
 * Tests how native member functions bound through LuaObject behave when scripts call them, and how
 * native code calls script functions back. The fixture makes an interpreter and a Recorder, whose
 * constructor registers its members and publishes the object as the global rec. Scripts then go
 * through rec, and the tests read the outcome from the globals, from the object's own table or
 * from the fields the members set. Error tests compare whole messages, call stack included, so the
 * line breaks inside the script texts matter.
 */
#include <lua/LuaObject.h>
#include <lua/LuaException.h>
#include <lua/LuaMemoryBudget.h>
#include <io/IOException.h>
#include <gtest/gtest.h>
#include <LuaTestSupport.h>
#include <cstdint>
#include <memory>

using namespace lua;
using lang::String;
using luatest::errorOf;
using luatest::messageOf;
using luatest::run;

namespace
{

// Gives value a base version, so that a member pointer taken from Base can be checked to reach the
// override.
class Base : public LuaObject
{
public:
	explicit Base(LuaState* state) : LuaObject(state) {}
	virtual float value() { return 1; }
};

// The object under test. Members that add to calls do so on entry, so an unchanged count shows
// that a failed argument conversion kept the body from running; flag, name, fail, callBack, value,
// swap and raise are not counted.
class Recorder : public Base
{
public:
	int calls = 0;
	float a = 0, b = 0;

	explicit Recorder(LuaState* state) : Base(state)
	{
		registerMethod("twoFloats", this, &Recorder::twoFloats);
		registerMethod("half", this, &Recorder::half);
		registerMethod("concat", this, &Recorder::concat);
		registerMethod("isEmpty", this, &Recorder::isEmpty);
		registerMethod("nothing", this, &Recorder::nothing);
		registerMethod("flag", this, &Recorder::flag);
		registerMethod("name", this, &Recorder::name);
		registerMethod("fail", this, &Recorder::fail);
		registerMethod("callBack", this, &Recorder::callBack);
		registerMethod("attempt", this, &Recorder::attempt);
		// The pointer names Base's member while the object is a Recorder, so the call is
		// dispatched virtually and yields 2, not 1.
		registerMethod("value", this, &Base::value);
		registerLuaMethod("swap", this, &Recorder::swap);
		registerLuaMethod("raise", this, &Recorder::raise);
		state->globals().setTable("rec", *this);
	}

	float value() override { return 2; }

	void twoFloats(float x, float y) { ++calls; a = x; b = y; }
	float half(float x) { ++calls; return x / 2; }
	String concat(String x, String y) { ++calls; return x + y; }
	bool isEmpty(String x) { ++calls; return x.length() == 0; }
	void nothing() { ++calls; }
	bool flag(bool x) const { return !x; }
	String name() { return "recorder"; }
	void fail() { lang::throwError(io::IOException(lang::Format("Disk {0} is full", "A"))); }
	void callBack(String function) { call(function.c_str()); }
	LuaOutcome attempt(String what)
	{
		// Counted before the decision, so a refused attempt counts as well.
		++calls;
		return what == "stone" ? LuaOutcome::refused(what + " is too hard") : LuaOutcome();
	}

	int raise(LuaState* state)
	{
		return luaL_error(state->lua(), "raised %s", "here");
	}

	int swap(LuaState* state)
	{
		// push takes a stack index here, not a number to push: for swap(1, 'two') it copies 'two'
		// and then 1. The returned 2 tells Lua to take the top two values as results.
		state->push(2);
		state->push(1);
		return 2;
	}
};

struct ObjectTest : public ::testing::Test
{
	LuaState state;
	std::unique_ptr<Recorder> rec{new Recorder(&state)};

	void TearDown() override
	{
		// The object goes while its interpreter still exists. A test that has already reset rec
		// leaves nothing to do here.
		rec.reset();
	}
};

} // namespace

TEST_F(ObjectTest, TableHoldsTheObjectGlobalsAndItself)
{
	run(state, "ok = rec.this == rec and rec._G == _G and type(rec[0]) == 'userdata'");
	EXPECT_TRUE(state.globals().getBoolean("ok"));
	lua_getglobal(state.lua(), "rec");
	lua_rawgeti(state.lua(), -1, 0);
	// The cast matters: slot 0 holds the address as a LuaObject pointer, and the comparison is
	// between plain void pointers.
	EXPECT_EQ(static_cast<LuaObject*>(rec.get()), lua_touserdata(state.lua(), -1));
	state.pop(2);
}

TEST_F(ObjectTest, ArgumentsAndResultsConvert)
{
	run(state,
		"rec.twoFloats(1, 2)\n"
		"r1 = rec.concat('ab', 'cd')\n"
		"r2 = rec.half(3)\n"
		"r3 = rec.isEmpty('')\n"
		"r4 = rec.nothing()\n"
		"r5 = rec.flag(false)\n"
		"r6 = rec.name()\n"
		"r7 = rec.half(4, 5, 6)\n"
		"r8 = rec.nothing(1, 2)\n");
	const LuaTable& g = state.globals();
	EXPECT_EQ(1.f, rec->a);
	EXPECT_EQ(2.f, rec->b);
	EXPECT_STREQ("abcd", g.getString("r1").c_str());
	EXPECT_EQ(1.5f, g.getNumber("r2"));
	EXPECT_TRUE(g.isBoolean("r3"));
	EXPECT_TRUE(g.getBoolean("r3"));
	lua_getglobal(state.lua(), "r4");
	EXPECT_TRUE(lua_isnil(state.lua(), -1));
	state.pop(1);
	EXPECT_TRUE(g.getBoolean("r5"));
	EXPECT_STREQ("recorder", g.getString("r6").c_str());
	EXPECT_EQ(2.f, g.getNumber("r7"));
	// One call each of twoFloats, concat and isEmpty and two each of half and nothing make 7.
	// Surplus arguments are dropped, so half(4, 5, 6) is half(4).
	EXPECT_EQ(7, rec->calls);
}

TEST_F(ObjectTest, WrongArgumentsThrowAndTheMemberIsNotCalled)
{
	struct Case
	{
		const char* script;
		const char* expected;
	};
	const Case cases[] =
	{
		{"rec:twoFloats(1, 2)", "Excepted type NUMBER at stack position 1 but found TABLE\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"rec.half('3')", "Excepted type NUMBER at stack position 1 but found STRING\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"rec.isEmpty(3)", "Excepted type STRING at stack position 1 but found NUMBER\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"rec.half()", "Excepted type NUMBER at stack position 1 but found INVALID\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"rec.flag(nil)", "Excepted type BOOLEAN at stack position 1 but found NIL\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"rec.attempt(1)", "Excepted type STRING at stack position 1 but found NUMBER\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"rec.twoFloats(1, '2')", "Excepted type NUMBER at stack position 2 but found STRING\nCall stack:\ncall.lua(1)\n(end)\n"},
		{"\nlocal function f()\n  rec.half({})\nend\nf()", "Excepted type NUMBER at stack position 1 but found TABLE\nCall stack:\ncall.lua(3)\ncall.lua(5)\n(end)\n"},
	};
	for (const Case& c : cases)
	{
		const int top = state.top();
		// The appended assignment would set after if the script ran on past the error.
		EXPECT_EQ(c.expected, errorOf(state, std::string(c.script) + "\nafter = true", "call.lua")) << c.script;
		EXPECT_FALSE(state.globals().getBoolean("after")) << c.script;
		EXPECT_EQ(top, state.top());
	}
	EXPECT_EQ(0, rec->calls);
}

TEST_F(ObjectTest, AMemberThatMayRefuseReturnsTrueOrFalseAndTheReason)
{
	// select('#') counts the results, which tells a single true from true followed by nil. Each
	// attempt is written twice, once for the count and once for the values, so the member runs
	// four times.
	run(state,
		"done = {n = select('#', rec.attempt('wood')), rec.attempt('wood')}\n"
		"refused = {n = select('#', rec.attempt('stone')), rec.attempt('stone')}\n"
		"ok = done.n == 1 and done[1] == true and refused.n == 2 and refused[1] == false\n"
		"reason = refused[2]\n");
	EXPECT_TRUE(state.globals().getBoolean("ok"));
	EXPECT_STREQ("stone is too hard", state.globals().getString("reason").c_str());
	EXPECT_EQ(4, rec->calls);
}

TEST_F(ObjectTest, MemberWithoutParametersIgnoresTheColonObject)
{
	run(state, "rec:nothing()");
	EXPECT_EQ(1, rec->calls);
}

TEST_F(ObjectTest, VirtualMemberRunsTheOverride)
{
	run(state, "v = rec.value()");
	EXPECT_EQ(2.f, state.globals().getNumber("v"));
}

TEST_F(ObjectTest, RegisteringAgainReplaces)
{
	// The new member takes no argument. Had the old binding stayed, half() would fail for want of
	// a number.
	rec->registerMethod("half", rec.get(), &Recorder::value);
	run(state, "v = rec.half()");
	EXPECT_EQ(2.f, state.globals().getNumber("v"));
}

TEST_F(ObjectTest, StackFormMemberReadsAndPushesItself)
{
	run(state, "x, y = rec.swap(1, 'two')");
	EXPECT_STREQ("two", state.globals().getString("x").c_str());
	EXPECT_EQ(1.f, state.globals().getNumber("y"));
}

TEST_F(ObjectTest, InterpreterErrorRaisedInsideABoundFunctionStaysAScriptError)
{
	// luaL_error puts the position of the calling script line before the message, since the bound
	// function itself has none.
	EXPECT_EQ("[string \"test.lua\"]:1: raised here (call stack not available)", errorOf(state, "rec.raise()"));
	run(state, "ok, msg = pcall(function() rec.raise() end)");
	EXPECT_STREQ("[string \"test.lua\"]:1: raised here", state.globals().getString("msg").c_str());
}

TEST_F(ObjectTest, NativeCallsScriptFunctionsWithArguments)
{
	// The chunk runs with rec's table as its environment: got, poke and seen land in rec, and
	// tostring has to be reached through _G.
	run(state, "function got(s, t, x, b) seen = s .. '|' .. t .. '|' .. x .. '|' .. _G.tostring(b) end\n"
		"function poke() poked = true end", "fn.lua", rec.get());
	// The second string is eight bytes with a null after the b. It must arrive as just "b", or the
	// comparison below would end at that null.
	rec->call("got", String("a"), String("b\0hidden", 8), 1.5f, true);
	EXPECT_STREQ("a|b|1.5|true", rec->getString("seen").c_str());
	rec->call("poke");
	EXPECT_TRUE(rec->getBoolean("poked"));
}

TEST_F(ObjectTest, CallOfMissingFunctionThrowsAndKeepsTheStack)
{
	const int top = state.top();
	try
	{
		rec->call("missing", 1.f);
		FAIL() << "a missing function was called";
	}
	catch (const LuaException& e)
	{
		EXPECT_EQ("attempt to call a nil value (call stack not available)", messageOf(e));
	}
	// Neither the looked-up nil nor the argument may stay behind when the call fails.
	EXPECT_EQ(top, state.top());
}

TEST_F(ObjectTest, NativeExceptionLeavesAsItself)
{
	try
	{
		run(state, "rec.fail()\nafter = true");
		FAIL() << "the exception was lost";
	}
	catch (const io::IOException& e)
	{
		EXPECT_EQ("Disk A is full", messageOf(e));
	}
	EXPECT_FALSE(state.globals().getBoolean("after"));
}

TEST_F(ObjectTest, ScriptPcallCatchesNativeExceptions)
{
	run(state, "ok, msg = pcall(rec.fail)\nafter = true");
	EXPECT_FALSE(state.globals().getBoolean("ok"));
	EXPECT_STREQ("Disk A is full", state.globals().getString("msg").c_str());
	EXPECT_TRUE(state.globals().getBoolean("after"));
	// The caught exception must not resurface in a later, unrelated error.
	EXPECT_EQ("later\nCall stack:\ntest.lua(1)\n(end)\n", errorOf(state, "error('later')"));
}

TEST_F(ObjectTest, ErrorInScriptCalledBackFromNativeKeepsAllFrames)
{
	const std::string error = errorOf(state,
		"function inner()\n"
		"  _G.error('inner')\n"
		"end\n"
		"this.callBack('inner')\n", "back.lua", rec.get());
	// The bound function that called back stands between the two script frames.
	EXPECT_EQ("inner\nCall stack:\nback.lua(2)\n=[C](-1)\nback.lua(4)\n(end)\n", error);
}

// The native function between the two scripts carries the interpreter's memory error
// out as what it is.
TEST(LuaObjectMemoryTest, MemoryErrorOfAScriptCalledBackFromNativeLeavesAsAMemoryError)
{
	// Declared before the state, so it is destroyed after it: the interpreter still gives memory
	// back to the budget while closing.
	LuaMemoryBudget budget(SIZE_MAX);
	LuaState state(LuaMemoryBudget::allocate, &budget);
	Recorder rec(&state);
	run(state, "function fill() local t = {} for i = 1, 1e7 do t[i] = i end end", "back.lua", &rec);
	// The limit is set only now, so that setup and loading fill cannot fail. The 256 KB left
	// suffice for the short calling script but not for a table of ten million entries.
	budget.limit = budget.used + 256 * 1024;
	try
	{
		run(state, "this.callBack('fill')", "back.lua", &rec);
		FAIL() << "nothing was raised";
	}
	catch (const LuaException& e)
	{
		EXPECT_EQ("not enough memory (call stack not available)", messageOf(e));
		EXPECT_TRUE(e.isOutOfMemory());
	}
}

TEST_F(ObjectTest, BoundFunctionsWorkInsideCoroutines)
{
	// A coroutine has a lua_State and stack of its own, so bound functions must take arguments
	// from and return results to that one, not the main one.
	run(state,
		"co = coroutine.create(function(v) r = rec.half(v); x, y = rec.swap(1, 2) end)\n"
		"ok = coroutine.resume(co, 8)\n"
		"bad = coroutine.create(function() rec.half('no') end)\n"
		"okBad, msg = coroutine.resume(bad)\n");
	const LuaTable& g = state.globals();
	EXPECT_TRUE(g.getBoolean("ok"));
	EXPECT_EQ(4.f, g.getNumber("r"));
	EXPECT_EQ(2.f, g.getNumber("x"));
	EXPECT_FALSE(g.getBoolean("okBad"));
	// Position 0 means the message starts with this text; what follows it is left open.
	EXPECT_EQ(0, g.getString("msg").indexOf("Excepted type NUMBER at stack position 1 but found STRING"));
}

TEST_F(ObjectTest, FunctionsOfADestroyedObjectAreDisarmed)
{
	// The script keeps the function value itself, which outlives the object it was bound to.
	// Calling it must raise an error instead of reaching the destroyed Recorder.
	run(state, "kept = rec.half");
	rec.reset();
	const std::string error = errorOf(state, "kept(2)");
	EXPECT_EQ(0u, error.find("Script called a function of a native object that no longer exists")) << error;
}

TEST_F(ObjectTest, StateStaysUsableAfterManyFailedCalls)
{
	run(state,
		"function inner()\n"
		"  error('last')\n"
		"end\n"
		"function outer()\n"
		"  inner()\n"
		"end\n"
		"function native() rec.fail() end\n"
		"function runtime() local t = nil; return t.x end\n", "many.lua");
	const char* failing[] = {"outer", "native", "runtime"};
	// Rotates through a script error, a native exception and an interpreter error. Anything left
	// behind by a failure would pile up over the 1000 calls.
	for (int i = 0; i < 1000; ++i)
	{
		lua_getglobal(state.lua(), failing[i % 3]);
		EXPECT_ANY_THROW(state.call(0, 0));
	}
	EXPECT_EQ(0, state.top());
	lua_getglobal(state.lua(), "outer");
	try
	{
		state.call(0, 0);
		FAIL() << "no error";
	}
	catch (const LuaException& e)
	{
		// Only the two frames of this last error may show, none from the failures before it.
		EXPECT_EQ("last\nCall stack:\nmany.lua(2)\nmany.lua(5)\n(end)\n", messageOf(e));
	}
}
