#ifndef ZO_TESTS_GAME_ALLOCATION_INTERPRETERTHROUGHNEW_H
#define ZO_TESTS_GAME_ALLOCATION_INTERPRETERTHROUGHNEW_H

#include <cstddef>
#include <cstring>
#include <new>

namespace gametest
{

/**
 * An interpreter's allocator that takes its memory from the C++ allocator, so that the
 * scripts run out with the rest, as on a machine whose memory has run out. A block that
 * shrinks stays as it is. The failing allocator's operator delete is free(), so blocks
 * the interpreter took from malloc before may be given back through it.
 */
inline void* allocateThroughNew(void*, void* block, size_t oldSize, size_t newSize)
{
	if (newSize == 0)
	{
		::operator delete(block);
		return nullptr;
	}
	if (block && newSize <= oldSize)
		return block;
	void* grown = ::operator new(newSize, std::nothrow);
	if (grown && block)
	{
		std::memcpy(grown, block, oldSize);
		::operator delete(block);
	}
	return grown;
}

} // namespace gametest

#endif
