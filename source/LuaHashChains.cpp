// Where Lua 5.1 puts keys and strings, to foresee what outside data costs to look up.
#include <LuaHashChains.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// A number's slot is its hash modulo this, among size slots: always odd, so that
// no power of two divides it.
unsigned numberModulus(unsigned size)
{
	return (size - 1) | 1;
}

// How often the pace hears of the keys counted.
bool paced(size_t i)
{
	return (i & 63) == 63;
}

const std::vector<unsigned> s_none;

} // namespace

unsigned LuaHashChains::numberHash(double n)
{
	if (n == 0)
		return 0;
	unsigned words[sizeof(n) / sizeof(unsigned)];
	std::memcpy(words, &n, sizeof(words));
	for (size_t i = 1; i < sizeof(words) / sizeof(words[0]); ++i)
		words[0] += words[i];
	return words[0];
}

unsigned LuaHashChains::stringHash(const char* text, size_t length)
{
	unsigned h = static_cast<unsigned>(length);
	const size_t step = (length >> 5) + 1;
	for (size_t l1 = length; l1 >= step; l1 -= step)
		h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(text[l1 - 1]));
	return h;
}

unsigned long long LuaHashChains::chainProbes(unsigned long long n)
{
	return n * (n + 1) / 2;
}

void LuaHashChains::addTable(lua_State* lua, int index, int array, int hash, Pace& pace)
{
	// Fewer keys than this cost no more than this many comparisons each, at any size.
	if (hash < PROBES_PER_ENTRY)
		return;
	if (index < 0)
		index = lua_gettop(lua) + index + 1;
	m_numbers.clear();
	m_masked.clear();
	unsigned other = 0;
	lua_pushnil(lua);
	while (lua_next(lua, index))
	{
		lua_pop(lua, 1);
		switch (lua_type(lua, -1))
		{
		case LUA_TNUMBER:
		{
			const lua_Number n = lua_tonumber(lua, -1);
			if (!(n >= 1 && n <= array && n == std::floor(n)))
				m_numbers.push_back(numberHash(n));
			break;
		}
		case LUA_TSTRING:
		{
			size_t length = 0;
			const char* text = lua_tolstring(lua, -1, &length);
			m_masked.push_back(stringHash(text, length));
			break;
		}
		case LUA_TBOOLEAN:
			m_masked.push_back(static_cast<unsigned>(lua_toboolean(lua, -1)));
			break;
		default:
			// A table key's slot follows its address, which the data does not choose.
			m_masked.push_back(other++);
			break;
		}
		pace.step(lua);
	}
	m_tableExcess += worstExcess(m_numbers, m_masked, 0, MAX_BITS, lua, pace);
}

void LuaHashChains::addString(lua_State* lua, int index)
{
	size_t length = 0;
	const char* text = lua_tolstring(lua, index, &length);
	m_strings.push_back(stringHash(text, length));
}

unsigned long long LuaHashChains::excessProbes(lua_State* lua, Pace& pace)
{
	// The string table doubles once it holds more strings than buckets, so with
	// all these strings alive it has at least as many buckets as strings, and its
	// chains only split at larger sizes; smaller sizes hold fewer of them at once.
	unsigned bits = STRING_TABLE_MIN_BITS;
	while (bits < 31 && (1ull << bits) < m_strings.size())
		++bits;
	return m_tableExcess + worstExcess(s_none, m_strings, STRING_TABLE_MIN_BITS, bits, lua, pace);
}

unsigned long long LuaHashChains::worstExcess(const std::vector<unsigned>& numbers,
	const std::vector<unsigned>& masked, unsigned minBits, unsigned maxBits, lua_State* lua, Pace& pace)
{
	const unsigned long long count = numbers.size() + masked.size();
	unsigned long long worst = 0;
	for (unsigned bits = minBits; bits <= maxBits; ++bits)
	{
		const unsigned long long size = 1ull << bits;
		// A table of this size holds more than half as many entries.
		const unsigned long long free = PROBES_PER_ENTRY * (bits > 0 ? size / 2 : 1);
		const unsigned long long live = std::min(count, size);
		// Skipped where even one chain of all the live keys would cost no more.
		if (chainProbes(live) <= free + worst)
		{
			if (live == count)
				break;
			continue;
		}
		const unsigned long long probes = worstProbes(numbers, masked, static_cast<unsigned>(bits), lua, pace);
		if (probes > free)
			worst = std::max(worst, probes - free);
		// Masked keys only split their chains at larger sizes, where more is free.
		if (numbers.empty() && live == count)
			break;
	}
	return worst;
}

