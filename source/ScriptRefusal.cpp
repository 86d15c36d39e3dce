#include "ScriptRefusal.h"

#include <lang/Format.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>

void refuseScriptCall(const lang::Format& message)
{
	lang::throwError<lua::LuaException>(lua::LuaException(message));
}
