#include "ScriptRefusal.h"

#include <lang/Debug.h>
#include <lang/Format.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>

#include <cstdio>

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

lang::String nameInLine(const lang::String& name)
{
	const int length = name.length();
	bool plain = length > 0;
	for (int i = 0; i < length && plain; ++i)
	{
		const unsigned char c = static_cast<unsigned char>(name.charAt(i));
		plain = c >= 32 && c != 127;
	}
	if (plain)
		return name;
	lang::String written("[\"");
	for (int i = 0; i < length; ++i)
	{
		const unsigned char c = static_cast<unsigned char>(name.charAt(i));
		if (c == '"' || c == '\\')
		{
			written += '\\';
			written += static_cast<char>(c);
		}
		else if (c >= '\a' && c <= '\r')
		{
			// \a \b \t \n \v \f \r, in the order of their bytes.
			written += '\\';
			written += "abtnvfr"[c - '\a'];
		}
		else if (c < 32 || c == 127)
		{
			// Three digits, so that a digit after it stays a digit of the name.
			char escape[8];
			std::snprintf(escape, sizeof(escape), "\\%03u", static_cast<unsigned>(c));
			written += escape;
		}
		else
		{
			written += static_cast<char>(c);
		}
	}
	written += "\"]";
	return written;
}
