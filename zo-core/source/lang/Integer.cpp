#include <lang/Integer.h>

#include <climits>
#include <cstdlib>

namespace lang
{

int Integer::parse(const char* text, const char** end, int* /*err*/)
{
	char* stop = nullptr;
	const long v = std::strtol(text, &stop, 10);
	if (end)
		*end = stop;
	// long is 64-bit here: clamp to the 32-bit limits a 32-bit strtol gave.
	if (v > INT_MAX)
		return INT_MAX;
	if (v < INT_MIN)
		return INT_MIN;
	return static_cast<int>(v);
}

} // lang
