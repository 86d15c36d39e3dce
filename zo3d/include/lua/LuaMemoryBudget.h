#ifndef LUA_LUAMEMORYBUDGET_H
#define LUA_LUAMEMORYBUDGET_H

#include <cstddef>

namespace lua
{

/**
 * The memory an interpreter may hold: handed to LuaState with allocate, it
 * makes an allocation past the limit fail as the interpreter's own "not enough
 * memory" error. Within the limit, an allocation the machine cannot make throws
 * std::bad_alloc, which reaches the host as itself. The limit may change while
 * the interpreter lives.
 */
struct LuaMemoryBudget
{
	size_t used;
	size_t limit;

	explicit LuaMemoryBudget(size_t limitBytes);

	/** The interpreter's allocator, with a LuaMemoryBudget as its data. */
	static void* allocate(void* budget, void* ptr, size_t oldSize, size_t newSize);
};

} // lua

#endif
