// Values crossing between two interpreters, which share none.
#include <lang/Ptr.h>
#include <lua/LuaPlainValue.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <LuaTestSupport.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

using luatest::holds;

TEST(LuaPlainValue, PlainValuesCrossToAnotherInterpreterByValue)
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
		EXPECT_EQ(c.pushed, lua::pushPlainValue(from->lua(), -1, to->lua()));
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
