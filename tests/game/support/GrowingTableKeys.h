#ifndef GAMETEST_GROWINGTABLEKEYS_H
#define GAMETEST_GROWINGTABLEKEYS_H

#include <string>

namespace gametest
{

/**
 * Table text that makes counts with 65,536 number keys, 2^52 + i * step and
 * 2^52 + 32768 + i * step for i < 32768. Lua 5.1 places a number by its two
 * 32-bit words summed, modulo the slot count minus one. With a step of 131071
 * (2^17 - 1) the keys spread over the 2^16 slots of a table made for them, and
 * fall into two chains of 32,768 once one more key grows the table to 2^17
 * slots; with a step of 1 they spread at every size.
 */
inline std::string growingTableKeys(int step)
{
	const std::string s = std::to_string(step);
	return "theme = 'meadow'\nworld = {a = {name = 'a', x = 1}}\ncounts = {}\n"
		"for i = 0, 32767 do counts[2^52 + i * " + s + "] = i counts[2^52 + 32768 + i * " + s + "] = i end\n";
}

} // namespace gametest

#endif
