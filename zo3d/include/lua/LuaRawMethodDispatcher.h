#ifndef LUA_LUARAWMETHODDISPATCHER_H
#define LUA_LUARAWMETHODDISPATCHER_H

#include <lua/LuaArgument.h>
#include <lua/LuaFunctor.h>
#include <lua/LuaOutcome.h>
#include <lua/LuaState.h>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lua
{

/** The parameter types of a bound member, carried as a type. */
template <class... A>
struct LuaArgumentList
{
};

/**
 * Converts the script arguments 1..n (all of them, before the call), calls
 * the member and pushes its result. Returns the count of script results.
 */
template <class R>
struct ReturnValue
{
	template <class T, class M, class... A, std::size_t... I>
	static int callMethod(LuaState* state, T* obj, M member, LuaArgumentList<A...>, std::index_sequence<I...>)
	{
		// Braced initialisation converts the arguments strictly left to right.
		std::tuple<typename std::decay<A>::type...> args{LuaArgument<typename std::decay<A>::type>::get(state, static_cast<int>(I) + 1)...};
		(void)args;
		typedef typename std::decay<R>::type Result;
		LuaArgument<Result>::push(state, (obj->*member)(std::move(std::get<I>(args))...));
		return 1;
	}
};

template <>
struct ReturnValue<void>
{
	template <class T, class M, class... A, std::size_t... I>
	static int callMethod(LuaState* state, T* obj, M member, LuaArgumentList<A...>, std::index_sequence<I...>)
	{
		std::tuple<typename std::decay<A>::type...> args{LuaArgument<typename std::decay<A>::type>::get(state, static_cast<int>(I) + 1)...};
		(void)args;
		(void)state;
		(obj->*member)(std::move(std::get<I>(args))...);
		return 0;
	}
};

/** A member that may leave its call undone returns true, or false and the reason. */
template <>
struct ReturnValue<LuaOutcome>
{
	template <class T, class M, class... A, std::size_t... I>
	static int callMethod(LuaState* state, T* obj, M member, LuaArgumentList<A...>, std::index_sequence<I...>)
	{
		std::tuple<typename std::decay<A>::type...> args{LuaArgument<typename std::decay<A>::type>::get(state, static_cast<int>(I) + 1)...};
		(void)args;
		return (obj->*member)(std::move(std::get<I>(args))...).push(state);
	}
};

/** The body of a typed dispatch: result type R, object class T, member M taking A... */
template <class R, class T, class M, class... A>
int callMethod(LuaState* state, T* obj, M member)
{
	return ReturnValue<R>::callMethod(state, obj, member, LuaArgumentList<A...>(), std::index_sequence_for<A...>());
}

/**
 * The script function of a typed member F of T (F may belong to a base class
 * of T). One static dispatch function per signature; the object and member
 * come from the closure's upvalues.
 */
template <class T, class F>
class LuaRawMethodDispatcher;

template <class T, class C, class R, class... A>
class LuaRawMethodDispatcher<T, R (C::*)(A...)>
{
public:
	typedef R (C::*Member)(A...);

	static int dispatch(lua_State* lua)
	{
		return LuaState::dispatch(lua, &body);
	}

private:
	static int body(LuaState* state, const LuaFunctor& functor)
	{
		return callMethod<R, T, Member, A...>(state, static_cast<T*>(functor.object), functor.member<Member>());
	}
};

template <class T, class C, class R, class... A>
class LuaRawMethodDispatcher<T, R (C::*)(A...) const>
{
public:
	typedef R (C::*Member)(A...) const;

	static int dispatch(lua_State* lua)
	{
		return LuaState::dispatch(lua, &body);
	}

private:
	static int body(LuaState* state, const LuaFunctor& functor)
	{
		return callMethod<R, T, Member, A...>(state, static_cast<T*>(functor.object), functor.member<Member>());
	}
};

} // lua

#endif
