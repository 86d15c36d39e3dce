// The interpreter's hashes are keyed: keys and strings made to share the chains
// of Lua 5.1's stock hashes, or made against the keyed hashes' blocks of whole
// numbers, spread as random ones do, under any key. The chains are read from
// the interpreter's own structures.
#include <HashShapes.h>
#include <LuaTestSupport.h>

#include <lang/Ptr.h>
#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <support/WithoutRandomSource.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "lobject.h"
#include "lstate.h"
#include "ltable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

/** The chains that looking up every key once walks: the longest, and the comparisons in all. */
struct Chains
{
	int longest = 0;
	long long comparisons = 0;

	void add(const Chains& other)
	{
		longest = std::max(longest, other.longest);
		comparisons += other.comparisons;
	}
};

/**
 * The chains of the table at index: each live key costs its place in the chain
 * from its main position. A chain holds the keys of one main position, from the
 * node there, which no other node links to.
 */
Chains tableChains(lua_State* lua, int index)
{
	const Table* t = static_cast<const Table*>(lua_topointer(lua, index));
	const int size = sizenode(t);
	std::vector<bool> linked(static_cast<size_t>(size), false);
	for (int i = 0; i < size; ++i)
	{
		if (const Node* next = gnext(gnode(t, i)))
			linked[static_cast<size_t>(next - gnode(t, 0))] = true;
	}
	Chains chains;
	for (int i = 0; i < size; ++i)
	{
		if (linked[static_cast<size_t>(i)])
			continue;
		int place = 0;
		for (Node* node = gnode(t, i); node; node = gnext(node))
		{
			++place;
			if (ttisnil(gval(node)))
				continue;
			chains.longest = std::max(chains.longest, place);
			chains.comparisons += place;
		}
	}
	return chains;
}

/** The buckets of the string table: interning each string compares it with those before it in its bucket. */
Chains stringTableChains(lua_State* lua)
{
	const stringtable& strings = G(lua)->strt;
	Chains chains;
	for (int i = 0; i < strings.size; ++i)
	{
		int length = 0;
		for (const GCObject* o = strings.hash[i]; o; o = o->gch.next)
			++length;
		chains.longest = std::max(chains.longest, length);
		chains.comparisons += static_cast<long long>(length) * (length + 1) / 2;
	}
	return chains;
}

/** The longest chain the stock hashes give the keys of the table at index, at any size from 2^10 to 2^17 slots. */
int stockLongest(lua_State* lua, int index)
{
	std::vector<unsigned> numbers;
	std::vector<unsigned> others;
	lua_pushnil(lua);
	while (lua_next(lua, index))
	{
		if (lua_type(lua, -2) == LUA_TNUMBER)
			numbers.push_back(luatest::stockNumberHash(lua_tonumber(lua, -2)));
		else if (lua_type(lua, -2) == LUA_TSTRING)
		{
			size_t length = 0;
			const char* text = lua_tolstring(lua, -2, &length);
			others.push_back(luatest::stockStringHash(text, length));
		}
		lua_pop(lua, 1);
	}
	int longest = 0;
	for (unsigned bits = 10; bits <= 17; ++bits)
	{
		const unsigned size = 1u << bits;
		std::map<unsigned, int> slots;
		for (const unsigned h : numbers)
			longest = std::max(longest, ++slots[h % ((size - 1) | 1)]);
		slots.clear();
		for (const unsigned h : others)
			longest = std::max(longest, ++slots[h & (size - 1)]);
	}
	return longest;
}

struct Measure
{
	Chains table;
	Chains strings;
	int keys = 0;
	int stock = 0;
};

/**
 * Fills t by fill in an interpreter keyed by key, and reads the chains of t, of
 * a copy of it made key by key into a table sized for its keys, and of the
 * string table.
 */
Measure measure(const std::string& fill, const char* key)
{
	setenv("ZO_LUA_HASH_KEY", key, 1);
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	unsetenv("ZO_LUA_HASH_KEY");
	lua_State* lua = state->lua();
	const std::string text = "t = {}\n" + fill;
	state->compile(text.data(), static_cast<int>(text.size()), "shape", &state->globals());
	lua_getglobal(lua, "t");
	const int t = lua_gettop(lua);
	Measure m;
	lua_pushnil(lua);
	while (lua_next(lua, t))
	{
		++m.keys;
		lua_pop(lua, 1);
	}
	m.table = tableChains(lua, t);
	lua_createtable(lua, 0, m.keys);
	const int copy = lua_gettop(lua);
	lua_pushnil(lua);
	while (lua_next(lua, t))
	{
		lua_pushvalue(lua, -2);
		lua_insert(lua, -2);
		lua_rawset(lua, copy);
	}
	m.table.add(tableChains(lua, copy));
	m.strings = stringTableChains(lua);
	m.stock = stockLongest(lua, t);
	lua_settop(lua, 0);
	return m;
}

