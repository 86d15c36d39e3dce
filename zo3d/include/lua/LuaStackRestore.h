#ifndef LUA_LUASTACKRESTORE_H
#define LUA_LUASTACKRESTORE_H

struct lua_State;

namespace lua
{

class LuaState;

/**
 * Scope guard that puts the interpreter's stack top back where it was,
 * on return and when an exception passes.
 */
class LuaStackRestore
{
public:
	explicit LuaStackRestore(lua_State* lua);
	explicit LuaStackRestore(LuaState* state);
	~LuaStackRestore();

private:
	lua_State*	m_lua;
	int			m_top;

	LuaStackRestore(const LuaStackRestore&);
	LuaStackRestore& operator=(const LuaStackRestore&);
};

} // lua

#endif
