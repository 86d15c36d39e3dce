// Lua table text (the form LuaTable::write saves) read back through
// LuaTable::read, which takes source chunks only, then written out again.
//
// The text runs as a script with the table as its only environment, so a
// loop or a doubling string can run or grow as long as it likes; that is
// what the format allows, not a fault of the reader. The harness gives the
// interpreter an instruction and a memory budget so such inputs end quickly.
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

const size_t s_memoryBudget = 64 << 20;
const int s_hookEvery = 1000;
const int s_instructionBudget = 1000000;

struct Budget
{
	size_t used = 0;
	int instructions = 0;
};

Budget s_budget;

void* budgetAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize)
{
	Budget* budget = static_cast<Budget*>(ud);
	if (newSize == 0)
	{
		std::free(ptr);
		budget->used -= oldSize;
		return nullptr;
	}
	if (newSize > oldSize && budget->used + (newSize - oldSize) > s_memoryBudget)
		return nullptr;
	void* p = std::realloc(ptr, newSize);
	if (p)
		budget->used = budget->used - oldSize + newSize;
	return p;
}

void countInstructions(lua_State* lua, lua_Debug*)
{
	s_budget.instructions += s_hookEvery;
	if (s_budget.instructions > s_instructionBudget)
		luaL_error(lua, "instruction budget spent");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	s_budget = Budget();
	try
	{
		lua::LuaState state(budgetAlloc, &s_budget);
		lua_sethook(state.lua(), countInstructions, LUA_MASKCOUNT, s_hookEvery);
		lua::LuaTable table(&state);
		io::ByteArrayInputStream in(data, static_cast<int>(size));
		table.read(&in);
		table.size();
		io::ByteArrayOutputStream out;
		table.write(&out, 0, false);
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
