// Levels from a real level server on a loopback port, which also misbehaves: the
// order of the sources, the query, and what the server's answers do to the load.
#include "support/GameFixture.h"
#include "support/LevelLoadFixture.h"

#include <LevelServerAnswer.h>

#include <lang/Exception.h>
#include <support/LoopbackHttpServer.h>
#include <support/PacedServer.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using gametest::DebugCapture;
using gametest::Status;
using testsupport::LoopbackHttpServer;

namespace
{

class LevelDownloadTest : public gametest::LevelLoadFixture
{
protected:
	/** The paths (without query) the server was asked for from the first'th request on. */
	std::vector<std::string> pathsSince(size_t first)
	{
		std::vector<std::string> paths;
		const std::vector<std::string> targets = server.targets();
		for (size_t i = first; i < targets.size(); ++i)
			paths.push_back(targets[i].substr(0, targets[i].find('?')));
		return paths;
	}
};

} // namespace

TEST_F(LevelDownloadTest, TheThreeSourcesInTheirOrder)
{
	serveLevel("world = {a = {x = 3}}");
	writeData("levels/one.lua", "world = {a = {x = 1}}");
	folder.write("docs/2011-05-20.level.lua", cipher("world = {a = {x = 2}}"));

	run("loadLevelFile('levels/one', '2011-05-20')");
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(1.f, loadedX());
	// The data folder's levels are the game's own: they may be precompiled.
	writeData("levels/compiled.lua", gametest::precompiled("world = {a = {x = 4}}"));
	run("loadLevelFile('levels/compiled', '2011-05-20')");
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(4.f, loadedX());

	DebugCapture debug;
	run("loadLevelFile('levels/none', '2011-05-20')");
	EXPECT_EQ(2, finalStatus().status);
	EXPECT_EQ(2.f, loadedX());
	playOneStep();
	// A level file that cannot run (its names are its own: it cannot reach the
	// game) counts as none.
	writeData("levels/bad.lua", "world = {a = {x = 9}} removeObject('a')");
	run("loadLevelFile('levels/bad', '2011-05-20')");
	EXPECT_EQ(2, finalStatus().status);
	EXPECT_EQ(2.f, loadedX());

	std::remove(folder.file("docs/2011-05-20.level.lua").c_str());
	run("loadLevelFile('levels/none', '2011-05-20')");
	const Status s = finalStatus();
	EXPECT_EQ(3, s.status);
	EXPECT_EQ(server.url("/level.lua"), s.url);
	EXPECT_EQ("T1", s.today);
	EXPECT_EQ(3600, s.timeToNext);
	EXPECT_EQ(3.f, loadedX());
	// The copy is kept as received, so the next load of the day, once this one
	// is played, needs no network.
	EXPECT_EQ(cipher("world = {a = {x = 3}}"), folder.read("docs/2011-05-20.level.lua"));
	playOneStep();
	run("loadLevelFile('levels/none', '2011-05-20')");
	EXPECT_EQ(2, finalStatus().status);

	// The download's messages follow the two local tries (other messages come between).
	const std::string text = debug.text();
	const std::string tried = "Unable to read level locally, trying online...\n";
	const size_t query = text.find("Trying to load level: " + server.url("/query?") + "date=2011-05-20&version=1.1.1\n");
	ASSERT_NE(std::string::npos, query);
	const size_t second = text.rfind(tried, query);
	ASSERT_NE(std::string::npos, second);
	EXPECT_NE(std::string::npos, text.rfind(tried, second - 1));
	EXPECT_NE(std::string::npos, text.find("Got response: url," + server.url("/level.lua") + ",today,T1", query));
	EXPECT_EQ(2u, server.targets().size()) << "only the one download reached the server";
}

TEST_F(LevelDownloadTest, NoSourceAtAllFails)
{
	DebugCapture debug;
	run("settings = 5 loadLevelFile('levels/none', 'x')");
	EXPECT_EQ(-1, status().status);
	EXPECT_NE(std::string::npos, debug.text().find("Unable to read level online, failing...\n"));
	EXPECT_TRUE(server.targets().empty());
}

