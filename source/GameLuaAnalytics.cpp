// The analytics' script glue: events with no, one or a table of text parameters.
#include <GameLua.h>

#include "GameFlurry.h"

#include <lang/Debug.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

// Passes script events on to GameFlurry, echoing each to the debug log first; the table variant
// gathers its pairs by walking a named script table on the Lua stack.
void GameLua::logFlurryEvent(lang::String name)
{
	lang::Debug::printf("Logging flurry event: name=%s\n", name.c_str());
	GameFlurry::logEvent(name);
}

void GameLua::logFlurryEventWithParam(lang::String name, lang::String key, lang::String value)
{
	lang::Debug::printf("Logging flurry event: name=%s paramname=%s paramvalue=%s\n", name.c_str(), key.c_str(),
		value.c_str());
	GameFlurry::logEvent(name, key, value);
}

void GameLua::logFlurryEventWithParams(lang::String name, lang::String tableName)
{
	lang::Debug::printf("Logging flurry event with params: event=%s\n", name.c_str());
	lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > parameters;
	{
		lua::LuaState* state = luaState();
		// Restores the stack when this block ends, so the table pushed below needs no pop of its
		// own.
		lua::LuaStackRestore restore(state);
		const lua::LuaTable table = getTable(tableName);
		table.push();
		const int index = state->top();
		state->pushNil();
		while (state->next(index))
		{
			// Only text keys with text values: a number is no text here.
			if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_STRING)
			{
				const lang::String key = state->toString(-2);
				const lang::String value = state->toString(-1);
				lang::Debug::printf("Param: %s = %s\n", key.c_str(), value.c_str());
				parameters[key] = value;
			}
			// Drops only the value: next needs the key on top to find the following pair.
			state->pop(1);
		}
	}
	// A table holding level = "3" and score = 10 sends level alone; without text pairs the event
	// goes out bare.
	GameFlurry::logEvent(name, parameters);
}
