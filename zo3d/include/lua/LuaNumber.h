#ifndef LUA_LUANUMBER_H
#define LUA_LUANUMBER_H

namespace lua
{

/**
 * The number type of every value that crosses the bridge. The scripts were
 * written for a single-precision interpreter while Debian's Lua keeps
 * doubles, so conversions narrow here and nowhere else.
 */
typedef float LuaNumber;

/**
 * v as a LuaNumber: the float nearest it. A number beyond the largest float's reach
 * becomes the infinity of its sign, which every bound on a number refuses, where a
 * cast would leave it undefined.
 */
LuaNumber toLuaNumber(double v);

/**
 * v as the shortest decimal that reads back as it, in the interpreter's own
 * precision: 0.6 for the float nearest 0.6, where v widened as it is would be
 * 0.6000000238418579. A number the player reads in a saved file keeps the
 * digits that tell it; read back as a LuaNumber, it is v again.
 */
double toDecimal(LuaNumber v);

/**
 * Writes v as the scripts' own number text ("%.6g" of the single-precision
 * value, so 1000000 gives 1e+06) into buf of size bytes.
 * @return Length of the text.
 */
int formatNumber(char* buf, int size, LuaNumber v);

} // lua

#endif
