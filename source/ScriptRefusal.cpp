#include "ScriptRefusal.h"

#include <lang/Debug.h>
#include <lang/Format.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>

void refuseScriptCall(const lang::Format& message)
{
	lang::throwError<lua::LuaException>(lua::LuaException(message));
}

lua::LuaOutcome leaveScriptCallUndone(const lang::Format& message)
{
	const lang::String reason = message.format();
	lang::Debug::printf("%s\n", reason.c_str());
	return lua::LuaOutcome::refused(reason);
}
