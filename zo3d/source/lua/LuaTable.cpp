/*
 * Gives C++ code a handle to a Lua table through a registry reference, which keeps the table alive
 * while the handle holds it. The keyed getters and setters push the table from the registry, work
 * raw so that metamethods do not run, and leave a LuaStackRestore to drop what they pushed. Copies
 * share the table but own separate references. Whole tables go out as text through LuaTableWriter
 * and come in by running a chunk with the table as its environment.
 */
#include <lua/LuaTable.h>
#include "LuaTableWriter.h"
#include <io/InputStream.h>
#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lang/Format.h>

using namespace lang;

namespace lua
{

namespace
{

void pushKey(lua_State* lua, int key)
{
	lua_pushinteger(lua, key);
}

void pushKey(lua_State* lua, const char* key)
{
	lua_pushstring(lua, key);
}

void pushKey(lua_State* lua, const String& key)
{
	lua_pushstring(lua, key.c_str());
}

Formattable keyArgument(int key)
{
	return Formattable(key);
}

Formattable keyArgument(const char* key)
{
	return Formattable(key);
}

Formattable keyArgument(const String& key)
{
	return Formattable(key);
}

// Pushes table[key] (raw) on top of the table itself and returns the interpreter.
template <class K>
lua_State* fetch(const LuaTable& table, K key)
{
	// Throws for an empty handle, so this must come before luaState() is used; the callers' guards
	// accept the null state of such a handle.
	table.push();
	lua_State* lua = table.luaState()->lua();
	pushKey(lua, key);
	// Replaces the key by its value, nil if absent, leaving table and value for the caller to
	// drop.
	lua_rawget(lua, -2);
	return lua;
}

template <class K>
int valueType(const LuaTable& table, K key)
{
	LuaStackRestore guard(table.luaState());
	return lua_type(fetch(table, key), -1);
}

template <class K>
bool numberAt(const LuaTable& table, K key)
{
	LuaStackRestore guard(table.luaState());
	// Also true for a string that converts to a number, such as "12"; getNumberAt converts it the
	// same way.
	return lua_isnumber(fetch(table, key), -1) != 0;
}

template <class K>
LuaNumber getNumberAt(const LuaTable& table, K key)
{
	LuaStackRestore guard(table.luaState());
	// The interpreter yields 0 for a missing or unconvertible value, so only isNumber() tells that
	// from a stored 0.
	return toLuaNumber(lua_tonumber(fetch(table, key), -1));
}

template <class K>
bool getBooleanAt(const LuaTable& table, K key)
{
	LuaStackRestore guard(table.luaState());
	// Lua truth: only nil and false give false, so a stored 0 or empty string gives true and a
	// missing key false.
	return lua_toboolean(fetch(table, key), -1) != 0;
}

template <class K>
String getStringAt(const LuaTable& table, K key)
{
	LuaStackRestore guard(table.luaState());
	lua_State* lua = fetch(table, key);
	const int t = lua_type(lua, -1);
	if (t == LUA_TNUMBER)
	{
		// The scripts' number text, not the double-precision interpreter's.
		char text[32];
		formatNumber(text, sizeof(text), toLuaNumber(lua_tonumber(lua, -1)));
		return String(text);
	}
	if (t == LUA_TSTRING)
		return String(lua_tostring(lua, -1));
	return String();
}

template <class K>
LuaTable getTableAt(const LuaTable& table, K key)
{
	LuaStackRestore guard(table.luaState());
	lua_State* lua = fetch(table, key);
	const int t = lua_type(lua, -1);
	if (t != LUA_TTABLE)
	{
		throwError(LuaException(Format("Tried to get value {0} from table, but type was {1} instead of {2}",
			keyArgument(key), LuaState::toString(static_cast<LuaState::Type>(t)), "TABLE")));
	}
	// toTable() takes a registry reference of its own, so the result stays usable after the guard
	// clears the stack.
	return table.luaState()->toTable(-1);
}

// Pushes the table and the key; the caller pushes the value and calls store().
template <class K>
lua_State* prepareStore(const LuaTable& table, K key)
{
	table.push();
	lua_State* lua = table.luaState()->lua();
	pushKey(lua, key);
	return lua;
}

void store(lua_State* lua)
{
	// The stack holds table, key, value, hence -3; key and value are popped and the table is left
	// to the guard. A nil value deletes the entry.
	lua_rawset(lua, -3);
}

} // namespace

LuaTable::LuaTable() :
	m_state(nullptr),
	m_ref(-1)
{
}

LuaTable::LuaTable(LuaState* state) :
	m_state(nullptr),
	m_ref(-1)
{
	if (state)
	{
		lua_newtable(state->lua());
		adoptTop(state);
	}
}

LuaTable::LuaTable(const LuaTable& other) :
	lang::Object(),
	m_state(nullptr),
	m_ref(-1)
{
	*this = other;
}

LuaTable::~LuaTable()
{
	releaseReference();
}

// Takes a second reference to the same table: if other holds slot 7, this may get slot 8, and
// freeing one leaves the table alive through the other. An empty source leaves this handle empty.
LuaTable& LuaTable::operator=(const LuaTable& other)
{
	LuaState* state = nullptr;
	int ref = -1;
	if (other.m_state && other.m_state->lua() && other.m_ref >= 0)
	{
		lua_State* lua = other.m_state->lua();
		lua_rawgeti(lua, LUA_REGISTRYINDEX, other.m_ref);
		ref = luaL_ref(lua, LUA_REGISTRYINDEX);
		state = other.m_state;
	}
	// Only now: with a = a the old reference is the one just copied.
	releaseReference();
	m_state = state;
	m_ref = ref;
	return *this;
}

// Pops the top value into the registry. A reference already held would be overwritten, not
// released, so call this only on a handle that holds none.
void LuaTable::adoptTop(LuaState* state)
{
	m_state = state;
	m_ref = luaL_ref(state->lua(), LUA_REGISTRYINDEX);
}

// Calls into the interpreter, so the state must outlive its handles; LuaState's destructor
// therefore empties m_globals before lua_close.
void LuaTable::releaseReference()
{
	if (m_state && m_ref >= 0)
		luaL_unref(m_state->lua(), LUA_REGISTRYINDEX, m_ref);
	m_ref = -1;
}

void LuaTable::push() const
{
	if (!isValid())
		throwError(LuaException(Format("Tried to use a table handle that refers to no table")));
	lua_rawgeti(m_state->lua(), LUA_REGISTRYINDEX, m_ref);
}

bool LuaTable::isBoolean(int key) const				{ return valueType(*this, key) == LUA_TBOOLEAN; }
bool LuaTable::isBoolean(const char* key) const		{ return valueType(*this, key) == LUA_TBOOLEAN; }
bool LuaTable::isTable(int key) const				{ return valueType(*this, key) == LUA_TTABLE; }
bool LuaTable::isTable(const String& key) const		{ return valueType(*this, key) == LUA_TTABLE; }
bool LuaTable::isTable(const char* key) const		{ return valueType(*this, key) == LUA_TTABLE; }
bool LuaTable::isNumber(int key) const				{ return numberAt(*this, key); }
bool LuaTable::isNumber(const String& key) const	{ return numberAt(*this, key); }
bool LuaTable::isNumber(const char* key) const		{ return numberAt(*this, key); }

bool LuaTable::isString(const char* key) const
{
	LuaStackRestore guard(m_state);
	// Numbers count as strings here, matching getString(), which formats them.
	return lua_isstring(fetch(*this, key), -1) != 0;
}

bool LuaTable::getBoolean(int key) const					{ return getBooleanAt(*this, key); }
bool LuaTable::getBoolean(const char* key) const			{ return getBooleanAt(*this, key); }
LuaNumber LuaTable::getNumber(int key) const				{ return getNumberAt(*this, key); }
LuaNumber LuaTable::getNumber(const char* key) const		{ return getNumberAt(*this, key); }
LuaNumber LuaTable::getNumber(const String& key) const		{ return getNumberAt(*this, key); }
String LuaTable::getString(int key) const					{ return getStringAt(*this, key); }
String LuaTable::getString(const char* key) const			{ return getStringAt(*this, key); }
LuaTable LuaTable::getTable(int key) const					{ return getTableAt(*this, key); }
LuaTable LuaTable::getTable(const String& key) const		{ return getTableAt(*this, key); }
LuaTable LuaTable::getTable(const char* key) const			{ return getTableAt(*this, key); }

void LuaTable::setBoolean(const char* key, bool value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushboolean(lua, value ? 1 : 0);
	store(lua);
}

void LuaTable::setBoolean(const String& key, bool value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushboolean(lua, value ? 1 : 0);
	store(lua);
}

void LuaTable::setNumber(int key, LuaNumber value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushnumber(lua, value);
	store(lua);
}

void LuaTable::setNumber(const char* key, LuaNumber value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushnumber(lua, value);
	store(lua);
}

void LuaTable::setDecimal(const char* key, LuaNumber value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushnumber(lua, toDecimal(value));
	store(lua);
}

void LuaTable::setString(const char* key, const char* value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushstring(lua, value);
	store(lua);
}

void LuaTable::setString(const char* key, const String& value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushstring(lua, value.c_str());
	store(lua);
}

void LuaTable::setString(int key, const String& value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushstring(lua, value.c_str());
	store(lua);
}

// A null pointer or an empty handle is pushed as nil, so the key is removed instead of set.
void LuaTable::setTable(const char* key, const LuaTable* value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	LuaState::pushTable(lua, value);
	store(lua);
}

void LuaTable::setTable(const char* key, const LuaTable& value)
{
	setTable(key, &value);
}

void LuaTable::setTable(const String& key, const LuaTable& value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	LuaState::pushTable(lua, &value);
	store(lua);
}

void LuaTable::setTable(int key, const LuaTable& value)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	LuaState::pushTable(lua, &value);
	store(lua);
}