TEST_F(LevelDownloadTest, TheQueryCarriesDateAndUidEncoded)
{
	struct Case { const char* date; const char* uid; std::string target; std::string copy; };
	const Case cases[] = {
		{"2011-05-20", "abc", "/query?date=2011-05-20&version=1.1.1&uid=abc", "2011-05-20.level.lua"},
		{"2011-05-20", "", "/query?date=2011-05-20&version=1.1.1", "2011-05-20.level.lua"},
		{"../a b/c", "x&y=z", "/query?date=..%2Fa%20b%2Fc&version=1.1.1&uid=x%26y%3Dz", "___a_b_c.level.lua"},
	};
	serveLevel("world = {}");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.date);
		run(std::string("settings.uid = '") + c.uid + "' loadLevelFile('levels/none', '" + c.date + "')");
		EXPECT_EQ(3, finalStatus().status);
		EXPECT_EQ(c.target, server.targets().end()[-2]);
		// Saved under a name that stays in the documents folder, and found there again.
		EXPECT_TRUE(folder.exists("docs/" + c.copy));
		run(std::string("loadLevelFile('levels/none', '") + c.date + "')");
		EXPECT_EQ(2, finalStatus().status);
		std::remove(folder.file("docs/" + c.copy).c_str());
	}
	EXPECT_FALSE(folder.exists("a b"));
}

