/*
 * Reads the wall clock, so results can jump when it is set.
 */
#include <lang/System.h>
#include <sys/time.h>

namespace lang
{

int64_t System::currentTimeMicros()
{
	timeval tv;
	gettimeofday(&tv, nullptr);
	return toMicros(tv.tv_sec, tv.tv_usec);
}

} // lang
