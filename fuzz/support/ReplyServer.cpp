#include "ReplyServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fuzz
{

namespace
{

bool waitReadable(int fd, int millis)
{
	pollfd p = {fd, POLLIN, 0};
	return ::poll(&p, 1, millis) > 0;
}

}

ReplyServer& ReplyServer::instance()
{
	// Never destroyed: its thread serves until the process ends.
	static ReplyServer* s_server = new ReplyServer();
	return *s_server;
}

ReplyServer::ReplyServer() :
	m_listener(::socket(AF_INET, SOCK_STREAM, 0)),
	m_port(0)
{
	sockaddr_in addr = {};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(addr);
	if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
		::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
		throw std::runtime_error("cannot listen on 127.0.0.1");
	m_port = ntohs(addr.sin_port);
	std::thread([this] { serve(); }).detach();
}

void ReplyServer::setReply(const std::string& reply)
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_reply = reply;
}

std::string ReplyServer::url(const std::string& path) const
{
	return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void ReplyServer::serve()
{
	for (;;)
	{
		const int fd = ::accept(m_listener, nullptr, nullptr);
		if (fd < 0)
			continue;
		answer(fd);
		::close(fd);
	}
}

void ReplyServer::answer(int fd)
{
	std::string reply;
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		reply = m_reply;
	}
	std::string request;
	while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && waitReadable(fd, 2000))
	{
		char buffer[1024];
		const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
		if (n <= 0)
			return;
		request.append(buffer, static_cast<size_t>(n));
	}
	size_t sent = 0;
	while (sent < reply.size())
	{
		const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
		if (n <= 0)
			return;
		sent += static_cast<size_t>(n);
	}
	::shutdown(fd, SHUT_WR);
	// Lets the client read to the end before the close could reset the connection.
	char drain[256];
	while (waitReadable(fd, 2000) && ::recv(fd, drain, sizeof(drain), 0) > 0)
	{
	}
}

} // fuzz
