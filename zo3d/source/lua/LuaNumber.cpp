#include <lua/LuaNumber.h>
#include <cstdio>

namespace lua
{

int formatNumber(char* buf, int size, LuaNumber v)
{
	return snprintf(buf, static_cast<size_t>(size), "%.6g", static_cast<double>(v));
}

} // lua
