// Levels whose keys or strings would share Lua's hash chains at some size the
// scripts can take them to, against levels keyed as games key theirs: the first
// are refused by the check on the load's thread, the second reach the scripts
// and take their additions.
#include "support/HashShapes.h"
#include "support/LevelLoadFixture.h"

#include <OutsideTableText.h>

namespace
{

class LevelHashChainsTest : public gametest::LevelLoadFixture
{
};

using gametest::DebugCapture;

const char* const s_world = "theme = 'meadow'\nworld = {a = {name = 'a', x = 1}}\n";

} // namespace

TEST_F(LevelHashChainsTest, KeysOrStringsMadeToShareAChainAtAnySizeAreRefusedOnTheLoadsThread)
{
	using gametest::constructorKeys;
	// Each is made in one constructor, with room for all its keys: at that size
	// they spread, and the text runs quickly.
	const struct
	{
		const char* what;
		std::string text;
	} cases[] = {
		// Copied key by key, the table passes through 2^16 slots with all of them in one chain.
		{"65,537 numbers of one chain at 2^16 slots", constructorKeys("counts", "2^52", "65535", 65537)},
		// Two deletions and a key added are enough to rebuild the table at 2^15 slots.
		{"32,769 numbers of one chain at 2^15 slots", constructorKeys("counts", "2^52", "32767", 32769)},
		// One key added moves 2..98,305 to the array part, and leaves the rest 2^16 slots.
		{"numbers of one chain once the keys beside them go to the array part",
			constructorKeys("counts", "2^52", "65535", 32768, gametest::runOfKeys(2, 98305))},
		// Whole hashes all differ; the low 17 bits agree. The comment gives the
		// text a budget that its own reading (which pays for the bucket) stays within.
		{"16,384 strings of one string table bucket",
			"--" + std::string(3 << 20, '-') + "\nnames = {} local t = names\n" +
				gametest::stringList(gametest::stringsOfOneBucket(16384, 12, 17))},
	};
	int day = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		serveLevel(s_world + c.text);
		DebugCapture debug;
		run("loadLevelFile('levels/none', 'day" + std::to_string(++day) + "')");
		EXPECT_EQ(-1, finalStatus().status);
		EXPECT_NE(std::string::npos, debug.text().find("/level.lua: too many of its keys or strings share a hash"));
		EXPECT_EQ(-1.f, loadedX());
	}
}

TEST_F(LevelHashChainsTest, LevelsKeyedAsGamesKeyTheirTablesLoadAndTakeTheScriptsAdditions)
{
	using gametest::randomKeys;
	using gametest::steppedKeys;
	const struct
	{
		const char* what;
		std::string fill;
		int count;
	} cases[] = {
		{"10,000 timestamps a minute apart", steppedKeys("1765432100", "60", 10000), 10000},
		{"20,000 consecutive ids from 1e9", steppedKeys("1e9", "1", 20000), 20000},
		{"a grid of 100 by 200", "for x = 0, 99 do for y = 0, 199 do t[x * 1000 + y] = y end end", 20000},
		{"20,000 tenths", steppedKeys("0", "0.1", 20000), 20000},
		{"20,000 negative integers", steppedKeys("-1", "-1", 20000), 20000},
		{"20,000 random numbers", randomKeys("x / 2147.483647", 20000), 20000},
		{"20,000 names", "for i = 1, 20000 do t[('block%06d'):format(i)] = i end", 20000},
	};
	int day = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		serveLevel(std::string(s_world) + "counts = {} local t = counts\n" + c.fill);
		run("loadLevelFile('levels/none', 'day" + std::to_string(++day) + "')");
		ASSERT_EQ(3, finalStatus().status);
		EXPECT_EQ(1.f, loadedX());
		// Two entries go, a shot's key comes and goes, and the rest is walked.
		EXPECT_TRUE(isTrue("(function() local t = loadedObjects.counts local gone = 0\n"
			"for k in _G.pairs(t) do if gone < 2 then t[k] = nil gone = gone + 1 end end\n"
			"t.shots = 1 t.shots = nil local n = 0 for k in _G.pairs(t) do n = n + 1 end\n"
			"return n == " + std::to_string(c.count - 2) + " end)()"));
	}
}
