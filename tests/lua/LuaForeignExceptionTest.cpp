// A C++ exception that the interpreter did not raise (std::bad_alloc from an
// allocator, an exception of a host's function) ends a protected call or a
// coroutine as an error would, restoring what the error would restore, and
// then goes on as itself. The interpreter's own structures are read to see that
// its stack and its call depth are as before.
#include <lua/LuaMemoryBudget.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lstate.h"

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

/**
 * An interpreter's memory, counted by a budget without a limit, that throws
 * std::bad_alloc instead of making the allocation countdown names (0: the next).
 */
struct ThrowingAllocator
{
	lua::LuaMemoryBudget budget{SIZE_MAX};
	long countdown = -1;

	static void* allocate(void* data, void* ptr, size_t oldSize, size_t newSize)
	{
		ThrowingAllocator* self = static_cast<ThrowingAllocator*>(data);
		if (newSize > oldSize && self->countdown >= 0 && self->countdown-- == 0)
			throw std::bad_alloc();
		return lua::LuaMemoryBudget::allocate(&self->budget, ptr, oldSize, newSize);
	}
};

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

/** How many files this process holds open. */
int openFiles()
{
	int count = 0;
	if (DIR* dir = opendir("/proc/self/fd"))
	{
		while (readdir(dir))
			++count;
		closedir(dir);
	}
	return count;
}

// The allocator throws at each allocation of a parse in turn: whatever the
// parse had taken is given back, the lexer's buffer included, and a chunk read
// from a file leaves the file closed.
TEST(LuaForeignException, AnAllocatorThrowingMidParseLeavesNothingHeld)
{
	std::string text = "local name = '" + std::string(300, 'x') + "'\nlocal t = {";
	for (int i = 0; i < 40; ++i)
		text += "field" + std::to_string(i) + " = " + std::to_string(i * 1.5) + ", ";
	text += "}\nreturn function(a, b) return t, name, a + b end\n";
	const std::string path = ::testing::TempDir() + "foreign-exception-chunk.lua";
	{
		std::ofstream file(path, std::ios::binary);
		file << text;
	}
	const struct
	{
		const char* what;
		std::function<int(lua_State*)> load;
	} loaders[] = {
		{"from a buffer", [&](lua_State* lua) { return luaL_loadbuffer(lua, text.data(), text.size(), "chunk"); }},
		{"from a file", [&](lua_State* lua) { return luaL_loadfile(lua, path.c_str()); }},
	};
	for (const auto& loader : loaders)
	{
		SCOPED_TRACE(loader.what);
		int throws = 0;
		for (long at = 0;; ++at)
		{
			ThrowingAllocator allocator;
			lua_State* lua = lua_newstate(ThrowingAllocator::allocate, &allocator);
			ASSERT_NE(nullptr, lua);
			// Strings kept alive, so that the parse's own do not grow the string table.
			lua_createtable(lua, 2048, 0);
			for (int i = 1; i <= 2048; ++i)
			{
				lua_pushstring(lua, ("kept" + std::to_string(i)).c_str());
				lua_rawseti(lua, -2, i);
			}
			// The buffer the interpreter joins strings in, kept between joins, as
			// long as the file's chunk name that the load joins.
			lua_pushfstring(lua, "@%s", path.c_str());
			lua_pop(lua, 1);
			lua_gc(lua, LUA_GCCOLLECT, 0);
			const size_t before = allocator.budget.used;
			const int files = openFiles();
			allocator.countdown = at;
			bool threw = false;
			try
			{
				ASSERT_EQ(0, loader.load(lua)) << lua_tostring(lua, -1);
			}
			catch (const std::bad_alloc&)
			{
				threw = true;
			}
			allocator.countdown = -1;
			EXPECT_EQ(files, openFiles()) << "at allocation " << at;
			if (threw)
			{
				++throws;
				EXPECT_EQ(1, lua_gettop(lua)) << "at allocation " << at;
				lua_gc(lua, LUA_GCCOLLECT, 0);
				EXPECT_EQ(before, allocator.budget.used) << "at allocation " << at;
			}
			lua_close(lua);
			EXPECT_EQ(0u, allocator.budget.used) << "at allocation " << at;
			if (!threw)
				break;
		}
		// The parse's allocations were there to fail, the buffer's among them.
		EXPECT_LT(20, throws);
	}
	std::remove(path.c_str());
#if defined(__SANITIZE_ADDRESS__)
	EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
}
