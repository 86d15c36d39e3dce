// Level loading from the data folder, the player's saved copy and a real level
// server on a loopback port, which also misbehaves.
#include "support/GameFixture.h"
#include "support/GrowingTableKeys.h"
#include "support/PlainLevel.h"

#include <LevelServerAnswer.h>
#include <OutsideTableText.h>

#include <lua/LuaException.h>
#include <support/LoopbackHttpServer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testsupport::LoopbackHttpServer;

namespace
{

const char* const s_level = "world = {a = {name = 'a', x = 1}}\ntheme = 'meadow'\n";

/**
 * Watches a level's check through the verdicts of its budget's looks
 * (OutsideTableText::Limits::onLook). A holding watch keeps the check at its
 * first look, on the check's thread, until released; a look on the test's own
 * thread is never held, only noted, so that a check moved there fails the test
 * instead of hanging it. Every wait ends by an event, with a guard for a broken build.
 */
class CheckWatch
{
public:
	explicit CheckWatch(bool hold) : m_hold(hold), m_testThread(std::this_thread::get_id()) {}

	std::function<void(const char*)> hook()
	{
		return [this](const char* reason) { look(reason); };
	}

	/** Waits for the first look of a check on another thread; false when the check ran on this one. */
	bool waitFirstLook()
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		m_changed.wait_for(lock, s_guard, [this] { return m_looks > 0 || m_onTestThread; });
		return m_looks > 0;
	}

	/** Lets a held check go on, without waiting for anything. */
	void letGo()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		m_released = true;
		m_changed.notify_all();
	}

	/** Lets a held check go on; the verdict of its next look ("" while it may go on). */
	std::string release()
	{
		letGo();
		std::unique_lock<std::mutex> lock(m_mutex);
		if (!m_changed.wait_for(lock, s_guard, [this] { return m_looks > 1; }))
			return "no look after the release";
		return m_verdictAfterRelease;
	}

	/** The verdict of the last look so far ("" while the check may go on). */
	std::string lastVerdict()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_last;
	}

private:
	static constexpr std::chrono::seconds s_guard{60};

	void look(const char* reason)
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		if (std::this_thread::get_id() == m_testThread)
		{
			m_onTestThread = true;
			m_changed.notify_all();
			return;
		}
		m_last = reason ? reason : "";
		if (++m_looks == 2)
			m_verdictAfterRelease = m_last;
		m_changed.notify_all();
		if (m_looks == 1 && m_hold)
			m_changed.wait_for(lock, s_guard, [this] { return m_released; });
	}

	const bool m_hold;
	const std::thread::id m_testThread;
	std::mutex m_mutex;
	std::condition_variable m_changed;
	int m_looks = 0;
	bool m_onTestThread = false;
	bool m_released = false;
	std::string m_last;
	std::string m_verdictAfterRelease;
};

struct Status
{
	int status;
	std::string url;
	std::string today;
	int timeToNext;
	int error;
	std::string errorMsg;
	std::string uid;
};

class LevelLoadingTest : public gametest::HostFixture
{
protected:
	LoopbackHttpServer server;
	std::unique_ptr<CheckWatch> watch;

	LevelLoadingTest() { makeHost(); }

	~LevelLoadingTest() override
	{
		// A check a failed test left held goes on, and ends with its load.
		if (watch)
			watch->letGo();
		// The host first: its downloads may still talk to the server.
		destroyHost();
		server.stop();
	}

	std::string cipher(const std::string& plain) { return gametest::encrypted(keys.contentKey, plain); }

	/** A new host whose checks of levels from outside report to a new watch, which outlives the host. */
	CheckWatch& watchChecks(bool hold)
	{
		destroyHost();
		watch.reset(new CheckWatch(hold));
		levelLimits.onLook = watch->hook();
		makeHost();
		return *watch;
	}

	/** The query answers with the level at /level.lua, which holds text. */
	void serveLevel(const std::string& text)
	{
		server.route("/query", LoopbackHttpServer::ok("url," + server.url("/level.lua") + ",today,T1,seconds-to-next,3600,error,0"));
		server.route("/level.lua", LoopbackHttpServer::ok(cipher(text)));
		run("levelURLbase = '" + server.url("/query?") + "'");
	}

