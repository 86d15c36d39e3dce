#ifndef LANG_SYSTEM_H
#define LANG_SYSTEM_H

#include <cstdint>

namespace lang
{

class System
{
public:
	/** Wall-clock microseconds since the Unix epoch (not monotonic). */
	static int64_t currentTimeMicros();

	/** seconds * 1,000,000 + microseconds, as currentTimeMicros combines them. */
	static int64_t toMicros(int64_t seconds, int64_t micros) { return seconds * 1000000 + micros; }
};

} // lang

#endif
