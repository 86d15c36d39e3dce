#include <net/HttpFileInputStream.h>
#include <net/NameLookup.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <net/HttpStatusException.h>
#include <support/LoopbackHttpServer.h>
#include <support/LoopbackSocket.h>
#include <support/PacedServer.h>
#include <support/ThreadCount.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using net::HttpFileInputStream;
using testsupport::LoopbackHttpServer;
using testsupport::loopbackSocket;
using testsupport::sendAll;

namespace
{

typedef std::function<void(int fd)> Responder;

// The bound on each wait of the one-connection server, which only a failing client reaches.
const int s_waitMillis = 60 * 1000;

/** Waits until the client hangs up, or millis pass; true when it hung up. */
bool hungUp(int fd, int millis)
{
	pollfd p = {fd, POLLIN | POLLRDHUP, 0};
	return ::poll(&p, 1, millis) == 1;
}

// A slow server: sends one byte at a time with a pause after each, until the client
// goes away. The pause is the server's pace, not a wait for the client.
void drip(int fd, const std::string& bytes, int pauseMillis)
{
	for (char c : bytes)
	{
		if (!sendAll(fd, std::string(1, c)) || hungUp(fd, pauseMillis))
			return;
	}
}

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
		m_listener(loopbackSocket(1, &m_port))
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

Responder reply(const std::string& bytes)
{
	return [bytes](int fd) { sendAll(fd, bytes); };
}

std::string readBody(HttpFileInputStream& in, int chunk)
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

std::string messageOf(const lang::Exception& e)
{
	return e.getMessage().format().c_str();
}

std::string endlessHeader()
{
	std::string header = "HTTP/1.1 200 OK\r\n";
	while (header.size() < 64 * 1024)
		header += "X-Filler: " + std::string(100, 'a') + "\r\n";
	return header;
}

/** A reply of two bytes whose header, its blank line included, is size bytes long. */
std::string headerOfSize(size_t size)
{
	const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Filler: ";
	return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\nok";
}

/**
 * A name lookup that is held until the test releases it (or two minutes
 * passed, longer than any guard of the tests), as with a silent name server,
 * and then resolves 127.0.0.1 for real. Its state is shared with the resolve
 * function, which may outlive the test's use of it on a lookup thread that
 * nobody waits for.
 */
class HeldLookup
{
public:
	HeldLookup() : m_state(std::make_shared<State>()) {}

	net::InetSocket::ResolveFunc function() const
	{
		const std::shared_ptr<State> state = m_state;
		return [state](const char*, const char* port, const addrinfo* hints, addrinfo** list) {
			{
				std::unique_lock<std::mutex> lock(state->mutex);
				++state->entries;
				state->changed.notify_all();
				state->changed.wait_for(lock, std::chrono::minutes(2), [&state] { return state->released; });
			}
			const int result = ::getaddrinfo("127.0.0.1", port, hints, list);
			std::lock_guard<std::mutex> lock(state->mutex);
			state->returned = true;
			state->changed.notify_all();
			return result;
		};
	}

	/** Waits until count lookups came in. */
	bool waitEntries(int count) { return waitUntil([this, count] { return m_state->entries >= count; }); }
	/** How many lookups came in so far. */
	int entries() const
	{
		std::lock_guard<std::mutex> lock(m_state->mutex);
		return m_state->entries;
	}
	bool waitReturned() { return waitUntil([this] { return m_state->returned; }); }

	void release()
	{
		std::lock_guard<std::mutex> lock(m_state->mutex);
		m_state->released = true;
		m_state->changed.notify_all();
	}

private:
	struct State
	{
		std::mutex mutex;
		std::condition_variable changed;
		bool released = false;
		bool returned = false;
		int entries = 0;
	};
	std::shared_ptr<State> m_state;

	template <class Done>
	bool waitUntil(Done done)
	{
		std::unique_lock<std::mutex> lock(m_state->mutex);
		return m_state->changed.wait_for(lock, std::chrono::seconds(60), done);
	}
};

} // namespace

