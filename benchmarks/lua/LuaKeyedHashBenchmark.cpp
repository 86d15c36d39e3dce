// Keys and strings made to share the chains of Lua 5.1's stock hashes, beside
// random keys of the same count, in the game's interpreter (its hashes keyed at
// random, as every interpreter the game makes is). For each shape of
// luatest::hashShapes() and its random twin:
//
// - fill: the shape's text run in a fresh interpreter (parsed and run: every
//   key made and put into t, the table growing as it goes);
// - walk: lua_next over t as the text left it;
// - copy: every key of t put with lua_rawset into a table made for that many;
// - rebuild: a table holding a power of two of the shape's keys (the most that
//   both twins have), made for them and so full, loses every other key; one key
//   outside the shape (true) then finds no free node and rebuilds the hash part
//   from the half left; the deleted half put back fills it, and its last key
//   rebuilds it once more at twice the size;
// - creation (shapes of strings): each of t's keys pushed with lua_pushlstring
//   into a fresh interpreter and kept there, so that every string is made.
//
// Making and closing interpreters and rebuilding t's copies are not timed, and
// the collector is stopped while a figure is timed. main prints attack and
// random side by side with their ratio (goal: at most 2).
#include <HashShapes.h>

#include <support/KeptRuns.h>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

/** An interpreter as the game makes one, its collector stopped: no step of it lands in a timed loop. */
lua_State* newState()
{
	lua_State* lua = luaL_newstate();
	if (!lua)
		throw std::runtime_error("no interpreter could be made");
	lua_gc(lua, LUA_GCSTOP, 0);
	return lua;
}

/** A full collection that leaves the collector stopped (a collection starts it again). */
void collect(lua_State* lua)
{
	lua_gc(lua, LUA_GCCOLLECT, 0);
	lua_gc(lua, LUA_GCSTOP, 0);
}

/** Runs the shape's text, which fills the global t, a new table. */
void fill(lua_State* lua, const std::string& text)
{
	lua_newtable(lua);
	lua_setglobal(lua, "t");
	if (luaL_loadbuffer(lua, text.data(), text.size(), "shape") != 0 || lua_pcall(lua, 0, 0, 0) != 0)
	{
		const std::string message = lua_tostring(lua, -1);
		lua_pop(lua, 1);
		throw std::runtime_error(message);
	}
}

/** Puts every key of the table at from into the table at to, with the key's value. */
void copyKeys(lua_State* lua, int from, int to)
{
	lua_pushnil(lua);
	while (lua_next(lua, from))
	{
		lua_pushvalue(lua, -2);
		lua_insert(lua, -2);
		lua_rawset(lua, to);
	}
}

enum
{
	TABLE = 1, // t as the shape's text left it
	KEYS = 2 // t's keys in the order of a walk, as an array
};

/** An interpreter holding one shape's t, and the strings among its keys. */
struct Filled
{
	lua_State* lua = nullptr;
	int keys = 0;
	std::vector<std::string> strings;

	explicit Filled(const std::string& text) : lua(newState())
	{
		try
		{
			fill(lua, text);
		}
		catch (...)
		{
			lua_close(lua);
			throw;
		}
		lua_getglobal(lua, "t");
		lua_newtable(lua);
		lua_pushnil(lua);
		while (lua_next(lua, TABLE))
		{
			lua_pop(lua, 1);
			lua_pushvalue(lua, -1);
			lua_rawseti(lua, KEYS, ++keys);
			if (lua_type(lua, -1) == LUA_TSTRING)
			{
				size_t length = 0;
				const char* text = lua_tolstring(lua, -1, &length);
				strings.emplace_back(text, length);
			}
		}
		collect(lua);
	}

	~Filled() { lua_close(lua); }

	Filled(const Filled&) = delete;
	Filled& operator=(const Filled&) = delete;
};

const std::vector<luatest::HashShape>& shapes()
{
	static const std::vector<luatest::HashShape> all = luatest::hashShapes();
	return all;
}

const char* const TWINS[] = {"attack", "random"};

const std::string& textOf(int shape, int twin)
{
	return twin == 0 ? shapes()[static_cast<size_t>(shape)].fill : shapes()[static_cast<size_t>(shape)].random;
}

/** The shape's t, filled at its first use and kept for every figure that reads it. */
Filled& filled(int shape, int twin)
{
	static std::map<int, std::unique_ptr<Filled>> kept;
	std::unique_ptr<Filled>& one = kept[shape * 2 + twin];
	if (!one)
		one.reset(new Filled(textOf(shape, twin)));
	return *one;
}

void fillTimed(benchmark::State& state, int shape, int twin)
{
	const std::string& text = textOf(shape, twin);
	for (auto _ : state)
	{
		state.PauseTiming();
		lua_State* lua = newState();
		state.ResumeTiming();
		fill(lua, text);
		state.PauseTiming();
		lua_close(lua);
		state.ResumeTiming();
	}
}

void walk(benchmark::State& state, int shape, int twin)
{
	lua_State* lua = filled(shape, twin).lua;
	for (auto _ : state)
	{
		int seen = 0;
		lua_pushnil(lua);
		while (lua_next(lua, TABLE))
		{
			lua_pop(lua, 1);
			++seen;
		}
		benchmark::DoNotOptimize(seen);
	}
	state.counters["keys"] = filled(shape, twin).keys;
}

