// A script calls a bound native member 10 million times; the same loop over a
// raw lua_CFunction doing the same work is the baseline. The counter
// "ns_per_call" of each and the printed ratio are the figures to watch
// (goal: bound at most 2x raw).
#include <lua/LuaObject.h>
#include <benchmark/benchmark.h>
#include <support/KeptRuns.h>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{

const int CALLS = 10000000;

class Counter : public lua::LuaObject
{
public:
	float total = 0;

	explicit Counter(lua::LuaState* state) : LuaObject(state)
	{
		registerMethod("add", this, &Counter::add);
		state->globals().setTable("counter", *this);
	}

	float add(float v)
	{
		total += v;
		return total;
	}
};

// The same work by hand: the object from an upvalue, an exact type check of
// the argument, the member call and the result.
int rawAdd(lua_State* lua)
{
	Counter* counter = static_cast<Counter*>(lua_touserdata(lua, lua_upvalueindex(1)));
	if (lua_type(lua, 1) != LUA_TNUMBER)
		return luaL_error(lua, "number expected");
	lua_pushnumber(lua, counter->add(static_cast<float>(lua_tonumber(lua, 1))));
	return 1;
}

const char* const LOOP =
	"local f = counter.add\n"
	"for i = 1, 10000000 do f(1) end\n";

const char* const RAW_LOOP =
	"local f = rawAdd\n"
	"for i = 1, 10000000 do f(1) end\n";

double runLoop(lua::LuaState& state, const char* loop)
{
	const auto start = std::chrono::steady_clock::now();
	state.compile(loop, static_cast<int>(strlen(loop)), "bench.lua", nullptr);
	const auto end = std::chrono::steady_clock::now();
	return std::chrono::duration<double, std::nano>(end - start).count() / CALLS;
}

struct Fixture
{
	lua::LuaState state;
	Counter counter{&state};

	Fixture()
	{
		lua_pushlightuserdata(state.lua(), &counter);
		lua_pushcclosure(state.lua(), rawAdd, 1);
		lua_setglobal(state.lua(), "rawAdd");
	}
};

void BM_BoundMember(benchmark::State& bs)
{
	Fixture f;
	double nsPerCall = 0;
	for (auto _ : bs)
		nsPerCall = runLoop(f.state, LOOP);
	bs.counters["ns_per_call"] = nsPerCall;
}

void BM_RawCFunction(benchmark::State& bs)
{
	Fixture f;
	double nsPerCall = 0;
	for (auto _ : bs)
		nsPerCall = runLoop(f.state, RAW_LOOP);
	bs.counters["ns_per_call"] = nsPerCall;
}

BENCHMARK(BM_RawCFunction)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundMember)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	const double bound = runs.counter("BM_BoundMember", "ns_per_call");
	const double raw = runs.counter("BM_RawCFunction", "ns_per_call");
	if (raw > 0 && bound > 0)
		printf("bound member %.2f ns/call, raw lua_CFunction %.2f ns/call, ratio %.2f\n", bound, raw, bound / raw);
	return 0;
}
