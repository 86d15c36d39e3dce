#ifndef NET_INETSOCKET_H
#define NET_INETSOCKET_H

#include <lang/Object.h>
#include <lang/String.h>
#include <atomic>
#include <cstdint>
#include <functional>

struct addrinfo;

namespace net
{

class SocketClock;

/**
 * A TCP client socket. Every wait on the network is bounded: each send and
 * receive by 10 seconds, all of them together by an optional deadline, and,
 * when the owner gives one, by a cancel flag that another thread may raise.
 * What fails before the connection is made (the lookup, the connection, the
 * deadline passing meanwhile) throws lang::Exception: the peer was not reached.
 * What fails once it is made (a send or a receive, its time-out, the deadline)
 * throws io::IOException: the peer was reached, and its reply did not come.
 */
class InetSocket : public lang::Object
{
public:
	/**
	 * Resolves a host and a port text to addresses as the system's getaddrinfo
	 * does, whose result list it must give (the list is freed with freeaddrinfo).
	 */
	typedef std::function<int(const char* host, const char* port, const addrinfo* hints, addrinfo** list)>
		ResolveFunc;

	/** Seconds one send or receive may wait. */
	enum { IO_TIMEOUT_SECONDS = 10 };

	/** Milliseconds within which a wait notices a raised cancel flag. */
	enum { CANCEL_POLL_MILLIS = 50 };

	InetSocket();
	~InetSocket() override;

	/**
	 * Resolves host and connects to the first address that accepts; the
	 * addresses are tried in the order the resolver gives them. The deadline
	 * and the cancel flag bound the lookup too.
	 */
	void connect(const lang::String& host, uint16_t port);

	/** One send of at most n bytes; returns the count the system accepted. */
	int send(const void* data, int n);

	/** One receive of at most n bytes; returns the count received, 0 once the peer closed. */
	int recv(void* data, int n);

	bool isConnected() const { return m_connected; }

	/**
	 * Bounds all later waits: once the monotonic clock passes deadlineMillis
	 * (from monotonicMillis), a wait throws "Download deadline passed", as
	 * lang::Exception while connecting and io::IOException once connected.
	 * 0 means no deadline.
	 */
	void setDeadline(int64_t deadlineMillis) { m_deadline = deadlineMillis; }

	/**
	 * Makes every later wait (resolving the host and connecting included)
	 * throw io::IOException "Download cancelled" soon after *flag becomes true.
	 * The flag must outlive the socket; null removes it.
	 */
	void setCancelFlag(const std::atomic<bool>* flag) { m_cancel = flag; }

	/** Resolves through fn instead of the system's getaddrinfo, for a resolver that can be made slow. */
	void setResolveFunction(const ResolveFunc& fn) { m_resolve = fn; }

	/**
	 * Measures and makes every later wait on clock instead of the system's (see
	 * SocketClock); the deadline is then a time of clock. The name lookup still
	 * waits on the system's clock, for as long as clock leaves it. The clock
	 * must outlive the socket.
	 */
	void setClock(SocketClock& clock) { m_clock = &clock; }

	/** Milliseconds of the monotonic clock, the time base of setDeadline. */
	static int64_t monotonicMillis();

private:
	int m_fd;
	bool m_connected;
	int64_t m_deadline;
	const std::atomic<bool>* m_cancel;
	ResolveFunc m_resolve;
	SocketClock* m_clock;

	/** Throws "Download deadline passed", of the kind the class comment gives. */
	[[noreturn]] void deadlinePassed() const;
	/** Waits until the socket is ready for events; false when the 10-second wait ran out. */
	bool waitFor(short events, int maxMillis);
	bool connectTo(const void* address, unsigned addressLength);

	InetSocket(const InetSocket&) = delete;
	InetSocket& operator=(const InetSocket&) = delete;
};

} // net

#endif
