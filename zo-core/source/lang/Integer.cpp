#include <lang/Integer.h>

#include <climits>
#include <cmath>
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

int Integer::fromDouble(double v)
{
	if (std::isnan(v))
		return 0;
	if (v >= 2147483647.0)
		return INT_MAX;
	if (v <= -2147483648.0)
		return INT_MIN;
	return static_cast<int>(v);
}

} // lang
