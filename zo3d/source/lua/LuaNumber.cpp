#include <lua/LuaNumber.h>
#include <charconv>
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

double toDecimal(LuaNumber v)
{
	// to_chars writes a float's shortest text that reads back as that float, in the
	// "C" locale whatever the program's.
	char text[64];
	const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
	double decimal = v;
	if (written.ec == std::errc())
		std::from_chars(text, written.ptr, decimal);
	return decimal;
}

int formatNumber(char* buf, int size, LuaNumber v)
{
	return snprintf(buf, static_cast<size_t>(size), "%.6g", static_cast<double>(v));
}

} // lua