	Status status()
	{
		run("st = getLoadStatus()");
		const lua::LuaTable t = host->getTable("st");
		return {static_cast<int>(t.getNumber("status")), t.getString("url").c_str(), t.getString("today").c_str(),
			static_cast<int>(t.getNumber("timeToNext")), static_cast<int>(t.getNumber("error")),
			t.getString("errorMsg").c_str(), t.getString("uid").c_str()};
	}

	/** The status once the load has ended; every test download ends well within the bound. */
	Status finalStatus()
	{
		for (int i = 0; i < 2000; ++i)
		{
			const Status s = status();
			if (s.status != 0)
				return s;
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
		ADD_FAILURE() << "the load did not end";
		return status();
	}

	/** The paths (without query) the server was asked for from the first'th request on. */
	std::vector<std::string> pathsSince(size_t first)
	{
		std::vector<std::string> paths;
		const std::vector<std::string> targets = server.targets();
		for (size_t i = first; i < targets.size(); ++i)
			paths.push_back(targets[i].substr(0, targets[i].find('?')));
		return paths;
	}

	/** loadedObjects.world.a.x after loadLevel, or -1 when the level is not there. */
	float loadedX()
	{
		run("loadLevel('x') result = loadedObjects and loadedObjects.world and loadedObjects.world.a and loadedObjects.world.a.x or -1");
		return host->getNumber("result");
	}
};

/** Debug messages are printed while it lives and captured. */
class DebugCapture
{
public:
	DebugCapture()
	{
		setenv("ZO_DEBUG", "1", 1);
		testing::internal::CaptureStderr();
	}
	~DebugCapture() { unsetenv("ZO_DEBUG"); }
	std::string text() { return testing::internal::GetCapturedStderr(); }
};

/**
 * A level of count string literals of one length that differ only in bytes Lua
 * 5.1 leaves out of a long string's hash (it samples every second byte of a
 * 40-byte string, from the last one): all of them share one chain of the
 * interpreter's string table, and each new one is compared whole with all before it.
 * The table is never built: only reading the text costs.
 */
std::string collidingLiterals(int count)
{
	std::string text;
	std::string literal(40, 'a');
	for (int i = 0; i < count; ++i)
	{
		int n = i;
		for (int at = 38; at >= 30; at -= 2)
		{
			literal[at] = static_cast<char>('a' + n % 26);
			n /= 26;
		}
		text += "'" + literal + "',";
	}
	return text;
}

std::string collidingLevel(int count)
{
	return "if false then t = {" + collidingLiterals(count) + "} end";
}

/** Wall-clock microseconds that f takes. */
template <class F>
long long microsOf(F f)
{
	const auto start = std::chrono::steady_clock::now();
	f();
	return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

/**
 * 32,768 number keys that Lua 5.1 hashes (the two words of the double added,
 * modulo 2^15 - 1) into one chain of a table made for them, in a table that the
 * text first sized up with as many filler keys and then emptied of them: there
 * they are spread over twice the slots.
 */
const char* const s_collidingKeys =
	"keys = {}\n"
	"for i = 1, 32768 do keys[i + 0.5] = true end\n"
	"local n = 0\n"
	"for e = -600, 600 do\n"
	"  local t = (0 - ((e + 1023) * 1048576) % 32767) % 32767\n"
	"  while t < 1048576 and n < 32768 do keys[(1048576 + t) * 2 ^ (e - 20)] = e n = n + 1 t = t + 32767 end\n"
	"end\n"
	"for i = 1, 32768 do keys[i + 0.5] = nil end\n";

/** Whether the expression holds in the interpreter's globals. */
bool holds(lua::LuaState* lua, const std::string& expression)
{
	const std::string code = "ok = " + expression;
	lua->compile(code.data(), static_cast<int>(code.size()), "check", &lua->globals());
	return lua->globals().getBoolean("ok");
}

} // namespace

TEST_F(LevelLoadingTest, TheThreeSourcesInTheirOrder)
{
	serveLevel("world = {a = {x = 3}}");
	writeData("levels/one.lua", "world = {a = {x = 1}}");
	folder.write("docs/2011-05-20.level.lua", cipher("world = {a = {x = 2}}"));

	run("loadLevelFile('levels/one', '2011-05-20')");
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(1.f, loadedX());

	DebugCapture debug;
	run("loadLevelFile('levels/none', '2011-05-20')");
	EXPECT_EQ(2, finalStatus().status);
	EXPECT_EQ(2.f, loadedX());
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
	// The copy is kept as received, so the next load of the day needs no network.
	EXPECT_EQ(cipher("world = {a = {x = 3}}"), folder.read("docs/2011-05-20.level.lua"));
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

TEST_F(LevelLoadingTest, NoSourceAtAllFails)
{
	DebugCapture debug;
	run("settings = 5 loadLevelFile('levels/none', 'x')");
	EXPECT_EQ(-1, status().status);
	EXPECT_NE(std::string::npos, debug.text().find("Unable to read level online, failing...\n"));
	EXPECT_TRUE(server.targets().empty());
}

TEST_F(LevelLoadingTest, TheQueryCarriesDateAndUidEncoded)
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

TEST_F(LevelLoadingTest, AMisbehavingServerFailsTheLoad)
{
	const std::string level = "/level.lua";
	const std::string good = cipher("world = {}");
	struct Case { const char* name; std::string path; LoopbackHttpServer::Reply reply; };
	const Case cases[] = {
		{"answer 404", "/query", LoopbackHttpServer::status(404, "url,x")},
		{"answer 500", "/query", LoopbackHttpServer::status(500, "url,x")},
		{"answer without length", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\n\r\nurl," + server.url(level))},
		{"answer chunked", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nurl\r\n0\r\n\r\n")},
		{"answer negative length", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nurl,x")},
		{"answer huge length", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nurl,x")},
		{"answer over its limit", "/query", LoopbackHttpServer::ok("url," + server.url(level) + ",x," + std::string(5000, 'x'))},
		{"answer cut short", "/query", LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\nurl," + server.url(level))},
		{"answer garbage", "/query", LoopbackHttpServer::raw(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc", 9))},
		{"answer odd", "/query", LoopbackHttpServer::ok("url," + server.url(level) + ",today")},
		{"answer empty", "/query", LoopbackHttpServer::ok("")},
		{"level 404", level, LoopbackHttpServer::status(404, good)},
		{"level 500", level, LoopbackHttpServer::status(500, good)},
		{"level huge length", level, LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n" + good)},
		{"level without length", level, LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\n\r\n" + good)},
		{"level cut short", level, LoopbackHttpServer::raw("HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + good)},
		{"level garbage", level, LoopbackHttpServer::ok("not a level at all, and not sixteen bytes")},
		{"level of another key", level, LoopbackHttpServer::ok(gametest::encrypted(keys.saveKey, "world = {}"))},
		{"level precompiled", level, LoopbackHttpServer::ok(cipher("\x1bLua\x51 pretend"))},
		{"level calling the game", level, LoopbackHttpServer::ok(cipher("removeObject('a')"))},
		{"level with a function in a table", level,
			LoopbackHttpServer::ok(cipher("world = {a = {x = 3, hit = function() end}}"))},
		{"level defining a function", level, LoopbackHttpServer::ok(cipher("world = {a = {x = 3}} function setup() end"))},
		{"level with a function for a key", level,
			LoopbackHttpServer::ok(cipher("world = {a = {x = 3}, [function() end] = 1}"))},
		{"level with a function deep down", level,
			LoopbackHttpServer::ok(cipher("world = {a = {x = 3}} local f = function() end deep = {{{{f}}}}"))},
		{"level that never ends", level, LoopbackHttpServer::ok(cipher("while true do end"))},
		{"level that eats memory", level, LoopbackHttpServer::ok(cipher("t = {} for i = 1, 1e8 do t[i] = i end"))},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		serveLevel("world = {a = {x = 3}}");
		server.route(c.path, c.reply);
		run("loadLevelFile('levels/none', 'day')");
		EXPECT_EQ(-1, finalStatus().status);
		EXPECT_FALSE(folder.exists("docs/day.level.lua"));
	}
	// And nothing was handed to the scripts.
	EXPECT_EQ(-1.f, loadedX());
}

TEST_F(LevelLoadingTest, TheServersErrorReachesTheScripts)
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
}

TEST_F(LevelLoadingTest, ASlowServerIsWaitedFor)
{
	serveLevel("world = {a = {x = 5}}");
	LoopbackHttpServer::Reply slow = LoopbackHttpServer::ok("url," + server.url("/level.lua"));
	slow.delayMillis = 300;
	server.route("/query", slow);
	run("loadLevelFile('levels/none', 'slow')");
	EXPECT_EQ(0, status().status);
	EXPECT_EQ(3, finalStatus().status);
	EXPECT_EQ(5.f, loadedX());
}

TEST_F(LevelLoadingTest, ALaterLoadWinsOverAnOlderDownload)
{
	serveLevel("world = {a = {x = 8}}");
	server.route("/hang", LoopbackHttpServer::silence());
	run("levelURLbase = '" + server.url("/hang?") + "' loadLevelFile('levels/none', 'old')");
	run("levelURLbase = '" + server.url("/query?") + "' loadLevelFile('levels/none', 'new')");
	EXPECT_EQ(3, finalStatus().status);

	// The older download, cancelled, ends without a word.
	server.stop();
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	EXPECT_EQ(3, status().status);
	EXPECT_EQ(8.f, loadedX());
	EXPECT_FALSE(folder.exists("docs/old.level.lua"));

	// A load from a file also wins over a download still running.
	LoopbackHttpServer other;
	other.route("/hang", LoopbackHttpServer::silence());
	writeData("levels/one.lua", "world = {a = {x = 1}}");
	run("levelURLbase = '" + other.url("/hang?") + "' loadLevelFile('levels/none', 'old')");
	run("loadLevelFile('levels/one', 'x')");
	EXPECT_EQ(1, status().status);
	destroyHost();
}

TEST_F(LevelLoadingTest, TheHostEndsPromptlyWhileADownloadHangs)
{
	server.route("/query", LoopbackHttpServer::silence());
	DebugCapture debug;
	run("levelURLbase = '" + server.url("/query?") + "' loadLevelFile('levels/none', 'day')");
	for (int i = 0; i < 2000 && server.targets().empty(); ++i)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_EQ(1u, server.targets().size());

	destroyHost();
	// The download was cancelled, not waited out to its deadline.
	EXPECT_NE(std::string::npos, debug.text().find("Loading level online failed: Download cancelled\n"));
}

TEST_F(LevelLoadingTest, AShippedLevelRunsWithTheStringMethods)
{
	writeData("levels/shipped.lua", "theme = ('meadow'):upper() world = {a = {x = ('abc'):len()}}");
	run("loadLevelFile('levels/shipped', 'day')");
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(3.f, loadedX());
	EXPECT_TRUE(isTrue("loadedObjects.theme == 'MEADOW'"));
}

TEST_F(LevelLoadingTest, ASavedCopyThatFailsItsCheckIsKeptAside)
{
	const struct
	{
		const char* what;
		std::string stored;
	} cases[] = {
		{"endless", cipher("world = {a = {x = 2}} while true do end")},
		{"code in its tables", cipher("world = {a = {x = 2, hit = function() end}}")},
		{"no Lua text", cipher("world = {a = {x = 2}")},
		{"damaged", "not a whole number of blocks"},
	};
	serveLevel("world = {a = {x = 3}}");
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("docs/day.level.lua", c.stored);
		run("loadLevelFile('levels/none', 'day')");
		// The download takes its place.
		EXPECT_EQ(3, finalStatus().status);
		EXPECT_EQ(3.f, loadedX());
		EXPECT_EQ(c.stored, folder.read("docs/day.level.lua.damaged"));
		EXPECT_EQ(cipher("world = {a = {x = 3}}"), folder.read("docs/day.level.lua"));
		std::remove(folder.file("docs/day.level.lua.damaged").c_str());
	}
}

TEST_F(LevelLoadingTest, ADateNeverNamesOneOfThePlayersOwnFiles)
{
	// The date may come from the level server's answer ("today"); the player's
	// settings and scores, and the levels the scripts saved, share the folder.
	serveLevel("world = {a = {x = 3}}");
	for (const char* date : {"settings", "highscores", "levelStarLimits", "edited_level"})
	{
		SCOPED_TRACE(date);
		const std::string file = std::string("docs/") + date + ".lua";
		folder.write(file, "the player's own file");
		run(std::string("loadLevelFile('levels/none', '") + date + "')");
		EXPECT_EQ(3, finalStatus().status);
		EXPECT_EQ(3.f, loadedX());
		// The copy has a name of its own, and serves the next load of the date.
		run(std::string("loadLevelFile('levels/none', '") + date + "')");
		EXPECT_EQ(2, finalStatus().status);
		EXPECT_EQ("the player's own file", folder.read(file));
		EXPECT_FALSE(folder.exists(file + ".damaged"));
	}
}

TEST_F(LevelLoadingTest, ASavedCopyIsCheckedWhileTheGameGoesOn)
{
	CheckWatch& check = watchChecks(true);
	folder.write("docs/day.level.lua", cipher("world = {a = {x = 2}}"));
	run("function update() statusInFrame = getLoadStatus().status end");
	run("loadLevelFile('levels/none', 'day')");
	// The check began on the load's thread, which holds it there while a frame runs.
	ASSERT_TRUE(check.waitFirstLook()) << "the check ran on the main thread";
	host->update(1.f / 30.f);
	EXPECT_EQ(0.f, host->getNumber("statusInFrame"));
	EXPECT_EQ("", check.release());
	EXPECT_EQ(2, finalStatus().status);
	EXPECT_EQ(2.f, loadedX());
	EXPECT_TRUE(server.targets().empty());
}

TEST_F(LevelLoadingTest, AQueryThatCannotBeMadeFailsOnlyOnceTheCopyFailed)
{
	struct Case { const char* what; std::string stored; int status; bool keptAside; };
	const Case cases[] = {
		{"good copy", cipher("world = {a = {x = 2}}"), 2, false},
		{"damaged copy", cipher("world = {a = {x = 2, hit = function() end}}"), -1, true},
	};
	DebugCapture debug;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("docs/day.level.lua", c.stored);
		run("settings = 5 loadLevelFile('levels/none', 'day')");
		EXPECT_EQ(c.status, finalStatus().status);
		EXPECT_EQ(c.keptAside, folder.exists("docs/day.level.lua.damaged"));
		std::remove(folder.file("docs/day.level.lua.damaged").c_str());
	}
	EXPECT_NE(std::string::npos, debug.text().find("Unable to read level online, failing...\n"));
	EXPECT_TRUE(server.targets().empty());
}

TEST_F(LevelLoadingTest, ALaterLoadOrQuittingCutsTheCopysCheckShort)
{
	// A good copy, whose check is held while a shipped level loads.
	folder.write("docs/day.level.lua", cipher("world = {a = {x = 2}}"));
	writeData("levels/one.lua", "world = {a = {x = 1}}");
	CheckWatch& held = watchChecks(true);
	run("loadLevelFile('levels/none', 'day')");
	ASSERT_TRUE(held.waitFirstLook());
	run("loadLevelFile('levels/one', 'x')");
	EXPECT_EQ(1, status().status);
	// Let go, the check stops at its next look, and the later load stands.
	EXPECT_EQ("day.level.lua check cancelled", held.release());
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(1.f, loadedX());

	// A copy whose check runs until it is stopped: a string of 100 KB copied some
	// twenty-five times between two looks at the budget, under a budget of time
	// that no quit comes near.
	const std::string endless = cipher("local s = ('x'):rep(100000) while true do local t = s:upper() end");
	folder.write("docs/day.level.lua", endless);
	levelLimits.maxCpuMillis = 60 * 1000;
	CheckWatch& running = watchChecks(false);
	run("loadLevelFile('levels/none', 'day')");
	ASSERT_TRUE(running.waitFirstLook());
	destroyHost();
	EXPECT_EQ("day.level.lua check cancelled", running.lastVerdict());

	// A check cut short says nothing against the copy: it stays for the next load.
	EXPECT_FALSE(folder.exists("docs/day.level.lua.damaged"));
	ASSERT_TRUE(folder.exists("docs/day.level.lua"));
	EXPECT_EQ(endless, folder.read("docs/day.level.lua"));
}

TEST_F(LevelLoadingTest, ALevelsTablesReachTheScriptsAsTheTextMadeThem)
{
	folder.write("docs/day.level.lua", cipher("shared = {n = 1} pair = {shared, shared}\n"
		"ring = {} ring.self = ring\n"
		"local t = {} for i = 1, 20000 do t = {t} end deep = t\n"
		"world = {a = {x = 2, [1.5] = true, ['']  = 'e'}}\n"));
	run("loadLevelFile('levels/none', 'day')");
	ASSERT_EQ(2, finalStatus().status);
	EXPECT_EQ(2.f, loadedX());
	EXPECT_TRUE(isTrue("loadedObjects.pair[1] == loadedObjects.pair[2] and loadedObjects.pair[1].n == 1"));
	EXPECT_TRUE(isTrue("loadedObjects.ring.self == loadedObjects.ring"));
	EXPECT_TRUE(isTrue("loadedObjects.world.a[1.5] == true and loadedObjects.world.a[''] == 'e'"));
	run("depth = 0 local t = loadedObjects.deep while t[1] do depth = depth + 1 t = t[1] end");
	EXPECT_EQ(20000.f, host->getNumber("depth"));
}

// The check foresees the sizes a table reaches as the scripts add to it: keys
// spread in the table the copy makes, but sharing two chains once one more key
// grows it, are refused; keys that spread at every size still load, and take
// the scripts' additions.
TEST_F(LevelLoadingTest, NumberKeysThatWouldShareAChainOnceTheTableGrowsFailTheCheck)
{
	const struct
	{
		int step;
		int status;
	} cases[] = {{131071, -1}, {1, 3}};
	int n = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.step);
		serveLevel(gametest::growingTableKeys(c.step));
		DebugCapture debug;
		run("loadLevelFile('levels/none', 'day" + std::to_string(++n) + "')");
		EXPECT_EQ(c.status, finalStatus().status);
		const bool refused =
			debug.text().find("/level.lua: too many of its keys or strings share a hash") != std::string::npos;
		EXPECT_EQ(c.status == -1, refused);
		if (c.status == 3)
		{
			EXPECT_TRUE(isTrue("(function() loadLevel('x') loadedObjects.counts.shots = 1 local n = 0 "
				"for k in _G.next, loadedObjects.counts do n = n + 1 end return n == 65537 end)()"));
		}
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

TEST(OutsideTableText, RunsUnderBudgetsInAnEmptyEnvironment)
{
	struct Case { std::string text; lua::LuaState::ChunkKind kind; std::string error; };
	const Case cases[] = {
		{"world = {a = {x = 1}}", lua::LuaState::CHUNK_SOURCE_ONLY, ""},
		{"\x1bLua\x51", lua::LuaState::CHUNK_SOURCE_ONLY, "precompiled"},
		{"world = {", lua::LuaState::CHUNK_SOURCE_ONLY, "Error while compiling Lua"},
		{"print('x')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call global 'print'"},
		{"x = ('a'):find('a')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'find'"},
		{"x = ('a'):gsub('a', 'b')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'gsub'"},
		{"x = ('a'):match('a')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'match'"},
		{"x = ('a'):gmatch('a')", lua::LuaState::CHUNK_SOURCE_ONLY, "attempt to call method 'gmatch'"},
		{"x = ('a'):rep(1e12)", lua::LuaState::CHUNK_SOURCE_ONLY, "string too long to repeat"},
		{"while true do end", lua::LuaState::CHUNK_SOURCE_ONLY, "2011-05-20.lua runs too many instructions"},
		{"local s = 'x' while true do s = s .. s end", lua::LuaState::CHUNK_SOURCE_ONLY, "not enough memory"},
		{"a = {b = {c = {function() end}}}", lua::LuaState::CHUNK_SOURCE_ONLY, "2011-05-20.lua: holds a function"},
	};
	OutsideTableText::Limits limits;
	limits.maxInstructions = 100000;
	limits.maxMemory = 4 << 20;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		std::string error;
		try
		{
			// Levels keep the chunk name "dummy"; the messages name the text's source.
			OutsideTableText::check(c.text.data(), static_cast<int>(c.text.size()), "dummy", "2011-05-20.lua", c.kind,
				limits);
		}
		catch (const lua::LuaException& e)
		{
			error = e.getMessage().format().c_str();
		}
		if (c.error.empty())
			EXPECT_EQ("", error);
		else
			EXPECT_NE(std::string::npos, error.find(c.error)) << error;
	}
}

TEST(OutsideTableText, ThePlayersLevelIsParsedWithinTheBudget)
{
	const std::string text = collidingLevel(30000);
	// The time budget of a small text, so that the parse alone runs out of it quickly.
	OutsideTableText::Limits limits;
	limits.bytesPerCpuMilli = 0;
	std::string error;
	try
	{
		OutsideTableText::check(text.data(), static_cast<int>(text.size()), "level", "level",
			lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	}
	catch (const lua::LuaException& e)
	{
		error = e.getMessage().format().c_str();
	}
	EXPECT_NE(std::string::npos, error.find("level runs too long")) << error;
}

TEST(OutsideTableText, StringsKeepTheMethodsThatWorkOnThemAlone)
{
	const std::string text = "upper = ('ab'):upper() lower = ('AB'):lower() sub = ('abc'):sub(2, 2)\n"
		"rep = ('ab'):rep(3) empty = (''):rep(1e15) len = ('abc'):len() byte = ('a'):byte()\n"
		"char = ('65'):char() reverse = ('abc'):reverse() format = ('%d-%s'):format(7, 'x')\n";
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "level", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY);
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	const lua::LuaTable t = level.copyTo(lua);
	const struct
	{
		const char* key;
		const char* value;
	} cases[] = {
		{"upper", "AB"}, {"lower", "ab"}, {"sub", "b"}, {"rep", "ababab"}, {"empty", ""}, {"len", "3"},
		{"byte", "97"}, {"char", "A"}, {"reverse", "cba"}, {"format", "7-x"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.value, std::string(t.getString(c.key).c_str())) << c.key;
}

TEST(OutsideTableText, AStringReferencedManyTimesIsCopiedOnce)
{
	// The same tables and strings twice: a megabyte referenced 20,000 times and
	// a byte once, and the other way round. Pushing a string once per reference
	// would compare the megabyte with the interned one each time, for seconds;
	// pushed once, it costs the first copy what it costs the second.
	const auto text = [](const char* inArray, const char* aside) {
		return std::string("local s = ('x'):rep(1048576) world = {} for i = 1, 20000 do world[i] = ") + inArray +
			" end world.aside = " + aside;
	};
	const std::string manyText = text("s", "'x'");
	const std::string onceText = text("'x'", "s");
	// Time for the checks on a busy machine: what is timed here is the copy.
	OutsideTableText::Limits limits;
	limits.maxCpuMillis = 5000;
	const OutsideTableText many(manyText.data(), static_cast<int>(manyText.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	const OutsideTableText once(onceText.data(), static_cast<int>(onceText.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
	// The fastest of a few copies of each, taken in turn, so that a busy moment
	// of the machine weighs on neither.
	long long fastestMany = LLONG_MAX;
	long long fastestOnce = LLONG_MAX;
	for (int i = 0; i < 3; ++i)
	{
		for (const OutsideTableText* level : {&many, &once})
		{
			lang::Ptr<lua::LuaState> lua = new lua::LuaState;
			const long long micros = microsOf([&] { level->copyTo(lua); });
			long long& fastest = level == &many ? fastestMany : fastestOnce;
			fastest = std::min(fastest, micros);
		}
	}
	EXPECT_LT(fastestMany, 4 * fastestOnce) << "microseconds, against " << fastestOnce << " for one reference";
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lua->globals().setTable("copy", many.copyTo(lua));
	EXPECT_TRUE(holds(lua, "#copy.world == 20000 and #copy.world[20000] == 1048576 and copy.world[1] == copy.world[20000]"));
}

TEST(OutsideTableText, KeysOrStringsThatWouldShareAChainInTheCopyFailTheCheck)
{
	// Each text alone runs quickly: the keys are spread in the table it made, and
	// a few thousand strings of one hash are compared quickly once. Budgets that
	// no machine runs out of, so that the refusal is the chains' on any of them.
	OutsideTableText::Limits limits;
	limits.maxInstructions = INT_MAX;
	limits.maxCpuMillis = INT_MAX;
	const std::string texts[] = {s_collidingKeys, "keys = {" + collidingLiterals(4000) + "}"};
	for (const std::string& text : texts)
	{
		SCOPED_TRACE(text.substr(0, 40));
		std::string error;
		try
		{
			OutsideTableText::check(text.data(), static_cast<int>(text.size()), "dummy", "level",
				lua::LuaState::CHUNK_SOURCE_ONLY, limits);
		}
		catch (const lua::LuaException& e)
		{
			error = e.getMessage().format().c_str();
		}
		EXPECT_NE(std::string::npos, error.find("level: too many of its keys or strings share a hash")) << error;
	}
}

TEST(OutsideTableText, PlainDataUpToTheDownloadBoundIsAdmitted)
{
	const std::string text = gametest::plainLevel(4 << 20);
	const OutsideTableText level(text.data(), static_cast<int>(text.size()), "dummy", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY);
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lua->globals().setTable("copy", level.copyTo(lua));
	EXPECT_TRUE(holds(lua, "copy.world.block_40000.definition == 'stone_box' and copy.world.block_40000.x == 0.25"));
}

TEST(OutsideTableText, ACancelledCheckEndsSoonAndFails)
{
	OutsideTableText::Limits unbounded;
	unbounded.maxInstructions = INT_MAX;
	unbounded.maxCpuMillis = INT_MAX;
	std::atomic<bool> cancel(true);
	unbounded.cancel = &cancel;
	// Cancelled before a piece was read: the text read so far (none) is a whole
	// chunk, and still the check fails.
	const std::string level = "world = {}";
	EXPECT_THROW(OutsideTableText::check(level.data(), static_cast<int>(level.size()), "level", "level",
		lua::LuaState::CHUNK_SOURCE_ONLY, unbounded), lua::LuaException);

	// Cancelled while the text runs (at its thousandth look, a hundred thousand
	// instructions in), and while it is read (at its second piece): either text
	// runs for many seconds when nothing stops it. The look after the cancel ends it.
	struct Case { const char* what; std::string text; int cancelAt; };
	const Case cases[] = {
		{"running", "while true do end", 1000},
		{"reading", collidingLevel(200000), 2},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		cancel = false;
		int looks = 0;
		std::string lastVerdict;
		unbounded.onLook = [&](const char* reason) {
			lastVerdict = reason ? reason : "";
			if (++looks == c.cancelAt)
				cancel = true;
		};
		std::string error;
		try
		{
			OutsideTableText::check(c.text.data(), static_cast<int>(c.text.size()), "level", "level",
				lua::LuaState::CHUNK_SOURCE_ONLY, unbounded);
		}
		catch (const lua::LuaException& e)
		{
			error = e.getMessage().format().c_str();
		}
		EXPECT_NE(std::string::npos, error.find("level check cancelled")) << error;
		EXPECT_EQ("level check cancelled", lastVerdict);
		EXPECT_EQ(c.cancelAt + 1, looks);
	}
}

// The download speaks plain HTTP only: a query base or a level address of any other
// scheme fails the load before anything is sent, rather than going out unencrypted.
// An address without a scheme is http's.
TEST_F(LevelLoadingTest, OnlyPlainHttpIsFetched)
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
	};
	const Case cases[] = {
		{"http", "http://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", 3, {"/query", "/level.lua"}},
		{"http in capitals", "HTTP://" + hostPort + "/query?", "Http://" + hostPort + "/level.lua", 3,
			{"/query", "/level.lua"}},
		{"https query", "https://" + hostPort + "/query?", "http://" + hostPort + "/level.lua", -1, {}},
		{"https level", "http://" + hostPort + "/query?", "https://" + hostPort + "/level.lua", -1, {"/query"}},
		{"ftp level", "http://" + hostPort + "/query?", "ftp://" + hostPort + "/level.lua", -1, {"/query"}},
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
		EXPECT_EQ(c.status, finalStatus().status);
		EXPECT_EQ(c.asked, pathsSince(before));
	}
}


// A failure on the load's thread that is not one of the game's own exceptions still
// ends the load, with status -1 and a message, rather than leaving the scripts
// polling status 0. Keeping aside a saved copy that fails its check is one call on
// that thread that a test can make throw.
namespace
{

int throwBadAlloc(const char*, const char*)
{
	throw std::bad_alloc();
}

int throwRuntimeError(const char*, const char*)
{
	throw std::runtime_error("no room for the name");
}

int throwNumber(const char*, const char*)
{
	throw 7;
}

} // namespace

TEST_F(LevelLoadingTest, AnyFailureOnTheLoadsThreadEndsTheLoad)
{
	struct Case
	{
		int (*call)(const char* from, const char* to);
		const char* message;
	};
	const Case cases[] = {
		{&throwBadAlloc, "Loading level failed: std::bad_alloc\n"},
		{&throwRuntimeError, "Loading level failed: no room for the name\n"},
		{&throwNumber, "Loading level failed: unknown exception\n"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.message);
		destroyHost();
		KeepAside::Calls calls = KeepAside::SYSTEM_CALLS;
		calls.link = c.call;
		calls.renameNoReplace = c.call;
		calls.rename = c.call;
		makeHost(KeepAside(calls));
		folder.write("docs/day.level.lua", cipher("this is no level"));

		DebugCapture debug;
		run("loadLevelFile('levels/none', 'day')");
		EXPECT_EQ(-1, finalStatus().status);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find(c.message)) << printed;
	}
}
