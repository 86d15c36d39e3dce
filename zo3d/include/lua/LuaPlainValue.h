#ifndef LUA_LUAPLAINVALUE_H
#define LUA_LUAPLAINVALUE_H

struct lua_State;

namespace lua
{

/**
 * Pushes onto to the value at index of from when it is a number, a boolean or a
 * string, and returns true; pushes nothing and returns false for any other type.
 * Two interpreters share no values, so data crosses between them by value; a
 * table, which has an identity, is the caller's to copy.
 */
bool pushPlainValue(lua_State* from, int index, lua_State* to);

} // namespace lua

#endif
