// The C++ allocator's functions, every form of them, so that memory taken in one form and
// given back in another meets the same malloc and free (and the sanitizer's checks).
#include "FailingAllocator.h"

#include <cstdlib>
#include <new>

namespace
{

bool s_armed = false;
long s_allocations = 0;
long s_failAt = -1;

void* take(size_t size)
{
	if (s_armed && s_allocations++ == s_failAt)
		return nullptr;
	return std::malloc(size == 0 ? 1 : size);
}

void* takeOrThrow(size_t size)
{
	void* memory = take(size);
	if (!memory)
		throw std::bad_alloc();
	return memory;
}

} // namespace

namespace testsupport
{

FailingAllocation::FailingAllocation(long failAt)
{
	s_allocations = 0;
	s_failAt = failAt;
	s_armed = true;
}

FailingAllocation::~FailingAllocation()
{
	s_armed = false;
}

long FailingAllocation::made() const
{
	return s_allocations;
}

} // namespace testsupport

void* operator new(size_t size)
{
	return takeOrThrow(size);
}

void* operator new[](size_t size)
{
	return takeOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
	return take(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
	return take(size);
}

void operator delete(void* memory) noexcept
{
	std::free(memory);
}

void operator delete[](void* memory) noexcept
{
	std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
	std::free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
	std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
	std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
	std::free(memory);
}
