// What a download over HTTP makes of the server's reply: its status, header and body
// (by length, to the close or in chunks) within the caller's limit, each failure
// with its own exception and message; and the waits that bound a slow or silent
// server: the deadline, a receive's ten seconds and the cancel flag.
#include "HttpTestUtil.h"

#include <net/HttpFileInputStream.h>
#include <io/DataCorruptedException.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <net/HttpStatusException.h>
#include <support/LoopbackSocket.h>
#include <support/PacedServer.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

using net::HttpFileInputStream;
using httptest::LoopbackServer;
using httptest::messageOf;
using httptest::readBody;
using httptest::reply;
using httptest::Responder;
using testsupport::sendAll;

namespace
{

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
