#ifndef TESTS_CORE_HTTPTESTUTIL_H
#define TESTS_CORE_HTTPTESTUTIL_H

// What the tests of a download over HTTP share: a one-connection server on the
// loopback that answers with what a test hands it, and the reading of a body and of
// a failure's message.
#include <net/HttpFileInputStream.h>
#include <lang/Exception.h>
#include <support/LoopbackSocket.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace httptest
{

typedef std::function<void(int fd)> Responder;

// The bound on each wait of the one-connection server, which only a failing client reaches.
const int s_waitMillis = 60 * 1000;

/**
 * A one-connection HTTP server on a free loopback port: it records the request
 * (up to the blank line, or whatever came before the client closed) and then
 * lets the responder write the reply. Every wait is bounded, so a failing
 * client cannot hang the test.
 */
class LoopbackServer
{
public:
	explicit LoopbackServer(Responder respond) :
		m_port(0),
		m_listener(testsupport::loopbackSocket(1, &m_port))
	{
		EXPECT_NE(-1, m_listener);
		m_thread = std::thread([this, respond] { serve(respond); });
	}

	~LoopbackServer()
	{
		join();
		::close(m_listener);
	}

	void join()
	{
		if (m_thread.joinable())
			m_thread.join();
	}

	int port() const { return m_port; }

	std::string url(const std::string& path) const
	{
		return "http://127.0.0.1:" + std::to_string(m_port) + path;
	}

	/** The request bytes; call after join(). */
	const std::string& request() const { return m_request; }

	bool accepted() const { return m_accepted; }

private:
	int m_port;
	int m_listener;
	std::thread m_thread;
	std::string m_request;
	bool m_accepted = false;

	void serve(const Responder& respond)
	{
		if (!testsupport::waitReadable(m_listener, s_waitMillis))
			return;
		const int fd = ::accept(m_listener, nullptr, nullptr);
		if (fd < 0)
			return;
		m_accepted = true;
		m_request = testsupport::readRequest(fd, s_waitMillis);
		respond(fd);
		::close(fd);
	}
};

inline Responder reply(const std::string& bytes)
{
	return [bytes](int fd) { testsupport::sendAll(fd, bytes); };
}

inline std::string readBody(net::HttpFileInputStream& in, int chunk)
{
	std::string body;
	char buf[64];
	for (;;)
	{
		const int n = in.read(buf, chunk);
		if (n == 0)
			break;
		body.append(buf, static_cast<size_t>(n));
	}
	return body;
}

inline std::string messageOf(const lang::Exception& e)
{
	return e.getMessage().format().c_str();
}

} // httptest

#endif
