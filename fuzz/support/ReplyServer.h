#ifndef FUZZ_REPLYSERVER_H
#define FUZZ_REPLYSERVER_H

#include <mutex>
#include <string>

namespace fuzz
{

/**
 * An HTTP server on a free 127.0.0.1 port, run by a thread of its own for the
 * life of the process: for each connection it reads the request up to its
 * blank line, sends the reply set last, and closes. Every wait is bounded.
 */
class ReplyServer
{
public:
	/** The process's one server, started on first use. */
	static ReplyServer& instance();

	/** The reply the next connection gets. */
	void setReply(const std::string& reply);

	/** A URL on this server. */
	std::string url(const std::string& path) const;

private:
	int m_listener;
	int m_port;
	std::mutex m_mutex;
	std::string m_reply;

	ReplyServer();
	void serve();
	void answer(int fd);
};

} // fuzz

#endif
