#ifndef SCRIPTVALUES_H
#define SCRIPTVALUES_H

#include <lang/String.h>

namespace lua
{
class LuaState;
}

/**
 * Reading script tables on the stack as the service glue does: raw values,
 * without metatables, and without converting a number in place (which would
 * disturb a table walk).
 */
class ScriptValues
{
public:
	/** The value at index as text when it is a string or a number (its text); false otherwise. */
	static bool textAt(lua::LuaState* state, int index, lang::String* text);

	/** Pushes the raw value under key of the table at index. */
	static void pushField(lua::LuaState* state, int index, const char* key);
};

#endif
