#include "ScriptBudget.h"
#include <lua.hpp>
#include <cstdlib>

namespace
{

const int s_hookEvery = 1000;

ScriptBudget* s_watched = nullptr;

void countInstructions(lua_State* lua, lua_Debug*)
{
	if (!s_watched)
		return;
	s_watched->instructions += s_hookEvery;
	if (s_watched->instructions > s_watched->instructionLimit)
		luaL_error(lua, "instruction budget spent");
}

} // namespace

ScriptBudget::ScriptBudget(size_t memory, int instructionCount) :
	used(0),
	memoryLimit(memory),
	instructions(0),
	instructionLimit(instructionCount)
{
}

void* ScriptBudget::allocate(void* data, void* ptr, size_t oldSize, size_t newSize)
{
	ScriptBudget* budget = static_cast<ScriptBudget*>(data);
	if (newSize == 0)
	{
		std::free(ptr);
		budget->used -= oldSize;
		return nullptr;
	}
	if (newSize > oldSize && budget->used + (newSize - oldSize) > budget->memoryLimit)
		return nullptr;
	void* p = std::realloc(ptr, newSize);
	if (p)
		budget->used = budget->used - oldSize + newSize;
	return p;
}

void ScriptBudget::watch(lua_State* lua)
{
	s_watched = this;
	lua_sethook(lua, countInstructions, LUA_MASKCOUNT, s_hookEvery);
}

void ScriptBudget::stop(lua_State* lua)
{
	lua_sethook(lua, nullptr, 0, 0);
	s_watched = nullptr;
}
