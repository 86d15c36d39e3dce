// The core containers against the standard library on the same data.
// After the usual table, prints one line per pair: our median time / standard median time;
// then a level's object map built from names made to share one hash against one built
// from ordinary names.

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

// A level's object map: every name inserted, then every name looked up once, as a
// level's load registers its objects and its scripts then find them.
const int OBJECT_COUNT = 16384;

void buildObjectMap(benchmark::State& state, const std::vector<lang::String>& names)
{
	for (auto _ : state)
	{
		lang::Hashtable<lang::String, const lang::String*> map;
		for (const lang::String& name : names)
			map[name] = &name;
		long found = 0;
		for (const lang::String& name : names)
			found += map.get(name) == &name ? 1 : 0;
		if (found != OBJECT_COUNT)
			state.SkipWithError("a name was not found");
		benchmark::DoNotOptimize(map);
	}
}

std::vector<lang::String> numberedNames(const char* pattern)
{
	std::vector<lang::String> names;
	char buf[64];
	for (int i = 0; i < OBJECT_COUNT; ++i)
	{
		std::snprintf(buf, sizeof(buf), pattern, i);
		names.push_back(lang::String(buf));
	}
	return names;
}

// "Aa" and "BB" hash alike, so every string of 14 such blocks does: 16,384 names of 28
// characters, all in one chain at every table size.
void ObjectMap_Colliding(benchmark::State& state)
{
	std::vector<lang::String> names;
	for (int i = 0; i < OBJECT_COUNT; ++i)
	{
		lang::String name;
		for (int bit = 13; bit >= 0; --bit)
			name += (i >> bit) & 1 ? "BB" : "Aa";
		names.push_back(name);
	}
	buildObjectMap(state, names);
}

// Ordinary object names as long as the colliding ones: past the string's inline buffer,
// so that the copies of the keys cost the same and the difference is the collisions'.
void ObjectMap_Ordinary(benchmark::State& state)
{
	buildObjectMap(state, numberedNames("level_structure_block_%06d"));
}

// Short object names, "block0" to "block16383", kept inline by the string.
void ObjectMap_OrdinaryShort(benchmark::State& state)
{
	buildObjectMap(state, numberedNames("block%d"));
}

BENCHMARK(ObjectMap_Colliding)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ObjectMap_Ordinary)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ObjectMap_OrdinaryShort)->Repetitions(9)->ReportAggregatesOnly(true);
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

	// Names made to share one hash against ordinary names of the same length.
	const double COLLIDING_GOAL = 2.0;
	const double colliding = runs.time("ObjectMap_Colliding");
	const double ordinary = runs.time("ObjectMap_Ordinary");
	const double ordinaryShort = runs.time("ObjectMap_OrdinaryShort");
	if (colliding > 0.0 && ordinary > 0.0)
	{
		const double ratio = colliding / ordinary;
		std::printf("ratio ObjectMap    colliding/ordinary = %.2f (goal <= %.1f: %s)\n", ratio, COLLIDING_GOAL,
			ratio <= COLLIDING_GOAL ? "met" : "missed");
	}
	if (colliding > 0.0 && ordinaryShort > 0.0)
		std::printf("ratio ObjectMap    colliding/short names = %.2f\n", colliding / ordinaryShort);
	return 0;
}
