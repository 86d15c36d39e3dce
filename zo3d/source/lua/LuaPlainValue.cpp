/*
 * Copies a number, boolean or string between Lua states; other types, nil included, give false and
 * push nothing.
 */
#include <lua/LuaPlainValue.h>

#include <lua.hpp>

namespace lua
{

bool pushPlainValue(lua_State* from, int index, lua_State* to)
{
	switch (lua_type(from, index))
	{
	case LUA_TNUMBER:
		lua_pushnumber(to, lua_tonumber(from, index));
		return true;
	case LUA_TBOOLEAN:
		lua_pushboolean(to, lua_toboolean(from, index));
		return true;
	case LUA_TSTRING:
	{
		// Passing the length keeps zero bytes inside the string.
		size_t length = 0;
		const char* text = lua_tolstring(from, index, &length);
		lua_pushlstring(to, text, length);
		return true;
	}
	default:
		return false;
	}
}

} // namespace lua
