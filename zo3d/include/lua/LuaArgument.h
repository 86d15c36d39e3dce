#ifndef LUA_LUAARGUMENT_H
#define LUA_LUAARGUMENT_H

#include <lang/String.h>
#include <lua/LuaNumber.h>
#include <lua/LuaState.h>

namespace lua
{

/**
 * How one native type crosses the bridge: get() takes a script argument
 * (exact type, else LuaException) and push() hands a value to a script.
 * Only float, bool and lang::String cross; other types do not compile.
 */
template <class T>
struct LuaArgument;

template <>
struct LuaArgument<LuaNumber>
{
	static LuaNumber get(LuaState* state, int index) { return state->toNumber(index); }
	static void push(LuaState* state, LuaNumber value) { state->pushNumber(value); }
};

template <>
struct LuaArgument<bool>
{
	static bool get(LuaState* state, int index) { return state->toBoolean(index); }
	static void push(LuaState* state, bool value) { state->pushBoolean(value); }
};

template <>
struct LuaArgument<lang::String>
{
	static lang::String get(LuaState* state, int index) { return lang::String(state->toString(index)); }
	static void push(LuaState* state, const lang::String& value) { state->pushString(value); }
};

} // lua

#endif
