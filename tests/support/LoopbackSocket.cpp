/*
 * Wraps the system's TCP calls for servers on the loopback address: making a bound socket, waiting
 * for input, sending a whole reply and reading a request. Failures come back as return values, and
 * the caller owns and closes the descriptors.
 */
#include <support/LoopbackSocket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport
{

// More than any request a client under test sends; a longer one is a client gone wrong.
static const size_t s_maxRequestSize = 64 * 1024;

int loopbackSocket(int backlog, int* port)
{
	const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	// The port is still 0 here, which lets the system pick a free one; getsockname then reads back
	// which.
	if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
		(backlog > 0 && ::listen(fd, backlog) != 0) ||
		::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
	{
		if (fd >= 0)
			::close(fd);
		return -1;
	}
	*port = ntohs(address.sin_port);
	return fd;
}

bool waitReadable(int fd, int millis)
{
	pollfd p = {fd, POLLIN, 0};
	return ::poll(&p, 1, millis) > 0;
}

bool sendAll(int fd, const std::string& bytes)
{
	size_t sent = 0;
	while (sent < bytes.size())
	{
		// One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a vanished
		// peer an error instead of a SIGPIPE that would end the process.
		const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
		if (n <= 0)
			return false;
		sent += static_cast<size_t>(n);
	}
	return true;
}

std::string readRequest(int fd, int waitMillis)
{
	std::string request;
	// The whole text is searched each time, since the blank line may be split between two
	// receives. The wait starts afresh for each receive.
	while (request.find("\r\n\r\n") == std::string::npos && request.size() < s_maxRequestSize &&
		waitReadable(fd, waitMillis))
	{
		char buffer[1024];
		const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
		if (n <= 0)
			break;
		request.append(buffer, static_cast<size_t>(n));
	}
	return request;
}

} // testsupport
