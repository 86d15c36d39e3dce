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

	/**
	 * The interpreter's own memory error ("not enough memory"): its allocator refused a
	 * block. The text stays the interpreter's; whether that is the machine's shortage or
	 * a budget's refusal only the host knows, so the host decides what it means.
	 */
	static LuaException outOfMemory(const lang::Format& msg)
	{
		LuaException e(msg);
		e.m_outOfMemory = true;
		return e;
	}

	/** Whether the interpreter ran out of memory, rather than a script or binding failing. */
	bool isOutOfMemory() const { return m_outOfMemory; }

private:
	bool m_outOfMemory = false;
};

} // lua

#endif
