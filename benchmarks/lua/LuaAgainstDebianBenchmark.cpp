// The game's Lua (keyed hashes of strings and numbers) beside Debian's own Lua
// 5.1 library, liblua5.1-c++.so.0, loaded in the same process: the same work
// through the same table of C API functions, filled once from each.
//
// - short strings (8, 16, 24 and 40 bytes): each push makes a string that is
//   not in the interpreter (and the collector takes it again later); "again"
//   pushes a string the interpreter holds, of 16 bytes;
// - number keys in a table's hash part (timestamps 10 s apart, i + 0.5,
//   2^52 + i, random fractions), 1,000 and 100,000 of them: inserting them into a new table that
//   grows as they come, looking each up, and walking the table;
// - long strings (256, 4,096 and 65,536 bytes), made as the short ones are.
//
// Every string is taken from a pool of random bytes at an offset that moves by
// one byte a string, so that each is new and both hashes see random bytes.
// Interpreters are made with the standard libraries, as the game makes them.
// main prints ours / Debian's for each (goal: at most 1.3 for short strings
// and number keys) and, for long strings, nanoseconds per byte.
#include <support/KeptRuns.h>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

/** The C API functions the work calls, from one library. */
struct LuaApi
{
	lua_State* (*newstate)();
	void (*openlibs)(lua_State*);
	void (*close)(lua_State*);
	int (*gettop)(lua_State*);
	void (*settop)(lua_State*, int);
	void (*pushlstring)(lua_State*, const char*, size_t);
	void (*pushnumber)(lua_State*, lua_Number);
	void (*pushnil)(lua_State*);
	void (*createtable)(lua_State*, int, int);
	void (*rawset)(lua_State*, int);
	void (*rawget)(lua_State*, int);
	void (*rawseti)(lua_State*, int, int);
	void (*rawgeti)(lua_State*, int, int);
	int (*next)(lua_State*, int);
	lua_Number (*tonumber)(lua_State*, int);
};

const LuaApi s_ours = {luaL_newstate, luaL_openlibs, lua_close, lua_gettop, lua_settop, lua_pushlstring,
	lua_pushnumber, lua_pushnil, lua_createtable, lua_rawset, lua_rawget, lua_rawseti, lua_rawgeti, lua_next,
	lua_tonumber};

const char* const DEBIAN_LIBRARY = "liblua5.1-c++.so.0";

/** Debian's library, loaded once; its functions bound to its own symbols, not to ours of the same names. */
struct Debian
{
	LuaApi api = {};
	std::string error;

	Debian()
	{
		void* library = dlopen(DEBIAN_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
		if (!library)
		{
			error = std::string(dlerror()) + " (Debian's package liblua5.1-0 holds it)";
			return;
		}
		take(library, api.newstate, "luaL_newstate");
		take(library, api.openlibs, "luaL_openlibs");
		take(library, api.close, "lua_close");
		take(library, api.gettop, "lua_gettop");
		take(library, api.settop, "lua_settop");
		take(library, api.pushlstring, "lua_pushlstring");
		take(library, api.pushnumber, "lua_pushnumber");
		take(library, api.pushnil, "lua_pushnil");
		take(library, api.createtable, "lua_createtable");
		take(library, api.rawset, "lua_rawset");
		take(library, api.rawget, "lua_rawget");
		take(library, api.rawseti, "lua_rawseti");
		take(library, api.rawgeti, "lua_rawgeti");
		take(library, api.next, "lua_next");
		take(library, api.tonumber, "lua_tonumber");
	}

	template <typename Function> void take(void* library, Function& function, const char* name)
	{
		function = reinterpret_cast<Function>(dlsym(library, name));
		if (!function && error.empty())
			error = std::string(DEBIAN_LIBRARY) + " has no " + name;
	}
};

const Debian& debian()
{
	static const Debian loaded;
	return loaded;
}

enum Side
{
	OURS,
	DEBIAN
};

const char* const SIDES[] = {"ours", "debian"};

/** The side's functions, or null with the run skipped and the reason given. */
const LuaApi* apiOf(benchmark::State& state, Side side)
{
	if (side == OURS)
		return &s_ours;
	if (!debian().error.empty())
	{
		state.SkipWithError(debian().error.c_str());
		return nullptr;
	}
	return &debian().api;
}

/** An interpreter with the standard libraries, closed at the end of the scope. */
class Interpreter
{
public:
	explicit Interpreter(const LuaApi& api) : m_api(api), m_lua(api.newstate()) { api.openlibs(m_lua); }
	~Interpreter() { m_api.close(m_lua); }
	lua_State* lua() const { return m_lua; }

