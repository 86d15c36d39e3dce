#ifndef LUA_LUAOBJECT_H
#define LUA_LUAOBJECT_H

#include <lua/LuaArgument.h>
#include <lua/LuaFunctor.h>
#include <lua/LuaRawMethodDispatcher.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaStateMethodDispatcher.h>
#include <lua/LuaTable.h>

namespace lua
{

/**
 * A native object that scripts can use: its table holds the object's address
 * under 0, the globals under "_G", itself under "this", and one script
 * function per registered member. Scripts call those functions with a dot.
 *
 * Destroying the object disarms its script functions: a script that kept one
 * gets a LuaException instead of a call on a dead object.
 */
class LuaObject : public LuaTable
{
public:
	explicit LuaObject(LuaState* state);
	~LuaObject() override;

	/** Calls the script function stored in the table under name, without arguments. */
	void call(const char* name);

	/** Calls the script function under name with float, bool or lang::String arguments. */
	template <class... A>
	void call(const char* name, A... args)
	{
		LuaStackRestore guard(m_state);
		pushMember(name);
		(LuaArgument<A>::push(m_state, args), ...);
		m_state->call(static_cast<int>(sizeof...(A)), 0);
	}

	/** Stores under name a closure of dispatch with the functor's three words as upvalues. */
	void registerClosure(const char* name, const LuaFunctor* functor, lua_CFunction dispatch);

	/** Publishes a stack-form member. */
	template <class T>
	void registerLuaMethod(const char* name, T* obj, int (T::*member)(LuaState*))
	{
		const LuaFunctor functor = LuaFunctor::make(obj, member);
		registerClosure(name, &functor, &LuaStateMethodDispatcher<T>::dispatch);
	}

	/** Publishes a typed member (float, bool and lang::String parameters and result). */
	template <class T, class F>
	void registerMethod(const char* name, T* obj, F member)
	{
		const LuaFunctor functor = LuaFunctor::make(obj, member);
		registerClosure(name, &functor, &LuaRawMethodDispatcher<T, F>::dispatch);
	}

private:
	// Registry reference of the list of closures registered here, disarmed on destruction.
	int m_closures;

	LuaObject(const LuaObject&);
	LuaObject& operator=(const LuaObject&);
};

} // lua

#endif
