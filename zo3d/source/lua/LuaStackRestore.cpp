/*
 * Remembers the height of an interpreter stack and sets it back at scope exit, even when an
 * exception unwinds.
 */
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

namespace lua
{

LuaStackRestore::LuaStackRestore(lua_State* lua) :
	m_lua(lua),
	m_top(lua ? lua_gettop(lua) : 0)
{
}

LuaStackRestore::LuaStackRestore(LuaState* state) :
	m_lua(state ? state->lua() : nullptr),
	m_top(m_lua ? lua_gettop(m_lua) : 0)
{
}

LuaStackRestore::~LuaStackRestore()
{
	if (m_lua)
		lua_settop(m_lua, m_top);
}

} // lua
