#ifndef NET_SOCKETCLOCK_H
#define NET_SOCKETCLOCK_H

#include <cstdint>

namespace net
{

/**
 * The clock a socket's waits are measured on, and the waits themselves: by
 * default the system's monotonic clock and poll. A socket takes its time-outs
 * and its deadline from here alone, so a test can hand in a clock on which the
 * seconds a silent peer takes pass without being waited for.
 */
class SocketClock
{
public:
	virtual ~SocketClock();

	/** Milliseconds of a clock that never goes back. */
	virtual int64_t now() = 0;

	/**
	 * Waits until fd is ready for events (poll's events) or timeoutMillis have
	 * passed on this clock, -1 meaning no end, as poll does for one descriptor:
	 * above 0 when ready, 0 when the time ran out, below 0 with errno set when
	 * the wait failed.
	 */
	virtual int wait(int fd, short events, int timeoutMillis) = 0;

	/** The system's clock, which every socket uses unless it is handed another. */
	static SocketClock& system();
};

} // net

#endif
