#include "LuaTextConstants.h"
#include <cmath>

namespace lua
{

namespace
{

// lcode.c's nilK and boolK.
enum
{
	SPECIAL_NIL = 1,
	SPECIAL_TRUE = 2,
	SPECIAL_FALSE = 4
};

int bitCount(unsigned bits)
{
	int count = 0;
	for (; bits; bits &= bits - 1)
		++count;
	return count;
}

} // namespace

LuaTextConstants::LuaTextConstants() :
	m_comparisons(0),
	m_strings(CountingLess<const void*>{&m_comparisons}),
	m_numbers(CountingLess<double>{&m_comparisons}),
	m_specials(0)
{
}

void LuaTextConstants::clear()
{
	m_strings.clear();
	m_numbers.clear();
	m_specials = 0;
	m_comparisons = 0;
}

void LuaTextConstants::addString(const void* interned)
{
	m_strings.insert(interned);
}

void LuaTextConstants::addNumber(double value)
{
	// The parser keeps its constants by value, where 0 and -0 are one key; and
	// "0/0" is the constant 0 divided by itself. No NaN reaches the set, whose
	// order it would break.
	m_numbers.insert(value == 0 || std::isnan(value) ? 0.0 : value);
}

void LuaTextConstants::addNil()
{
	m_specials |= SPECIAL_NIL;
}

void LuaTextConstants::addBoolean(bool value)
{
	m_specials |= value ? SPECIAL_TRUE : SPECIAL_FALSE;
}

size_t LuaTextConstants::count() const
{
	return m_strings.size() + m_numbers.size() + static_cast<size_t>(bitCount(m_specials));
}

} // lua
