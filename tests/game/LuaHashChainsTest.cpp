// Where the line between ordinary keyed data and data made to share hash chains
// falls: every shape is built in a plain interpreter and counted as the check
// counts it.
#include <game/support/HashShapes.h>

#include <LuaHashChains.h>
#include <OutsideTableText.h>

#include <lang/Ptr.h>
#include <lua/LuaState.h>

#include <gtest/gtest.h>

#include <lua.hpp>


namespace
{

class NoPace final : public LuaHashChains::Pace
{
public:
	void step(lua_State*) override {}
};

// Counts the table t that fill makes, and its distinct strings, as the check does.
// The table is made with room for keys entries, as the check's copy is made.
unsigned long long excessOf(const std::string& fill, int keys)
{
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	lua_State* lua = state->lua();
	lua_createtable(lua, 0, keys);
	lua_setglobal(lua, "t");
	state->compile(fill.data(), static_cast<int>(fill.size()), "shape", &state->globals());
	lua_getglobal(lua, "t");
	const int table = lua_gettop(lua);
	int run = 0;
	for (;; ++run)
	{
		lua_rawgeti(lua, table, run + 1);
		const bool present = !lua_isnil(lua, -1);
		lua_pop(lua, 1);
		if (!present)
			break;
	}
	LuaHashChains chains;
	NoPace pace;
	lua_newtable(lua);
	const int seen = lua_gettop(lua);
	int total = 0;
	lua_pushnil(lua);
	while (lua_next(lua, table))
	{
		++total;
		for (int at = -2; at <= -1; ++at)
		{
			if (lua_type(lua, at) != LUA_TSTRING)
				continue;
			lua_pushvalue(lua, at);
			lua_rawget(lua, seen);
			const bool counted = !lua_isnil(lua, -1);
			lua_pop(lua, 1);
			if (counted)
				continue;
			lua_pushvalue(lua, at);
			lua_pushboolean(lua, 1);
			lua_rawset(lua, seen);
			chains.addString(lua, at - 1 == -3 ? -2 : at);
		}
		lua_pop(lua, 1);
	}
	chains.addTable(lua, table, run, total - run, pace);
	return chains.excessProbes(lua, pace);
}

// Counts strings as the check counts the distinct strings of a text; each is
// let go before the next, so that the test's own interpreter keeps no bucket
// of them.
unsigned long long excessOfStrings(const std::vector<std::string>& strings)
{
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	lua_State* lua = state->lua();
	LuaHashChains chains;
	NoPace pace;
	for (size_t i = 0; i < strings.size(); ++i)
	{
		lua_pushlstring(lua, strings[i].data(), strings[i].size());
		chains.addString(lua, -1);
		lua_pop(lua, 1);
		if (i % 256 == 255)
			lua_gc(lua, LUA_GCCOLLECT, 0);
	}
	return chains.excessProbes(lua, pace);
}

} // namespace

TEST(LuaHashChains, OrdinaryKeysCostLittleAndKeysMadeToCollideCostFarMore)
{
	using gametest::randomKeys;
	using gametest::steppedKeys;
	// Lines of about a hundred characters that differ only where Lua 5.1's hash
	// does not look: every line of one length has one hash.
	const std::string lines = "for i = 0, 19999 do local n = 90 + i % 22 local d = ('%05d'):format(i)\n"
		"  local s = ('-'):rep(n):gsub('()', function(p) return p % 4 == 2 and d:sub(p % 5 + 1, p % 5 + 1) or nil end)\n"
		"  t[i + 1] = s end\n";
	const struct
	{
		const char* what;
		std::string fill;
		bool ordinary;
	} cases[] = {
		{"2,000 timestamps a minute apart", steppedKeys("1.7e9", "60", 2000), true},
		{"5,000 timestamps ten seconds apart", steppedKeys("1.7e9", "10", 5000), true},
		{"200,000 timestamps a minute apart", steppedKeys("1.7e9", "60", 200000), true},
		{"200,000 timestamps ten seconds apart", steppedKeys("1.7e9", "10", 200000), true},
		{"200,000 consecutive ids from 1e9", steppedKeys("1e9", "1", 200000), true},
		{"200,000 ids a thousand apart", steppedKeys("1e9", "1000", 200000), true},
		{"a grid of 400 by 500", "for x = 0, 399 do for y = 0, 499 do t[x * 1000 + y] = 1 end end", true},
		{"200,000 tenths", steppedKeys("0", "0.1", 200000), true},
		{"200,000 halves", steppedKeys("0.5", "1", 200000), true},
		{"200,000 negative integers", steppedKeys("-1", "-1", 200000), true},
		{"200,000 sparse integers", steppedKeys("7", "37", 200000), true},
		{"keys 2 to 98,305", steppedKeys("2", "1", 98304), true},
		{"200,000 random integers", randomKeys("x", 200000), true},
		{"200,000 random numbers up to 1e6", randomKeys("x / 2147.483647", 200000), true},
		{"190,000 names", "for i = 1, 190000 do t[('block%06d'):format(i)] = i end", true},
		{"190,000 hex ids", randomKeys("('%08x'):format(x)", 190000), true},
		{"190,000 dates and times", "for i = 0, 189999 do t[('2026-%02d-%02d %02d:%02d '):format(i % 12 + 1, "
			"i % 28 + 1, i % 24, i % 60) .. i] = i end", true},
		{"190,000 random words", randomKeys("('abcdefghijklmnopqrstuvwxyz'):sub(x % 26 + 1, x % 26 + 3 + x % 7) .. "
			"('aeiou'):sub(x % 5 + 1, x % 5 + 1) .. x % 9973", 190000), true},
		{"20,000 lines that differ where the hash does not look", lines, true},
		{"65,537 numbers of one chain at 2^16 slots", steppedKeys("2^52", "65535", 65537), false},
		{"32,769 numbers of one chain at 2^15 slots", steppedKeys("2^52", "32767", 32769), false},
		{"keys 2 to 98,305 and 32,768 numbers of one chain once the keys go to the array",
			steppedKeys("2", "1", 98304) + "for j = 0, 32767 do t[2^52 + 65535 * j] = j end\n", false},
	};
	// The line sits at least four times from both sides.
	const unsigned long long line = OutsideTableText::PROBES_ALLOWED;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const unsigned long long excess = excessOf(c.fill, 200000);
		if (c.ordinary)
			EXPECT_LE(excess * 4, line) << excess;
		else
			EXPECT_GE(excess, line * 4) << excess;
	}
	const unsigned long long strings = excessOfStrings(gametest::stringsOfOneBucket(24576, 12, 17));
	EXPECT_GE(strings, line * 4) << "24,576 strings of one bucket: " << strings;
}
