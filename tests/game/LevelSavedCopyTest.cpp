// The player's saved copy of a level in the documents folder: the name it is
// saved under, and a copy that fails its check kept aside for the download.
#include "support/GameFixture.h"
#include "support/LevelLoadFixture.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

using gametest::DebugCapture;

namespace
{

class LevelSavedCopyTest : public gametest::LevelLoadFixture
{
protected:
	/** Loads the level whose copy is stored: the load fails with the message, and the copy stays as it was. */
	void expectTheCopyStays(const std::string& stored, const char* message)
	{
		DebugCapture debug;
		run("loadLevelFile('levels/none', 'day')");
		EXPECT_EQ(-1, finalStatus().status);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find(message)) << printed;
		EXPECT_FALSE(folder.exists("docs/day.level.lua.damaged"));
		EXPECT_EQ(stored, folder.read("docs/day.level.lua"));
	}
};

} // namespace

TEST_F(LevelSavedCopyTest, ASavedCopyThatFailsItsCheckIsKeptAside)
{
	const struct
	{
		const char* what;
		std::string stored;
	} cases[] = {
		{"endless", cipher("world = {a = {x = 2}} while true do end")},
		// The check's own memory, not the game's: a refused level, never the game's failure.
		{"beyond the memory budget", cipher("world = {a = {x = 2}} local s = 'x' while true do s = s .. s end")},
		{"code in its tables", cipher("world = {a = {x = 2, hit = function() end}}")},
		{"no Lua text", cipher("world = {a = {x = 2}")},
		{"damaged", "not a whole number of blocks"},
		{"larger than a level may be", std::string((4 << 20) + 1, 'x')},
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
		playOneStep();
		EXPECT_EQ(c.stored, folder.read("docs/day.level.lua.damaged"));
		EXPECT_EQ(cipher("world = {a = {x = 3}}"), folder.read("docs/day.level.lua"));
		std::remove(folder.file("docs/day.level.lua.damaged").c_str());
	}
}

// The machine running out of memory in the middle of the check is no fault of
// the copy's: the load fails with that reason, and the copy stays for the next.
TEST_F(LevelSavedCopyTest, AFailureOfTheMachineInsideTheCheckKeepsTheCopy)
{
	destroyHost();
	// The first look reads the text; the next ones fall in its run and in the walk over its tables.
	int looks = 0;
	levelLimits.onLook = [&looks](const char*) {
		if (++looks > 1)
			throw std::bad_alloc();
	};
	makeHost();
	const std::string stored = cipher("world = {a = {x = 2}} for i = 1, 100 do world['b' .. i] = {x = i} end");
	folder.write("docs/day.level.lua", stored);
	expectTheCopyStays(stored, "Loading level failed: std::bad_alloc");
}

// An interpreter for the check that cannot be made (here the budget leaves no
// room for one) is the machine's failure too: the copy stays where it is.
TEST_F(LevelSavedCopyTest, ACopyNoInterpreterCouldBeMadeToCheckStays)
{
	destroyHost();
	levelLimits.maxMemory = 1;
	levelLimits.memoryPerByte = 0;
	makeHost();
	const std::string stored = cipher("world = {a = {x = 2}}");
	folder.write("docs/day.level.lua", stored);
	serveLevel("world = {a = {x = 3}}");
	expectTheCopyStays(stored, "Failed to initialized Lua interpreter");
}

// A copy that is there but cannot be read (a folder in its place) is no missing copy:
// the debug output says why the server is asked, and the copy stays where it is.
TEST_F(LevelSavedCopyTest, ACopyThatCannotBeReadIsToldAndStays)
{
	std::filesystem::create_directories(folder.file("docs/day.level.lua"));
	serveLevel("world = {a = {x = 3}}");
	DebugCapture debug;
	run("loadLevelFile('levels/none', 'day')");
	EXPECT_EQ(3, finalStatus().status);
	EXPECT_EQ(3.f, loadedX());
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("The saved copy day.level.lua cannot be read: Failed to open ")) << printed;
	EXPECT_TRUE(std::filesystem::is_directory(folder.file("docs/day.level.lua")));
}

TEST_F(LevelSavedCopyTest, ADateNeverNamesOneOfThePlayersOwnFiles)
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
		playOneStep();
		// The copy has a name of its own, and serves the next load of the date.
		run(std::string("loadLevelFile('levels/none', '") + date + "')");
		EXPECT_EQ(2, finalStatus().status);
		EXPECT_EQ("the player's own file", folder.read(file));
		EXPECT_FALSE(folder.exists(file + ".damaged"));
	}
}

TEST_F(LevelSavedCopyTest, AQueryThatCannotBeMadeFailsOnlyOnceTheCopyFailed)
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
