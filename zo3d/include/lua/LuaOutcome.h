#ifndef LUA_LUAOUTCOME_H
#define LUA_LUAOUTCOME_H

#include <lang/String.h>

namespace lua
{

class LuaState;

/**
 * The result of a typed member that may leave undone what a script asked of it, as
 * Lua's own functions answer: the script gets true when it was done, or false and the
 * reason when it was not.
 */
class LuaOutcome
{
public:
	/** Done. */
	LuaOutcome() = default;

	/** Not done, for the reason. */
	static LuaOutcome refused(const lang::String& reason);

	bool isRefused() const { return m_refused; }
	const lang::String& reason() const { return m_reason; }

	/** Pushes true, or false and the reason; returns how many values it pushed. */
	int push(LuaState* state) const;

private:
	bool m_refused = false;
	lang::String m_reason;
};

} // lua

#endif
