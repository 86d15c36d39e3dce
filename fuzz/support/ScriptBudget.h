#ifndef FUZZ_SCRIPTBUDGET_H
#define FUZZ_SCRIPTBUDGET_H

#include <cstddef>

struct lua_State;

/**
 * Memory and instructions for a script that a fuzz input runs, so that a loop
 * or a doubling string ends quickly: that is what such text is allowed to do,
 * not a fault of what runs it. One budget is watched at a time.
 */
struct ScriptBudget
{
	size_t used;
	size_t memoryLimit;
	int instructions;
	int instructionLimit;

	ScriptBudget(size_t memory, int instructionCount);

	/** The allocator for an interpreter (lua::LuaState's), with the budget as its data. */
	static void* allocate(void* budget, void* ptr, size_t oldSize, size_t newSize);

	/** Counts lua's instructions against this budget from now on; a script past it fails. */
	void watch(lua_State* lua);

	/** Counts no more instructions. */
	void stop(lua_State* lua);
};

#endif
