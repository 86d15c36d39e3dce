/*
 * Ends a long-running Lua script by raising an error from a count hook. The hook finds its budget
 * through s_watched, which watch sets and stop clears.
 */
#include "ScriptBudget.h"
#include <lua.hpp>

namespace
{

const int s_hookEvery = 1000;

ScriptBudget* s_watched = nullptr;

void countInstructions(lua_State* lua, lua_Debug*)
{
	if (!s_watched)
		return;
	s_watched->instructions += s_hookEvery;
	// With a limit of 1000000, the hook call that brings the count to 1001000 raises the error.
	if (s_watched->instructions > s_watched->instructionLimit)
		luaL_error(lua, "instruction budget spent");
}

} // namespace

ScriptBudget::ScriptBudget(size_t memoryBytes, int instructionCount) :
	memory(memoryBytes),
	instructions(0),
	instructionLimit(instructionCount)
{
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
