/*
 * Connects a socket on construction, then repeats its partial transfers until the requested count
 * is reached or a call moves nothing. Clock, deadline and cancel flag are set before connecting,
 * since the connect already obeys them.
 */
#include <net/InetStream.h>

namespace net
{

InetStream::InetStream(const lang::String& host, uint16_t port, int64_t deadlineMillis,
	const std::atomic<bool>* cancel, const InetSocket::ResolveFunc& resolve, SocketClock& clock)
{
	m_socket.setClock(clock);
	m_socket.setDeadline(deadlineMillis);
	m_socket.setCancelFlag(cancel);
	if (resolve)
		m_socket.setResolveFunction(resolve);
	m_socket.connect(host, port);
}

int InetStream::send(const void* data, int n)
{
	const char* bytes = static_cast<const char*>(data);
	int total = 0;
	int last = 0;
	do
	{
		last = m_socket.send(bytes + total, n - total);
		total += last;
	} while (last > 0 && total < n);
	return last;
}

int InetStream::recv(void* data, int n)
{
	char* bytes = static_cast<char*>(data);
	int total = 0;
	int last = 0;
	do
	{
		last = m_socket.recv(bytes + total, n - total);
		total += last;
	} while (last > 0 && total < n);
	// Fewer than n bytes means the peer closed first.
	return total;
}

} // net
