// A level from outside (the player's saved copy, or the server's level saved as
// that copy) is marked in the documents folder from its build to its first
// steps: a run that ends in between leaves the mark, and the next start keeps
// the copy aside and plays on. A level that ends any other way leaves none.
#include "support/DebugCapture.h"
#include "support/FailingCalls.h"
#include "support/LevelLoadFixture.h"
#include "support/WorldFixture.h"

#include <KeepAside.h>
#include <LevelBuildMark.h>

#include <lang/Exception.h>
#include <lang/OutOfMemoryException.h>
#include <lua/LuaMemoryBudget.h>
#include <support/LoopbackHttpServer.h>
#include <support/ProgramRun.h>

#include <lua.hpp>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

using gametest::DebugCapture;

namespace
{

// One fixed step of the world a frame.
const float STEP = 1.f / 30.f;
const int GUARDED_STEPS = LevelBuildMark::GUARDED_STEPS;
const std::string MARK = std::string("docs/") + LevelBuildMark::FILE_NAME;
const char* const LEVEL = "world = {a = {x = 2, y = 1}, b = {x = 4, y = 1}, c = {x = 6, y = 1}}";
const char* const SERVED_LEVEL = "world = {a = {x = 3, y = 1}, b = {x = 5, y = 1}}";

/** What the level's build tells the parent halfway, before it waits to be killed. */
struct BuildHalfway
{
	int fd;

	void tell()
	{
		const char byte = 'b';
		if (write(fd, &byte, 1) == 1)
		{
			for (;;)
				pause();
		}
	}
};

/** Whether the child wrote its byte; false when it ended without. */
bool hears(int fd)
{
	pollfd p = {fd, POLLIN, 0};
	char byte = 0;
	// The guard only turns a child that hangs into a failure: the build takes a fraction of a second.
	return poll(&p, 1, 60 * 1000) == 1 && read(fd, &byte, 1) == 1;
}

/**
 * Starts of the game on one documents folder, each a host with what its world
 * needs and the scripts' "build" of the loaded level, and a level server. The
 * game's interpreter runs under a memory budget the test may lower.
 */
class LevelBuildMarkTest : public gametest::LevelHostFixture
{
protected:
	lua::LuaMemoryBudget memory{SIZE_MAX};
	std::unique_ptr<testsupport::LoopbackHttpServer> server;

	LevelBuildMarkTest()
	{
		lua = new lua::LuaState(lua::LuaMemoryBudget::allocate, &memory);
		writeData("levels/shipped.lua", "world = {a = {x = 1, y = 1}}");
		// What loadLevel reads first, as WORLD_SCRIPTS has it.
		writeData("blocks.lua", "damageFactors = {[''] = {damageMultiplier = {}, velocityMultiplier = {}}}");
	}

	~LevelBuildMarkTest() override
	{
		memory.limit = SIZE_MAX;
		// The host first: its downloads may still talk to the server. The
		// interpreter allocates through memory, so it goes before it.
		destroyHost();
		if (server)
			server->stop();
		resources = nullptr;
		app.reset();
		lua = nullptr;
	}

	/**
	 * A start of the game: a new host, which moves the player's files aside with
	 * keepAside, whose "build" makes a box of each object of loadedObjects.
	 */
	void start(const KeepAside& keepAside = KeepAside())
	{
		makeHost(keepAside);
		run(gametest::WORLD_SCRIPTS);
		run("steps = 0\n"
			"function removeBlocks() steps = steps + 1 end\n"
			"function build()\n"
			"  objects.world = {}\n"
			"  local built = 0\n"
			"  for name, e in _G.pairs(loadedObjects.world) do\n"
			"    createBox(name, '', e.x, e.y, 1, 1, 1, 0.5, 0, true, false, 1)\n"
			"    built = built + 1\n"
			"    if built == pauseAfter then builtThisFar() end\n"
			"  end\n"
			"end\n");
	}

	/** The server (made at the first call) answers every query with the level. */
	void serve(const std::string& text)
	{
		if (!server)
			server.reset(new testsupport::LoopbackHttpServer);
		serveLevel(*server, text);
	}

	/** "loadLevelFile" of the level, and the status its load ended with. */
	int loadFile(const std::string& path, const std::string& date)
	{
		run("loadLevelFile('" + path + "', '" + date + "')");
		return finalStatus().status;
	}

	/** n frames of a step each. */
	void frames(int n)
	{
		for (int i = 0; i < n; ++i)
			host->update(STEP);
	}

	int steps()
	{
		run("result = steps");
		return static_cast<int>(host->getNumber("result"));
	}

