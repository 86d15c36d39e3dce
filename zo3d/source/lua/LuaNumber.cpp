#include <lua/LuaNumber.h>
#include <cstdio>
#include <limits>

namespace lua
{

LuaNumber toLuaNumber(double v)
{
	// Half a unit in the last place above the largest float: what lies below rounds
	// to it, what lies there or beyond rounds away (its last bit is odd).
	constexpr double beyond = 0x1.ffffffp+127;
	constexpr float largest = std::numeric_limits<float>::max();
	if (v >= beyond)
		return std::numeric_limits<float>::infinity();
	if (v <= -beyond)
		return -std::numeric_limits<float>::infinity();
	if (v > static_cast<double>(largest))
		return largest;
	if (v < -static_cast<double>(largest))
		return -largest;
	return static_cast<LuaNumber>(v);
}

int formatNumber(char* buf, int size, LuaNumber v)
{
	return snprintf(buf, static_cast<size_t>(size), "%.6g", static_cast<double>(v));
}

} // lua