TEST_F(LevelDownloadTest, AMisbehavingServerFailsTheLoadAndSaysWhy)
{
	const std::string level = "/level.lua";
	const std::string good = cipher("world = {}");
	const std::string notWhole = "No usable answer from the level server";
	const std::string levelNotWhole = "No usable level file from the server";
	const std::string notDecrypted = "Level refused: it does not decrypt with the game's content key";
	const std::string function = "Level refused: holds a function";
	// The reason is the short line the scripts show; the whole reason names the address that failed.
	struct Case { const char* name; std::string path; LoopbackHttpServer::Reply reply; std::string reason; };
	const Case cases[] = {
		{"answer 404", "/query", LoopbackHttpServer::status(404, "url,x"), "Answer refused: HTTP status 404"},
		{"answer 500", "/query", LoopbackHttpServer::status(500, "url,x"), "Answer refused: HTTP status 500"},
		{"answer without length", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\n\r\nurl," + server.url(level)),
			notWhole},
		{"answer chunked", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nurl\r\n0\r\n\r\n"),
			notWhole},
		{"answer negative length", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nurl,x"),
			notWhole},
		{"answer huge length", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nurl,x"),
			notWhole},
		{"answer over its limit", "/query", LoopbackHttpServer::ok("url," + server.url(level) + ",x," + std::string(5000, 'x')),
			"Answer refused: larger than 4 KB"},
		// 4 KB is the bound, a byte more is over it.
		{"answer of 4 KB", "/query", LoopbackHttpServer::ok(std::string(4096, 'x')),
			"Answer refused: it is not keys and values"},
		{"answer a byte over 4 KB", "/query", LoopbackHttpServer::ok(std::string(4097, 'x')),
			"Answer refused: larger than 4 KB"},
		{"answer cut short", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nurl," + server.url(level)),
			notWhole},
		{"answer garbage", "/query", LoopbackHttpServer::raw(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc", 9)), notWhole},
		// A server that took the request and never answered it was reached all the same.
		{"answer reset", "/query", LoopbackHttpServer::reset(), notWhole},
		{"answer odd", "/query", LoopbackHttpServer::ok("url," + server.url(level) + ",today"),
			"Answer refused: it is not keys and values"},
		{"answer empty", "/query", LoopbackHttpServer::ok(""), "Answer refused: it is not keys and values"},
		{"level 404", level, LoopbackHttpServer::status(404, good), "Level refused: HTTP status 404"},
		{"level 500", level, LoopbackHttpServer::status(500, good), "Level refused: HTTP status 500"},
		{"level huge length", level, LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n" + good),
			"Level refused: larger than 4 MB"},
		// 4 MB is the bound, a byte more is over it.
		{"level of 4 MB", level, LoopbackHttpServer::ok(std::string(4 << 20, 'x')), notDecrypted},
		{"level a byte over 4 MB", level, LoopbackHttpServer::ok(std::string((4 << 20) + 1, 'x')),
			"Level refused: larger than 4 MB"},
		{"level without length", level, LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\n\r\n" + good), levelNotWhole},
		{"level cut short", level, LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + good),
			levelNotWhole},
		{"level reset", level, LoopbackHttpServer::reset(), levelNotWhole},
		{"level garbage", level, LoopbackHttpServer::ok("not a level at all, and not sixteen bytes"), notDecrypted},
		{"level of another key", level, LoopbackHttpServer::ok(gametest::encrypted(keys.saveKey, "world = {}")),
			notDecrypted},
		{"level precompiled", level, LoopbackHttpServer::ok(cipher("\x1bLua\x51 pretend")),
			"Level refused: precompiled chunks are not accepted here"},
		{"level with a syntax error", level, LoopbackHttpServer::ok(cipher("theme = 'meadow'\nworld = {}\nworld = = 3\n")),
			"Syntax error at line 3: unexpected symbol near '='"},
		{"level calling the game", level, LoopbackHttpServer::ok(cipher("world = {}\nremoveObject('a')")),
			"Error at line 2: attempt to call global 'removeObject' (a nil value)"},
		{"level with a function in a table", level,
			LoopbackHttpServer::ok(cipher("world = {a = {x = 3, hit = function() end}}")), function},
		{"level defining a function", level, LoopbackHttpServer::ok(cipher("world = {a = {x = 3}} function setup() end")),
			function},
		{"level with a function for a key", level,
			LoopbackHttpServer::ok(cipher("world = {a = {x = 3}, [function() end] = 1}")), function},
		{"level with a function deep down", level,
			LoopbackHttpServer::ok(cipher("world = {a = {x = 3}} local f = function() end deep = {{{{f}}}}")), function},
		{"level that never ends", level, LoopbackHttpServer::ok(cipher("while true do end")),
			"Level refused: runs too many instructions"},
		{"level that eats memory", level, LoopbackHttpServer::ok(cipher("t = {} for i = 1, 1e8 do t[i] = i end")),
			"Level refused: not enough memory"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		serveLevel("world = {a = {x = 3}}");
		server.route(c.path, c.reply);
		run("loadLevelFile('levels/none', 'day')");
		const Status s = finalStatus();
		EXPECT_EQ(-1, s.status);
		EXPECT_EQ(c.reason, s.reason);
		EXPECT_NE(std::string::npos, s.detail.find(server.url(c.path))) << s.detail;
		EXPECT_FALSE(folder.exists("docs/day.level.lua"));
	}
	// And nothing was handed to the scripts.
	EXPECT_EQ(-1.f, loadedX());
}

TEST_F(LevelDownloadTest, TheServersErrorReachesTheScripts)
{
	serveLevel("world = {}");
	run("loadLevelFile('levels/none', 'first')");
	ASSERT_EQ(3, finalStatus().status);

	server.route("/query", LoopbackHttpServer::ok("error,2,error-message,No level today,uid,u7"));
	run("loadLevelFile('levels/none', 'second')");
	const Status s = finalStatus();
	EXPECT_EQ(-1, s.status);
	EXPECT_EQ(2, s.error);
	EXPECT_EQ("No level today", s.errorMsg);
	EXPECT_EQ("u7", s.uid);
	// What the answer did not say stays from the one before.
	EXPECT_EQ("T1", s.today);
	EXPECT_EQ(-1, s.timeToNext);
	// The server's words are why the load failed.
	EXPECT_EQ("No level today", s.reason);
	EXPECT_EQ("No level today (error 2 from " + server.url("/query?") + "date=second&version=1.1.1)", s.detail);
}

// An answer that names no level file fails the load at the answer, whatever an earlier
// answer named: the level file of another day is not asked for. Its values are the
// scripts' all the same, and a key it lacks leaves the earlier answer's value.
TEST_F(LevelDownloadTest, AnAnswerThatNamesNoLevelFileFailsAtTheAnswer)
{
	serveLevel("world = {a = {x = 3}}");
	run("loadLevelFile('levels/none', 'first')");
	ASSERT_EQ(3, finalStatus().status);
	const std::string earlier = server.url("/level.lua");
	struct Case
	{
		const char* name;
		std::string answer;
		/** What getLoadStatus tells of the answer. */
		std::string url;
		std::string today;
		int timeToNext;
	};
	// In this order: each answer's "today" stays for the next that lacks one.
	const Case cases[] = {
		// Its text holds a comma, so it splits into a key and a value.
		{"an HTML page", "<html><body>Moved, see the new address</body></html>", earlier, "T1", -1},
		{"an answer without url", "today,2026-12-17,seconds-to-next,86400,error,0", earlier, "2026-12-17", 86400},
		{"an answer with an empty url", "url,,today,2026-12-18,seconds-to-next,60,error,0", "", "2026-12-18", 60},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/query", LoopbackHttpServer::ok(c.answer));
		const size_t before = server.targets().size();
		const std::string date = "day" + std::to_string(++n);
		DebugCapture debug;
		run("loadLevelFile('levels/none', '" + date + "')");
		const Status s = finalStatus();
		const std::string query = server.url("/query?") + "date=" + date + "&version=1.1.1";
		EXPECT_EQ(-1, s.status);
		EXPECT_EQ("No usable answer from the level server", s.reason);
		EXPECT_EQ("The answer from " + query + " names no level file: its \"url\" is missing or empty", s.detail);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("Loading level online failed: " + s.detail + "\n")) << printed;
		EXPECT_EQ(c.url, s.url);
		EXPECT_EQ(c.today, s.today);
		EXPECT_EQ(c.timeToNext, s.timeToNext);
		EXPECT_EQ(0, s.error);
		EXPECT_EQ(std::vector<std::string>{"/query"}, pathsSince(before));
		EXPECT_FALSE(folder.exists("docs/" + date + ".level.lua"));
	}
}

// The interpreter names the text by its address, and shortens a long one to its
// end: the line of a syntax error is told either way.
TEST_F(LevelDownloadTest, ASyntaxErrorIsToldByItsLineAtAnyAddress)
{
	for (const std::string path : {"/level.lua", "/levels/of/the/day/at/an/address/longer/than/the/interpreter/names/level.lua"})
	{
		SCOPED_TRACE(path);
		server.route("/query", LoopbackHttpServer::ok("url," + server.url(path)));
		server.route(path, LoopbackHttpServer::ok(cipher("world = {}\nworld.a = {x = }\n")));
		run("levelURLbase = '" + server.url("/query?") + "' loadLevelFile('levels/none', 'day')");
		const Status s = finalStatus();
		EXPECT_EQ(-1, s.status);
		EXPECT_EQ("Syntax error at line 2: unexpected symbol near '}'", s.reason);
		EXPECT_NE(std::string::npos, s.detail.find(server.url(path))) << s.detail;
		EXPECT_NE(std::string::npos, s.detail.find("level.lua:2: unexpected symbol near '}'")) << s.detail;
	}
}

TEST_F(LevelDownloadTest, ALoadThatReachesNoServerSaysWhy)
{
	const std::string query = server.url("/query?");
	struct Case { const char* name; std::string base; std::string answer; std::string reason; std::string detail; };
	const Case cases[] = {
		// Nothing listens on port 1 of the loopback.
		{"no server there", "'http://127.0.0.1:1/?'", "", "Level server not reached",
			"http://127.0.0.1:1/?date=day&version=1.1.1: Could not connect to host 127.0.0.1"},
		{"no server named", "nil", "", "No level server named", "levelURLbase"},
		{"no level file there", "'" + query + "'", "url,http://127.0.0.1:1/level.lua", "Level file not reached",
			"http://127.0.0.1:1/level.lua: Could not connect to host 127.0.0.1"},
		{"a refusal without words", "'" + query + "'", "error,3", "The level server refused: error 3",
			"The level server refused: error 3 (error 3 from " + query + "date=day&version=1.1.1)"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/query", LoopbackHttpServer::ok(c.answer));
		run("levelURLbase = " + c.base + " loadLevelFile('levels/none', 'day')");
		const Status s = finalStatus();
		EXPECT_EQ(-1, s.status);
		EXPECT_EQ(c.reason, s.reason);
		EXPECT_NE(std::string::npos, s.detail.find(c.detail)) << s.detail;
	}
}

TEST_F(LevelDownloadTest, ASlowServerIsWaitedFor)
{
	serveLevel("world = {a = {x = 5}}");
	// The answer waits for the test, not for a time that a loaded machine could
	// spend before the status is asked.
	LoopbackHttpServer::Reply slow = LoopbackHttpServer::ok("url," + server.url("/level.lua"));
	slow.held = true;
	server.route("/query", slow);
	run("loadLevelFile('levels/none', 'slow')");
	ASSERT_TRUE(server.waitForTargets(1));
	EXPECT_EQ(0, status().status);
	server.releaseHeld();
	EXPECT_EQ(3, finalStatus().status);
	EXPECT_EQ(5.f, loadedX());
}

// A reply may keep the game waiting 10 seconds at a time, and a request 30 seconds in
// all, its connection included. The server's pauses pass on the clock the request
// waits on, so no second of them is waited for here.
TEST_F(LevelDownloadTest, AServerIsWaitedForTenSecondsOfSilenceAndThirtyInAll)
{
	const std::string words = "Late but here";
	const std::string answer = "error,1,error-message," + words;
	const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer;
	std::vector<testsupport::PacedServer::Piece> dripped;
	for (char c : reply)
		dripped.push_back({9900, std::string(1, c)});
	struct Case
	{
		const char* name;
		std::vector<testsupport::PacedServer::Piece> pieces;
		/** Why the load ended: in short, and what the whole reason holds. */
		std::string reason;
		std::string detail;
		/** When, from the request's start, the load ended. */
		int64_t endedAt;
	};
	const Case cases[] = {
		{"a reply after 9.9 seconds of silence", {{9900, reply}}, words, words, 9900},
		{"a reply after 12 seconds of silence", {{12000, reply}}, "No usable answer from the level server",
			"Receive failed, error: 11", 10000},
		{"a header at once and its body after 12 seconds",
			{{0, reply.substr(0, reply.size() - answer.size())}, {12000, answer}}, "No usable answer from the level server",
			"Receive failed, error: 11", 10000},
		{"a byte every 9.9 seconds", dripped, "No usable answer from the level server", "Download deadline passed",
			30000},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::PacedServer paced(c.pieces);
		destroyHost();
		downloadClock = &paced;
		makeHost();
		run("levelURLbase = '" + paced.url("/day?") + "' loadLevelFile('levels/none', 'day')");
		const Status s = finalStatus();
		EXPECT_EQ(-1, s.status);
		EXPECT_EQ(c.reason, s.reason);
		EXPECT_NE(std::string::npos, s.detail.find(c.detail)) << s.detail;
		EXPECT_EQ(c.endedAt, paced.now());
		// The host goes before the clock it waits on.
		destroyHost();
		downloadClock = &net::SocketClock::system();
	}
	makeHost();
}

// The download speaks plain HTTP only: a query base or a level address of any other
// scheme fails the load before anything is sent, rather than going out unencrypted.
// An address without a scheme is http's.
TEST_F(LevelDownloadTest, OnlyPlainHttpIsFetched)
{
	const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
	server.route("/level.lua", LoopbackHttpServer::ok(cipher("world = {}")));
	typedef std::vector<std::string> Paths;
	struct Case
	{
		const char* name;
		std::string queryBase;
		std::string levelUrl;
		int status;
		Paths asked;
		/** Why the load failed, as the scripts show it; empty for a level that came. */
		std::string reason = "";
	};
	const std::string serverNotAsked = "Level server not reached: only http addresses can be fetched";
	const std::string levelNotAsked = "Level file not reached: only http addresses can be fetched";
	const Case cases[] = {
		{"http", "http://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", 3, {"/query", "/level.lua"}},
		{"http in capitals", "HTTP://" + hostPort + "/query?", "Http://" + hostPort + "/level.lua", 3,
			{"/query", "/level.lua"}},
		{"https query", "https://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", -1, {}, serverNotAsked},
		{"https query in capitals", "HTTPS://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", -1, {},
			serverNotAsked},
		{"https level", "http://" + hostPort + "/query?", "https://" + hostPort + "/level.lua", -1, {"/query"},
			levelNotAsked},
		{"ftp level", "http://" + hostPort + "/query?", "ftp://" + hostPort + "/level.lua", -1, {"/query"},
			levelNotAsked},
		{"query without scheme", hostPort + "/query?", "http://" + hostPort + "/level.lua", 3,
			{"/query", "/level.lua"}},
		{"level without scheme", "http://" + hostPort + "/query?", hostPort + "/level.lua", 3, {"/query", "/level.lua"}},
		{"neither with a scheme", hostPort + "/query?", hostPort + "/level.lua", 3, {"/query", "/level.lua"}},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		server.route("/query", LoopbackHttpServer::ok("url," + c.levelUrl + ",today,T1,error,0"));
		const size_t before = server.targets().size();
		// A fresh name each time, so that no saved copy answers instead of the server.
		run("levelURLbase = '" + c.queryBase + "' loadLevelFile('levels/none', 'day" + std::to_string(++n) + "')");
		const Status s = finalStatus();
		EXPECT_EQ(c.status, s.status);
		EXPECT_EQ(c.reason, s.reason);
		EXPECT_EQ(c.asked, pathsSince(before));
	}
}

TEST(LevelServerAnswer, KeysValuesAndNumbers)
{
	struct Case
	{
		std::string text;
		std::string url;
		int secondsToNext;
		int error;
		bool hasToday;
	};
	const Case cases[] = {
		{"url,L,today,T,seconds-to-next,3600,error,0", "L", 3600, 0, true},
		{"seconds-to-next,12.9", "", 12, 0, false},
		{"seconds-to-next,-0.5", "", 0, 0, false},
		{"seconds-to-next,1e30,error,-1e30", "", INT_MAX, INT_MIN, false},
		{"seconds-to-next,soon,error,nan", "", 0, 0, false},
		{"url,a,url,b,other,c", "b", -1, 0, false},
		{std::string("url,a\0,today,T", 14), "a", -1, 0, false},
		{"url,,today,", "", -1, 0, true},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		const LevelServerAnswer a = LevelServerAnswer::parse(c.text.data(), static_cast<int>(c.text.size()));
		EXPECT_EQ(c.url, a.url.c_str());
		EXPECT_EQ(c.secondsToNext, a.secondsToNext);
		EXPECT_EQ(c.error, a.error);
		EXPECT_EQ(c.hasToday, a.hasToday);
	}
	for (const std::string bad : {"", "url", "url,L,today", "a,b,c,d,e"})
		EXPECT_THROW(LevelServerAnswer::parse(bad.data(), static_cast<int>(bad.size())), lang::Exception) << bad;
}
