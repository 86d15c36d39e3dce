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

bool isLuaName(const char* text, size_t length)
{
	if (length == 0 || (*text >= '0' && *text <= '9'))
		return false;
	for (size_t i = 0; i < length; ++i)
	{
		const char c = text[i];
		const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
		if (!letter && !(c >= '0' && c <= '9') && c != '_')
			return false;
	}
	for (const char* const* word = RESERVED_WORDS; *word; ++word)
	{
		if (strlen(*word) == length && memcmp(*word, text, length) == 0)
			return false;
	}
	return true;
}

bool isLuaName(lua_State* lua, int index)
{
	size_t length = 0;
	const char* text = lua_tolstring(lua, index, &length);
	return isLuaName(text, length);
}

// Only the key exactly "_G": a key with more bytes after a zero byte is data.
bool isGlobalsKey(lua_State* lua, int keyIndex)
{
	if (lua_type(lua, keyIndex) != LUA_TSTRING)
		return false;
	size_t length = 0;
	const char* key = lua_tolstring(lua, keyIndex, &length);
	return length == 2 && memcmp(key, "_G", 2) == 0;
}

bool isInteger(double v, double* whole)
{
	return std::modf(v, whole) == 0.0;
}

[[noreturn]] void refuseDepth()
{
	throwError(LuaException(Format("Cannot write tables nested deeper than {0} levels as Lua text",
		static_cast<int>(LuaTableWriter::MAX_DEPTH))));
}

// "0/0" is a division at run time: once its constant lies past those an
// instruction can name (index 255), each operand waits in a register.
int registersOf(double value)
{
	return std::isnan(value) ? 2 : 1;
}

[[noreturn]] void refuseLength()
{
	throwError(LuaException(Format("Cannot write Lua text longer than {0,d} bytes",
		static_cast<int>(LuaTableWriter::MAX_BYTES))));
}

} // namespace

LuaTableWriter::LuaTableWriter(lua_State* lua, io::OutputStream* out) :
	m_lua(lua),
	m_out(out),
	m_measuring(false),
	m_count(0)
{
}

void LuaTableWriter::writeEntries(int index, int indent, bool comma)
{
	if (index < 0)
		index = lua_gettop(m_lua) + index + 1;
	check(index, !comma);
	measure(index, indent, true, comma);
	entries(index, indent, comma);
}

void LuaTableWriter::writeValue(int index, int indent)
{
	if (index < 0)
		index = lua_gettop(m_lua) + index + 1;
	check(index, false);
	measure(index, indent, false, false);
	value(index, indent);
}

int LuaTableWriter::measureEntries(int index, int indent, bool comma)
{
	if (index < 0)
		index = lua_gettop(m_lua) + index + 1;
	check(index, !comma);
	return measure(index, indent, true, comma);
}

void LuaTableWriter::check(int index, bool statements)
{
	if (lua_type(m_lua, index) != LUA_TTABLE)
		return;
	m_path.clear();
	m_checked.clear();
	m_sizes.clear();
	m_constants.clear();
	const Checked checked = checkTable(index, statements);
	if (checked.registers > MAX_REGISTERS)
		throwError(LuaException(Format("Cannot write tables listed this deep as Lua text: reading them back needs "
			"more than {0} registers", static_cast<int>(MAX_REGISTERS))));
	if (m_constants.count() > static_cast<size_t>(MAX_CONSTANTS))
		throwError(LuaException(Format("Cannot write more than {0} different constants as Lua text",
			static_cast<int>(MAX_CONSTANTS))));
}

void LuaTableWriter::countSpecial(int valueIndex)
{
	switch (lua_type(m_lua, valueIndex))
	{
	case LUA_TBOOLEAN:
		m_constants.addBoolean(lua_toboolean(m_lua, valueIndex) != 0);
		break;
	case LUA_TNUMBER:
	case LUA_TSTRING:
	case LUA_TTABLE:
		break;
	default:
		// Written as nil.
		m_constants.addNil();
		break;
	}
}

