#ifndef LUA_LUATABLEWRITER_H
#define LUA_LUATABLEWRITER_H

#include <lang/Array.h>

struct lua_State;

namespace io
{
class OutputStream;
}

namespace lua
{

/**
 * Writes script values as Lua text that reads back equal: the layout of the
 * saved settings and levels, with the entries that layout cannot express
 * (sparse numeric keys, non-finite numbers, lists followed by records) given
 * forms that the interpreter reads back.
 *
 * check() walks the whole value first, so a table that cannot be written is
 * refused before the first byte goes out.
 */
class LuaTableWriter
{
public:
	/** Deepest nesting written; deeper tables are refused rather than risking the native stack. */
	enum { MAX_DEPTH = 100 };

	LuaTableWriter(lua_State* lua, io::OutputStream* out);

	/**
	 * Throws LuaException when the value at index cannot be written: a table
	 * that contains itself or nests too deep, or, with statements on, a table
	 * holding a key that is not a Lua name.
	 */
	void check(int index, bool statements);

	/** Writes the entries of the table at index. */
	void writeEntries(int index, int indent, bool comma);

	/** Writes the value at index. */
	void writeValue(int index, int indent);

private:
	lua_State*					m_lua;
	io::OutputStream*			m_out;
	lang::Array<const void*>	m_path;

	void checkTable(int index, bool statements);
	int sequenceLength(int index);
	void put(const char* text);
	void put(const char* text, int length);
	void putSpaces(int count);
	void putNumber(double value);
	void putQuoted(const char* text);
	void putKey(int keyIndex);

	LuaTableWriter(const LuaTableWriter&);
	LuaTableWriter& operator=(const LuaTableWriter&);
};

} // lua

#endif