	Interpreter(const Interpreter&) = delete;
	Interpreter& operator=(const Interpreter&) = delete;

private:
	const LuaApi& m_api;
	lua_State* m_lua;
};

/** Runs work in a new interpreter of the side's library; with the library missing, skips the run. */
template <typename... Args>
void inInterpreter(benchmark::State& state, Side side,
	void (*work)(benchmark::State&, const LuaApi&, lua_State*, Args...), Args... args)
{
	const LuaApi* api = apiOf(state, side);
	if (!api)
		return;
	Interpreter interpreter(*api);
	work(state, *api, interpreter.lua(), args...);
}

const size_t POOL_OFFSETS = 1 << 20;
const size_t LONGEST = 65536;

/** Random bytes for every string: one starts at each offset, and runs up to LONGEST bytes on. */
const std::vector<char>& pool()
{
	static const std::vector<char> bytes = [] {
		std::vector<char> made(POOL_OFFSETS + LONGEST);
		uint64_t seed = 0x2545f4914f6cdd1dull;
		for (char& c : made)
		{
			seed ^= seed << 13;
			seed ^= seed >> 7;
			seed ^= seed << 17;
			c = static_cast<char>(seed >> 24);
		}
		return made;
	}();
	return bytes;
}

void newStrings(benchmark::State& state, const LuaApi& api, lua_State* lua, size_t length)
{
	const int top = api.gettop(lua);
	const char* bytes = pool().data();
	size_t offset = 0;
	for (auto _ : state)
	{
		api.pushlstring(lua, bytes + offset, length);
		api.settop(lua, top);
		offset = (offset + 1) & (POOL_OFFSETS - 1);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void stringAgain(benchmark::State& state, const LuaApi& api, lua_State* lua)
{
	const int kept = 1024;
	const size_t length = 16;
	const char* bytes = pool().data();
	api.createtable(lua, kept, 0);
	const int held = api.gettop(lua);
	for (int i = 0; i < kept; ++i)
	{
		api.pushlstring(lua, bytes + i * length, length);
		api.rawseti(lua, held, i + 1);
	}
	int i = 0;
	for (auto _ : state)
	{
		api.pushlstring(lua, bytes + i * length, length);
		api.settop(lua, held);
		i = (i + 1) & (kept - 1);
	}
}

/** The key kinds of the number-keyed tables: the ith key of each. */
struct KeyKind
{
	const char* name;
	double (*key)(int i);
};

const KeyKind KEY_KINDS[] = {
	{"timestamps", [](int i) { return 1.7e9 + 10.0 * i; }},
	{"halves", [](int i) { return i + 0.5; }},
	{"2^52+i", [](int i) { return 4503599627370496.0 + i; }},
	// Fractions of 53 random bits, below 2^32: chains as the keyed hash gives any keys.
	{"random", [](int i) {
		 uint64_t x = static_cast<uint64_t>(i) * 0x9e3779b97f4a7c15ull;
		 x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
		 x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
		 return static_cast<double>((x ^ (x >> 31)) >> 11) * 0x1p-21;
	 }},
};

const int KEY_COUNTS[] = {1000, 100000};

void insertKeys(const LuaApi& api, lua_State* lua, int table, const KeyKind& kind, int count)
{
	for (int i = 0; i < count; ++i)
	{
		api.pushnumber(lua, kind.key(i));
		api.pushnumber(lua, i);
		api.rawset(lua, table);
	}
}

enum TableWork
{
	INSERT,
	LOOKUP,
	WALK
};

const char* const TABLE_WORK[] = {"insert", "lookup", "walk"};

void numberKeys(benchmark::State& state, const LuaApi& api, lua_State* lua, KeyKind kind, int count, TableWork work)
{
	const int top = api.gettop(lua);
	api.createtable(lua, 0, 0);
	const int filled = top + 1;
	insertKeys(api, lua, filled, kind, count);
	double sum = 0;
	for (auto _ : state)
	{
		switch (work)
		{
		case INSERT:
			api.createtable(lua, 0, 0);
			insertKeys(api, lua, filled + 1, kind, count);
			api.settop(lua, filled);
			break;
		case LOOKUP:
			for (int i = 0; i < count; ++i)
			{
				api.pushnumber(lua, kind.key(i));
				api.rawget(lua, filled);
				sum += api.tonumber(lua, -1);
				api.settop(lua, filled);
			}
			break;
		case WALK:
			api.pushnil(lua);
			while (api.next(lua, filled))
			{
				sum += api.tonumber(lua, -1);
				api.settop(lua, filled + 1);
			}
			break;
		}
	}
	benchmark::DoNotOptimize(sum);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

const size_t SHORT_LENGTHS[] = {8, 16, 24, 40};
const size_t LONG_LENGTHS[] = {256, 4096, 65536};

std::string stringName(size_t length, Side side)
{
	return "newString/" + std::to_string(length) + "/" + SIDES[side];
}

std::string againName(Side side)
{
	return std::string("stringAgain/16/") + SIDES[side];
}

std::string tableName(const KeyKind& kind, int count, TableWork work, Side side)
{
	return std::string("numberKeys/") + kind.name + "/" + std::to_string(count) + "/" + TABLE_WORK[work] + "/" +
		SIDES[side];
}

// Each workload runs on both sides one after the other, so that the machine's
// other work weighs on both alike.
void registerAll()
{
	const Side sides[] = {OURS, DEBIAN};
	for (const size_t length : SHORT_LENGTHS)
	{
		for (const Side side : sides)
			benchmark::RegisterBenchmark(
				stringName(length, side).c_str(), inInterpreter<size_t>, side, newStrings, length);
	}
	for (const Side side : sides)
		benchmark::RegisterBenchmark(againName(side).c_str(), inInterpreter<>, side, stringAgain);
	for (const KeyKind& kind : KEY_KINDS)
	{
		for (const int count : KEY_COUNTS)
		{
			for (const TableWork work : {INSERT, LOOKUP, WALK})
			{
				for (const Side side : sides)
					benchmark::RegisterBenchmark(tableName(kind, count, work, side).c_str(),
						inInterpreter<KeyKind, int, TableWork>, side, numberKeys, kind, count, work)
						->Unit(benchmark::kMicrosecond);
			}
		}
	}
	for (const size_t length : LONG_LENGTHS)
	{
		for (const Side side : sides)
			benchmark::RegisterBenchmark(
				stringName(length, side).c_str(), inInterpreter<size_t>, side, newStrings, length);
	}
}

/** Ours / Debian's, or 0 when either did not run. */
double ratio(double ours, double theirs)
{
	return ours > 0.0 && theirs > 0.0 ? ours / theirs : 0.0;
}

/** A row of the table; none for work that the command line left out. */
void printRow(const std::string& what, double ours, double theirs)
{
	if (ours <= 0.0 && theirs <= 0.0)
		return;
	std::printf("%-34s %10.3f %10.3f %7.2f\n", what.c_str(), ours, theirs, ratio(ours, theirs));
}

} // namespace

int main(int argc, char** argv)
{
	registerAll();
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	if (!debian().error.empty())
		std::printf("\nDebian's library could not be loaded: %s\n", debian().error.c_str());
	std::printf("\nOurs beside Debian's %s (goal: ours / Debian's at most 1.3)\n", DEBIAN_LIBRARY);
	std::printf("%-34s %10s %10s %7s\n", "ns per string", "ours", "Debian", "ratio");
	for (const size_t length : SHORT_LENGTHS)
		printRow("new, " + std::to_string(length) + " bytes", runs.time(stringName(length, OURS)),
			runs.time(stringName(length, DEBIAN)));
	printRow("held, 16 bytes", runs.time(againName(OURS)), runs.time(againName(DEBIAN)));
	std::printf("%-34s %10s %10s %7s\n", "ns per key", "ours", "Debian", "ratio");
	for (const KeyKind& kind : KEY_KINDS)
	{
		for (const int count : KEY_COUNTS)
		{
			double mixOurs = 0.0;
			double mixDebian = 0.0;
			bool whole = true;
			for (const TableWork work : {INSERT, LOOKUP, WALK})
			{
				// Times are per pass over every key, in microseconds.
				const double ours = runs.time(tableName(kind, count, work, OURS)) * 1000.0 / count;
				const double theirs = runs.time(tableName(kind, count, work, DEBIAN)) * 1000.0 / count;
				mixOurs += ours;
				mixDebian += theirs;
				whole = whole && ours > 0.0 && theirs > 0.0;
				printRow(std::string(kind.name) + " x" + std::to_string(count) + " " + TABLE_WORK[work], ours, theirs);
			}
			if (whole)
				printRow(std::string(kind.name) + " x" + std::to_string(count) + " all three", mixOurs, mixDebian);
		}
	}
	std::printf("%-34s %10s %10s %7s\n", "ns per byte, new long string", "ours", "Debian", "ratio");
	for (const size_t length : LONG_LENGTHS)
		printRow(std::to_string(length) + " bytes", runs.time(stringName(length, OURS)) / length,
			runs.time(stringName(length, DEBIAN)) / length);
	return 0;
}
