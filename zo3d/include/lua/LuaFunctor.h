#ifndef LUA_LUAFUNCTOR_H
#define LUA_LUAFUNCTOR_H

#include <cstring>

namespace lua
{

/**
 * What a bound script function carries as its three upvalues: the native
 * object and the member-function pointer, the latter copied bytewise into
 * two words (the size of a member-function pointer on this ABI).
 */
struct LuaFunctor
{
	void*	object;
	void*	method[2];

	LuaFunctor() : object(nullptr), method{nullptr, nullptr} {}

	template <class T, class F>
	static LuaFunctor make(T* obj, F member)
	{
		static_assert(sizeof(F) <= sizeof(method), "member-function pointer does not fit in two words");
		LuaFunctor f;
		f.object = obj;
		memcpy(f.method, &member, sizeof(F));
		return f;
	}

	template <class F>
	F member() const
	{
		F m;
		memcpy(&m, method, sizeof(F));
		return m;
	}
};

} // lua

#endif