LuaTableWriter::Checked LuaTableWriter::checkTable(int index, bool statements)
{
	const void* self = lua_topointer(m_lua, index);
	for (int i = 0; i < m_path.size(); ++i)
	{
		if (m_path[i] == self)
			throwError(LuaException(Format("Cannot write a table that contains itself as Lua text")));
	}
	if (m_path.size() >= MAX_DEPTH)
		refuseDepth();
	if (!lua_checkstack(m_lua, 4))
		throwError(LuaException(Format("Out of interpreter stack while writing Lua text")));
	m_path.add(self);

	// Registers while the text is read back: statements hold their value alone;
	// a constructor holds itself, the list values not yet stored (stored fifty
	// at a time) and, for a keyed entry, its key.
	const int listed = statements ? 0 : sequenceLength(index);
	Checked result = {1, statements ? 0 : 1};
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
		if (statements && (keyType != LUA_TSTRING || !isLuaName(m_lua, -2)))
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
		if (!written)
		{
			lua_pop(m_lua, 1);
			continue;
		}
		double whole = 0;
		const bool inList = keyType == LUA_TNUMBER && isInteger(lua_tonumber(m_lua, -2), &whole) && whole >= 1 &&
			whole <= listed;
		if (keyType == LUA_TSTRING)
			m_constants.addString(lua_tostring(m_lua, -2));
		else if (keyType == LUA_TNUMBER && !inList)
			m_constants.addNumber(lua_tonumber(m_lua, -2));
		// A keyed entry of a constructor names its key and value as constants
		// where it can (luaK_exp2RK); statements and list values load theirs.
		if (!statements && !inList)
		{
			countSpecial(-2);
			countSpecial(-1);
		}
		int value = 1;
		switch (lua_type(m_lua, -1))
		{
		case LUA_TSTRING:
			m_constants.addString(lua_tostring(m_lua, -1));
			break;
		case LUA_TNUMBER:
			m_constants.addNumber(lua_tonumber(m_lua, -1));
			value = registersOf(lua_tonumber(m_lua, -1));
			break;
		case LUA_TTABLE:
		{
			// A table checked completely holds no table of the current path (that
			// would have been a cycle then), so only its height matters here. One
			// that is still being checked (its height still 0) is on the path.
			Checked& known = m_checked.try_emplace(lua_topointer(m_lua, -1), Checked{0, 0}).first->second;
			Checked below;
			if (known.height == 0)
			{
				below = checkTable(lua_gettop(m_lua), false);
				known = below;
			}
			else
			{
				below = known;
				if (m_path.size() + below.height > MAX_DEPTH)
					refuseDepth();
				// Reached again: its size is measured once and reused.
				m_sizes.try_emplace(lua_topointer(m_lua, -1), Size{-1, 0});
			}
			if (below.height + 1 > result.height)
				result.height = below.height + 1;
			value = below.registers;
			break;
		}
		default:
			break;
		}
		int registers = value;
		if (!statements)
			registers += inList ? (static_cast<int>(whole) - 1) % 50 + 1 : listed % 50 + 2;
		if (registers > result.registers)
			result.registers = registers;
		lua_pop(m_lua, 1);
	}
	m_path.resize(m_path.size() - 1, nullptr);
	return result;
}

int LuaTableWriter::measure(int index, int indent, bool entriesOnly, bool comma)
{
	m_measuring = true;
	m_count = 0;
	try
	{
		if (entriesOnly)
			entries(index, indent, comma);
		else
			value(index, indent);
	}
	catch (...)
	{
		m_measuring = false;
		throw;
	}
	m_measuring = false;
	const int size = static_cast<int>(m_count);
	m_count = 0;
	return size;
}

void LuaTableWriter::measuredTable(int index, int indent)
{
	const auto shared = m_sizes.find(lua_topointer(m_lua, index));
	if (shared == m_sizes.end())
	{
		// Reached once: its text is counted where it stands.
		entries(index, indent, true);
		return;
	}
	// A nested table's text depends on where it stands only through its
	// indentation, and linearly: the size of one reached again is measured
	// once and reused.
	Size& size = shared->second;
	if (size.bytes < 0)
	{
		const long long outer = m_count;
		m_count = 0;
		entries(index, 0, true);
		size.bytes = m_count;
		m_count = 0;
		entries(index, 1, true);
		size.perIndent = m_count - size.bytes;
		m_count = outer;
	}
	m_count += size.bytes + size.perIndent * (indent > 0 ? indent : 0);
	if (m_count > MAX_BYTES)
		refuseLength();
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

void LuaTableWriter::entries(int index, int indent, bool comma)
{
	LuaStackRestore guard(m_lua);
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
		value(lua_gettop(m_lua), indent);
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
			value(lua_gettop(m_lua), indent);
			if (comma)
				put(",");
			put("\n");
		}
		lua_pop(m_lua, 1);
	}
}

void LuaTableWriter::value(int index, int indent)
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
	{
		size_t length = 0;
		const char* text = lua_tolstring(m_lua, index, &length);
		putQuoted(text, length);
		break;
	}
	case LUA_TTABLE:
		put("{\n");
		if (m_measuring)
			measuredTable(index, indent + 4);
		else
			entries(index, indent + 4, true);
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
	m_count += length;
	if (m_count > MAX_BYTES)
		refuseLength();
	if (m_measuring)
		return;
	// One byte per write: callers hand in memory streams when that matters.
	for (int i = 0; i < length; ++i)
		m_out->write(text + i, 1);
}

void LuaTableWriter::putSpaces(int count)
{
	if (count <= 0)
		return;
	if (m_measuring)
	{
		put(nullptr, count);
		return;
	}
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
	// One constant each, read alike wherever it stands: 1/0 would divide by the
	// text's first zero, which may be a -0.
	if (std::isinf(value))
	{
		put(value > 0 ? "1e999" : "-1e999");
		return;
	}
	// The parser keeps 0 and -0 as one constant, whichever the text names first,
	// so a -0 is written as 0 rather than turning later zeros negative.
	if (value == 0)
	{
		put("0");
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

void LuaTableWriter::putQuoted(const char* text, size_t length)
{
	put("\"", 1);
	for (size_t i = 0; i < length; ++i)
	{
		switch (text[i])
		{
		case '"':	put("\\\"", 2); break;
		case '\\':	put("\\\\", 2); break;
		case '\n':	put("\\n", 2); break;
		case '\r':	put("\\r", 2); break;
		// Three digits, so that a digit after the byte stays a digit of the text.
		case '\0':	put("\\000", 4); break;
		default:	put(text + i, 1); break;
		}
	}
	put("\"", 1);
}

void LuaTableWriter::putKey(int keyIndex)
{
	size_t length = 0;
	const char* key = lua_tolstring(m_lua, keyIndex, &length);
	// Anything but a name goes in brackets and quotes, so that a text that
	// reads as a number ("12", "1e5") stays a string key. A name is always
	// a name in Lua text, even one that strtod would read ("inf", "nan").
	if (isLuaName(key, length))
	{
		put(key, static_cast<int>(length));
		return;
	}
	put("[");
	putQuoted(key, length);
	put("]");
}

} // lua
