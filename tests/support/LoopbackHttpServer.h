#ifndef ZO_TESTS_SUPPORT_LOOPBACKHTTPSERVER_H
#define ZO_TESTS_SUPPORT_LOOPBACKHTTPSERVER_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{

/**
 * A small HTTP server of our own on a free port of 127.0.0.1, for clients under
 * test. Each connection is served on a thread of its own: the request is read up
 * to its blank line and answered by the reply routed to its path (the part before
 * '?'); an unknown path gets 404. Replies can also misbehave: wait for the test's
 * release (a server as slow as the test needs, whatever the machine's speed), hang
 * until the server stops, or be any bytes at all. Every wait is bounded, and the
 * destructor ends every connection and joins every thread.
 */
class LoopbackHttpServer
{
public:
	struct Reply
	{
		/** Sent as they are; when held, once releaseHeld() is called. */
		std::string bytes;
		bool held = false;
		/** After sending, keep the connection open until the server stops. */
		bool hang = false;
		/** After sending, end the connection with a reset: the client's next receive fails. */
		bool reset = false;
	};

	/** A whole 200 reply with the body and its Content-Length. */
	static Reply ok(const std::string& body);
	/** A whole reply with the status code (and its usual reason) and the body. */
	static Reply status(int code, const std::string& body);
	/** Exactly these bytes. */
	static Reply raw(const std::string& bytes);
	/** Nothing at all until the server stops. */
	static Reply silence();
	/** Nothing at all, and the connection reset once the request has arrived. */
	static Reply reset();

	LoopbackHttpServer();
	~LoopbackHttpServer();

	/** Answers requests for path with reply from now on. */
	void route(const std::string& path, const Reply& reply);

	int port() const { return m_port; }
	/** "http://127.0.0.1:<port>" followed by path. */
	std::string url(const std::string& path) const;

	/** The request targets (path and query) received so far, in order. */
	std::vector<std::string> targets() const;

	/**
	 * Waits until count requests have arrived, however long the client takes;
	 * false only when none comes within the server's guard on every wait.
	 */
	bool waitForTargets(size_t count) const;

	/** Sends the held replies, those waiting now and those still to come. */
	void releaseHeld();

	/** Ends hanging replies and every connection, and joins every thread. */
	void stop();

private:
	int m_listener;
	int m_port;
	/** A pipe whose write end stop() closes, which wakes the acceptor at once. */
	int m_wakeRead;
	int m_wakeWrite;
	mutable std::mutex m_mutex;
	std::condition_variable m_stopped;
	/** Told of every request target that arrives. */
	mutable std::condition_variable m_arrived;
	bool m_stopping;
	bool m_released;
	std::map<std::string, Reply> m_routes;
	std::vector<std::string> m_targets;
	std::vector<std::thread> m_connections;
	std::thread m_acceptor;

	void accept();
	void serve(int fd);
	/** Waits up to millis, or less when the server stops; true when it stops. */
	bool waitForStop(int millis);
	/** Waits for releaseHeld(), up to the guard; false when the server stops first or the guard ends it. */
	bool waitForRelease();

	LoopbackHttpServer(const LoopbackHttpServer&) = delete;
	LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
};

} // testsupport

#endif
