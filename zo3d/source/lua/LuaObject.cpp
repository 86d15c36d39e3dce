/*
 * Ties a Lua table to a native object. The constructor seeds the table, registerClosure adds
 * methods as C closures holding the object and method pointers as upvalues, and the destructor
 * nulls those upvalues, since a script may keep a closure longer than the object lives. A list in
 * the registry lets the destructor find them.
 */
#include <lua/LuaObject.h>
#include <lua/LuaException.h>
#include <lang/Format.h>

namespace lua
{

LuaObject::LuaObject(LuaState* state) :
	LuaTable(state),
	m_closures(-1)
{
	if (!state)
		return;
	LuaStackRestore guard(state);
	push();
	state->pushLightUserData(this);
	state->rawSetI(-2, 0);
	state->pushString("_G");
	state->push(LUA_GLOBALSINDEX);
	state->setTable(-3);
	state->pushString("this");
	state->push(-2);
	state->setTable(-3);
}

LuaObject::~LuaObject()
{
	// The list reference stays negative until the first registerClosure, so without closures there
	// is nothing to undo.
	if (m_closures < 0 || !m_state)
		return;
	lua_State* lua = m_state->lua();
	LuaStackRestore guard(lua);
	lua_checkstack(lua, 4);
	lua_rawgeti(lua, LUA_REGISTRYINDEX, m_closures);
	const int count = static_cast<int>(lua_objlen(lua, -1));
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(lua, -1, i);
		for (int word = 1; word <= 3; ++word)
		{
			lua_pushlightuserdata(lua, nullptr);
			lua_setupvalue(lua, -2, word);
		}
		lua_pop(lua, 1);
	}
	luaL_unref(lua, LUA_REGISTRYINDEX, m_closures);
	m_closures = -1;
}

void LuaObject::call(const char* name)
{
	LuaStackRestore guard(m_state);
	pushMember(name);
	m_state->call(0, 0);
}

void LuaObject::registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction dispatch)
{
	if (!m_state)
		lang::throwError(LuaException(lang::Format("Tried to use a table handle that refers to no table")));
	LuaStackRestore guard(m_state);
	lua_State* lua = m_state->lua();
	LuaState::pushTable(lua, this);
	m_state->pushString(name);
	m_state->pushLightUserData(functor->object);
	m_state->pushLightUserData(functor->method[0]);
	m_state->pushLightUserData(functor->method[1]);
	m_state->pushCClosure(dispatch, 3);

	if (m_closures < 0)
	{
		lua_newtable(lua);
		m_closures = luaL_ref(lua, LUA_REGISTRYINDEX);
	}
	// Appends a copy of the closure: with two entries listed, lua_objlen gives 2 and it lands at
	// 3. The original stays on the stack for setTable.
	lua_rawgeti(lua, LUA_REGISTRYINDEX, m_closures);
	lua_pushvalue(lua, -2);
	lua_rawseti(lua, -2, static_cast<int>(lua_objlen(lua, -2)) + 1);
	lua_pop(lua, 1);

	m_state->setTable(-3);
}

} // lua
