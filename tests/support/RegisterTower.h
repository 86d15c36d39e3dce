#ifndef TESTSUPPORT_REGISTERTOWER_H
#define TESTSUPPORT_REGISTERTOWER_H

#include <string>

namespace testsupport
{

/**
 * Lua text that makes the local top: five lists, each holding the next at place
 * 50 behind 49 other values, the first of them 300 numbers, so that the
 * constants of the innermost list's last value, bottom (an expression of the
 * locals one and zero, which the text defines), lie past index 255. Written
 * as a statement's value, a constant there fills the interpreter's registers
 * to the last one; 0/0, a division of two registers, needs one more.
 */
inline std::string registerTower(const std::string& bottom)
{
	return "local one, zero = 1, 0 local t = {} for i = 1, 47 do t[i] = true end t[48] = " + bottom + "\n"
		"for d = 1, 3 do local n = {} for i = 1, 49 do n[i] = true end n[50] = t t = n end\n"
		"local numbers = {} for i = 1, 300 do numbers[i] = i + 0.5 end\n"
		"local top = {numbers} for i = 2, 49 do top[i] = true end top[50] = t\n";
}

} // testsupport

#endif
