// The script host's encrypted files: the player's tables in the documents folder
// (save key, source only, atomic, never plain) and the data scripts of the data
// folder (content key, source or precompiled).
#include "support/GameFixture.h"

#include <support/RegisterTower.h>
#include <support/StdHashNumbers.h>

#include <io/ByteArrayOutputStream.h>
#include <lua.hpp>

#include <cstdio>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using gametest::precompiled;

namespace
{

class GameLuaFilesTest : public gametest::HostFixture
{
};

} // namespace

TEST_F(GameLuaFilesTest, ThePlayersTablesTravelEncryptedThroughTheDocumentsFolder)
{
	makeHost();
	EXPECT_TRUE(isTrue("_G.next(settings) == nil and _G.next(highscores) == nil and _G.next(levelStarTable) == nil"));
	run("settings = {volume = 0.5, audioEnabled = true, uid = 'player one'}\n"
		"highscores = {level1 = 1200, names = {'a', 'b'}}\n"
		"levelStarTable = {level1 = {3000, 6000, 9000}}\n"
		"saveLuaFile('highscores.lua', 'highscores', true)\n"
		"saveLuaFile('levelStarLimits.lua', 'levelStarTable', true)\n");
	// The settings are saved by the host itself when it goes.
	destroyHost();

	for (const char* file : {"settings.lua", "highscores.lua", "levelStarLimits.lua"})
	{
		SCOPED_TRACE(file);
		const std::string stored = folder.read(std::string("docs/") + file);
		EXPECT_EQ(0u, stored.size() % 16);
		EXPECT_EQ(std::string::npos, stored.find("level1"));
		EXPECT_EQ(std::string::npos, stored.find("volume"));
		EXPECT_EQ("<does not decrypt>", gametest::decrypted(keys.contentKey, stored));
	}
	EXPECT_NE(std::string::npos, readDocument("settings.lua").find("player one"));

	makeHost();
	EXPECT_TRUE(isTrue("settings.volume == 0.5 and settings.audioEnabled == true and settings.uid == 'player one'"));
	EXPECT_TRUE(isTrue("highscores.level1 == 1200 and highscores.names[2] == 'b'"));
	EXPECT_TRUE(isTrue("levelStarTable.level1[3] == 9000"));
}

TEST_F(GameLuaFilesTest, AnUnreadableTableFileIsKeptAsideBeforeItIsWrittenOver)
{
	const lang::Array<unsigned char> otherKey = gametest::makeKey(9);
	const struct
	{
		const char* what;
		std::string stored;
	} cases[] = {
		{"not a whole number of blocks", "seventeen bytes!!"},
		{"another key", gametest::encrypted(otherKey, "volume = 0.25")},
		{"no Lua text", gametest::encrypted(keys.saveKey, "volume = = 1")},
		{"precompiled", gametest::encrypted(keys.saveKey, precompiled("volume = 0.25"))},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		folder.write("docs/settings.lua", c.stored);
		makeHost();
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		run("settings.volume = 0.75");
		destroyHost();

		EXPECT_EQ(c.stored, folder.read("docs/settings.lua.damaged"));
		EXPECT_EQ("volume = 0.75\n", readDocument("settings.lua"));
		std::remove(folder.file("docs/settings.lua.damaged").c_str());
	}

	// A second damaged file does not replace the first one kept.
	folder.write("docs/settings.lua.damaged", "first");
	folder.write("docs/settings.lua", "second damaged file");
	makeHost();
	EXPECT_EQ("first", folder.read("docs/settings.lua.damaged"));
	EXPECT_EQ("second damaged file", folder.read("docs/settings.lua.damaged-2"));
}