/** The interpreter's key, as bytes. */
std::string keyOf(lua_State* lua)
{
	const HashKey& key = G(lua)->hashkey;
	return std::string(reinterpret_cast<const char*>(&key), sizeof(key));
}

/**
 * Makes an interpreter, with its key fixed by the environment when fixed is
 * set, and tells on standard error its key and the order in which it walks a
 * fixed set of string keys, a line each; then ends the process.
 */
[[noreturn]] void tellANewInterpreter(const char* fixed)
{
	if (fixed)
		setenv("ZO_LUA_HASH_KEY", fixed, 1);
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	const std::string text = "t = {} for i = 1, 64 do t['k' .. i] = i end "
		"order = '' for k in pairs(t) do order = order .. k .. ' ' end";
	state->compile(text.data(), static_cast<int>(text.size()), "order", &state->globals());
	std::string hex;
	for (const char byte : keyOf(state->lua()))
	{
		char digits[3];
		std::snprintf(digits, sizeof(digits), "%02x", static_cast<unsigned char>(byte));
		hex += digits;
	}
	std::fprintf(stderr, "\nkey %s\norder %s\n", hex.c_str(), state->globals().getString("order").c_str());
	_exit(0);
}

/** Hands what a death test's process printed to the test, through the matcher gtest gives it. */
class TakeOutput : public ::testing::MatcherInterface<const std::string&>
{
public:
	explicit TakeOutput(std::string* output) : m_output(output) {}

	bool MatchAndExplain(const std::string& output, ::testing::MatchResultListener*) const override
	{
		*m_output = output;
		return true;
	}

	void DescribeTo(std::ostream* os) const override { *os << "anything"; }

private:
	std::string* m_output;
};

/** The line of output that starts with name and a space, without them; "" when there is none. */
std::string lineOf(const std::string& output, const std::string& name)
{
	const size_t start = output.find("\n" + name + " ");
	if (start == std::string::npos)
		return "";
	const size_t from = start + name.size() + 2;
	return output.substr(from, output.find('\n', from) - from);
}

} // namespace

TEST(LuaKeyedHash, KeysMadeToCollideUnderTheStockHashesSpreadAsRandomKeys)
{
	const char* const keys[] = {"1", "2", "3"};
	for (const luatest::HashShape& shape : luatest::hashShapes())
	{
		SCOPED_TRACE(shape.what);
		Chains attack;
		Chains random;
		Chains attackStrings;
		Chains randomStrings;
		int stock = 0;
		int keyCount = 0;
		long long lookups = 0;
		for (const char* key : keys)
		{
			const Measure a = measure(shape.fill, key);
			const Measure r = measure(shape.random, key);
			// The shape is an attack on the stock hashes, and its twin of (about) the same size.
			if (shape.stock)
			{
				ASSERT_LT(1000, a.stock);
			}
			stock = a.stock;
			ASSERT_NEAR(a.keys, r.keys, a.keys / 100);
			attack.add(a.table);
			random.add(r.table);
			attackStrings.add(a.strings);
			randomStrings.add(r.strings);
			keyCount = a.keys;
			// Every key looked up once in the table and once in its copy.
			lookups += 2LL * a.keys;
		}
		EXPECT_LE(attack.longest, 2 * random.longest) << "against " << random.longest;
		EXPECT_LE(attack.comparisons, 2 * random.comparisons) << "against " << random.comparisons;
		if (shape.strings)
		{
			EXPECT_LE(attackStrings.longest, 2 * randomStrings.longest) << "against " << randomStrings.longest;
			EXPECT_LE(attackStrings.comparisons, 2 * randomStrings.comparisons)
				<< "against " << randomStrings.comparisons;
		}
		// Judged on its own as well: a fault that hashes the shape's keys alike may
		// hash its random twin's alike too (fractions below float's range, say,
		// taken as zero), and then both chains are as long as the table. n keys
		// in n to 2n slots under a good hash chain about ln n / ln ln n deep (4.4
		// for 32,768 keys, 7 to 9 the longest seen over the tables of a row); four
		// times that leaves a random row room and no collapsed one. A lookup costs
		// 1 + load / 2 comparisons on average, 1.5 at most (1.6 seen where deleted
		// entries stay in the chains): twice a lookup is the bound.
		const double n = keyCount;
		const int longestBound = static_cast<int>(4 * std::log(n) / std::log(std::log(n)));
		EXPECT_LE(attack.longest, longestBound);
		EXPECT_LE(attack.comparisons, 2 * lookups) << "for " << lookups << " lookups";
		if (shape.strings)
		{
			EXPECT_LE(attackStrings.longest, longestBound);
		}
		std::printf("%s: longest chain %d (random %d, stock hash %d, bound %d), comparisons %lld (random %lld, "
					"bound %lld); string table longest %d (random %d)\n",
			shape.what, attack.longest, random.longest, stock, longestBound, attack.comparisons, random.comparisons,
			2 * lookups, attackStrings.longest, randomStrings.longest);
	}
}

