#ifndef LUA_LUASTATEMETHODDISPATCHER_H
#define LUA_LUASTATEMETHODDISPATCHER_H

#include <lua/LuaFunctor.h>
#include <lua/LuaState.h>

namespace lua
{

/**
 * The script function of a stack-form member of T: the member reads its
 * arguments from positions 1 on, pushes its results and returns their count.
 */
template <class T>
class LuaStateMethodDispatcher
{
public:
	typedef int (T::*Member)(LuaState*);

	static int dispatch(lua_State* lua)
	{
		return LuaState::dispatch(lua, &body);
	}

private:
	static int body(LuaState* state, const LuaFunctor& functor)
	{
		return (static_cast<T*>(functor.object)->*functor.member<Member>())(state);
	}
};

} // lua

#endif
