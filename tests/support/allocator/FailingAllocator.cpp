// The C++ allocator's functions, every form of them, so that memory taken in one form and
// given back in another meets the same malloc and free (and the sanitizer's checks).
#include "FailingAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace
{

bool s_armed = false;
long s_allocations = 0;
long s_failAt = -1;
// The bytes the C++ allocator holds, as malloc counts them, and whether no allocation
// may take them past the ceiling.
long long s_inUse = 0;
bool s_runOut = false;
long long s_ceiling = 0;
// Whether no allocation succeeds once the one to fail has failed, and whether it has.
bool s_staysOut = false;
bool s_out = false;

void* take(size_t size)
{
	if (s_armed && s_allocations++ == s_failAt)
	{
		s_out = s_staysOut;
		return nullptr;
	}
	if (s_armed && s_out)
		return nullptr;
	void* memory = std::malloc(size == 0 ? 1 : size);
	if (!memory)
		return nullptr;
	const long long taken = static_cast<long long>(malloc_usable_size(memory));
	if (s_armed && s_runOut && s_inUse + taken > s_ceiling)
	{
		std::free(memory);
		return nullptr;
	}
	s_inUse += taken;
	return memory;
}

void give(void* memory)
{
	if (!memory)
		return;
	s_inUse -= static_cast<long long>(malloc_usable_size(memory));
	std::free(memory);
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
	s_runOut = false;
	s_staysOut = false;
	s_out = false;
	s_armed = true;
}

FailingAllocation::~FailingAllocation()
{
	s_armed = false;
	s_runOut = false;
	s_staysOut = false;
	s_out = false;
}

void FailingAllocation::runOut()
{
	s_ceiling = s_inUse;
	s_runOut = true;
}

void FailingAllocation::staysOutOnceFailed()
{
	s_staysOut = true;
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
	give(memory);
}

void operator delete[](void* memory) noexcept
{
	give(memory);
}

void operator delete(void* memory, size_t) noexcept
{
	give(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
	give(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
	give(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
	give(memory);
}
