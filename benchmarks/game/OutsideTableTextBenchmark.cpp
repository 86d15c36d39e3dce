// Reading 4 MB of outside table text: the check (run, rebuild and walk, under its
// budgets) and the copy into the game's interpreter, for a level of ordinary
// records and for tables as the game's writer writes them at its limit; and
// saving a player's table and reading it back, for numbers made to share one
// bucket of the standard library's hash of a double beside random ones.
// The budgets are lifted so that what is measured is the work, not a refusal.

#include <OutsideTableText.h>
#include <game/support/PlainLevel.h>
#include <support/StdHashNumbers.h>

#include <io/ByteArrayOutputStream.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <benchmark/benchmark.h>

#include <climits>
#include <string>

namespace
{

const size_t s_bytes = 4 << 20;

// About what the demo's star limits and settings hold: well under a kilobyte.
const char* const s_demoTable = "for i = 1, 20 do t['level' .. i] = {i * 100, i * 200, i * 300} end t.volume = 0.5";
const char* const s_scoresTable =
	"for i = 1, 30000 do t['level' .. i] = {score = i * 7, name = 'player ' .. i, stars = {1, 2, 3}} end";
const char* const s_fewScoresTable =
	"for i = 1, 3000 do t['level' .. i] = {score = i * 7, name = 'player ' .. i, stars = {1, 2, 3}} end";

/** The table t that build makes in lua; filled to bytes of text with one more string when bytes is not 0. */
lua::LuaTable built(lua::LuaState* lua, const std::string& build, size_t bytes)
{
	const std::string code = "t = {} " + build;
	lua->compile(code.data(), static_cast<int>(code.size()), "build", &lua->globals());
	lua::LuaTable table = lua->globals().getTable("t");
	if (bytes == 0)
		return table;
	io::ByteArrayOutputStream out;
	table.write(&out, 0, false);
	const size_t padding = bytes - static_cast<size_t>(out.size()) - std::string("pad = \"\"\n").size();
	table.setString("pad", std::string(padding, 'x').c_str());
	return table;
}

/** The writer's text of the table that build makes, filled to bytes (when not 0) with one more string. */
std::string written(const std::string& build, size_t bytes = s_bytes)
{
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	lua::LuaTable table = built(lua, build, bytes);
	io::ByteArrayOutputStream full;
	table.write(&full, 0, false);
	return std::string(reinterpret_cast<const char*>(full.data()), static_cast<size_t>(full.size()));
}

/** A table file's check (writable back) for the writer's text, a level's for the plain level. */
lang::Ptr<OutsideTableText> checked(const char* text, int size, bool writable)
{
	OutsideTableText::Limits limits = writable ? OutsideTableText::Limits::writableBack() : OutsideTableText::Limits();
	limits.maxCpuMillis = INT_MAX;
	return new OutsideTableText(text, size, "dummy", "bench", lua::LuaState::CHUNK_SOURCE_ONLY, limits);
}

lang::Ptr<OutsideTableText> checked(const std::string& text, bool writable)
{
	return checked(text.data(), static_cast<int>(text.size()), writable);
}

void check(benchmark::State& state, const std::string& text, bool writable)
{
	try
	{
		for (auto _ : state)
			benchmark::DoNotOptimize(checked(text, writable).ptr());
		state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
	}
	catch (const lang::Exception& e)
	{
		state.SkipWithError(e.getMessage().format().c_str());
	}
}

void copy(benchmark::State& state, const std::string& text, bool writable)
{
	try
	{
		const lang::Ptr<OutsideTableText> data = checked(text, writable);
		for (auto _ : state)
		{
			lang::Ptr<lua::LuaState> lua = new lua::LuaState;
			lua::LuaTable table = data->copyTo(lua);
			benchmark::DoNotOptimize(&table);
		}
	}
	catch (const lang::Exception& e)
	{
		state.SkipWithError(e.getMessage().format().c_str());
	}
}

const std::string& level()
{
	static const std::string text = gametest::plainLevel(s_bytes);
	return text;
}

const std::string& scores()
{
	static const std::string text = written(s_scoresTable);
	return text;
}

const std::string& emptyTables()
{
	static const std::string text = written("t.list = {} for i = 1, 400000 do t.list[i] = {} end");
	return text;
}

// 20,000 small tables of four keys: numbers, or strings as most levels key theirs.
std::string smallTables(const char* entries)
{
	std::string text = "list = {\n";
	for (int i = 0; i < 20000; ++i)
		text += std::string("{") + entries + "},\n";
	return text + "}\n";
}

const std::string& smallNumberKeyed()
{
	static const std::string text = smallTables("[10] = 1, [20] = 1, [30] = 1, [40] = 1");
	return text;
}

const std::string& smallStringKeyed()
{
	static const std::string text = smallTables("a10 = 1, a20 = 1, a30 = 1, a40 = 1");
	return text;
}

// What saving a player's table costs on the main thread before it is encrypted:
// the writer's text alone, or the text and then the check the save runs on it
// (the next start's own).
void save(benchmark::State& state, const std::string& build, size_t bytes, bool checkedBack)
{
	try
	{
		lang::Ptr<lua::LuaState> lua = new lua::LuaState;
		lua::LuaTable table = built(lua, build, bytes);
		int size = 0;
		for (auto _ : state)
		{
			io::ByteArrayOutputStream text;
			table.write(&text, 0, false);
			if (checkedBack)
				checked(reinterpret_cast<const char*>(text.data()), text.size(), true);
			size = text.size();
		}
		state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
		state.counters["bytes"] = size;
	}
	catch (const lang::Exception& e)
	{
		state.SkipWithError(e.getMessage().format().c_str());
	}
}

enum NumberShape
{
	RANDOM_NUMBERS,
	ONE_BUCKET_NUMBERS
};

/** A player's table that keeps range(1) numbers of the shape range(0), all of the same sizes and digits. */
std::string keptNumbers(const benchmark::State& state)
{
	const int count = static_cast<int>(state.range(1));
	return "t.kept = " + testsupport::luaList(state.range(0) == ONE_BUCKET_NUMBERS ?
		testsupport::numbersOfOneStdBucket(count) : testsupport::randomOrdinaryNumbers(count));
}

void saveNumbers(benchmark::State& state)
{
	save(state, keptNumbers(state), 0, true);
}

// The next start's read: the check, then the copy into the game's interpreter.
void readNumbersBack(benchmark::State& state)
{
	try
	{
		const std::string text = written(keptNumbers(state), 0);
		for (auto _ : state)
		{
			lang::Ptr<lua::LuaState> lua = new lua::LuaState;
			lua::LuaTable table = checked(text, true)->copyTo(lua);
			benchmark::DoNotOptimize(&table);
		}
		state.counters["bytes"] = static_cast<double>(text.size());
	}
	catch (const lang::Exception& e)
	{
		state.SkipWithError(e.getMessage().format().c_str());
	}
}

} // namespace