	/** What the mark says, or "none" when there is none. */
	std::string mark() const { return folder.exists(MARK) ? folder.read(MARK) : "none"; }

	/** The game's interpreter's memory in use once its garbage is collected. */
	size_t collected()
	{
		lua_gc(lua->lua(), LUA_GCCOLLECT, 0);
		return memory.used;
	}
};

} // namespace

TEST_F(LevelBuildMarkTest, ACopyWhoseBuildEndedTheProgramIsKeptAsideAndTheNextStartPlaysOn)
{
	const std::string stored = cipher(LEVEL);
	folder.write("docs/day.level.lua", stored);

	int ready[2];
	ASSERT_EQ(0, pipe2(ready, O_CLOEXEC));
	const pid_t child = fork();
	if (child == 0)
	{
		// The first start: the saved copy serves the load, and the program is
		// killed halfway through its build, as a level that crashes it would.
		close(ready[0]);
		try
		{
			start();
			BuildHalfway halfway{ready[1]};
			host->registerMethod("builtThisFar", &halfway, &BuildHalfway::tell);
			if (loadFile("levels/none", "day") == 2)
				run("pauseAfter = 2 loadLevel('x') build()");
		}
		catch (...)
		{
		}
		_exit(1);
	}
	close(ready[1]);
	ASSERT_GT(child, 0);
	const bool halfway = hears(ready[0]);
	close(ready[0]);
	kill(child, SIGKILL);
	const int ended = testsupport::waitForProgram(child, 60);
	ASSERT_TRUE(halfway) << "the child ended with status " << ended << " before its build was halfway";
	EXPECT_EQ(128 + SIGKILL, ended);
	// What the crash left behind: the copy, its mark, and no settings.
	EXPECT_EQ(stored, folder.read("docs/day.level.lua"));
	EXPECT_EQ("day.level.lua", mark());
	EXPECT_FALSE(folder.exists("docs/settings.lua"));

	DebugCapture debug;
	start();
	const std::string said = debug.text();
	EXPECT_NE(std::string::npos, said.find("day.level.lua ended the program while it was being built")) << said;
	EXPECT_FALSE(folder.exists("docs/day.level.lua"));
	EXPECT_EQ(stored, folder.read("docs/day.level.lua.damaged"));
	EXPECT_EQ("none", mark());

	// The game plays on: the date's level comes from the server, and runs its frames.
	serve(SERVED_LEVEL);
	EXPECT_EQ(3, loadFile("levels/none", "day"));
	EXPECT_EQ(3.f, loadedX());
	run("build() setPhysicsEnabled(true)");
	frames(GUARDED_STEPS);
	EXPECT_EQ(GUARDED_STEPS, steps());
	EXPECT_EQ("none", mark());
	EXPECT_EQ(cipher(SERVED_LEVEL), folder.read("docs/day.level.lua"));
	EXPECT_EQ(stored, folder.read("docs/day.level.lua.damaged"));
}

TEST_F(LevelBuildMarkTest, ALevelFromOutsideIsMarkedFromItsBuildToItsFirstSteps)
{
	const struct
	{
		const char* what;
		const char* path;
		const char* date;
		int status;
		std::string mark;
	} cases[] = {
		{"the player's saved copy", "levels/none", "day", 2, "day.level.lua"},
		{"a level the server sent", "levels/none", "night", 3, "night.level.lua"},
		// The game's own levels need no mark, a copy of the date there or not.
		{"a level shipped in the data folder", "levels/shipped", "day", 1, "none"},
	};
	start();
	serve(SERVED_LEVEL);
	folder.write("docs/day.level.lua", cipher(LEVEL));
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.status, loadFile(c.path, c.date));
		// Loaded, the level is not being built yet.
		EXPECT_EQ("none", mark());
		run("loadLevel('x')");
		EXPECT_EQ(c.mark, mark());
		run("build() setPhysicsEnabled(true)");
		const int before = steps();
		frames(GUARDED_STEPS - 1);
		EXPECT_EQ(c.mark, mark());
		frames(1);
		EXPECT_EQ(before + GUARDED_STEPS, steps());
		EXPECT_EQ("none", mark());
		frames(GUARDED_STEPS);
		EXPECT_EQ("none", mark());
		run("setPhysicsEnabled(false)");
	}
}

