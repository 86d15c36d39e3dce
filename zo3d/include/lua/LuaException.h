#ifndef LUA_LUAEXCEPTION_H
#define LUA_LUAEXCEPTION_H

#include <lang/Exception.h>

namespace lua
{

/** Every script error and every binding error reaches native code as one of these. */
class LuaException : public lang::Exception
{
public:
	LuaException() {}
	LuaException(const lang::Format& msg) : lang::Exception(msg) {}
};

} // lua

#endif