void LuaTable::remove(const String& key)
{
	LuaStackRestore guard(m_state);
	lua_State* lua = prepareStore(*this, key);
	lua_pushnil(lua);
	store(lua);
}

// There is no guard because the value left on top is the result; the caller must pop it.
void LuaTable::pushMember(const char* key) const
{
	lua_State* lua = fetch(*this, key);
	lua_remove(lua, -2);
}

// Counts entries by a full traversal, not the list length: {1, 2, x = 3} gives 3.
int LuaTable::size() const
{
	if (!m_state)
		throwError(LuaException(Format("Tried to use a table handle that refers to no table")));
	LuaStackRestore guard(m_state);
	LuaState::pushTable(m_state->lua(), this);
	const int position = m_state->top();
	m_state->pushNil();
	int count = 0;
	while (m_state->next(position))
	{
		++count;
		// Drops the value only; next() needs the key to go on.
		m_state->pop(1);
	}
	return count;
}

// With comma set the entries form constructor text, without it statements, whose keys must be Lua
// names. The writer checks and measures the table before writing, so a refused one leaves the
// stream untouched.
void LuaTable::write(io::OutputStream* out, int indent, bool comma)
{
	LuaStackRestore guard(m_state);
	push();
	LuaTableWriter writer(m_state->lua(), out);
	writer.writeEntries(-1, indent, comma);
}

int LuaTable::measure(int indent, bool comma)
{
	LuaStackRestore guard(m_state);
	push();
	LuaTableWriter writer(m_state->lua(), nullptr);
	return writer.measureEntries(-1, indent, comma);
}

void LuaTable::writeValue(io::OutputStream* out, int index, int indent)
{
	if (!m_state)
		throwError(LuaException(Format("Tried to use a table handle that refers to no table")));
	lua_State* lua = m_state->lua();
	LuaStackRestore guard(lua);
	// Copied before anything else is pushed, so a negative index still means the caller's slot.
	// The handle's own table plays no part.
	lua_pushvalue(lua, index);
	LuaTableWriter writer(lua, out);
	writer.writeValue(-1, indent);
}

// Runs the stream as Lua source with this table as environment: the text "x = 1" sets field x to
// 1. If the chunk fails midway, entries already assigned stay.
void LuaTable::read(io::InputStream* in)
{
	// Pushing and popping only tests the handle, so an empty one throws before the stream is
	// touched.
	push();
	m_state->pop(1);
	const int size = in->available();
	const String name = in->toString();
	m_state->compile(in, size, name, this, LuaState::CHUNK_SOURCE_ONLY);
}

} // lua
