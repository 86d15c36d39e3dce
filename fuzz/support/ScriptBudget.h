#ifndef FUZZ_SCRIPTBUDGET_H
#define FUZZ_SCRIPTBUDGET_H

#include <lua/LuaMemoryBudget.h>

#include <cstddef>

struct lua_State;

/**
 * Memory and instructions for a script that a fuzz input runs, so that a loop
 * or a doubling string ends quickly: that is what such text is allowed to do,
 * not a fault of what runs it. One budget is watched at a time.
 */
struct ScriptBudget
{
	/** Handed to the interpreter with lua::LuaMemoryBudget::allocate. */
	lua::LuaMemoryBudget memory;
	int instructions;
	int instructionLimit;

	ScriptBudget(size_t memoryBytes, int instructionCount);

	/** Counts lua's instructions against this budget from now on; a script past it fails. */
	void watch(lua_State* lua);

	/** Counts no more instructions. */
	void stop(lua_State* lua);
};

#endif
