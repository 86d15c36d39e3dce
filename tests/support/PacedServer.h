#ifndef ZO_TESTS_SUPPORT_PACEDSERVER_H
#define ZO_TESTS_SUPPORT_PACEDSERVER_H

#include <net/SocketClock.h>
#include <support/LoopbackSocket.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace testsupport
{

/**
 * A server on a loopback port whose pauses pass on a clock of its own, and that
 * clock, for the client's waits: it answers the one connection it takes piece by
 * piece, each piece after its pause. The clock starts at 0 and moves only while
 * the client waits for a piece, by as long as the client would have waited; a
 * pause passes at once. So a test sees a request wait seconds for a silent
 * server, and give up, without waiting itself.
 *
 * The client's connection and its request come at the system's pace; a wait for
 * them is bounded by a guard of a minute that only a failing client reaches.
 */
class PacedServer : public net::SocketClock
{
public:
	struct Piece
	{
		int pauseMillis;
		std::string bytes;
	};

	explicit PacedServer(std::vector<Piece> pieces) :
		m_pieces(std::move(pieces)),
		m_listener(loopbackSocket(1, &m_port))
	{
		EXPECT_NE(-1, m_listener);
	}

	~PacedServer() override
	{
		if (m_peer != -1)
			::close(m_peer);
		if (m_listener != -1)
			::close(m_listener);
	}

	/** "http://127.0.0.1:<port>" followed by path. */
	std::string url(const std::string& path) const
	{
		return "http://127.0.0.1:" + std::to_string(m_port) + path;
	}

	int64_t now() override { return m_now.load(); }

	int wait(int fd, short events, int timeoutMillis) override
	{
		pollfd p = {fd, events, 0};
		const int ready = ::poll(&p, 1, 0);
		if (ready != 0)
			return ready;
		// Connecting and sending on the loopback take the system's moments, not the server's pauses.
		if (!(events & POLLIN) || timeoutMillis < 0)
			return ::poll(&p, 1, s_guardMillis);
		if (m_next == m_pieces.size())
		{
			m_now += timeoutMillis;
			return 0;
		}
		const Piece& piece = m_pieces[m_next];
		const int left = piece.pauseMillis - m_paused;
		if (left > timeoutMillis)
		{
			m_paused += timeoutMillis;
			m_now += timeoutMillis;
			return 0;
		}
		m_now += left;
		m_paused = 0;
		++m_next;
		// The client waits for the reply: its request is in, so its connection is there to take.
		if (m_peer == -1 && waitReadable(m_listener, s_guardMillis))
			m_peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
		EXPECT_TRUE(m_peer != -1 && sendAll(m_peer, piece.bytes)) << "the client went away";
		// The piece is on its way.
		return ::poll(&p, 1, s_guardMillis);
	}

private:
	static const int s_guardMillis = 60 * 1000;

	const std::vector<Piece> m_pieces;
	int m_port = 0;
	const int m_listener;
	int m_peer = -1;
	/** The piece to send next, and how much of its pause has passed. */
	size_t m_next = 0;
	int m_paused = 0;
	std::atomic<int64_t> m_now{0};
};

} // namespace testsupport

#endif