unsigned long long LuaHashChains::worstProbes(const std::vector<unsigned>& numbers,
	const std::vector<unsigned>& masked, unsigned bits, lua_State* lua, Pace& pace)
{
	const unsigned size = 1u << bits;
	const unsigned mask = size - 1;
	const unsigned modulus = numberModulus(size);
	const size_t count = numbers.size() + masked.size();
	m_lengths.clear();
	if (size <= 2 * count)
	{
		// Few enough slots to count each one.
		m_slots.assign(size, 0);
		unsigned* slots = m_slots.data();
		for (size_t i = 0; i < numbers.size(); ++i)
		{
			++slots[numbers[i] % modulus];
			if (paced(i))
				pace.step(lua);
		}
		for (size_t i = 0; i < masked.size(); ++i)
		{
			++slots[masked[i] & mask];
			if (paced(i))
				pace.step(lua);
		}
		for (unsigned i = 0; i < size; ++i)
		{
			if (slots[i] != 0)
				m_lengths.push_back(slots[i]);
		}
	}
	else
	{
		// Many more slots than keys: the keys' slots, sorted, show the chains.
		m_slots.resize(count);
		unsigned* slots = m_slots.data();
		for (size_t i = 0; i < numbers.size(); ++i)
			slots[i] = numbers[i] % modulus;
		for (size_t i = 0; i < masked.size(); ++i)
			slots[numbers.size() + i] = masked[i] & mask;
		sortSlots(bits, lua, pace);
		slots = m_slots.data();
		for (size_t first = 0, end = 0; first < count; first = end)
		{
			while (end < count && slots[end] == slots[first])
				++end;
			m_lengths.push_back(static_cast<unsigned>(end - first));
		}
	}

	unsigned long long probes = 0;
	if (count <= size)
	{
		for (unsigned n : m_lengths)
			probes += chainProbes(n);
		return probes;
	}
	// No more keys than slots are live at once: the worst are the longest
	// chains, taken whole while they fit.
	unsigned longest = 0;
	for (unsigned n : m_lengths)
		longest = std::max(longest, n);
	m_sorted.assign(longest + 1, 0);
	for (unsigned n : m_lengths)
		++m_sorted[n];
	unsigned long long left = size;
	for (unsigned n = longest; n > 0 && left > 0; --n)
	{
		const unsigned long long chains = m_sorted[n];
		const unsigned long long whole = std::min<unsigned long long>(chains, left / n);
		probes += whole * chainProbes(n);
		left -= whole * n;
		if (whole < chains && left > 0)
		{
			probes += chainProbes(left);
			left = 0;
		}
	}
	return probes;
}

void LuaHashChains::sortSlots(unsigned bits, lua_State* lua, Pace& pace)
{
	const size_t count = m_slots.size();
	// A comparison sort of a few thousand is quicker than passes over 2^11 digits.
	const size_t fewSlots = 4096;
	if (count <= fewSlots)
	{
		std::sort(m_slots.begin(), m_slots.end());
		return;
	}
	// A counting sort by each digit from the lowest: linear in the slots, whatever they are.
	const unsigned digitBits = 11;
	const unsigned digits = 1u << digitBits;
	m_sorted.resize(count);
	for (unsigned shift = 0; shift < bits; shift += digitBits)
	{
		const unsigned* from = m_slots.data();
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
		{
			to[starts[(from[i] >> shift) & (digits - 1)]++] = from[i];
			if (paced(i))
				pace.step(lua);
		}
		m_slots.swap(m_sorted);
	}
}
