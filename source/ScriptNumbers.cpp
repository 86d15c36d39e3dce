#include "ScriptNumbers.h"

#include <lang/Format.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>

ScriptNumbers::ScriptNumbers(const char* kind, const lang::String& name) : m_subject(lang::String(kind) + " " + name)
{
}

float ScriptNumbers::within(const lang::String& key, float value, float bound) const
{
	// Written so that NaN fails as well.
	if (value >= -bound && value <= bound)
		return value;
	if (bound == ANY_FINITE)
		refuse(lang::Format("{0} of {1} is not a finite number", key, m_subject));
	refuse(lang::Format("{0} of {1} is not a number from {2} to {3}", key, m_subject, -bound, bound));
}

void ScriptNumbers::refuse(const lang::Format& message)
{
	lang::throwError<lua::LuaException>(lua::LuaException(message));
}
