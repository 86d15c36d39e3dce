// The core containers against the standard library on the same data.
// After the usual table, prints one line per pair: our median time / standard median time.

#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/String.h>

#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

const int KEY_COUNT = 10000;
const int APPEND_COUNT = 10000;

// Names like the registries hold: mostly short, some past the inline size.
struct Keys
{
	std::vector<std::string> std;
	std::vector<lang::String> ours;

	Keys()
	{
		char buf[64];
		for (int i = 0; i < KEY_COUNT; ++i)
		{
			std::snprintf(buf, sizeof(buf), i % 4 == 0 ? "sprites/level_%d_background" : "obj%d", i);
			std.push_back(buf);
			ours.push_back(lang::String(buf));
		}
	}
};

const Keys& keys()
{
	static const Keys k;
	return k;
}

void HashInsert_Ours(benchmark::State& state)
{
	const std::vector<lang::String>& k = keys().ours;
	for (auto _ : state)
	{
		lang::Hashtable<lang::String, int> table;
		for (int i = 0; i < KEY_COUNT; ++i)
			table[k[i]] = i;
		benchmark::DoNotOptimize(table);
	}
}

void HashInsert_Std(benchmark::State& state)
{
	const std::vector<std::string>& k = keys().std;
	for (auto _ : state)
	{
		std::unordered_map<std::string, int> table;
		for (int i = 0; i < KEY_COUNT; ++i)
			table[k[i]] = i;
		benchmark::DoNotOptimize(table);
	}
}

void HashLookup_Ours(benchmark::State& state)
{
	const std::vector<lang::String>& k = keys().ours;
	lang::Hashtable<lang::String, int> table;
	for (int i = 0; i < KEY_COUNT; ++i)
		table[k[i]] = i;
	for (auto _ : state)
	{
		long sum = 0;
		for (int i = 0; i < KEY_COUNT; ++i)
			sum += table.get(k[i]);
		benchmark::DoNotOptimize(sum);
	}
}

void HashLookup_Std(benchmark::State& state)
{
	const std::vector<std::string>& k = keys().std;
	std::unordered_map<std::string, int> table;
	for (int i = 0; i < KEY_COUNT; ++i)
		table[k[i]] = i;
	for (auto _ : state)
	{
		long sum = 0;
		for (int i = 0; i < KEY_COUNT; ++i)
		{
			auto it = table.find(k[i]);
			sum += it != table.end() ? it->second : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
}

void StringAppend_Ours(benchmark::State& state)
{
	const std::vector<lang::String>& k = keys().ours;
	for (auto _ : state)
	{
		lang::String s;
		for (int i = 0; i < APPEND_COUNT; ++i)
			s += k[i % KEY_COUNT];
		benchmark::DoNotOptimize(s);
	}
}

void StringAppend_Std(benchmark::State& state)
{
	const std::vector<std::string>& k = keys().std;
	for (auto _ : state)
	{
		std::string s;
		for (int i = 0; i < APPEND_COUNT; ++i)
			s += k[i % KEY_COUNT];
		benchmark::DoNotOptimize(s);
	}
}

// Run in a fresh process, ours first, as a program meets the allocator: the time of a
// pair is the median of its repetitions.
// A pixel buffer's worth of zero bytes, as the image readers size their buffers.
const int ZERO_FILL_BYTES = 4 * 1024 * 1024;

void ArrayZeroFill_Ours(benchmark::State& state)
{
	for (auto _ : state)
	{
		lang::Array<uint8_t> a;
		a.resize(ZERO_FILL_BYTES, 0);
		benchmark::DoNotOptimize(a.data());
	}
}

void ArrayZeroFill_Std(benchmark::State& state)
{
	for (auto _ : state)
	{
		std::vector<uint8_t> v;
		v.resize(ZERO_FILL_BYTES, 0);
		benchmark::DoNotOptimize(v.data());
	}
}

BENCHMARK(HashInsert_Ours)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(HashInsert_Std)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(HashLookup_Ours)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(HashLookup_Std)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(StringAppend_Ours)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(StringAppend_Std)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ArrayZeroFill_Ours)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ArrayZeroFill_Std)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;

	const double GOAL = 1.5;
	for (const char* name : {"HashInsert", "HashLookup", "StringAppend", "ArrayZeroFill"})
	{
		const double ours = runs.time(std::string(name) + "_Ours");
		const double standard = runs.time(std::string(name) + "_Std");
		if (ours <= 0.0 || standard <= 0.0)
			continue;
		const double ratio = ours / standard;
		std::printf("ratio %-12s ours/std = %.2f (goal <= %.1f: %s)\n", name, ratio, GOAL, ratio <= GOAL ? "met" : "missed");
	}
	return 0;
}
