#ifndef LUA_LUATABLE_H
#define LUA_LUATABLE_H

#include <lang/Object.h>
#include <lang/String.h>
#include <lua/LuaNumber.h>

namespace io
{
class InputStream;
class OutputStream;
}

namespace lua
{

class LuaState;

/**
 * Native handle of one script table. Each handle owns its own registry
 * reference, so the table lives at least as long as any handle of it.
 * Access is raw: metatables are never consulted. Every operation leaves the
 * interpreter's stack as it found it.
 *
 * A handle must not outlive its LuaState. Keyed operations on an empty handle
 * throw LuaException.
 */
class LuaTable : public lang::Object
{
public:
	/** An empty handle. */
	LuaTable();

	/** A new empty table in the state; an empty handle when state is null. */
	explicit LuaTable(LuaState* state);

	/** Takes its own reference to the same table. */
	LuaTable(const LuaTable& other);

	~LuaTable() override;

	/** Takes a new reference to the other table before releasing the old one. */
	LuaTable& operator=(const LuaTable& other);

	bool isBoolean(int key) const;
	bool isBoolean(const char* key) const;
	bool isTable(int key) const;
	bool isTable(const lang::String& key) const;
	bool isTable(const char* key) const;
	bool isNumber(int key) const;
	bool isNumber(const lang::String& key) const;
	bool isNumber(const char* key) const;
	bool isString(const char* key) const;

	/** false only for nil (missing) and false. */
	bool getBoolean(int key) const;
	bool getBoolean(const char* key) const;

	/** The number, or what a numeric string reads as; 0 for anything else. */
	LuaNumber getNumber(int key) const;
	LuaNumber getNumber(const char* key) const;
	LuaNumber getNumber(const lang::String& key) const;

	/** A string, or a number as "%.6g"; empty for anything else. */
	lang::String getString(int key) const;
	lang::String getString(const char* key) const;

	/** A new handle of the table under the key; throws when the value is not a table. */
	LuaTable getTable(int key) const;
	LuaTable getTable(const lang::String& key) const;
	LuaTable getTable(const char* key) const;

	void setBoolean(const char* key, bool value);
	void setBoolean(const lang::String& key, bool value);
	void setNumber(int key, LuaNumber value);
	void setNumber(const char* key, LuaNumber value);
	/** Stores value as the shortest decimal that reads back as it (toDecimal): 0.6, not 0.6000000238418579. */
	void setDecimal(const char* key, LuaNumber value);
	void setString(const char* key, const char* value);
	void setString(const char* key, const lang::String& value);
	void setString(int key, const lang::String& value);

	/** Stores the table the value refers to; null or an empty handle removes the key. */
	void setTable(const char* key, const LuaTable* value);
	void setTable(const char* key, const LuaTable& value);
	void setTable(const lang::String& key, const LuaTable& value);
	void setTable(int key, const LuaTable& value);

	/** Stores nil under the key. */
	void remove(const lang::String& key);

	/** Pushes the value under the key onto the interpreter's stack and leaves it there. */
	void pushMember(const char* key) const;

	/** Number of key and value pairs (all of them, not the length of the list part). */
	int size() const;

	/**
	 * Writes the table as Lua text. With comma off the entries are statements
	 * (the form of a whole file): every key must then be a Lua name, and a
	 * table that holds another key is refused before anything is written.
	 * A table that contains itself is refused the same way.
	 */
	void write(io::OutputStream* out, int indent, bool comma);

	/**
	 * The bytes write would write with these arguments, nothing written; throws
	 * the LuaException that write would throw.
	 */
	int measure(int indent, bool comma);

	/** Writes the value at a stack position as Lua text. */
	void writeValue(io::OutputStream* out, int index, int indent);

	/**
	 * Runs the stream's text with this table as its only environment, so its
	 * assignments fill the table. Precompiled chunks are refused.
	 */
	void read(io::InputStream* in);

	/** The state, null for a handle that never had one. */
	LuaState* luaState() const { return m_state; }

	/** The registry reference, -1 for an empty handle. */
	int reference() const { return m_ref; }

	/** True when the handle refers to a table. */
	bool isValid() const { return m_state != nullptr && m_ref >= 0; }

	/** Pushes the table itself onto the interpreter's stack; throws LuaException for an empty handle. */
	void push() const;

protected:
	LuaState*	m_state;
	int			m_ref;

private:
	friend class LuaState;

	/** Adopts the value on top of the stack (popped) as this handle's table. */
	void adoptTop(LuaState* state);

	void releaseReference();
};

} // lua

#endif
