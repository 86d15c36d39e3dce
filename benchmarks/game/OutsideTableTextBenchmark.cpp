// Reading 4 MB of outside table text: the check (run, rebuild and walk, under its
// budgets) and the copy into the game's interpreter, for a level of ordinary
// records and for tables as the game's writer writes them at its limit.
// The budgets are lifted so that what is measured is the work, not a refusal.

#include <OutsideTableText.h>
#include <game/support/PlainLevel.h>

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

/** The writer's text of the table that build makes, filled to s_bytes with one more string. */
std::string written(const std::string& build)
{
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	const std::string code = "t = {} " + build;
	lua->compile(code.data(), static_cast<int>(code.size()), "build", &lua->globals());
	lua::LuaTable table = lua->globals().getTable("t");
	io::ByteArrayOutputStream out;
	table.write(&out, 0, false);
	const size_t padding = s_bytes - static_cast<size_t>(out.size()) - std::string("pad = \"\"\n").size();
	table.setString("pad", std::string(padding, 'x').c_str());
	io::ByteArrayOutputStream full;
	table.write(&full, 0, false);
	return std::string(reinterpret_cast<const char*>(full.data()), static_cast<size_t>(full.size()));
}

/** A table file's check (writable back) for the writer's text, a level's for the plain level. */
lang::Ptr<OutsideTableText> checked(const std::string& text, bool writable)
{
	OutsideTableText::Limits limits;
	limits.maxCpuMillis = INT_MAX;
	limits.writable = writable;
	return new OutsideTableText(text.data(), static_cast<int>(text.size()), "dummy", "bench",
		lua::LuaState::CHUNK_SOURCE_ONLY, limits);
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
	static const std::string text =
		written("for i = 1, 30000 do t['level' .. i] = {score = i * 7, name = 'player ' .. i, stars = {1, 2, 3}} end");
	return text;
}

const std::string& emptyTables()
{
	static const std::string text = written("t.list = {} for i = 1, 400000 do t.list[i] = {} end");
	return text;
}

} // namespace

BENCHMARK_CAPTURE(check, plainLevel, level(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, plainLevel, level(), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, writtenScores, scores(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, writtenScores, scores(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(check, writtenEmptyTables, emptyTables(), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy, writtenEmptyTables, emptyTables(), true)->Unit(benchmark::kMillisecond);
