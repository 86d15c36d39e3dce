#ifndef LUA_LUATEXTCONSTANTS_H
#define LUA_LUATEXTCONSTANTS_H

#include <cstddef>
#include <functional>
#include <set>

namespace lua
{

/**
 * The different constants of a Lua text that is one function, counted as the
 * parser counts them: strings by their interned pointer, numbers by value (0
 * and -0 one constant, and the 0/0 written for NaN the constant 0), and the
 * constants of nil, true and false that keyed entries of constructors make.
 *
 * The sets are ordered, so that counting costs a few comparisons per constant
 * whatever the values are. The standard library's hash of a double is fixed
 * and can be inverted: numbers made for it offline would all share one bucket,
 * and a text of them would cost a comparison with every number before.
 */
class LuaTextConstants
{
public:
	LuaTextConstants();

	void clear();

	/** A string by its interned pointer: one pointer for each different string. */
	void addString(const void* interned);

	void addNumber(double value);

	void addNil();

	void addBoolean(bool value);

	/**
	 * The constants added so far. The parser makes the constants of nil, true
	 * and false only while it has at most 256 constants; counting them wherever
	 * they stand errs by at most three, on the safe side.
	 */
	size_t count() const;

	/** The key comparisons made since the last clear: what the counting cost. */
	long long comparisons() const { return m_comparisons; }

private:
	template <class T>
	struct CountingLess
	{
		long long* comparisons;

		bool operator()(const T& a, const T& b) const
		{
			++*comparisons;
			return std::less<T>()(a, b);
		}
	};

	long long										m_comparisons;
	std::set<const void*, CountingLess<const void*>>	m_strings;
	std::set<double, CountingLess<double>>			m_numbers;
	/** One bit each for nil, true and false. */
	unsigned										m_specials;

	LuaTextConstants(const LuaTextConstants&) = delete;
	LuaTextConstants& operator=(const LuaTextConstants&) = delete;
};

} // lua

#endif
