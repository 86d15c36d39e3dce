#ifndef ZO_TESTS_GAME_COLLIDINGLITERALS_H
#define ZO_TESTS_GAME_COLLIDINGLITERALS_H

#include <string>

namespace gametest
{

/**
 * count string literals of one length that differ only in bytes Lua 5.1 leaves
 * out of a long string's hash (it samples every second byte of a 40-byte
 * string, from the last one): all of them share one chain of the interpreter's
 * string table, and each new one is compared whole with all before it.
 */
inline std::string collidingLiterals(int count)
{
	std::string text;
	std::string literal(40, 'a');
	for (int i = 0; i < count; ++i)
	{
		int n = i;
		for (int at = 38; at >= 30; at -= 2)
		{
			literal[at] = static_cast<char>('a' + n % 26);
			n /= 26;
		}
		text += "'" + literal + "',";
	}
	return text;
}

/** A level of count colliding literals whose table is never built: only reading the text costs. */
inline std::string collidingLevel(int count)
{
	return "if false then t = {" + collidingLiterals(count) + "} end";
}

} // namespace gametest

#endif
