// What the game saves, it reads back: the input is a script that builds a table
// t, which is written as GameLua::saveLuaFile writes a player's file and read
// again as the next start reads one (OutsideTableText with writableBack, then
// copyTo). Whatever the writer accepts must come back equal (NaN equal to NaN,
// -0 to 0, values the writer writes as nil absent); a refusal must be a
// LuaException. The read may refuse what the writer has no bound for (time,
// memory: the save runs the same check), but never
// for text that does not compile, as that means the writer's own counts of
// constants and registers were wrong.
//
// The script runs with the string, table and math libraries only, less what
// runs unbounded in native code, under an instruction and a memory budget.
#include "ScriptBudget.h"
#include <OutsideTableText.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaException.h>
#include <lua/LuaPlainValue.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const int s_instructionBudget = 5000000;
const size_t s_memoryBudget = 96 << 20;

// Leaves the string, table and math libraries and the base functions that only
// look at values: no files, no code from text, no metatables (weak tables lose
// entries while they are written), no pattern matching (its backtracking runs
// without the hook) and no error function of the host's.
int narrowLibraries(lua_State* lua)
{
	for (const char* name : {"io", "os", "package", "debug", "module", "require", "load", "loadstring", "loadfile",
			 "dofile", "setfenv", "getfenv", "setmetatable", "getmetatable", "newproxy", "collectgarbage", "print",
			 "pcall", "xpcall", "coroutine", "error", "gcinfo"})
	{
		lua_pushnil(lua);
		lua_setglobal(lua, name);
	}
	// Nor rep, which loops once per copy in native code, even for an empty string.
	lua_getglobal(lua, "string");
	for (const char* name : {"dump", "find", "match", "gmatch", "gsub", "rep"})
	{
		lua_pushnil(lua);
		lua_setfield(lua, -2, name);
	}
	return 0;
}

bool isData(int type)
{
	return type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TBOOLEAN || type == LUA_TTABLE;
}

// The entries the writer writes: keys it can write, values other than nil or code.
bool isWrittenEntry(lua_State* lua, int key, int value)
{
	const int keyType = lua_type(lua, key);
	if (keyType == LUA_TSTRING)
	{
		size_t length = 0;
		const char* text = lua_tolstring(lua, key, &length);
		if (length == 2 && std::memcmp(text, "_G", 2) == 0)
			return false;
	}
	else if (keyType != LUA_TNUMBER && keyType != LUA_TBOOLEAN)
	{
		return false;
	}
	return isData(lua_type(lua, value));
}

// Compares the value at ia of a (as built) with the one at ib of b (as read back).
bool equal(lua_State* a, int ia, lua_State* b, int ib)
{
	const int typeA = isData(lua_type(a, ia)) ? lua_type(a, ia) : LUA_TNIL;
	const int typeB = isData(lua_type(b, ib)) ? lua_type(b, ib) : LUA_TNIL;
	if (typeA != typeB)
		return false;
	switch (typeA)
	{
	case LUA_TNIL:
		return true;
	case LUA_TNUMBER:
	{
		const double x = lua_tonumber(a, ia);
		const double y = lua_tonumber(b, ib);
		return x == y || (std::isnan(x) && std::isnan(y));
	}
	case LUA_TBOOLEAN:
		return lua_toboolean(a, ia) == lua_toboolean(b, ib);
	case LUA_TSTRING:
	{
		size_t lengthA = 0;
		size_t lengthB = 0;
		const char* textA = lua_tolstring(a, ia, &lengthA);
		const char* textB = lua_tolstring(b, ib, &lengthB);
		return lengthA == lengthB && std::memcmp(textA, textB, lengthA) == 0;
	}
	default:
		break;
	}
	if (!lua_checkstack(a, 4) || !lua_checkstack(b, 4))
		std::abort();
	ia = ia < 0 ? lua_gettop(a) + ia + 1 : ia;
	ib = ib < 0 ? lua_gettop(b) + ib + 1 : ib;
	int written = 0;
	bool same = true;
	lua_pushnil(a);
	while (same && lua_next(a, ia))
	{
		if (isWrittenEntry(a, -2, -1))
		{
			++written;
			if (!lua::pushPlainValue(a, -2, b))
				std::abort();
			lua_rawget(b, ib);
			same = equal(a, -1, b, -1);
			lua_pop(b, 1);
		}
		lua_pop(a, 1);
	}
	if (!same)
	{
		lua_pop(a, 1);
		return false;
	}
	int read = 0;
	lua_pushnil(b);
	while (lua_next(b, ib))
	{
		++read;
		lua_pop(b, 1);
	}
	return read == written;
}

bool contains(const std::string& text, const char* part)
{
	return text.find(part) != std::string::npos;
}

[[noreturn]] void finding(const char* what, const std::string& detail, const io::ByteArrayOutputStream& text)
{
	std::fprintf(stderr, "tablesave: %s: %s\n--- text (first 2000 bytes) ---\n%.*s\n", what, detail.c_str(),
		text.size() < 2000 ? text.size() : 2000, reinterpret_cast<const char*>(text.data()));
	std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	ScriptBudget budget(s_memoryBudget, s_instructionBudget);
	lang::Ptr<lua::LuaState> built = new lua::LuaState(lua::LuaMemoryBudget::allocate, &budget.memory);
	lua_State* lua = built->lua();
	if (lua_cpcall(lua, narrowLibraries, nullptr) != 0)
		return 0;
	budget.watch(lua);
	const int status = luaL_loadbuffer(lua, reinterpret_cast<const char*>(data), size, "=builder");
	const bool ran = status == 0 && lua_pcall(lua, 0, 0, 0) == 0;
	budget.stop(lua);
	if (!ran)
		return 0;
	// From here on only the writer and the comparison allocate, outside any protected call.
	budget.memory.limit = SIZE_MAX;
	lua_getglobal(lua, "t");
	if (!lua_istable(lua, -1))
		return 0;
	lua::LuaTable table = built->toTable(-1);

	io::ByteArrayOutputStream text;
	try
	{
		table.write(&text, 0, false);
	}
	catch (const lua::LuaException&)
	{
		if (text.size() != 0)
			finding("refused after writing", "", text);
		return 0;
	}

	lang::Ptr<lua::LuaState> next = new lua::LuaState;
	try
	{
		const OutsideTableText read(reinterpret_cast<const char*>(text.data()), text.size(), "t.lua", "t.lua",
			lua::LuaState::CHUNK_SOURCE_ONLY, OutsideTableText::Limits::writableBack());
		lua::LuaTable copy = read.copyTo(next);
		copy.push();
		table.push();
		if (!equal(lua, -1, next->lua(), -1))
			finding("read back different", "", text);
	}
	catch (const lua::LuaException& e)
	{
		// What the writer has no bound for is the save's own check to refuse; text
		// that does not compile means the writer counted wrong.
		const std::string message = e.getMessage().format().c_str();
		if (contains(message, "Error while compiling") && !contains(message, "not enough memory"))
			finding("written, then refused by the parser", message, text);
	}
	return 0;
}