BENCHMARK_CAPTURE(save, demoWriteOnly, s_demoTable, 0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(save, demoWriteAndCheck, s_demoTable, 0, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(save, fewScoresWriteOnly, s_fewScoresTable, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(save, fewScoresWriteAndCheck, s_fewScoresTable, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(save, scoresWriteOnly, s_scoresTable, s_bytes, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(save, scoresWriteAndCheck, s_scoresTable, s_bytes, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, plainLevel, level(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, plainLevel, level(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, writtenScores, scores(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, writtenScores, scores(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, smallNumberKeyedTables, smallNumberKeyed(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, smallStringKeyedTables, smallStringKeyed(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, writtenEmptyTables, emptyTables(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, writtenEmptyTables, emptyTables(), true)->Unit(benchmark::kMillisecond);
BENCHMARK(saveNumbers)
	->ArgNames({"oneBucket", "count"})
	->ArgsProduct({{RANDOM_NUMBERS, ONE_BUCKET_NUMBERS}, {40000, 160000}})
	->Unit(benchmark::kMillisecond);
BENCHMARK(readNumbersBack)
	->ArgNames({"oneBucket", "count"})
	->ArgsProduct({{RANDOM_NUMBERS, ONE_BUCKET_NUMBERS}, {40000, 160000}})
	->Unit(benchmark::kMillisecond);
