#include <lang/HashTable.h>
#include <climits>
#include <mutex>
#include <new>

namespace lang
{

namespace
{

// Bucket arrays given back and kept for the next table that grows to the same size.
// Bounded, so that a program that once built a large table does not hold it for ever.
// Blocks under a page are reused by the allocator's own lists anyway.
const int CACHED_BLOCKS = 16;
const size_t CACHED_BYTES = 16 * 1024 * 1024;
const size_t SMALLEST_CACHED = 4096;

struct CachedBlock
{
	void* block;
	size_t bytes;
};

std::mutex s_cacheLock;
CachedBlock s_cache[CACHED_BLOCKS];
int s_cachedCount = 0;
size_t s_cachedBytes = 0;

} // namespace

int Hashtable_getLargerInt(int n)
{
	// Primes roughly doubling; past the last one the count grows linearly.
	static const int PRIMES[] = {37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403};
	for (int prime : PRIMES)
		if (prime > n)
			return prime;
	if (n > INT_MAX - 129403)
		return INT_MAX;
	return (n + 129403) | 1;
}

void* Hashtable_allocateBuckets(size_t bytes)
{
	{
		std::lock_guard<std::mutex> lock(s_cacheLock);
		// The newest block first: it is the likeliest to be in the processor's caches.
		for (int i = s_cachedCount - 1; i >= 0; --i)
		{
			if (s_cache[i].bytes == bytes)
			{
				void* block = s_cache[i].block;
				s_cache[i] = s_cache[--s_cachedCount];
				s_cachedBytes -= bytes;
				return block;
			}
		}
	}
	return ::operator new(bytes > 0 ? bytes : 1, std::nothrow);
}

void Hashtable_releaseBuckets(void* block, size_t bytes)
{
	if (!block)
		return;
	{
		std::lock_guard<std::mutex> lock(s_cacheLock);
		if (bytes >= SMALLEST_CACHED && s_cachedCount < CACHED_BLOCKS && bytes <= CACHED_BYTES - s_cachedBytes)
		{
			s_cache[s_cachedCount++] = CachedBlock{block, bytes};
			s_cachedBytes += bytes;
			return;
		}
	}
	::operator delete(block);
}

} // lang