// A fixed key fixes the order of a walk, for reproducible runs; each key its own.
TEST(LuaKeyedHash, TheEnvironmentFixesTheKeyAndWithItTheOrderOfAWalk)
{
	const auto order = [](const char* key) {
		if (key)
			setenv("ZO_LUA_HASH_KEY", key, 1);
		lang::Ptr<lua::LuaState> state = new lua::LuaState;
		unsetenv("ZO_LUA_HASH_KEY");
		const std::string text = "t = {} for i = 1, 64 do t['k' .. i] = i t[i + 0.5] = i end "
			"order = '' for k in pairs(t) do order = order .. tostring(k) .. ' ' end";
		state->compile(text.data(), static_cast<int>(text.size()), "order", &state->globals());
		return std::string(state->globals().getString("order").c_str());
	};
	EXPECT_EQ(order("7"), order("7"));
	EXPECT_NE(order("7"), order("8"));
	// Drawn at random, two interpreters' keys differ.
	EXPECT_NE(order(nullptr), order(nullptr));
}

// The secret is the process's own: the first interpreters of two processes get
// keys of their own, and walk the same keys in orders of their own, where a key
// drawn from the interpreters' count alone would be the same in every run. A
// fixed key gives both the same.
TEST(LuaKeyedHash, TheFirstInterpretersOfTwoProcessesGetKeysOfTheirOwnUnlessTheEnvironmentFixesThem)
{
	// Processes of their own, which have made no interpreter: the test runs afresh in each.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const auto firstInterpreter = [](const char* fixed) {
		std::string output;
		EXPECT_EXIT(tellANewInterpreter(fixed), ::testing::ExitedWithCode(0),
			::testing::MakeMatcher(new TakeOutput(&output)));
		return std::make_pair(lineOf(output, "key"), lineOf(output, "order"));
	};
	// Each process runs the test up to its own death test: nothing is judged before the last.
	const auto drawn = firstInterpreter(nullptr);
	const auto drawnAgain = firstInterpreter(nullptr);
	const auto fixed = firstInterpreter("7");
	const auto fixedAgain = firstInterpreter("7");
	for (const auto& told : {drawn, drawnAgain, fixed, fixedAgain})
	{
		ASSERT_EQ(2 * sizeof(HashKey), told.first.size()) << "the key in hexadecimal";
		ASSERT_NE("", told.second);
	}
	EXPECT_NE(drawn.first, drawnAgain.first);
	EXPECT_NE(drawn.second, drawnAgain.second);
	EXPECT_EQ(fixed.first, fixedAgain.first);
	EXPECT_EQ(fixed.second, fixedAgain.second);
}

// Both zeros are one key, and every number finds its own entry again.
TEST(LuaKeyedHash, NumbersKeepTheirIdentityAsKeys)
{
	lang::Ptr<lua::LuaState> state = new lua::LuaState;
	const std::string text = "t = {} t[0] = 'zero' t[-0] = 'minus zero' t[2^53] = 'big' t[-1e308] = 'tiny' t[0.1] = 'tenth'\n"
		"ok = t[0] == 'minus zero' and t[-0] == 'minus zero' and t[2^53] == 'big' and t[-1e308] == 'tiny' "
		"and t[0.1] == 'tenth' and t[1/0] == nil\n"
		"local n = 0 for k in pairs(t) do n = n + 1 end ok = ok and n == 4";
	state->compile(text.data(), static_cast<int>(text.size()), "zeros", &state->globals());
	EXPECT_TRUE(state->globals().getBoolean("ok"));
}

