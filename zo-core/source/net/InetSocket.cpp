/*
 * Opens a TCP connection to a named host and moves bytes over it, within an optional deadline and
 * under an optional cancel flag. Connecting resolves the name and tries the found addresses in
 * turn until one accepts; send and recv refuse to run before that. These steps wait for the socket
 * through waitFor, which takes both time and polling from a replaceable clock.
 */
#include <net/InetSocket.h>
#include <net/NameLookup.h>
#include <net/SocketClock.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace net
{

namespace
{

struct AddrInfoDeleter
{
	void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

[[noreturn]] void cancelled()
{
	lang::throwError(io::IOException(lang::Format("Download cancelled")));
}

void refuseNegative(int n)
{
	if (n < 0)
		lang::throwError(io::IOException(lang::Format("Negative byte count {0}", n)));
}

} // namespace

// A deadline of 0 and a null cancel flag mean no limit, so with these defaults a connect may wait
// as long as the system lets it.
InetSocket::InetSocket() :
	m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
	m_connected(false),
	m_deadline(0),
	m_cancel(nullptr),
	m_resolve(::getaddrinfo),
	m_clock(&SocketClock::system())
{
}

InetSocket::~InetSocket()
{
	if (m_fd != -1)
		::close(m_fd);
}

int64_t InetSocket::monotonicMillis()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void InetSocket::deadlinePassed() const
{
	// Not yet connected, the peer was never reached; connected, its reply came too late.
	const lang::Format message("Download deadline passed");
	if (m_connected)
		lang::throwError(io::IOException(message));
	lang::throwError(lang::Exception(message));
}

// Returns false only when maxMillis runs out; a negative maxMillis sets no such limit. Cancelling
// and a passed deadline throw instead. The shortest limit decides each poll: with maxMillis 5000,
// 2000 ms left to the deadline and no cancel flag, the timeout is 2000.
bool InetSocket::waitFor(short events, int maxMillis)
{
	const int64_t start = m_clock->now();
	for (;;)
	{
		if (m_cancel && m_cancel->load())
			cancelled();
		int timeout = -1;
		if (maxMillis >= 0)
		{
			const int64_t left = maxMillis - (m_clock->now() - start);
			if (left <= 0)
				return false;
			timeout = static_cast<int>(left);
		}
		if (m_deadline != 0)
		{
			const int64_t left = m_deadline - m_clock->now();
			if (left <= 0)
				deadlinePassed();
			if (timeout < 0 || left < timeout)
				timeout = static_cast<int>(left);
		}
		// With a cancel flag no single wait may outlast the time to notice it.
		if (m_cancel && (timeout < 0 || timeout > CANCEL_POLL_MILLIS))
			timeout = CANCEL_POLL_MILLIS;
		const int r = m_clock->wait(m_fd, events, timeout);
		if (r > 0)
			return true;
		if (r < 0 && errno != EINTR)
			return true; // let the following call report the error
		// A wait cut short to look at the cancel flag, or broken by a signal, goes round again
		// with the time left worked out afresh.
		if (r == 0 && m_deadline != 0 && m_clock->now() >= m_deadline)
			deadlinePassed();
	}
}

bool InetSocket::connectTo(const void* address, unsigned addressLength)
{
	// Connect without blocking, so the deadline bounds the wait for the peer too.
	const int flags = fcntl(m_fd, F_GETFL, 0);
	fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
	bool ok = ::connect(m_fd, static_cast<const sockaddr*>(address), addressLength) == 0;
	if (!ok && errno == EINPROGRESS)
	{
		waitFor(POLLOUT, -1);
		// The socket turns writable when the connect fails as well as when it succeeds, so the
		// outcome has to be read from SO_ERROR.
		int error = 0;
		socklen_t len = sizeof(error);
		ok = getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
	}
	// Back to the former mode: the receive and send timeouts set after connecting have no effect
	// on a non-blocking socket.
	fcntl(m_fd, F_SETFL, flags);
	return ok;
}

void InetSocket::connect(const lang::String& host, uint16_t port)
{
	char portText[16];
	std::snprintf(portText, sizeof(portText), "%d", static_cast<int>(port));

	// The lookup waits on the system's clock for the time the socket's clock leaves.
	const int64_t lookupDeadline = m_deadline == 0 ? 0 : monotonicMillis() + (m_deadline - m_clock->now());
	addrinfo* found = nullptr;
	switch (NameLookup::resolve(m_resolve, host.c_str(), portText, lookupDeadline, m_cancel, &found))
	{
	case NameLookup::RESOLVED:
		break;
	case NameLookup::CANCELLED:
		// Neither this call nor deadlinePassed returns, so no case runs on into the next.
		cancelled();
	case NameLookup::DEADLINE_PASSED:
		deadlinePassed();
	case NameLookup::FAILED:
		lang::throwError(lang::Exception(lang::Format("Failed to resolve address for {0}", host)));
	}
	std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);

	// Each address gets a socket of its own family; the object holds one at a time.
	for (const addrinfo* a = list.get(); a; a = a->ai_next)
	{
		const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
		if (fd == -1)
			lang::throwError(lang::Exception(lang::Format("Failed to create sockey to {0}", host)));
		// Closes the constructor's socket or the one whose connect just failed. The new one
		// already exists, so a failed creation above leaves m_fd valid for the destructor.
		if (m_fd != -1)
			::close(m_fd);
		m_fd = fd;

		if (connectTo(a->ai_addr, a->ai_addrlen))
		{
			timeval timeout = {IO_TIMEOUT_SECONDS, 0};
			setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
			setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
			// From here on send and recv are allowed, and a passed deadline is reported as an
			// io::IOException.
			m_connected = true;
			return;
		}
	}
	lang::throwError(lang::Exception(lang::Format("Could not connect to host {0}", host)));
}

int InetSocket::send(const void* data, int n)
{
	refuseNegative(n);
	if (!m_connected)
		lang::throwError(lang::Exception(lang::Format("Trying to send to unconnected socket")));
	if (n == 0)
		return 0;
	for (;;)
	{
		if (!waitFor(POLLOUT, IO_TIMEOUT_SECONDS * 1000))
			lang::throwError(io::IOException(lang::Format("Send failed, error: {0}", EAGAIN)));
		// A peer that has gone must give an error here, not a SIGPIPE that ends the program.
		const ssize_t sent = ::send(m_fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
		// May be fewer than n bytes; the caller sends the rest.
		if (sent >= 0)
			return static_cast<int>(sent);
		if (errno != EINTR)
			lang::throwError(io::IOException(lang::Format("Send failed, error: {0}", errno)));
	}
}

int InetSocket::recv(void* data, int n)
{
	refuseNegative(n);
	if (!m_connected)
		lang::throwError(lang::Exception(lang::Format("Trying to recv from unconnected socket")));
	if (n == 0)
		return 0;
	for (;;)
	{
		// No system call has failed here, so EAGAIN is given as the error of a wait that timed
		// out.
		if (!waitFor(POLLIN, IO_TIMEOUT_SECONDS * 1000))
			lang::throwError(io::IOException(lang::Format("Receive failed, error: {0}", EAGAIN)));
		const ssize_t got = ::recv(m_fd, data, static_cast<size_t>(n), 0);
		// Since n is above 0 here, a result of 0 means the peer has closed its side.
		if (got >= 0)
			return static_cast<int>(got);
		if (errno != EINTR)
			lang::throwError(io::IOException(lang::Format("Receive failed, error: {0}", errno)));
	}
}

} // net
