#include <lang/HashTable.h>
#include <climits>

namespace lang
{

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

} // lang