// A run of whole numbers inside one block, with one fraction, keeps its order in
// the hash part: no two of its numbers share a slot, whatever the key.
TEST(LuaKeyedHash, TheNumbersOfOneBlockTakeDistinctSlots)
{
	struct Case
	{
		const char* what;
		double first;
		int count;
	};
	const Case cases[] = {
		{"from 0", 0, 64},
		{"from 6,400", 6400, 64},
		{"the negative block before 0", -64, 64},
		{"from 2^40", 1099511627776.0, 64},
		{"halves", 0.5, 64},
		{"negative, each a quarter below a whole number", -64.25, 64},
		{"a block of 1,024 in a hash part of 1,024", 1048576, 1024},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		for (const char* key : {"1", "2", "3"})
		{
			setenv("ZO_LUA_HASH_KEY", key, 1);
			lua_State* lua = luaL_newstate();
			unsetenv("ZO_LUA_HASH_KEY");
			ASSERT_NE(nullptr, lua);
			// A hash part of count slots, no array part: every number goes to the hash part.
			lua_createtable(lua, 0, c.count);
			for (int i = 0; i < c.count; ++i)
			{
				lua_pushnumber(lua, c.first + i);
				lua_pushboolean(lua, 1);
				lua_rawset(lua, -3);
			}
			const Chains chains = tableChains(lua, -1);
			EXPECT_EQ(1, chains.longest);
			EXPECT_EQ(c.count, chains.comparisons);
			lua_close(lua);
		}
	}
}

// The system's random source is needed once, by the first interpreter; the
// later ones, each with a key of its own, do without it.
TEST(LuaKeyedHash, InterpretersAfterTheFirstNeedNoRandomSource)
{
	lang::Ptr<lua::LuaState> first = new lua::LuaState;
	const std::optional<std::string> failure = testsupport::runWithoutRandomSource([] {
		std::set<std::string> keys;
		for (int i = 0; i < 3; ++i)
		{
			try
			{
				lang::Ptr<lua::LuaState> state = new lua::LuaState;
				if (!luatest::holds(state, "string.rep('a', 3) == 'aaa'"))
					return std::string("an interpreter does not run");
				keys.insert(keyOf(state->lua()));
			}
			catch (const lang::Throwable& e)
			{
				return "interpreter " + std::to_string(i) + ": " + luatest::messageOf(e);
			}
		}
		return keys.size() == 3 ? std::string() : std::string("two interpreters share a key");
	});
	if (!failure)
		GTEST_SKIP() << "this machine cannot refuse getrandom to a process";
	EXPECT_EQ("", *failure);
}

// Without it, the first interpreter cannot be made, and says so.
TEST(LuaKeyedHash, WithoutARandomSourceTheFirstInterpreterCannotBeMade)
{
	if (!testsupport::runWithoutRandomSource([] { return std::string(); }))
		GTEST_SKIP() << "this machine cannot refuse getrandom to a process";
	// A process of its own, which has made no interpreter: the test runs afresh in it.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			const std::optional<std::string> failure = testsupport::runWithoutRandomSource([] {
				try
				{
					lang::Ptr<lua::LuaState> state = new lua::LuaState;
				}
				catch (const lua::LuaException& e)
				{
					const std::string message = luatest::messageOf(e);
					return message == "Failed to initialized Lua interpreter" ? std::string() : message;
				}
				return std::string("an interpreter was made");
			});
			fprintf(stderr, "%s\n", failure.value_or("").c_str());
			_exit(failure && failure->empty() ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}

// Interpreters made on several threads at once each get a key of their own.
TEST(LuaKeyedHash, InterpretersMadeOnSeveralThreadsGetKeysOfTheirOwn)
{
	const int threads = 4;
	const int each = 200;
	std::vector<std::vector<std::string>> keys(threads);
	std::vector<std::thread> running;
	for (int t = 0; t < threads; ++t)
	{
		running.emplace_back([&keys, t] {
			for (int i = 0; i < each; ++i)
			{
				lua_State* lua = luaL_newstate();
				if (!lua)
					return;
				keys[static_cast<size_t>(t)].push_back(keyOf(lua));
				lua_close(lua);
			}
		});
	}
	for (std::thread& thread : running)
		thread.join();
	std::set<std::string> distinct;
	for (const std::vector<std::string>& made : keys)
		distinct.insert(made.begin(), made.end());
	EXPECT_EQ(static_cast<size_t>(threads * each), distinct.size());
}