TEST_F(GameLuaFilesTest, ATableFileThatRunsAwayOrHoldsCodeIsRefusedAndKeptAside)
{
	const struct
	{
		const char* what;
		const char* text;
	} cases[] = {
		{"endless loop", "volume = 0.25 while true do end"},
		{"string bomb", "volume = 0.25 local s = 'x' while true do s = s .. s end"},
		{"table bomb", "volume = 0.25 t = {} for i = 1, 1e9 do t[i] = {i} end"},
		{"repeated string", "volume = 0.25 s = ('x'):rep(1e12)"},
		{"pattern matching", "volume = 0.25 s = ('a'):rep(40):match('(a*)*b')"},
		{"code in a table", "volume = 0.25 hooks = {onLoad = function() end}"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		writeDocument("settings.lua", c.text);
		makeHost();
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		destroyHost();
		EXPECT_EQ(c.text, gametest::decrypted(keys.saveKey, folder.read("docs/settings.lua.damaged")));
		std::remove(folder.file("docs/settings.lua.damaged").c_str());
	}
	// Each failure is reported as a damaged file is, with its reason.
	std::istringstream log(folder.read("docs/analytics.log"));
	std::vector<std::string> reports;
	for (std::string line; std::getline(log, line);)
	{
		if (line.find("\"event\":\"Load failed\"") != std::string::npos &&
			line.find("\"Filename\":\"settings.lua\"") != std::string::npos)
			reports.push_back(line);
	}
	ASSERT_EQ(std::size(cases), reports.size());
	// The fixture's budget of time is beyond reach: the loop runs out of instructions.
	// The message names the file.
	EXPECT_NE(std::string::npos, reports[0].find("settings.lua runs too many instructions")) << reports[0];
	EXPECT_NE(std::string::npos, reports.back().find("holds a function"));

	// What a table file may still do with its own strings.
	writeDocument("settings.lua", "uid = ('ab'):upper() .. ('x'):rep(2) .. ('%d'):format(7) .. ('abc'):sub(2, 2)");
	makeHost();
	EXPECT_TRUE(isTrue("settings.uid == 'ABxx7b'"));
}

// A table file the game could not keep is kept aside at the first start, and
// the settings the player makes then are saved at the exit and read at the next
// start.
TEST_F(GameLuaFilesTest, ATableFileTheGameCouldNotKeepIsKeptAsideAndTheExitSavesAfresh)
{
	const struct
	{
		const char* what;
		std::string text;
		const char* message;
	} cases[] = {
		// Read, a hundred bytes that would be sixty gigabytes of text when saved
		// again would make every later save fail.
		{"sixty gigabytes to save", "volume = 0.25 local s = ('x'):rep(1048576) scores = {} for i = 1, 60000 do scores[i] = s end",
			"settings.lua could not be saved again"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		writeDocument("settings.lua", c.text);
		makeHost();
		EXPECT_TRUE(isTrue("_G.next(settings) == nil"));
		run("settings.volume = 0.75");
		destroyHost();
		ASSERT_TRUE(folder.exists("docs/settings.lua.damaged"));
		EXPECT_EQ(c.text, gametest::decrypted(keys.saveKey, folder.read("docs/settings.lua.damaged")));
		EXPECT_NE(std::string::npos, folder.read("docs/analytics.log").find(c.message));
		EXPECT_EQ("volume = 0.75\n", readDocument("settings.lua"));

		makeHost();
		EXPECT_TRUE(isTrue("settings.volume == 0.75"));
		destroyHost();
		EXPECT_FALSE(folder.exists("docs/settings.lua.damaged-2"));
		std::remove(folder.file("docs/settings.lua.damaged").c_str());
		std::remove(folder.file("docs/analytics.log").c_str());
	}
}

// Tables keyed as games key their logs and records: saved by the scripts and
// by the exit, and read back whole at the next start. The larger ones are keys
// that Lua 5.1's stock hash crowds into shared chains, or numbers that the
// standard library's hash of a double puts into one bucket.
TEST_F(GameLuaFilesTest, TablesKeyedByTimestampsOrIdsAreSavedAndReadBack)
{
	const std::string oneBucket = "local xs = " + testsupport::luaList(testsupport::numbersOfOneStdBucket(40000)) + " ";
	const struct
	{
		const char* what;
		/** The key and the value of entry i, and what they need. */
		const char* key;
		const char* value;
		int count;
		const char* setup;
	} cases[] = {
		{"2,000 plays a minute apart", "1765432100 + 60 * i", "'play ' .. i", 2000, ""},
		{"5,000 plays ten seconds apart", "1765432100 + 10 * i", "'play ' .. i", 5000, ""},
		{"20,000 consecutive ids from 1e9", "1e9 + i", "'play ' .. i", 20000, ""},
		{"150,000 plays 11 seconds apart", "1765432100 + 11 * i", "i % 100", 150000, ""},
		{"60,000 plays 45 seconds apart", "1765432100 + 45 * i", "i % 100", 60000, ""},
		{"a grid of 256 by 256", "i % 256 * 65536 + (i - i % 256) / 256", "i", 65536, ""},
		{"34,000 paths after one 64-byte prefix", "p .. i .. '.lua'", "i", 34000,
			"local p = '/home/player/.local/share/zo/downloaded-levels/season-2026/pk-07/' "},
		{"40,000 numbers of one bucket of the standard hash", "xs[i + 1]", "i % 100", 40000, oneBucket.c_str()},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string n = std::to_string(c.count);
		makeHost();
		EXPECT_EQ("", runFailure(std::string(c.setup) + "local log = {} for i = 0, " + n + " - 1 do log[" + c.key +
			"] = " + c.value + " end\n"
			"settings.log = log highscores.log = log saveLuaFile('highscores.lua', 'highscores', true)"));
		destroyHost();

		makeHost();
		for (const char* table : {"settings", "highscores"})
		{
			SCOPED_TRACE(table);
			EXPECT_TRUE(isTrue(std::string("(function() ") + c.setup + "local n = 0 for k in _G.pairs(" + table +
				".log or {}) do n = n + 1 end local i = " + n + " - 1 return n == " + n + " and " + table + ".log[" +
				c.key + "] == " + c.value + " end)()"));
		}
		destroyHost();
		EXPECT_FALSE(folder.exists("docs/settings.lua.damaged"));
		EXPECT_FALSE(folder.exists("docs/highscores.lua.damaged"));
	}
}

TEST_F(GameLuaFilesTest, ATableAsLargeAsTheWriterWritesReadsBackWhole)
{
	const int limit = 4 << 20;
	const struct
	{
		const char* what;
		const char* build;
		const char* check;
	} cases[] = {
		{"scores", "for i = 1, 30000 do highscores['level' .. i] = {score = i * 7, name = 'player ' .. i, stars = {1, 2, 3}} end",
			"highscores.level30000 ~= nil and highscores.level30000.score == 210000 and "
			"highscores.level30000.name == 'player 30000'"},
		{"empty tables", "highscores.list = {} for i = 1, 400000 do highscores.list[i] = {} end",
			"highscores.list ~= nil and #highscores.list == 400000 and _G.next(highscores.list[400000]) == nil"},
		{"short strings", "highscores.names = {} for i = 1, 250000 do highscores.names[i] = 's' .. i end",
			"highscores.names ~= nil and #highscores.names == 250000 and highscores.names[250000] == 's250000'"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeHost();
		EXPECT_EQ("", runFailure(std::string("highscores = {} ") + c.build));
		io::ByteArrayOutputStream text;
		host->getTable("highscores").write(&text, 0, false);
		// Filled up to the writer's last byte with one more entry.
		const int padding = limit - text.size() - static_cast<int>(std::string("pad = \"\"\n").size());
		ASSERT_GT(padding, 0);
		EXPECT_EQ("", runFailure("highscores.pad = ('x'):rep(" + std::to_string(padding) +
								 ") saveLuaFile('highscores.lua', 'highscores', true)"));
		EXPECT_EQ(static_cast<size_t>(limit), readDocument("highscores.lua").size());
		destroyHost();

		makeHost();
		EXPECT_TRUE(isTrue(c.check));
		EXPECT_TRUE(isTrue("highscores.pad ~= nil and #highscores.pad == " + std::to_string(padding)));
		EXPECT_FALSE(folder.exists("docs/highscores.lua.damaged"));
		destroyHost();
		std::remove(folder.file("docs/highscores.lua").c_str());
	}
}

TEST_F(GameLuaFilesTest, PrecompiledScriptsRunFromTheDataFolderOnly)
{
	writeData("scripts/compiled.lua", precompiled("value = 42"));
	writeData("scripts/plain.lua", "value = 43");
	makeHost();
	host->loadLuaFile("scripts/compiled.lua", "compiled");
	host->loadLuaFile("scripts/plain.lua", "plain");
	EXPECT_TRUE(isTrue("compiled.value == 42 and plain.value == 43"));

	writeDocument("highscores.lua", precompiled("level1 = 5"));
	destroyHost();
	makeHost();
	EXPECT_TRUE(isTrue("_G.next(highscores) == nil"));
	EXPECT_TRUE(folder.exists("docs/highscores.lua.damaged"));
}

TEST_F(GameLuaFilesTest, DataScriptsLoadIntoANamedTableOrIntoTheHostTable)
{
	writeData("scripts/table.lua", "stars = {1, 2, 3}");
	writeData("scripts/globals.lua", "achievements = {first = {id = 'a1'}}");
	writeData("scripts/broken.lua", "stars = {");
	folder.write("data/data_iphone/scripts/otherkey.lua", gametest::encrypted(gametest::makeKey(5), "stars = {}"));
	makeHost();

	host->loadLuaFile("scripts/table.lua", "starTable");
	host->loadLuaFile("scripts/globals.lua", "");
	EXPECT_TRUE(isTrue("starTable.stars[3] == 3 and achievements.first.id == 'a1' and stars == nil"));

	// A file that fails keeps what the name held; nothing reaches the caller.
	for (const char* file : {"scripts/broken.lua", "scripts/otherkey.lua", "scripts/missing.lua"})
	{
		SCOPED_TRACE(file);
		EXPECT_NO_THROW(host->loadLuaFile(file, "starTable"));
		EXPECT_TRUE(isTrue("starTable.stars[3] == 3"));
	}
}

TEST_F(GameLuaFilesTest, SavingWritesNothingForANameWithoutATableAndKeepsTheOldFileOnFailure)
{
	writeDocument("highscores.lua", "level1 = 7\n");
	makeHost();
	run("saveLuaFile('nothing.lua', 'nothing', true)\n"
		"highscores = 5\n"
		"saveLuaFile('highscores.lua', 'highscores', true)");
	EXPECT_FALSE(folder.exists("docs/nothing.lua"));
	EXPECT_EQ("level1 = 7\n", readDocument("highscores.lua"));

	// A table that cannot be written fails the script's call and changes no file.
	EXPECT_NE("", runFailure("highscores = {}\nhighscores.self = highscores\n"
							 "saveLuaFile('highscores.lua', 'highscores', true)"));
	EXPECT_EQ("level1 = 7\n", readDocument("highscores.lua"));
	run("highscores = {}");
}

TEST_F(GameLuaFilesTest, DataFolderQueriesAndDirectoriesFollowThePlatform)
{
	writeData("scripts/present.lua", "x = 1");
	makeHost();
	EXPECT_TRUE(isTrue("checkForLuaFile('scripts/present.lua') == true"));
	EXPECT_TRUE(isTrue("checkForLuaFile('scripts/absent.lua') == false"));
	EXPECT_TRUE(isTrue("checkDirectory('scripts') == false and createDirectory('x') == nil"));
	EXPECT_EQ(0u, runFailure("saveLuaFile('a.lua', 5, true)").find("Excepted type STRING at stack position 2 but found NUMBER"));
}

TEST_F(GameLuaFilesTest, WhatTheGameSavesComesBackAtTheNextStartOrIsRefusedAtSaving)
{
	// Each table is built at run time, so that the builder's own text shares no
	// constant with what it builds (a -0 in it would turn its own 1/0 negative).
	const std::string values = "local one, zero = 1, 0 local inf, nz = one / zero, -zero\n";
	const auto towerWith = [](const char* bottom) {
		return testsupport::registerTower(bottom) + "made = {tower = top}";
	};
	const struct
	{
		const char* what;
		std::string build;
		bool readsBack;
	} cases[] = {
		{"infinities after a -0", "made = {list = {nz, inf, -inf}, keys = {nz, [-inf] = 'minus', [inf] = 'plus'}, a = nz, b = zero}",
			true},
		{"infinity deep in a constructor", towerWith("one / zero"), true},
		// The writer has no text for NaN.
		{"NaN deep in a constructor", towerWith("zero / zero"), false},
		// 64 bytes of which Lua 5.1 hashes every third: the 2nd and 3rd bytes make
		// 600 strings of one hash, which cost Lua itself only 180,000 comparisons.
		{"strings that share a hash",
			"local s = {} for a = 0, 24 do for b = 0, 23 do\n"
			"  s[#s + 1] = 'x' .. _G.string.char(65 + a, 65 + b) .. ('x'):rep(61) end end made = {strings = s}",
			true},
		// Distinct numbers up to the interpreter's last constant, with the
		// constants of true, false and nil that keyed entries take early on.
		{"the constant bound",
			"local special = {[true] = inf, [false] = -inf, f = function() end}\n"
			"local numbers = {} for i = 1, 262136 do numbers[i] = i + 0.5 end made = {all = {special, numbers}}",
			true},
	};
	const std::string deepEqual = "function deepEqual(a, b)\n"
		"  local data = {number = true, string = true, boolean = true, table = true}\n"
		"  if not data[_G.type(a)] then a = nil end\n"
		"  if not data[_G.type(b)] then b = nil end\n"
		"  if _G.type(a) ~= _G.type(b) then return false end\n"
		"  if _G.type(a) == 'number' then return a == b or (a ~= a and b ~= b) end\n"
		"  if _G.type(a) ~= 'table' then return a == b end\n"
		"  for k, v in _G.pairs(a) do if not deepEqual(v, b[k]) then return false end end\n"
		"  for k, v in _G.pairs(b) do if not deepEqual(a[k], v) then return false end end\n"
		"  return true\n"
		"end\n";
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		writeDocument("levelStarLimits.lua", "old = 1\n");
		makeHost();
		EXPECT_EQ("", runFailure(values + c.build + "\nlevelStarTable = made"));
		const std::string failure = runFailure("saveLuaFile('levelStarLimits.lua', 'levelStarTable', true)");
		destroyHost();

		makeHost();
		if (c.readsBack)
		{
			EXPECT_EQ("", failure);
			EXPECT_EQ("", runFailure(deepEqual + values + c.build));
			EXPECT_TRUE(isTrue("deepEqual(levelStarTable, made)"));
		}
		else
		{
			EXPECT_NE(std::string::npos, failure.find("Not saving levelStarLimits.lua")) << failure;
			EXPECT_EQ("old = 1\n", readDocument("levelStarLimits.lua"));
			EXPECT_TRUE(isTrue("levelStarTable.old == 1"));
		}
		EXPECT_FALSE(folder.exists("docs/levelStarLimits.lua.damaged"));
		destroyHost();
		std::remove(folder.file("docs/levelStarLimits.lua.damaged").c_str());
	}
}

// The save runs the next start's own read of the file, under the budgets of the
// player's files: what they refuse is not saved, even where the defaults would
// take it, and what is saved costs the save the budget's looks that it costs the
// read.
TEST_F(GameLuaFilesTest, TheSaveReadsAsTheNextStartDoesUnderThePlayersFilesBudgets)
{
	// Far fewer instructions than the defaults give, whatever the text's size.
	fileLimits.maxInstructions = 5000;
	fileLimits.instructionsPerByte = 0;
	const std::shared_ptr<int> looks = std::make_shared<int>(0);
	fileLimits.onLook = [looks](const char*) { ++*looks; };
	const struct
	{
		const char* what;
		int entries;
		bool saved;
	} cases[] = {
		{"within the player's budget", 2000, true},
		// About one instruction an entry: twice the budget, a sliver of the defaults'.
		{"over the player's budget, within the defaults", 10000, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string entries = std::to_string(c.entries);
		writeDocument("levelStarLimits.lua", "old = 1\n");
		makeHost();
		run("levelStarTable = {list = {}} for i = 1, " + entries + " do levelStarTable.list[i] = i + 0.5 end");
		*looks = 0;
		const std::string failure = runFailure("saveLuaFile('levelStarLimits.lua', 'levelStarTable', true)");
		const int savingLooks = *looks;
		destroyHost();

		// The next start reads that file alone.
		std::remove(folder.file("docs/settings.lua").c_str());
		*looks = 0;
		makeHost();
		const int readingLooks = *looks;
		// Nothing the game saved is refused by the start that reads it.
		EXPECT_FALSE(folder.exists("docs/levelStarLimits.lua.damaged"));
		if (c.saved)
		{
			EXPECT_EQ("", failure);
			EXPECT_TRUE(isTrue("#levelStarTable.list == " + entries + " and levelStarTable.list[" + entries +
				"] == " + entries + " + 0.5"));
			EXPECT_LT(0, savingLooks);
			EXPECT_EQ(readingLooks, savingLooks);
		}
		else
		{
			EXPECT_NE(std::string::npos, failure.find("Not saving levelStarLimits.lua")) << failure;
			EXPECT_NE(std::string::npos, failure.find("runs too many instructions")) << failure;
			EXPECT_TRUE(isTrue("levelStarTable.old == 1"));
			ASSERT_TRUE(folder.exists("docs/levelStarLimits.lua"));
			EXPECT_EQ("old = 1\n", readDocument("levelStarLimits.lua"));
		}
		destroyHost();
		std::remove(folder.file("docs/levelStarLimits.lua.damaged").c_str());
	}
}
