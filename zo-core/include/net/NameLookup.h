#ifndef NET_NAMELOOKUP_H
#define NET_NAMELOOKUP_H

#include <net/InetSocket.h>
#include <atomic>
#include <cstdint>

struct addrinfo;

namespace net
{

/**
 * One name lookup whose wait can be given up. The system's resolver offers no
 * time-out of its own and a silent name server holds it for many seconds, so
 * the lookup runs on a thread of its own that the caller does not wait for once
 * it stops caring; the thread then frees what it finds.
 *
 * Such threads are few: at most MAX_THREADS live in the process at once, those
 * given up included, so a caller that retries while the name server is silent
 * cannot pile them up. A lookup beyond them waits for one to end, within its
 * deadline and cancel flag.
 */
class NameLookup
{
public:
	enum Outcome
	{
		RESOLVED,
		/** The resolver found nothing, or no thread could be started for it. */
		FAILED,
		CANCELLED,
		DEADLINE_PASSED,
	};

	/** Lookup threads alive at once, at most. */
	enum { MAX_THREADS = 4 };

	/**
	 * Resolves host and port to stream socket addresses of any family through
	 * resolveFunc. Gives up as soon as *cancel becomes true (noticed within
	 * InetSocket::CANCEL_POLL_MILLIS) or the monotonic clock passes
	 * deadlineMillis (InetSocket::monotonicMillis; 0 means none), whether it
	 * still waits for a thread of its own or for the answer; cancel may be
	 * null. On RESOLVED *list holds the addresses, which the caller frees with
	 * freeaddrinfo; otherwise it is null.
	 */
	static Outcome resolve(const InetSocket::ResolveFunc& resolveFunc, const char* host, const char* port,
		int64_t deadlineMillis, const std::atomic<bool>* cancel, addrinfo** list);
};

} // net

#endif
