// Cancelling a load or its check, the check on the load's own thread while the
// game goes on, and a load that ends at -1 on any failure on that thread.
#include "support/CheckRefusal.h"
#include "support/CollidingLiterals.h"
#include "support/GameFixture.h"
#include "support/LevelLoadFixture.h"
#include "support/ThrowingCalls.h"

#include <KeepAside.h>
#include <OutsideTableText.h>

#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <support/LoopbackHttpServer.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

using gametest::checkRefusal;
using gametest::collidingLevel;
using gametest::DebugCapture;
using testsupport::LoopbackHttpServer;

namespace
{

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

class LevelLoadCancelTest : public gametest::LevelLoadFixture
{
protected:
	std::unique_ptr<CheckWatch> watch;

	~LevelLoadCancelTest() override
	{
		// A check a failed test left held goes on, and ends with its load, which
		// must end before the watch it reports to goes.
		if (watch)
			watch->letGo();
		destroyHost();
	}

	/** A new host whose checks of levels from outside report to a new watch, which outlives the host. */
	CheckWatch& watchChecks(bool hold)
	{
		destroyHost();
		watch.reset(new CheckWatch(hold));
		levelLimits.onLook = watch->hook();
		makeHost();
		return *watch;
	}
};

} // namespace

TEST_F(LevelLoadCancelTest, ALaterLoadWinsOverAnOlderDownload)
{
	// The older download has its answer and its level; its check is held at its
	// first look, where no cancel reaches it, until the newer load has ended.
	CheckWatch& older = watchChecks(true);
	server.route("/old", LoopbackHttpServer::ok("url," + server.url("/old.lua") + ",today,T0,error,0"));
	server.route("/old.lua", LoopbackHttpServer::ok(cipher("world = {a = {x = 5}}")));
	run("levelURLbase = '" + server.url("/old?") + "' loadLevelFile('levels/none', 'old')");
	ASSERT_TRUE(older.waitFirstLook());
	serveLevel("world = {a = {x = 8}}");
	run("loadLevelFile('levels/none', 'new')");
	EXPECT_EQ(3, finalStatus().status);

	// Let go, the older check stops at its next look. Once its thread has ended,
	// the newer load stands as it was, and nothing of the older one is kept.
	older.letGo();
	host->joinLoads(true);
	EXPECT_NE(std::string::npos, older.lastVerdict().find("check cancelled")) << older.lastVerdict();
	const gametest::Status after = status();
	EXPECT_EQ(3, after.status);
	EXPECT_EQ("T1", after.today);
	EXPECT_EQ(8.f, loadedX());
	EXPECT_FALSE(folder.exists("docs/old.level.lua"));

	// A load from a file also wins over a download still waiting for its answer,
	// which its cancel ends.
	LoopbackHttpServer other;
	other.route("/hang", LoopbackHttpServer::silence());
	writeData("levels/one.lua", "world = {a = {x = 1}}");
	run("levelURLbase = '" + other.url("/hang?") + "' loadLevelFile('levels/none', 'old')");
	ASSERT_TRUE(other.waitForTargets(1));
	run("loadLevelFile('levels/one', 'x')");
	EXPECT_EQ(1, status().status);
	host->joinLoads(true);
	EXPECT_EQ(1, status().status);
	EXPECT_EQ(1.f, loadedX());
	destroyHost();
}

TEST_F(LevelLoadCancelTest, TheHostEndsPromptlyWhileADownloadHangs)
{
	server.route("/query", LoopbackHttpServer::silence());
	DebugCapture debug;
	run("levelURLbase = '" + server.url("/query?") + "' loadLevelFile('levels/none', 'day')");
	ASSERT_TRUE(server.waitForTargets(1));
	EXPECT_EQ(1u, server.targets().size());

	destroyHost();
	// The download was cancelled, not waited out to its deadline.
	const std::string said = debug.text();
	EXPECT_NE(std::string::npos, said.find("Loading level online failed: " + server.url("/query?")));
	EXPECT_NE(std::string::npos, said.find(": Download cancelled\n")) << said;
}

TEST_F(LevelLoadCancelTest, ASavedCopyIsCheckedWhileTheGameGoesOn)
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

TEST_F(LevelLoadCancelTest, ALaterLoadOrQuittingCutsTheCopysCheckShort)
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
	// twenty-five times between two looks at the budget, so that its instructions
	// last for minutes, under the fixture's budget of time, which no quit comes near.
	const std::string endless = cipher("local s = ('x'):rep(100000) while true do local t = s:upper() end");
	folder.write("docs/day.level.lua", endless);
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
		const std::string error = checkRefusal(c.text, "level", "level", lua::LuaState::CHUNK_SOURCE_ONLY, unbounded);
		EXPECT_NE(std::string::npos, error.find("level check cancelled")) << error;
		EXPECT_EQ("level check cancelled", lastVerdict);
		EXPECT_EQ(c.cancelAt + 1, looks);
	}
}

// A failure on the load's thread that is not one of the game's own exceptions still
// ends the load, with status -1 and a message, rather than leaving the scripts
// polling status 0. Keeping aside a saved copy that fails its check is one call on
// that thread that a test can make throw.
namespace
{

using gametest::throwBadAlloc;
using gametest::throwNumber;
using gametest::throwRuntimeError;

} // namespace

TEST_F(LevelLoadCancelTest, AnyFailureOnTheLoadsThreadEndsTheLoad)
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
