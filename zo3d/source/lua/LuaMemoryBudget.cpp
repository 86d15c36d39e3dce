#include <lua/LuaMemoryBudget.h>

#include <cstdlib>
#include <new>

namespace lua
{

LuaMemoryBudget::LuaMemoryBudget(size_t limitBytes) :
	used(0),
	limit(limitBytes)
{
}

void* LuaMemoryBudget::allocate(void* data, void* ptr, size_t oldSize, size_t newSize)
{
	LuaMemoryBudget* budget = static_cast<LuaMemoryBudget*>(data);
	if (newSize == 0)
	{
		std::free(ptr);
		budget->used -= oldSize;
		return nullptr;
	}
	if (newSize > oldSize && budget->used + (newSize - oldSize) > budget->limit)
		return nullptr;
	void* block = std::realloc(ptr, newSize);
	// Within the budget, the machine's own want of memory is no fault of the
	// script's: it goes to the host as itself, through the interpreter's
	// protected calls, where the interpreter would have raised its own error.
	if (!block)
		throw std::bad_alloc();
	budget->used = budget->used - oldSize + newSize;
	return block;
}

} // lua
