/*
 * Carries success or refusal to Lua: true alone, or false and the reason, push returning how many
 * values.
 */
#include <lua/LuaOutcome.h>

#include <lua/LuaState.h>

namespace lua
{

LuaOutcome LuaOutcome::refused(const lang::String& reason)
{
	LuaOutcome outcome;
	outcome.m_refused = true;
	outcome.m_reason = reason;
	return outcome;
}

int LuaOutcome::push(LuaState* state) const
{
	state->pushBoolean(!m_refused);
	if (!m_refused)
		return 1;
	state->pushString(m_reason);
	return 2;
}

} // lua
