// Where Lua 5.1 puts keys and strings, to foresee what outside data costs to look up.
#include <LuaHashChains.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// A number's two 32-bit words summed (ltable.c, hashnum); 0 and -0 are one key, in slot 0.
unsigned numberHash(lua_Number n)
{
	if (n == 0)
		return 0;
	unsigned words[sizeof(lua_Number) / sizeof(unsigned)];
	std::memcpy(words, &n, sizeof(words));
	for (size_t i = 1; i < sizeof(words) / sizeof(words[0]); ++i)
		words[0] += words[i];
	return words[0];
}

// A number's slot is its hash modulo this, among size slots: always odd, so that
// no power of two divides it.
unsigned numberModulus(unsigned size)
{
	return (size - 1) | 1;
}

} // namespace

unsigned LuaHashChains::stringHash(const char* text, size_t length)
{
	unsigned h = static_cast<unsigned>(length);
	const size_t step = (length >> 5) + 1;
	for (size_t l1 = length; l1 >= step; l1 -= step)
		h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(text[l1 - 1]));
	return h;
}

unsigned LuaHashChains::mainPosition(lua_State* lua, int index, unsigned size, unsigned other)
{
	switch (lua_type(lua, index))
	{
	case LUA_TNUMBER:
		return numberHash(lua_tonumber(lua, index)) % numberModulus(size);
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* text = lua_tolstring(lua, index, &length);
		return stringHash(text, length) & (size - 1);
	}
	case LUA_TBOOLEAN:
		return static_cast<unsigned>(lua_toboolean(lua, index)) & (size - 1);
	default:
		return other & (size - 1);
	}
}

unsigned long long LuaHashChains::chainProbes(unsigned long long n)
{
	return n * (n + 1) / 2;
}

void LuaHashChains::addTable(lua_State* lua, int index, int array, int hash, Pace& pace)
{
	if (hash <= 0)
		return;
	if (index < 0)
		index = lua_gettop(lua) + index + 1;
	unsigned bits = 0;
	while ((1u << bits) < static_cast<unsigned>(hash))
		++bits;
	const unsigned size = 1u << bits;
	// The keys outside the run of 1..array: numbers apart, the others in their slots.
	m_chains.assign(size, 0);
	m_numbers.clear();
	unsigned other = 0;
	lua_pushnil(lua);
	while (lua_next(lua, index))
	{
		lua_pop(lua, 1);
		if (lua_type(lua, -1) == LUA_TNUMBER)
		{
			const lua_Number n = lua_tonumber(lua, -1);
			if (!(n >= 1 && n <= array && n == std::floor(n)))
				m_numbers.push_back(numberHash(n));
		}
		else
			++m_chains[mainPosition(lua, -1, size, other++)];
		pace.step(lua);
	}
	unsigned long long others = 0;
	for (unsigned n : m_chains)
		others += chainProbes(n);
	for (unsigned h : m_numbers)
		++m_chains[h % numberModulus(size)];
	unsigned long long worst = 0;
	for (unsigned n : m_chains)
		worst += chainProbes(n);
	// At each larger size the numbers are counted alone, beside the others'
	// chains at the size made (which only split): within a factor of two of the
	// chains they share. A size is skipped once no size can cost more.
	const unsigned long long mostNumbersCost = chainProbes(m_numbers.size());
	for (++bits; bits <= MAX_BITS && others + mostNumbersCost > worst; ++bits)
	{
		const unsigned modulus = numberModulus(1u << bits);
		const size_t count = m_numbers.size();
		m_positions.resize(count);
		const unsigned* numbers = m_numbers.data();
		unsigned* positions = m_positions.data();
		for (size_t i = 0; i < count; ++i)
		{
			positions[i] = numbers[i] % modulus;
			if ((i & 63) == 63)
				pace.step(lua);
		}
		worst = std::max(worst, others + sortedProbes(m_positions));
	}
	m_tableProbes += worst;
}

void LuaHashChains::addString(lua_State* lua, int index)
{
	size_t length = 0;
	const char* text = lua_tolstring(lua, index, &length);
	m_stringHashes.push_back(stringHash(text, length));
}

unsigned long long LuaHashChains::probes()
{
	// The interpreter compares a new string with every one of the same hash.
	return m_tableProbes + sortedProbes(m_stringHashes);
}

unsigned long long LuaHashChains::sortedProbes(std::vector<unsigned>& slots)
{
	// A counting sort by each digit from the lowest: linear in the slots, whatever they are.
	const unsigned digitBits = 11;
	const unsigned digits = 1u << digitBits;
	const size_t count = slots.size();
	unsigned highest = 0;
	for (size_t i = 0; i < count; ++i)
		highest = std::max(highest, slots[i]);
	m_sorted.resize(count);
	for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += digitBits)
	{
		const unsigned* from = slots.data();
		unsigned* to = m_sorted.data();
		unsigned starts[digits] = {};
		for (size_t i = 0; i < count; ++i)
			++starts[(from[i] >> shift) & (digits - 1)];
		unsigned start = 0;
		for (unsigned digit = 0; digit < digits; ++digit)
		{
			const unsigned n = starts[digit];
			starts[digit] = start;
			start += n;
		}
		for (size_t i = 0; i < count; ++i)
			to[starts[(from[i] >> shift) & (digits - 1)]++] = from[i];
		slots.swap(m_sorted);
	}
	const unsigned* sorted = slots.data();
	unsigned long long probes = 0;
	for (size_t first = 0, end = 0; first < count; first = end)
	{
		while (end < count && sorted[end] == sorted[first])
			++end;
		probes += chainProbes(end - first);
	}
	return probes;
}
