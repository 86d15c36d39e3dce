#include <lua/LuaMemoryBudget.h>

#include <cstdlib>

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
	if (block)
		budget->used = budget->used - oldSize + newSize;
	return block;
}

} // lua
