#ifndef LUA_LUATABLEWRITER_H
#define LUA_LUATABLEWRITER_H

#include "LuaTextConstants.h"
#include <lang/Array.h>
#include <map>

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
 * (sparse numeric keys, non-finite numbers, lists followed by records, zero
 * bytes in strings) given forms that the interpreter reads back.
 *
 * A table reached along several paths is written once per path, so its text
 * can grow exponentially with a few small tables. Before the first byte goes
 * out the writer therefore walks the value once, in time linear in its
 * distinct tables, and refuses what cannot be written: a table that contains
 * itself, nesting too deep, a key that is no Lua name where statements are
 * written, and text longer than MAX_BYTES. It also refuses text that the
 * interpreter would not read back, all of it being one function: more than
 * MAX_CONSTANTS different constants, or constructors that need more than
 * MAX_REGISTERS registers.
 *
 * Numbers are written so that each is one constant of its own whatever else
 * the text holds (infinities as 1e999, a -0 as 0, as the parser keeps 0 and
 * -0 as one constant, whichever comes first) and counted as the parser counts
 * them.
 */
class LuaTableWriter
{
public:
	/** Deepest nesting written; deeper tables are refused rather than risking the native stack. */
	enum { MAX_DEPTH = 100 };

	/** Most bytes one write produces: the largest level text the game reads back. */
	enum { MAX_BYTES = 4 << 20 };

	/** Lua 5.1's limits on one function: its constants (MAXARG_Bx) and its registers (below MAXSTACK). */
	enum { MAX_CONSTANTS = (1 << 18) - 1, MAX_REGISTERS = 249 };

	LuaTableWriter(lua_State* lua, io::OutputStream* out);

	/**
	 * Writes the entries of the table at index; without commas they are
	 * statements, so every key must be a Lua name. Throws LuaException before
	 * writing anything when the table cannot be written.
	 */
	void writeEntries(int index, int indent, bool comma);

	/** Writes the value at index; throws LuaException before writing anything when it cannot be written. */
	void writeValue(int index, int indent);

	/**
	 * The bytes writeEntries would write, without writing them; throws the
	 * LuaException that writeEntries would throw.
	 */
	int measureEntries(int index, int indent, bool comma);

private:
	/** Text size of a table's entries written with commas at indent i: bytes + perIndent * i. */
	struct Size
	{
		long long bytes;
		long long perIndent;
	};

	/** A table checked completely: the levels of tables it holds (itself included), and the registers its text needs. */
	struct Checked
	{
		int height;
		int registers;
	};

	lua_State*								m_lua;
	io::OutputStream*						m_out;
	lang::Array<const void*>				m_path;
	/** Tables by address, in order like the constants: however a text's tables lie in memory, no lookup walks a crowd. */
	std::map<const void*, Checked>			m_checked;
	LuaTextConstants						m_constants;
	/** The tables the check found reached more than once; bytes is -1 until measured. */
	std::map<const void*, Size>				m_sizes;
	/** While measuring, nothing goes to the stream; bytes are only counted. */
	bool									m_measuring;
	long long								m_count;

	void check(int index, bool statements);
	Checked checkTable(int index, bool statements);
	int measure(int index, int indent, bool entries, bool comma);
	void countSpecial(int valueIndex);
	void entries(int index, int indent, bool comma);
	void value(int index, int indent);
	void measuredTable(int index, int indent);
	int sequenceLength(int index);
	void put(const char* text);
	void put(const char* text, int length);
	void putSpaces(int count);
	void putNumber(double value);
	void putQuoted(const char* text, size_t length);
	void putKey(int keyIndex);

	LuaTableWriter(const LuaTableWriter&);
	LuaTableWriter& operator=(const LuaTableWriter&);
};

} // lua

#endif
