/*
 * Turns a number outside its bounds into the script's error, naming the key, the thing it belongs
 * to and the range.
 */
#include "ScriptNumbers.h"

#include "ScriptRefusal.h"

#include <lang/Format.h>

ScriptNumbers::ScriptNumbers(const char* kind, const lang::String& name) : m_kind(kind), m_name(name)
{
}

void ScriptNumbers::refuseKey(const lang::String& key, float bound) const
{
	const lang::String subject = lang::String(m_kind) + " " + nameInLine(m_name);
	refuseScriptCall(lang::Format("{0} of {1} is not a number from {2} to {3}", key, subject, -bound, bound));
}