TEST(HttpFileInputStream, CannedReplies)
{
	struct Case
	{
		const char* name;
		Responder respond;
		int maxBody;
		int available;
		const char* body; // null when the download must fail
		const char* error;
	};
	const Case cases[] = {
		{"200 with length", reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"), 1 << 20, 5, "hello", ""},
		{"body past the length is not read", reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more"),
			1 << 20, 5, "hello", ""},
		{"no length: read to the close", reply("HTTP/1.0 200 OK\r\nServer: x\r\n\r\nhello world"), 1 << 20, -1,
			"hello world", ""},
		{"lower-case header name", reply("HTTP/1.1 200 OK\r\ncontent-length:  3 \r\n\r\nabc"), 1 << 20, 3, "abc", ""},
		{"204 without body", reply("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"), 1 << 20, 0, "", ""},
		{"chunked", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
			"5\r\nhello\r\n6;name=value\r\n world\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: 1\r\n\r\n"),
			1 << 20, -1, "hello worldabcdefghijklmnopqrstuvwxyz", ""},
		{"early close in the header", reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n"), 1 << 20, 10, "", ""},
		{"early close in the body", reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"), 1 << 20, 10, "abc",
			""},
		{"body at the limit", reply("HTTP/1.1 200 OK\r\n\r\n0123456789abcdef"), 16, -1, "0123456789abcdef", ""},

		{"404", reply("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"), 1 << 20, 0, nullptr,
			"failed with status 404"},
		{"500", reply("HTTP/1.1 500 Oops\r\n\r\n"), 1 << 20, 0, nullptr, "failed with status 500"},
		{"endless header", [](int fd) { sendAll(fd, endlessHeader()); }, 1 << 20, 0, nullptr,
			"is longer than 16384 bytes"},
		{"header of 16 KB", reply(headerOfSize(16 * 1024)), 1 << 20, 2, "ok", ""},
		{"header a byte over 16 KB", reply(headerOfSize(16 * 1024 + 1)), 1 << 20, 0, nullptr,
			"is longer than 16384 bytes"},
		{"nothing at all", reply(""), 1 << 20, 0, nullptr, "Malformed HTTP status line"},
		{"not HTTP", reply("SSH-2.0-OpenSSH\r\n\r\n"), 1 << 20, 0, nullptr, "Malformed HTTP status line"},
		{"negative length", reply("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n"), 1 << 20, 0, nullptr,
			"Invalid Content-Length"},
		{"overflowing length", reply("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n"), 1 << 20,
			0, nullptr, "Invalid Content-Length"},
		{"length with junk", reply("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n"), 1 << 20, 0, nullptr,
			"Invalid Content-Length"},
		{"conflicting lengths", reply("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"),
			1 << 20, 0, nullptr, "Conflicting Content-Length"},
		{"length over the limit", reply("HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n0123456789abcdefg"), 16, 0,
			nullptr, "exceeds the limit"},
		{"body over the limit", reply("HTTP/1.1 200 OK\r\n\r\n0123456789abcdefg"), 16, -1, nullptr,
			"exceeds 16 bytes"},
		{"length of millions over the limit", reply("HTTP/1.1 200 OK\r\nContent-Length: 4201150\r\n\r\n"), 4 << 20,
			0, nullptr, "HTTP body of 4201150 bytes from"},
		{"body of millions over the limit", reply("HTTP/1.1 200 OK\r\n\r\n" + std::string(1000001, 'x')), 1000000, -1,
			nullptr, "exceeds 1000000 bytes"},
		{"chunk over the limit", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFFFF\r\n"),
			1 << 20, -1, nullptr, "exceeds"},
		{"chunk size not hex", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n"),
			1 << 20, -1, nullptr, "Malformed chunk"},
		{"chunk without its CRLF", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXY0\r\n\r\n"),
			1 << 20, -1, nullptr, "Malformed chunk"},
		{"early close in a chunk", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"), 1 << 20,
			-1, nullptr, "ended early"},
		{"chunked beside a length",
			reply("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"),
			1 << 20, 0, nullptr, "both Content-Length and Transfer-Encoding"},
		{"other transfer coding", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"), 1 << 20, 0,
			nullptr, "Unsupported Transfer-Encoding"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		LoopbackServer server(c.respond);
		try
		{
			HttpFileInputStream in(server.url("/level.lua").c_str(), "", c.maxBody);
			EXPECT_EQ(c.available, in.available());
			const std::string body = readBody(in, 7);
			EXPECT_EQ(c.available, in.available());
			EXPECT_EQ(0, in.read(nullptr, 10));
			ASSERT_NE(nullptr, c.body) << "no failure";
			EXPECT_EQ(c.body, body);
		}
		catch (const lang::Exception& e)
		{
			ASSERT_EQ(nullptr, c.body) << messageOf(e);
			EXPECT_NE(std::string::npos, messageOf(e).find(c.error)) << messageOf(e);
		}
	}
}

TEST(HttpFileInputStream, StatusErrorIsAnIOExceptionNamingTheUrlAndTheStatus)
{
	LoopbackServer server(reply("HTTP/1.1 403 Forbidden\r\n\r\n"));
	const std::string url = server.url("/secret");
	try
	{
		HttpFileInputStream in(url.c_str(), "");
		ADD_FAILURE() << "no failure";
	}
	catch (const net::HttpStatusException& e)
	{
		EXPECT_EQ("HTTP request for " + url + " failed with status 403", messageOf(e));
		EXPECT_EQ(403, e.status());
		const io::IOException& io = e;
		EXPECT_EQ(messageOf(e), messageOf(io));
	}
}

// A caller tells a reply too large for it (the reply's fault) from one that could
// not be read, whether the length says so or the body shows it.
TEST(HttpFileInputStream, ABodyBeyondTheLimitIsTheRepliesFault)
{
	struct Case { const char* name; Responder respond; };
	const Case cases[] = {
		{"length", reply("HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n0123456789abcdefg")},
		{"body", reply("HTTP/1.1 200 OK\r\n\r\n0123456789abcdefg")},
		{"chunk", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n0123456789abcdefg\r\n0\r\n\r\n")},
		{"chunks", reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n012345678\r\n9\r\n9abcdefgh\r\n0\r\n\r\n")},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		LoopbackServer server(c.respond);
		try
		{
			HttpFileInputStream in(server.url("/level.lua").c_str(), "", 16);
			readBody(in, 7);
			ADD_FAILURE() << "no failure";
		}
		catch (const io::DataCorruptedException& e)
		{
			EXPECT_NE(std::string::npos, messageOf(e).find("exceeds")) << messageOf(e);
		}
	}
}

TEST(HttpFileInputStream, DeadlineBoundsASlowDrip)
{
	struct Case { const char* name; std::string prefix; std::string dripped; };
	const Case cases[] = {
		{"header", "", "HTTP/1.1 200 OK\r\nX-Slow: " + std::string(100, 'a') + "\r\n\r\n"},
		{"body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", std::string(100, 'b')},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// Undisturbed, the drip takes five seconds and then succeeds.
		LoopbackServer server([&c](int fd) {
			sendAll(fd, c.prefix);
			drip(fd, c.dripped, 50);
		});
		try
		{
			HttpFileInputStream in(server.url("/slow").c_str(), "", 1 << 20, 300);
			readBody(in, 64);
			ADD_FAILURE() << "no failure";
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ("Download deadline passed", messageOf(e));
		}
	}
}

// Each receive waits ten seconds of silence at most, and the deadline bounds them all;
// both are counted on the stream's clock, on which the server's pauses pass at once.
TEST(HttpFileInputStream, ASilenceOfTenSecondsOrTheDeadlineEndsTheDownload)
{
	const std::string body = "the level";
	const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
	std::vector<testsupport::PacedServer::Piece> dripped;
	for (char c : header + body)
		dripped.push_back({9900, std::string(1, c)});
	struct Case
	{
		const char* name;
		std::vector<testsupport::PacedServer::Piece> pieces;
		int deadlineMillis;
		/** What the download ended with: the body, or the failure's message. */
		std::string outcome;
		int64_t endedAt;
	};
	const Case cases[] = {
		{"the reply after 9.9 seconds", {{9900, header + body}}, 30 * 1000, body, 9900},
		{"the reply after 12 seconds", {{12000, header + body}}, 30 * 1000, "Receive failed, error: 11", 10000},
		{"the body 12 seconds after the header", {{0, header}, {12000, body}}, 30 * 1000, "Receive failed, error: 11",
			10000},
		{"a byte every 9.9 seconds", dripped, 30 * 1000, "Download deadline passed", 30000},
		{"the reply after 9.9 seconds, past the deadline", {{9900, header + body}}, 5000, "Download deadline passed",
			5000},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::PacedServer server(c.pieces);
		std::string outcome;
		try
		{
			HttpFileInputStream in(server.url("/level.lua").c_str(), "", 1 << 20, c.deadlineMillis, nullptr,
				net::InetSocket::ResolveFunc(), server);
			outcome = readBody(in, 64);
		}
		catch (const lang::Exception& e)
		{
			outcome = messageOf(e);
		}
		EXPECT_EQ(c.outcome, outcome);
		EXPECT_EQ(c.endedAt, server.now());
	}
}

// A server that took the request and then failed it (here by a reset; a silent one, by
// the receive's time-out) was reached: the failure is the reply's, an io::IOException.
TEST(HttpFileInputStream, AReceiveThatFailsOnceConnectedIsTheRepliesFault)
{
	for (const std::string sent : {"", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01"})
	{
		SCOPED_TRACE(sent);
		LoopbackServer server([&sent](int fd) {
			sendAll(fd, sent);
			const linger now = {1, 0};
			setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
		});
		try
		{
			HttpFileInputStream in(server.url("/level.lua").c_str(), "");
			readBody(in, 64);
			ADD_FAILURE() << "no failure";
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ("Receive failed, error: " + std::to_string(ECONNRESET), messageOf(e));
		}
	}
}

TEST(HttpFileInputStream, CancelFlagEndsAWaitFromAnotherThread)
{
	struct Case { const char* name; std::string prefix; };
	const Case cases[] = {
		{"header", "HTTP/1.1 200 OK\r\n"},
		{"body", "HTTP/1.1 200 OK\r\nContent-Length: 1002\r\n\r\nbb"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// The server raises the flag once it has sent the start of the reply, while
		// the client reads it or waits for the rest, and then stays silent until the
		// client hangs up. Undisturbed, the download would end at its deadline of
		// thirty seconds, with another message, before the server's guard.
		std::atomic<bool> cancel(false);
		LoopbackServer server([&c, &cancel](int fd) {
			sendAll(fd, c.prefix);
			cancel = true;
			hungUp(fd, 60 * 1000);
		});
		try
		{
			HttpFileInputStream in(server.url("/slow").c_str(), "", 1 << 20, 30 * 1000, &cancel);
			readBody(in, 64);
			ADD_FAILURE() << "no failure";
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ("Download cancelled", messageOf(e));
		}
	}
}

TEST(HttpFileInputStream, SendsExactlyTheExpectedRequest)
{
	struct Case { std::string path; const char* userAgent; std::string expected; };
	const Case cases[] = {
		// The fragment is the client's own.
		{"/levels/a%20b.lua?id=7&x=y#frag", "",
			"GET /levels/a%20b.lua?id=7&x=y HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept: */*\r\n"
			"Connection: close\r\n\r\n"},
		{"/", "Zo Game/1.0", "GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept: */*\r\nUser-Agent: Zo Game/1.0\r\n"
			"Connection: close\r\n\r\n"},
	};
	for (const Case& c : cases)
	{
		LoopbackServer server(reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
		{
			HttpFileInputStream in(server.url(c.path).c_str(), c.userAgent);
			EXPECT_EQ(0, in.available());
		}
		server.join();
		std::string expected = c.expected;
		expected.replace(expected.find("{port}"), 6, std::to_string(server.port()));
		EXPECT_EQ(expected, server.request());
	}
}

TEST(HttpFileInputStream, UrlWithoutPath)
{
	// The connection is made, then refused for want of a path, before anything is sent.
	LoopbackServer server(reply(""));
	const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
	try
	{
		HttpFileInputStream in(url.c_str(), "");
		ADD_FAILURE() << "no failure";
	}
	catch (const lang::Exception& e)
	{
		EXPECT_EQ("Missing filename in url " + url, messageOf(e));
	}
	server.join();
	EXPECT_TRUE(server.accepted());
	EXPECT_EQ("", server.request());
}

TEST(HttpFileInputStream, TakesTheHttpSchemeInAnyCase)
{
	for (const char* scheme : {"HTTP://", "Http://"})
	{
		LoopbackServer server(reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
		const std::string url = scheme + std::string("127.0.0.1:") + std::to_string(server.port()) + "/x";
		HttpFileInputStream in(url.c_str(), "");
		EXPECT_EQ("ok", readBody(in, 10)) << url;
	}
}

// An address without a scheme is fetched as http's; one with a scheme other than
// http is refused before any connection. HOST stands for the loopback address and
// port: the server's where the fetch goes, a listener's that never accepts where
// it is refused.
TEST(HttpFileInputStream, FetchesHttpOrNoSchemeAndRefusesEveryOtherScheme)
{
	LoopbackHttpServer server;
	server.route("/level.lua", LoopbackHttpServer::ok("ok"));
	// A listener that never accepts: a connection attempt would wait in its queue.
	int port = 0;
	const int listener = loopbackSocket(8, &port);
	ASSERT_NE(-1, listener);

	const char* const otherScheme = "Only http addresses can be fetched: ";
	const char* const noHost = "Missing host in url ";
	const char* const badPort = "Invalid port in url ";
	struct Case
	{
		const char* address;
		/** The request's target when the address is fetched, else null. */
		const char* target;
		/** The message's start when it is refused, else null. */
		const char* refusal;
	};
	const Case cases[] = {
		{"http://HOST/level.lua", "/level.lua", nullptr},
		{"HOST/level.lua", "/level.lua", nullptr},
		{"HOST/level.lua?from=http://elsewhere/", "/level.lua?from=http://elsewhere/", nullptr},
		// A fragment is the client's own, and a '?' after its '#' belongs to it.
		{"http://HOST/level.lua#frag", "/level.lua", nullptr},
		{"HOST/level.lua#", "/level.lua", nullptr},
		{"HOST/level.lua?id=7#frag", "/level.lua?id=7", nullptr},
		{"HOST/level.lua#frag?id=7", "/level.lua", nullptr},
		{"HOST/level.lua?id=7#a#b", "/level.lua?id=7", nullptr},
		{"HOST/level.lua?from=http://elsewhere/#http://x/", "/level.lua?from=http://elsewhere/", nullptr},
		{"ftp://HOST/level.lua#frag", nullptr, otherScheme},
		{"https://HOST/level.lua#http://x/", nullptr, otherScheme},
		{"https://HOST/level.lua", nullptr, otherScheme},
		{"HTTPS://HOST/level.lua", nullptr, otherScheme},
		{"ftp://HOST/level.lua", nullptr, otherScheme},
		{"httpx://HOST/level.lua", nullptr, otherScheme},
		{" http://HOST/level.lua", nullptr, otherScheme},
		{"://HOST/level.lua", nullptr, otherScheme},
		{"file:///etc/passwd", nullptr, otherScheme},
		{"//HOST/level.lua", nullptr, noHost},
		{"/http://HOST/x", nullptr, noHost},
		{"", nullptr, noHost},
		{"http:/HOST/x", nullptr, badPort},
		{"javascript:alert(1)", nullptr, badPort},
		// A query made without the level server's address: all of it is host.
		{"date=2011-05-20&version=1.1.1", nullptr, "Invalid character in url "},
	};
	for (const Case& c : cases)
	{
		std::string url = c.address;
		const size_t host = url.find("HOST");
		if (host != std::string::npos)
			url.replace(host, 4, "127.0.0.1:" + std::to_string(c.target ? server.port() : port));
		SCOPED_TRACE(url);
		const size_t asked = server.targets().size();
		try
		{
			HttpFileInputStream in(url.c_str(), "");
			EXPECT_EQ("ok", readBody(in, 10));
			EXPECT_TRUE(c.target) << "fetched";
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ(std::string(c.refusal ? c.refusal : "no refusal: ") + url, messageOf(e));
		}
		const std::vector<std::string> targets = server.targets();
		const std::vector<std::string> expected = c.target ? std::vector<std::string>{c.target} : std::vector<std::string>();
		EXPECT_EQ(expected, std::vector<std::string>(targets.begin() + asked, targets.end()));
		pollfd p = {listener, POLLIN, 0};
		EXPECT_EQ(0, ::poll(&p, 1, 0)) << "connected";
	}
	::close(listener);
}

TEST(HttpFileInputStream, RefusesUnsafeUrlsBeforeSendingAnything)
{
	for (const char* path : {"/a b", "/a\r\nX-Injected: 1", "/tab\there", "/del\x7f", "/caf\xc3\xa9"})
	{
		LoopbackServer server(reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
		EXPECT_THROW(HttpFileInputStream(server.url(path).c_str(), ""), io::IOException) << path;
		server.join();
		EXPECT_EQ("", server.request());
	}
	// Refused before any connection is tried.
	struct Case { const char* url; const char* userAgent; };
	const Case cases[] = {
		{"http://bad host/x", ""},
		{"http://host\r\n/x", ""},
		{"http://h\x80st/x", ""},
		{"http://127.0.0.1:1/ok", "agent\r\nX-Injected: 1"},
	};
	for (const Case& c : cases)
		EXPECT_THROW(HttpFileInputStream(c.url, c.userAgent), io::IOException) << c.url;
}

TEST(HttpFileInputStream, RefusesBadPorts)
{
	for (const char* url : {"http://127.0.0.1:/x", "http://127.0.0.1:0/x", "http://127.0.0.1:65536/x",
		"http://127.0.0.1:-80/x", "http://127.0.0.1:8a/x"})
	{
		try
		{
			HttpFileInputStream in(url, "");
			ADD_FAILURE() << url;
		}
		catch (const io::IOException& e)
		{
			EXPECT_EQ(std::string("Invalid port in url ") + url, messageOf(e));
		}
	}
}

TEST(HttpFileInputStream, ReportsAPortNobodyListensOn)
{
	// A port that was free a moment ago: bound, then closed.
	int port = 0;
	const int probe = loopbackSocket(0, &port);
	ASSERT_NE(-1, probe);
	::close(probe);
	const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/x";
	try
	{
		HttpFileInputStream in(url.c_str(), "");
		ADD_FAILURE() << "connected";
	}
	catch (const lang::Exception& e)
	{
		EXPECT_EQ("Could not connect to host 127.0.0.1", messageOf(e));
	}
}

TEST(HttpFileInputStream, StreamFacesOfTheBody)
{
	LoopbackServer server(reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"));
	HttpFileInputStream in(server.url("/f").c_str(), "");
	EXPECT_EQ(200, in.status());
	EXPECT_FALSE(in.seek(0, io::InputStream::SEEKMODE_BEGIN));
	EXPECT_FALSE(in.seek(2, io::InputStream::SEEKMODE_CURRENT));
	EXPECT_EQ("", std::string(in.toString().c_str()));
	char buf[4];
	EXPECT_THROW(in.read(buf, -1), io::IOException);
	EXPECT_EQ(3, in.skip(3));
	EXPECT_EQ(4, in.read(buf, 4));
	EXPECT_EQ("3456", std::string(buf, 4));
	EXPECT_EQ(10, in.available());
	EXPECT_EQ("789", readBody(in, 64));
}

TEST(InetSocket, RefusesUseBeforeConnectAndNegativeCounts)
{
	net::InetSocket socket;
	char buf[4];
	struct Case { std::function<void()> call; const char* message; };
	const Case cases[] = {
		{[&] { socket.send(buf, 4); }, "Trying to send to unconnected socket"},
		{[&] { socket.recv(buf, 4); }, "Trying to recv from unconnected socket"},
		{[&] { socket.recv(buf, -1); }, "Negative byte count -1"},
		{[&] { socket.send(buf, -8); }, "Negative byte count -8"},
	};
	for (const Case& c : cases)
	{
		try
		{
			c.call();
			ADD_FAILURE() << c.message;
		}
		catch (const lang::Exception& e)
		{
			EXPECT_EQ(c.message, messageOf(e));
		}
	}
}

TEST(HttpFileInputStream, ConnectsByHostName)
{
	// Where "localhost" also names ::1, on which nobody listens, that address is passed over.
	LoopbackServer server(reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
	const std::string url = "http://localhost:" + std::to_string(server.port()) + "/x";
	HttpFileInputStream in(url.c_str(), "");
	EXPECT_EQ("ok", readBody(in, 10));
	server.join();
	EXPECT_NE(std::string::npos, server.request().find("Host: localhost:"));
}

TEST(InetSocket, ASlowNameLookupEndsAtTheCancelFlagOrTheDeadline)
{
	// A deadline that passes before the connection is made is no fault of a reply: the
	// peer was not reached, and the failure is no io::IOException.
	struct Case { const char* name; bool raiseCancel; int deadlineMillis; const char* message; };
	const Case cases[] = {
		{"cancel", true, 0, "Download cancelled"},
		{"deadline", false, 300, "Download deadline passed (not reached)"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		HeldLookup lookup;
		std::atomic<bool> cancel(false);
		std::future<std::string> attempt = std::async(std::launch::async, [&lookup, &cancel, &c] {
			net::InetSocket socket;
			socket.setResolveFunction(lookup.function());
			socket.setCancelFlag(&cancel);
			if (c.deadlineMillis > 0)
				socket.setDeadline(net::InetSocket::monotonicMillis() + c.deadlineMillis);
			try
			{
				socket.connect("levels.example.org", 80);
				return std::string("connected");
			}
			catch (const io::IOException& e)
			{
				return messageOf(e);
			}
			catch (const lang::Exception& e)
			{
				return messageOf(e) + " (not reached)";
			}
		});
		ASSERT_TRUE(lookup.waitEntries(1));
		if (c.raiseCancel)
			cancel = true;
		// A guard: held, the lookup would go on for two minutes.
		const bool ended = attempt.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
		lookup.release();
		EXPECT_TRUE(ended);
		EXPECT_EQ(c.message, attempt.get());
		// The abandoned lookup ends later on its own; the leak check at exit sees whether
		// what it found was freed.
		EXPECT_TRUE(lookup.waitReturned());
	}
}

TEST(InetSocket, AFailedLookupNamesTheHost)
{
	net::InetSocket socket;
	socket.setResolveFunction([](const char*, const char*, const addrinfo*, addrinfo**) { return EAI_NONAME; });
	try
	{
		socket.connect("levels.example.org", 80);
		ADD_FAILURE() << "connected";
	}
	catch (const lang::Exception& e)
	{
		EXPECT_EQ("Failed to resolve address for levels.example.org", messageOf(e));
	}
}

TEST(HttpFileInputStream, ASilentNameServerHoldsNoMoreThanAFewLookupThreads)
{
	const int cap = net::NameLookup::MAX_THREADS;
	HeldLookup lookup;
	// A sanitizer's own thread starts with the process's first thread: it is no lookup's.
	std::thread([] {}).join();
	const int before = testsupport::liveThreadCount();
	// As a script that retries every frame: each download gives up at its deadline
	// while the name server stays silent.
	for (int i = 0; i < 3 * cap; ++i)
	{
		try
		{
			HttpFileInputStream in("http://levels.example.org/query", "", 1024, 50, nullptr, lookup.function());
			ADD_FAILURE() << "connected";
		}
		catch (const lang::Exception& e)
		{
			EXPECT_EQ("Download deadline passed", messageOf(e));
		}
	}
	// Each thread that took a lookup comes to the resolver; no more come than threads may live.
	ASSERT_TRUE(lookup.waitEntries(cap));
	EXPECT_EQ(cap, lookup.entries());
	EXPECT_LE(testsupport::liveThreadCount(), before + cap);

	// One that waits for a thread ends at its cancel flag too. The flag is raised at
	// once: whether the download has begun to wait by then or not, the wait for a
	// thread is where the flag is first asked, and no thread may be taken.
	std::atomic<bool> cancel(false);
	std::future<std::string> waiting = std::async(std::launch::async, [&lookup, &cancel] {
		try
		{
			HttpFileInputStream in("http://levels.example.org/query", "", 1024, 60 * 1000, &cancel, lookup.function());
			return std::string("connected");
		}
		catch (const io::IOException& e)
		{
			return messageOf(e);
		}
	});
	cancel = true;
	// A guard: uncancelled, it would wait a minute, and then say the deadline passed.
	ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(30)));
	EXPECT_EQ("Download cancelled", waiting.get());
	EXPECT_EQ(cap, lookup.entries());

	// Once the name server answers, the threads end and lookups go through again.
	lookup.release();
	LoopbackServer server(reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
	const std::string url = "http://levels.example.org:" + std::to_string(server.port()) + "/x";
	HttpFileInputStream in(url.c_str(), "", 1024, HttpFileInputStream::DEFAULT_DEADLINE_MILLIS, nullptr,
		lookup.function());
	EXPECT_EQ("ok", readBody(in, 10));
}
