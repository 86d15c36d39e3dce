#include <lang/Debug.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace lang
{

void Debug::printf(const char* format, ...)
{
	// Messages are dropped unless ZO_DEBUG is set for a diagnosis run; the
	// variable is read on each call so a running process can be examined too.
	const char* route = getenv("ZO_DEBUG");
	if (!route || !*route || !format)
		return;
	va_list args;
	va_start(args, format);
	vfprintf(stderr, format, args);
	va_end(args);
}

} // lang