TEST_F(LevelBuildMarkTest, ALevelThatEndsWithoutEndingTheProgramLeavesNoMark)
{
	// A level larger than the room the game's interpreter is given for its copy.
	const std::string large = "world = {} for i = 1, 20000 do world['b' .. i] = {x = i, y = 1} end";
	const struct
	{
		const char* what;
		std::function<void()> ending;
		std::string mark;
	} cases[] = {
		{"the game ends before its first steps", [&] { destroyHost(); }, "none"},
		{"a script error ends the game", [&] {
			 run("function update() _G.error('broken') end");
			 EXPECT_THROW(host->update(STEP), lang::Exception);
			 destroyHost();
		 }, "none"},
		{"a shipped level takes its place", [&] {
			 EXPECT_EQ(1, loadFile("levels/shipped", ""));
			 run("loadLevel('x') build()");
		 }, "none"},
		{"no level takes its place", [&] {
			 run("levelURLbase = 'http://127.0.0.1:1/?'");
			 EXPECT_EQ(-1, loadFile("levels/none", "gone"));
			 run("loadLevel('x')");
		 }, "none"},
		{"the game's memory runs out while it copies the next level", [&] {
			 folder.write("docs/large.level.lua", cipher(large));
			 EXPECT_EQ(2, loadFile("levels/none", "large"));
			 run("function update() loadLevel('x') end");
			 memory.limit = collected() + 256 * 1024;
			 EXPECT_THROW(host->update(STEP), lang::OutOfMemoryException) << "the copy was made";
			 memory.limit = SIZE_MAX;
		 }, "none"},
		{"another level from outside takes its place", [&] {
			 EXPECT_EQ(3, loadFile("levels/none", "night"));
			 run("loadLevel('x') build()");
		 }, "night.level.lua"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		start();
		serve(SERVED_LEVEL);
		folder.write("docs/day.level.lua", cipher(LEVEL));
		ASSERT_EQ(2, loadFile("levels/none", "day"));
		run("loadLevel('x') build() setPhysicsEnabled(true)");
		frames(1);
		ASSERT_EQ("day.level.lua", mark());
		c.ending();
		EXPECT_EQ(c.mark, mark());
		destroyHost();
		EXPECT_EQ("none", mark());
		std::remove(folder.file("docs/night.level.lua").c_str());
	}
}

// A level from outside that a new load replaced before loadLevel took it was
// never built.
TEST_F(LevelBuildMarkTest, ALevelReplacedBeforeLoadLevelTookItIsNeverMarked)
{
	start();
	folder.write("docs/day.level.lua", cipher(LEVEL));
	EXPECT_EQ(2, loadFile("levels/none", "day"));
	EXPECT_EQ(1, loadFile("levels/shipped", ""));
	run("loadLevel('x') build() setPhysicsEnabled(true)");
	EXPECT_TRUE(isTrue("loadedObjects.world.a.x == 1"));
	EXPECT_EQ("none", mark());
	frames(1);
	EXPECT_EQ("none", mark());
}

// A level from outside that the scripts replace before the world made a step with it
// did not build (the scripts gave up on it): its copy goes, so that the next load of
// its day asks the server again. One the world stepped with keeps its copy, and so
// does one whose game ended in order before its first step.
TEST_F(LevelBuildMarkTest, ALevelReplacedBeforeItsFirstStepLosesItsCopy)
{
	const auto played = [&] {
		run("build() setPhysicsEnabled(true)");
		frames(1);
		run("setPhysicsEnabled(false)");
	};
	const struct
	{
		const char* what;
		const char* date;
		int status;
		std::function<void()> then;
		bool kept;
	} cases[] = {
		{"the server's, replaced by another load", "night", 3, [&] { loadFile("levels/shipped", ""); }, false},
		{"the saved copy, replaced by another load", "day", 2, [&] { loadFile("levels/shipped", ""); }, false},
		{"the saved copy, replaced by loadLevel", "day", 2, [&] { run("loadLevel('x')"); }, false},
		{"the server's, played, then replaced", "night", 3, [&] { played(); loadFile("levels/shipped", ""); }, true},
		{"the saved copy, played, then replaced", "day", 2, [&] { played(); run("loadLevel('x')"); }, true},
		{"the server's, the game ending before a step", "night", 3, [&] { destroyHost(); }, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		start();
		serve(SERVED_LEVEL);
		folder.write("docs/day.level.lua", cipher(LEVEL));
		ASSERT_EQ(c.status, loadFile("levels/none", c.date));
		run("loadLevel('x')");
		const std::string copy = std::string("docs/") + c.date + ".level.lua";
		ASSERT_TRUE(folder.exists(copy));
		c.then();
		EXPECT_EQ(c.kept, folder.exists(copy));
		EXPECT_FALSE(folder.exists(copy + ".damaged"));
		destroyHost();
		std::remove(folder.file("docs/night.level.lua").c_str());
	}
}

// Only a mark that names a saved copy there sends a file aside; whatever else a
// mark says, or a mark that cannot be read, goes, and the start goes on.
TEST_F(LevelBuildMarkTest, AStartKeepsAsideOnlyTheSavedCopyAMarkNames)
{
	const std::string stored = cipher(LEVEL);
	const struct
	{
		const char* what;
		std::string mark;
		bool keptAside;
	} cases[] = {
		{"a saved copy that is there", "day.level.lua", true},
		{"a saved copy that is gone", "gone.level.lua", false},
		{"one of the player's files", "settings.lua", false},
		{"a file outside the folder", "../day.level.lua", false},
		{"nothing", "", false},
		{"more than a name", std::string(300, 'a') + ".level.lua", false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("docs/day.level.lua", stored);
		folder.write("day.level.lua", stored);
		writeDocument("settings.lua", "volume = 0.5\n");
		folder.write(MARK, c.mark);
		start();
		EXPECT_EQ("none", mark());
		EXPECT_EQ(c.keptAside, !folder.exists("docs/day.level.lua"));
		EXPECT_EQ(c.keptAside, folder.exists("docs/day.level.lua.damaged"));
		EXPECT_TRUE(isTrue("settings.volume == 0.5"));
		EXPECT_FALSE(folder.exists("docs/settings.lua.damaged"));
		EXPECT_EQ(stored, folder.read("day.level.lua"));
		destroyHost();
		std::remove(folder.file("docs/day.level.lua.damaged").c_str());
	}

	// A mark that can neither be read nor removed (a folder in its place) stops
	// nothing: the copy is read and built, unmarked.
	ASSERT_EQ(0, mkdir(folder.file(MARK).c_str(), 0700));
	folder.write("docs/day.level.lua", stored);
	start();
	EXPECT_EQ(2, loadFile("levels/none", "day"));
	run("loadLevel('x') build() setPhysicsEnabled(true)");
	EXPECT_TRUE(isTrue("objects.world.a ~= nil"));
	frames(GUARDED_STEPS);
	EXPECT_EQ(GUARDED_STEPS, steps());
	EXPECT_EQ(stored, folder.read("docs/day.level.lua"));
}

// The line of a file kept aside says why it went: a copy whose build ended the
// program reads well, and is told as what it did; a file whose bytes are at fault
// is told as unreadable. So does the line of a file that could not be moved aside.
TEST_F(LevelBuildMarkTest, AFileKeptAsideIsToldAsWhatMadeItGo)
{
	const std::string copy = folder.file("docs/day.level.lua");
	const std::string settings = folder.file("docs/settings.lua");
	const struct
	{
		const char* what;
		std::function<void()> leave;
		std::string kept;
		std::string notKept;
		bool unreadable;
	} cases[] = {
		{"a copy whose build ended the program", [&] { folder.write(MARK, "day.level.lua"); },
			"Kept " + copy + ", which ended the program while it was being built, as " + copy + ".damaged\n",
			"Could not keep " + copy + ", which ended the program while it was being built, aside\n", false},
		{"a copy that does not decrypt", [&] { folder.write("docs/day.level.lua", "not a whole number of blocks"); },
			"Kept unreadable " + copy + " as " + copy + ".damaged\n", "Could not keep unreadable " + copy + " aside\n",
			true},
		{"settings that do not decrypt", [&] { folder.write("docs/settings.lua", "not a whole number of blocks"); },
			"Kept unreadable " + settings + " as " + settings + ".damaged\n",
			"Could not keep unreadable " + settings + " aside\n", true},
	};
	// Where no file can be moved: every link, rename and unlink refused.
	const KeepAside::Calls nothingMoves = {&gametest::pathsFail<EPERM>, &gametest::pathsFail<EPERM>,
		&gametest::pathsFail<EPERM>, &gametest::pathFails<EPERM>};
	for (const auto& c : cases)
	{
		for (const bool moves : {true, false})
		{
			SCOPED_TRACE(std::string(c.what) + (moves ? "" : ", where nothing moves"));
			folder.write("docs/day.level.lua", cipher(LEVEL));
			c.leave();
			DebugCapture debug;
			start(moves ? KeepAside() : KeepAside(nothingMoves));
			// The load reads the copy there, if it is still there.
			serve(SERVED_LEVEL);
			loadFile("levels/none", "day");
			const std::string said = debug.text();
			EXPECT_NE(std::string::npos, said.find(moves ? c.kept : c.notKept)) << said;
			EXPECT_EQ(c.unreadable, said.find("unreadable") != std::string::npos) << said;
			destroyHost();
			std::remove(folder.file("docs/day.level.lua.damaged").c_str());
			std::remove(folder.file("docs/settings.lua.damaged").c_str());
			std::remove(settings.c_str());
		}
	}
}
