/*
 * Serves canned replies over loopback HTTP. The acceptor thread polls the listener and a wake pipe
 * and starts a thread in serve() for each connection, which reads the request, records its target
 * and sends a copy of the routed reply. m_mutex guards the routes, the targets and the two flags,
 * and m_stopped wakes those who wait for a stop or a release. stop() joins the acceptor before the
 * connections, because only the acceptor adds to their list.
 */
#include <support/LoopbackHttpServer.h>
#include <support/LoopbackSocket.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport
{

namespace
{

// No connection waits longer than this for anything: a request that never ends,
// a hanging reply whose server is never stopped.
const int s_maxWaitMillis = 30 * 1000;

const char* reason(int code)
{
	switch (code)
	{
	case 200: return "OK";
	case 404: return "Not Found";
	case 500: return "Internal Server Error";
	default: return "Status";
	}
}

} // namespace

LoopbackHttpServer::Reply LoopbackHttpServer::ok(const std::string& body)
{
	return status(200, body);
}

// The length counts the body's bytes, so "hi" gives Content-Length: 2. The close header fits
// serve(), which closes the connection after one reply.
LoopbackHttpServer::Reply LoopbackHttpServer::status(int code, const std::string& body)
{
	Reply reply;
	reply.bytes = "HTTP/1.1 " + std::to_string(code) + " " + reason(code) + "\r\nContent-Length: " +
		std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
	return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::raw(const std::string& bytes)
{
	Reply reply;
	reply.bytes = bytes;
	return reply;
}

// The bytes stay empty, so serve() sends nothing and goes straight to its wait for the stop.
LoopbackHttpServer::Reply LoopbackHttpServer::silence()
{
	Reply reply;
	reply.hang = true;
	return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::reset()
{
	Reply reply;
	reply.reset = true;
	return reply;
}

LoopbackHttpServer::LoopbackHttpServer() :
	m_listener(-1),
	m_port(0),
	m_wakeRead(-1),
	m_wakeWrite(-1),
	m_stopping(false),
	m_released(false)
{
	int wake[2];
	if (::pipe2(wake, O_CLOEXEC) != 0)
		throw std::runtime_error("cannot make the acceptor's wake pipe");
	m_wakeRead = wake[0];
	m_wakeWrite = wake[1];
	m_listener = loopbackSocket(16, &m_port);
	// The destructor does not run when the constructor throws, so the pipe must be closed here.
	if (m_listener < 0)
	{
		::close(m_wakeRead);
		::close(m_wakeWrite);
		throw std::runtime_error("cannot listen on a loopback port");
	}
	// Started last: the thread uses the listener and the pipe at once.
	m_acceptor = std::thread([this] { accept(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
	// The threads must end before the descriptors they poll are closed.
	stop();
	::close(m_listener);
	::close(m_wakeRead);
}

void LoopbackHttpServer::route(const std::string& path, const Reply& reply)
{
	std::lock_guard<std::mutex> lock(m_mutex);
	m_routes[path] = reply;
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
	return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LoopbackHttpServer::targets() const
{
	std::lock_guard<std::mutex> lock(m_mutex);
	return m_targets;
}

bool LoopbackHttpServer::waitForTargets(size_t count) const
{
	std::unique_lock<std::mutex> lock(m_mutex);
	// Counts every target since the server was made, so requests that came before this call count
	// too.
	return m_arrived.wait_for(lock, std::chrono::milliseconds(s_maxWaitMillis),
		[this, count] { return m_targets.size() >= count; });
}

void LoopbackHttpServer::stop()
{
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_stopping = true;
		// stop() may run twice, once from a test and again from the destructor; the -1 keeps the
		// pipe from being closed a second time.
		if (m_wakeWrite != -1)
			::close(m_wakeWrite);
		m_wakeWrite = -1;
	}
	// The lock is released by now: connection threads need it to finish, and joining them while
	// holding it would deadlock.
	m_stopped.notify_all();
	if (m_acceptor.joinable())
		m_acceptor.join();
	// The acceptor has ended, so the list no longer grows.
	for (std::thread& connection : m_connections)
		connection.join();
	m_connections.clear();
}

bool LoopbackHttpServer::waitForStop(int millis)
{
	std::unique_lock<std::mutex> lock(m_mutex);
	return m_stopped.wait_for(lock, std::chrono::milliseconds(millis), [this] { return m_stopping; });
}

void LoopbackHttpServer::releaseHeld()
{
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_released = true;
	}
	// Those in waitForStop() wake as well, find m_stopping still false and wait on.
	m_stopped.notify_all();
}

bool LoopbackHttpServer::waitForRelease()
{
	std::unique_lock<std::mutex> lock(m_mutex);
	m_stopped.wait_for(lock, std::chrono::milliseconds(s_maxWaitMillis), [this] { return m_released || m_stopping; });
	// A stop wins over a release, so a held reply is not sent once the server is stopping.
	return m_released && !m_stopping;
}

void LoopbackHttpServer::accept()
{
	// Clients are taken until stop() closes the wake pipe, however long the test runs.
	for (;;)
	{
		pollfd waits[2] = {{m_wakeRead, POLLIN, 0}, {m_listener, POLLIN, 0}};
		if (::poll(waits, 2, -1) < 0)
			continue;
		// Nothing is written to the pipe; the hang-up from its closed write end is the event that
		// ends the loop.
		if (waits[0].revents != 0)
			return;
		if (waits[1].revents == 0)
			continue;
		const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
		if (fd < 0)
			continue;
		std::lock_guard<std::mutex> lock(m_mutex);
		m_connections.emplace_back([this, fd] { serve(fd); });
	}
}

void LoopbackHttpServer::serve(int fd)
{
	const std::string request = readRequest(fd, s_maxWaitMillis);
	// "GET <target> HTTP/1.1"
	const size_t first = request.find(' ');
	const size_t second = first == std::string::npos ? std::string::npos : request.find(' ', first + 1);
	// "GET /a?x=1 HTTP/1.1" gives the target "/a?x=1" and the path "/a". A request without two
	// spaces gives an empty target, which is still recorded.
	const std::string target =
		second == std::string::npos ? std::string() : request.substr(first + 1, second - first - 1);
	const std::string path = target.substr(0, target.find('?'));

	Reply reply = status(404, "no such path");
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_targets.push_back(target);
		const auto found = m_routes.find(path);
		if (found != m_routes.end())
			reply = found->second;
	}
	// Announced before a held reply waits, so a test can see the request arrive and only then
	// release the reply.
	m_arrived.notify_all();
	if (!reply.held || waitForRelease())
	{
		sendAll(fd, reply.bytes);
		if (reply.hang)
			waitForStop(s_maxWaitMillis);
	}
	if (reply.reset)
	{
		// Closed without lingering, the socket sends a reset instead of the end of its stream.
		const linger now = {1, 0};
		setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
	}
	::close(fd);
}

} // testsupport
