/*
 * Answers loopback connections one at a time on a single detached thread, each with whatever reply
 * is stored at that moment. setReply stores the text from the caller's thread and answer copies
 * it, both under m_mutex, so a reply must be set before its client connects.
 */
#include "ReplyServer.h"
#include <support/LoopbackSocket.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fuzz
{

ReplyServer& ReplyServer::instance()
{
	// Never destroyed: its thread serves until the process ends.
	static ReplyServer* s_server = new ReplyServer();
	return *s_server;
}

ReplyServer::ReplyServer() :
	m_listener(-1),
	m_port(0)
{
	m_listener = testsupport::loopbackSocket(8, &m_port);
	if (m_listener < 0)
		throw std::runtime_error("cannot listen on 127.0.0.1");
	// Started last because serve uses m_listener at once.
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
		// Copied before the socket work, so a slow client doesn't hold the lock and block
		// setReply.
		std::lock_guard<std::mutex> lock(m_mutex);
		reply = m_reply;
	}
	testsupport::readRequest(fd, 2000);
	if (!testsupport::sendAll(fd, reply))
		return;
	::shutdown(fd, SHUT_WR);
	// Lets the client read to the end before the close could reset the connection.
	char drain[256];
	while (testsupport::waitReadable(fd, 2000) && ::recv(fd, drain, sizeof(drain), 0) > 0)
	{
	}
}

} // fuzz