void copy(benchmark::State& state, int shape, int twin)
{
	Filled& t = filled(shape, twin);
	for (auto _ : state)
	{
		lua_createtable(t.lua, 0, t.keys);
		copyKeys(t.lua, TABLE, lua_gettop(t.lua));
		state.PauseTiming();
		lua_settop(t.lua, KEYS);
		collect(t.lua);
		state.ResumeTiming();
	}
	state.counters["keys"] = t.keys;
}

void rebuild(benchmark::State& state, int shape, int twin)
{
	Filled& t = filled(shape, twin);
	lua_State* lua = t.lua;
	// Both twins rebuild the same count, though a shape's distinct keys fall a few short of its twin's.
	const int fewest = std::min(filled(shape, 0).keys, filled(shape, 1).keys);
	int keys = 1;
	while (keys * 2 <= fewest)
		keys *= 2;
	const int rebuilt = KEYS + 1;
	for (auto _ : state)
	{
		state.PauseTiming();
		lua_settop(lua, KEYS);
		collect(lua);
		lua_createtable(lua, 0, keys);
		for (int i = 1; i <= keys; ++i)
		{
			lua_rawgeti(lua, KEYS, i);
			lua_pushboolean(lua, 1);
			lua_rawset(lua, rebuilt);
		}
		state.ResumeTiming();
		for (int i = 1; i <= keys; i += 2)
		{
			lua_rawgeti(lua, KEYS, i);
			lua_pushnil(lua);
			lua_rawset(lua, rebuilt);
		}
		lua_pushboolean(lua, 1);
		lua_pushboolean(lua, 1);
		lua_rawset(lua, rebuilt);
		for (int i = 1; i <= keys; i += 2)
		{
			lua_rawgeti(lua, KEYS, i);
			lua_pushboolean(lua, 1);
			lua_rawset(lua, rebuilt);
		}
	}
	state.counters["keys"] = keys;
	lua_settop(lua, KEYS);
	collect(lua);
}

void creation(benchmark::State& state, int shape, int twin)
{
	const std::vector<std::string>& strings = filled(shape, twin).strings;
	for (auto _ : state)
	{
		state.PauseTiming();
		lua_State* lua = newState();
		lua_createtable(lua, static_cast<int>(strings.size()), 0);
		state.ResumeTiming();
		int at = 0;
		for (const std::string& s : strings)
		{
			lua_pushlstring(lua, s.data(), s.size());
			lua_rawseti(lua, 1, ++at);
		}
		state.PauseTiming();
		lua_close(lua);
		state.ResumeTiming();
	}
	state.counters["strings"] = static_cast<double>(strings.size());
}

typedef void (*Figure)(benchmark::State&, int, int);

struct Measure
{
	const char* name;
	Figure figure;
	bool stringsOnly;
};

const Measure MEASURES[] = {
	{"fill", fillTimed, false},
	{"walk", walk, false},
	{"copy", copy, false},
	{"rebuild", rebuild, false},
	{"creation", creation, true},
};

/** The shape's description as a benchmark name: letters, digits and dashes, spaces as underscores. */
std::string slug(const char* what)
{
	std::string name;
	for (const char* c = what; *c; ++c)
	{
		if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-')
			name += *c;
		else if (*c == ' ')
			name += '_';
	}
	return name;
}

std::string nameOf(const Measure& measure, int shape, int twin)
{
	return std::string(measure.name) + "/" + slug(shapes()[static_cast<size_t>(shape)].what) + "/" + TWINS[twin];
}

void registerAll()
{
	for (int shape = 0; shape < static_cast<int>(shapes().size()); ++shape)
	{
		for (const Measure& measure : MEASURES)
		{
			if (measure.stringsOnly && !shapes()[static_cast<size_t>(shape)].strings)
				continue;
			for (int twin = 0; twin < 2; ++twin)
			{
				const Figure figure = measure.figure;
				benchmark::RegisterBenchmark(nameOf(measure, shape, twin).c_str(),
					[figure, shape, twin](benchmark::State& state) {
						try
						{
							figure(state, shape, twin);
						}
						catch (const std::exception& e)
						{
							state.SkipWithError(e.what());
						}
					})
					->Unit(benchmark::kMillisecond);
			}
		}
	}
}

} // namespace

int main(int argc, char** argv)
{
	registerAll();
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	std::printf("\nms per figure, keys made to collide under the stock hashes beside random ones "
				"(goal: ratio at most 2)\n");
	std::printf("%-9s %10s %10s %7s\n", "", "attack", "random", "ratio");
	for (int shape = 0; shape < static_cast<int>(shapes().size()); ++shape)
	{
		std::printf("%s\n", shapes()[static_cast<size_t>(shape)].what);
		for (const Measure& measure : MEASURES)
		{
			const double attack = runs.time(nameOf(measure, shape, 0));
			const double random = runs.time(nameOf(measure, shape, 1));
			if (attack <= 0.0 || random <= 0.0)
				continue;
			std::printf("%-9s %10.3f %10.3f %7.2f\n", measure.name, attack, random, attack / random);
		}
	}
	return 0;
}
