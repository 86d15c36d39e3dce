// A C++ exception that the interpreter did not raise (an exception of a host's
// function, say) ends a protected call or a coroutine as an error would,
// restoring what the error would restore, and then goes on as itself. The interpreter's own structures are read to see that
// its stack and its call depth are as before.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "lstate.h"

#include <stdexcept>
#include <string>

namespace
{

int throwForeign(lua_State*)
{
	throw std::runtime_error("from the host");
}

/** An interpreter with the base and coroutine libraries and throwForeign as the global "fail". */
lua_State* newInterpreter()
{
	lua_State* lua = luaL_newstate();
	if (lua)
	{
		luaL_openlibs(lua);
		lua_register(lua, "fail", throwForeign);
	}
	return lua;
}

void run(lua_State* lua, const char* text)
{
	ASSERT_EQ(0, luaL_dostring(lua, text)) << lua_tostring(lua, -1);
}

std::string exceptionOf(lua_State* lua, int nargs)
{
	try
	{
		lua_pcall(lua, nargs, 0, 0);
	}
	catch (const std::runtime_error& e)
	{
		return e.what();
	}
	return "none";
}

} // namespace

TEST(LuaForeignException, LeavesAProtectedCallAsItselfWithTheStackAndCallDepthAsBefore)
{
	lua_State* lua = newInterpreter();
	ASSERT_NE(nullptr, lua);
	run(lua, "function deep(f, n) if n == 0 then f() return nil end return (deep(f, n - 1)) end");
	struct Case
	{
		const char* what;
		const char* function;
	};
	const Case cases[] = {
		{"a host's function called from Lua, six calls deep", "deep"},
		// The inner protected call rethrows; the outer one restores its own part.
		{"through a protected call of Lua's own", "pcall"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		lua_pushinteger(lua, 7);
		const int top = lua_gettop(lua);
		const unsigned short calls = lua->nCcalls;
		const ptrdiff_t depth = lua->ci - lua->base_ci;
		lua_getglobal(lua, c.function);
		lua_pushcfunction(lua, throwForeign);
		lua_pushinteger(lua, 5);
		EXPECT_EQ("from the host", exceptionOf(lua, 2));
		EXPECT_EQ(top, lua_gettop(lua));
		EXPECT_EQ(7, lua_tointeger(lua, -1));
		EXPECT_EQ(calls, lua->nCcalls);
		EXPECT_EQ(depth, lua->ci - lua->base_ci);
		lua_pop(lua, 1);
		// The interpreter goes on.
		run(lua, "ok = deep(function() end, 3) == nil");
		lua_getglobal(lua, "ok");
		EXPECT_TRUE(lua_toboolean(lua, -1));
		lua_pop(lua, 1);
	}
	lua_close(lua);
}

TEST(LuaForeignException, LeavesACoroutineAsItselfAndTheCoroutineDead)
{
	lua_State* lua = newInterpreter();
	ASSERT_NE(nullptr, lua);
	run(lua, "co = coroutine.create(function() coroutine.yield(1) fail() end)\n"
			 "first = coroutine.resume(co)");
	lua_getglobal(lua, "first");
	EXPECT_TRUE(lua_toboolean(lua, -1));
	lua_pop(lua, 1);
	luaL_loadstring(lua, "coroutine.resume(co)");
	EXPECT_EQ("from the host", exceptionOf(lua, 0));
	EXPECT_EQ(0, lua_gettop(lua));
	run(lua, "status = coroutine.status(co)\n"
			 "again, message = coroutine.resume(co)");
	lua_getglobal(lua, "status");
	EXPECT_STREQ("dead", lua_tostring(lua, -1));
	lua_getglobal(lua, "again");
	EXPECT_FALSE(lua_toboolean(lua, -1));
	lua_getglobal(lua, "message");
	EXPECT_STREQ("cannot resume dead coroutine", lua_tostring(lua, -1));
	lua_close(lua);
}
