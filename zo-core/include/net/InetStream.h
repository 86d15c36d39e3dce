#ifndef NET_INETSTREAM_H
#define NET_INETSTREAM_H

#include <net/InetSocket.h>
#include <net/SocketClock.h>
#include <atomic>

namespace net
{

/** A connected socket with whole-buffer send and receive. */
class InetStream : public lang::Object
{
public:
	/**
	 * Connects to host at port; the socket's failures propagate. The cancel flag
	 * is the socket's (see InetSocket), and so are resolve when given and clock,
	 * whose time deadlineMillis is.
	 */
	InetStream(const lang::String& host, uint16_t port, int64_t deadlineMillis = 0,
		const std::atomic<bool>* cancel = nullptr, const InetSocket::ResolveFunc& resolve = InetSocket::ResolveFunc(),
		SocketClock& clock = SocketClock::system());

	/** Sends all n bytes unless the peer stops taking them; returns the last send's count. */
	int send(const void* data, int n);

	/** Receives until n bytes arrived or the peer closed; returns the total. */
	int recv(void* data, int n);

	InetSocket& socket() { return m_socket; }

private:
	InetSocket m_socket;
};

} // net

#endif
