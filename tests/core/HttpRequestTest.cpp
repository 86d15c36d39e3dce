// The way of a download over HTTP to its server: the request it sends, the address
// it takes apart and the ones it refuses before sending anything, the port and the
// host name it connects to, and the name lookup, bounded by the cancel flag and the
// deadline and held to a few threads while a name server stays silent.
#include "HttpTestUtil.h"

#include <net/HttpFileInputStream.h>
#include <net/NameLookup.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <support/LoopbackHttpServer.h>
#include <support/LoopbackSocket.h>
#include <support/ThreadCount.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using net::HttpFileInputStream;
using httptest::LoopbackServer;
using httptest::messageOf;
using httptest::readBody;
using httptest::reply;
using testsupport::LoopbackHttpServer;
using testsupport::loopbackSocket;

namespace
{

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
