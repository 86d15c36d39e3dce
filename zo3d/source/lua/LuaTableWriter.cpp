#include "LuaTableWriter.h"
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <io/OutputStream.h>
#include <lang/Format.h>
#include <lua.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace lang;

namespace lua
{

namespace
{

const char* const RESERVED_WORDS[] =
{
	"and", "break", "do", "else", "elseif", "end", "false", "for", "function", "if", "in",
	"local", "nil", "not", "or", "repeat", "return", "then", "true", "until", "while", nullptr
};

bool isLuaName(const char* text)
{
	if (!*text || (*text >= '0' && *text <= '9'))
		return false;
	for (const char* c = text; *c; ++c)
	{
		const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
		if (!letter && !(*c >= '0' && *c <= '9') && *c != '_')
			return false;
	}
	for (const char* const* word = RESERVED_WORDS; *word; ++word)
	{
		if (strcmp(*word, text) == 0)
			return false;
	}
	return true;
}

bool isGlobalsKey(lua_State* lua, int keyIndex)
{
	return lua_type(lua, keyIndex) == LUA_TSTRING && strcmp(lua_tostring(lua, keyIndex), "_G") == 0;
}

bool isInteger(double v, double* whole)
{
	return std::modf(v, whole) == 0.0;
}

} // namespace

LuaTableWriter::LuaTableWriter(lua_State* lua, io::OutputStream* out) :
	m_lua(lua),
	m_out(out)
{
}

void LuaTableWriter::check(int index, bool statements)
{
	if (lua_type(m_lua, index) != LUA_TTABLE)
		return;
	m_path.clear();
	checkTable(index < 0 ? lua_gettop(m_lua) + index + 1 : index, statements);
}

void LuaTableWriter::checkTable(int index, bool statements)
{
	const void* self = lua_topointer(m_lua, index);
	for (int i = 0; i < m_path.size(); ++i)
	{
		if (m_path[i] == self)
			throwError(LuaException(Format("Cannot write a table that contains itself as Lua text")));
	}
	if (m_path.size() >= MAX_DEPTH)
		throwError(LuaException(Format("Cannot write tables nested deeper than {0} levels as Lua text", static_cast<int>(MAX_DEPTH))));
	if (!lua_checkstack(m_lua, 4))
		throwError(LuaException(Format("Out of interpreter stack while writing Lua text")));
	m_path.add(self);

	LuaStackRestore guard(m_lua);
	lua_pushnil(m_lua);
	while (lua_next(m_lua, index))
	{
		const int keyType = lua_type(m_lua, -2);
		if (isGlobalsKey(m_lua, -2))
		{
			lua_pop(m_lua, 1);
			continue;
		}
		if (statements && (keyType != LUA_TSTRING || !isLuaName(lua_tostring(m_lua, -2))))
		{
			const char* key = keyType == LUA_TSTRING || keyType == LUA_TNUMBER ? nullptr : lua_typename(m_lua, keyType);
			String text;
			if (!key)
			{
				// A copy: converting a number key in place would break the traversal.
				lua_pushvalue(m_lua, -2);
				text = lua_tostring(m_lua, -1);
				lua_pop(m_lua, 1);
			}
			else
			{
				text = key;
			}
			throwError(LuaException(Format("Cannot write key {0} as a statement: it is not a Lua name", text)));
		}
		const bool written = keyType == LUA_TSTRING || keyType == LUA_TNUMBER || keyType == LUA_TBOOLEAN;
		if (written && lua_type(m_lua, -1) == LUA_TTABLE)
			checkTable(lua_gettop(m_lua), false);
		lua_pop(m_lua, 1);
	}
	m_path.resize(m_path.size() - 1, nullptr);
}

int LuaTableWriter::sequenceLength(int index)
{
	int n = 0;
	for (;;)
	{
		lua_rawgeti(m_lua, index, n + 1);
		const bool present = !lua_isnil(m_lua, -1);
		lua_pop(m_lua, 1);
		if (!present)
			return n;
		++n;
	}
}

void LuaTableWriter::writeEntries(int index, int indent, bool comma)
{
	LuaStackRestore guard(m_lua);
	if (index < 0)
		index = lua_gettop(m_lua) + index + 1;
	lua_checkstack(m_lua, 6);

	// The list part first, in order; statements have none (check() refuses it).
	const int count = comma ? sequenceLength(index) : 0;
	for (int i = 1; i <= count; ++i)
	{
		if (i == 1)
			putSpaces(indent);
		else
			put(",");
		lua_rawgeti(m_lua, index, i);
		writeValue(-1, indent);
		lua_pop(m_lua, 1);
	}
	bool listOpen = count > 0;

	lua_pushnil(m_lua);
	while (lua_next(m_lua, index))
	{
		const int keyType = lua_type(m_lua, -2);
		double whole = 0;
		const bool listed = keyType == LUA_TNUMBER && isInteger(lua_tonumber(m_lua, -2), &whole) &&
			whole >= 1 && whole <= count;
		const bool named = keyType == LUA_TSTRING && !isGlobalsKey(m_lua, -2);
		const bool keyed = keyType == LUA_TBOOLEAN || (keyType == LUA_TNUMBER && !listed);
		if (named || keyed)
		{
			// A list followed by keyed entries: close the list line so that the text stays Lua.
			if (listOpen)
			{
				put(",\n");
				listOpen = false;
			}
			putSpaces(indent);
			if (named)
			{
				putKey(-2);
			}
			else
			{
				put("[");
				if (keyType == LUA_TBOOLEAN)
					put(lua_toboolean(m_lua, -2) ? "true" : "false");
				else
					putNumber(lua_tonumber(m_lua, -2));
				put("]");
			}
			put(" = ");
			writeValue(-1, indent);
			if (comma)
				put(",");
			put("\n");
		}
		lua_pop(m_lua, 1);
	}
}

void LuaTableWriter::writeValue(int index, int indent)
{
	switch (lua_type(m_lua, index))
	{
	case LUA_TBOOLEAN:
		put(lua_toboolean(m_lua, index) ? "true" : "false");
		break;
	case LUA_TNUMBER:
		putNumber(lua_tonumber(m_lua, index));
		break;
	case LUA_TSTRING:
		putQuoted(lua_tostring(m_lua, index));
		break;
	case LUA_TTABLE:
		put("{\n");
		writeEntries(index < 0 ? lua_gettop(m_lua) + index + 1 : index, indent + 4, true);
		put("\n");
		putSpaces(indent);
		put("}");
		break;
	default:
		put("nil");
		break;
	}
}

void LuaTableWriter::put(const char* text)
{
	put(text, static_cast<int>(strlen(text)));
}

void LuaTableWriter::put(const char* text, int length)
{
	// One byte per write: callers hand in memory streams when that matters.
	for (int i = 0; i < length; ++i)
		m_out->write(text + i, 1);
}

void LuaTableWriter::putSpaces(int count)
{
	for (int i = 0; i < count; ++i)
		put(" ", 1);
}

void LuaTableWriter::putNumber(double value)
{
	if (std::isnan(value))
	{
		put("0/0");
		return;
	}
	if (std::isinf(value))
	{
		put(value > 0 ? "1/0" : "-1/0");
		return;
	}
	// The shortest text from six digits on that reads back as the same number:
	// "%g" alone would turn a score of 1234567 into 1.23457e+06.
	char text[40];
	for (int digits = 6; digits <= 17; ++digits)
	{
		snprintf(text, sizeof(text), "%.*g", digits, value);
		if (strtod(text, nullptr) == value)
			break;
	}
	put(text);
}

void LuaTableWriter::putQuoted(const char* text)
{
	put("\"", 1);
	for (const char* c = text; *c; ++c)
	{
		switch (*c)
		{
		case '"':	put("\\\"", 2); break;
		case '\\':	put("\\\\", 2); break;
		case '\n':	put("\\n", 2); break;
		case '\r':	put("\\r", 2); break;
		default:	put(c, 1); break;
		}
	}
	put("\"", 1);
}

void LuaTableWriter::putKey(int keyIndex)
{
	const char* key = lua_tostring(m_lua, keyIndex);
	// Anything but a name goes in brackets and quotes, so that a text that
	// reads as a number ("12", "1e5") stays a string key. A name is always
	// a name in Lua text, even one that strtod would read ("inf", "nan").
	if (isLuaName(key))
	{
		put(key);
		return;
	}
	put("[");
	putQuoted(key);
	put("]");
}

} // lua
