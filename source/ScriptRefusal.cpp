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

namespace
{

bool plainInLine(const lang::String& text)
{
	for (int i = 0; i < text.length(); ++i)
	{
		const unsigned char c = static_cast<unsigned char>(text.charAt(i));
		if (c < 32 || c == 127)
			return false;
	}
	return true;
}

/** Appends c to written, a control character as Lua escapes it. */
void appendInLine(lang::String& written, unsigned char c)
{
	if (c >= '\a' && c <= '\r')
	{
		// \a \b \t \n \v \f \r, in the order of their bytes.
		written += '\\';
		written += "abtnvfr"[c - '\a'];
	}
	else if (c < 32 || c == 127)
	{
		// Three digits, so that a digit after it stays a digit of the text.
		char escape[8];
		std::snprintf(escape, sizeof(escape), "\\%03u", static_cast<unsigned>(c));
		written += escape;
	}
	else
	{
		written += static_cast<char>(c);
	}
}

/** The text as a Lua string in double quotes, every control character escaped. */
lang::String quotedAsLua(const lang::String& text)
{
	lang::String written("\"");
	for (int i = 0; i < text.length(); ++i)
	{
		const unsigned char c = static_cast<unsigned char>(text.charAt(i));
		if (c == '"' || c == '\\')
			written += '\\';
		appendInLine(written, c);
	}
	written += '"';
	return written;
}

} // namespace

lang::String nameInLine(const lang::String& name)
{
	if (name.length() > 0 && plainInLine(name))
		return name;
	lang::String written("[");
	written += quotedAsLua(name);
	written += "]";
	return written;
}

lang::String textInLine(const lang::String& text)
{
	return plainInLine(text) ? text : quotedAsLua(text);
}

lang::String escapedInLine(const lang::String& text)
{
	if (plainInLine(text))
		return text;
	lang::String written;
	for (int i = 0; i < text.length(); ++i)
		appendInLine(written, static_cast<unsigned char>(text.charAt(i)));
	return written;
}
