/*
 * Reads text and fetches table fields on the Lua stack, bypassing metamethods.
 */
#include "ScriptValues.h"
#include <lua/LuaState.h>

bool ScriptValues::textAt(lua::LuaState* state, int index, lang::String* text)
{
	const int type = state->type(index);
	if (type != lua::LuaState::TYPE_STRING && type != lua::LuaState::TYPE_NUMBER)
		return false;
	// Lua converts a number to text in place, so a copy is converted.
	state->push(index);
	*text = state->toString(-1);
	state->pop(1);
	return true;
}

void ScriptValues::pushField(lua::LuaState* state, int index, const char* key)
{
	state->push(index);
	state->pushString(key);
	lua_rawget(state->lua(), -2);
	lua_remove(state->lua(), -2);
}
