#include <lua/LuaState.h>
#include <lua/LuaException.h>
#include <lua/LuaFunctor.h>
#include <lua/LuaStackRestore.h>
#include <io/InputStream.h>
#include <lang/Format.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace lang;

namespace lua
{

namespace
{

// Texts of script errors are built in fixed buffers of these sizes.
const int ERROR_TEXT_SIZE = 2000;
const int TYPE_STACK_TEXT_SIZE = 1000;
const int STACK_LINE_SIZE = 512;
const int STACK_LEVELS = 10;
const int STREAM_PIECE = 2048;

const char* const NO_CALL_STACK = " (call stack not available)";

// Second registry key of the state: the registry is shared by every thread of
// the interpreter, while the per-thread key below only names the main thread.
char s_stateKey;

void appendText(char* text, int size, const char* add)
{
	int len = static_cast<int>(strlen(text));
	while (*add && len + 1 < size)
		text[len++] = *add++;
	text[len] = 0;
}

// Copies the text of a string or number value, stopping at a NUL byte.
void copyValueText(char* text, int size, lua_State* lua, int index)
{
	text[0] = 0;
	const int t = lua_type(lua, index);
	if (t == LUA_TNUMBER)
	{
		// The scripts' number text, not the double-precision interpreter's "%.14g".
		formatNumber(text, size, toLuaNumber(lua_tonumber(lua, index)));
		return;
	}
	if (t != LUA_TSTRING)
		return;
	size_t len = 0;
	const char* s = lua_tolstring(lua, index, &len);
	int n = 0;
	while (n + 1 < size && static_cast<size_t>(n) < len && s[n])
	{
		text[n] = s[n];
		++n;
	}
	text[n] = 0;
}

// lua_type for any index, including negative ones below the stack bottom,
// which the interpreter does not check.
int typeAt(lua_State* lua, int index)
{
	if (index < 0 && index > LUA_REGISTRYINDEX && -index > lua_gettop(lua))
		return LUA_TNONE;
	return lua_type(lua, index);
}

String describe(const std::exception_ptr& e)
{
	try
	{
		std::rethrow_exception(e);
	}
	catch (const Throwable& t)
	{
		try
		{
			return t.getMessage().format();
		}
		catch (...)
		{
			return t.getMessage().pattern();
		}
	}
	catch (const std::exception& x)
	{
		return String(x.what());
	}
	catch (...)
	{
	}
	return String("Unknown native exception");
}

// The error the interpreter raised with the status: its own want of memory says so.
LuaException exceptionOf(int status, const Format& message)
{
	return status == LUA_ERRMEM ? LuaException::outOfMemory(message) : LuaException(message);
}

LuaException precompiledRefused(const String& name)
{
	return LuaException(Format("Error while compiling Lua: {0}", name + ": precompiled chunks are not accepted here"));
}

struct StreamReader
{
	io::InputStream*	in;
	int					left;
	bool				sourceOnly;
	bool				first;
	const String*		name;
	std::exception_ptr	failure;
	char				buffer[STREAM_PIECE];
};

// Exceptions must not leave a reader: the interpreter would swallow them and
// report a meaningless load status. They are kept and rethrown after lua_load.
const char* readStream(lua_State*, void* data, size_t* size)
{
	StreamReader* r = static_cast<StreamReader*>(data);
	*size = 0;
	if (r->failure || r->left <= 0)
		return nullptr;
	try
	{
		const int want = r->left < STREAM_PIECE ? r->left : STREAM_PIECE;
		int got = r->in->read(r->buffer, want);
		if (got <= 0)
		{
			r->left = 0;
			return nullptr;
		}
		if (got > want)
			got = want;
		r->left -= got;
		if (r->first)
		{
			r->first = false;
			// Lua 5.1 cannot verify bytecode; its loader picks binary by the first byte alone.
			if (r->sourceOnly && r->buffer[0] == LUA_SIGNATURE[0])
				throwError(precompiledRefused(*r->name));
		}
		*size = static_cast<size_t>(got);
		return r->buffer;
	}
	catch (...)
	{
		r->failure = std::current_exception();
		r->left = 0;
	}
	return nullptr;
}

struct BufferReader
{
	const char*	buffer;
	int			size;
};

const char* readBuffer(lua_State*, void* data, size_t* size)
{
	BufferReader* r = static_cast<BufferReader*>(data);
	*size = 0;
	if (r->size <= 0)
		return nullptr;
	*size = static_cast<size_t>(r->size);
	r->size = 0;
	return r->buffer;
}

struct Library
{
	const char*		name;
	lua_CFunction	open;
};

// The debug library stays closed: scripts must not reach into native frames.
const Library LIBRARIES[] =
{
	{"", luaopen_base},
	{LUA_LOADLIBNAME, luaopen_package},
	{LUA_TABLIBNAME, luaopen_table},
	{LUA_IOLIBNAME, luaopen_io},
	{LUA_OSLIBNAME, luaopen_os},
	{LUA_STRLIBNAME, luaopen_string},
	{LUA_MATHLIBNAME, luaopen_math},
	{nullptr, nullptr}
};

} // namespace

namespace
{

void* systemAllocate(void*, void* ptr, size_t, size_t newSize)
{
	if (newSize == 0)
	{
		free(ptr);
		return nullptr;
	}
	return realloc(ptr, newSize);
}

} // namespace

LuaState::LuaState() :
	LuaState(systemAllocate, nullptr)
{
}

LuaState::LuaState(lua_Alloc alloc, void* userData, Libraries libraries) :
	m_lua(nullptr),
	m_threadRef(-1),
	m_mainLua(nullptr),
	m_alloc(alloc),
	m_allocData(userData)
{
	lua_State* lua = lua_newstate(allocate, this);
	if (!lua)
		throwError(LuaException(Format("Failed to initialized Lua interpreter")));
	open(lua, libraries);
}

void* LuaState::allocate(void* state, void* ptr, size_t oldSize, size_t newSize)
{
	const LuaState* self = static_cast<const LuaState*>(state);
	return self->m_alloc(self->m_allocData, ptr, oldSize, newSize);
}

void LuaState::open(lua_State* lua, Libraries libraries)
{
	m_lua = lua;
	m_mainLua = lua;
	lua_atpanic(lua, handleError);
	try
	{
		for (const Library* lib = LIBRARIES; lib->open; ++lib)
		{
			if (libraries == STRING_LIBRARY && lib->open != luaopen_string)
				continue;
			lua_pushcfunction(lua, lib->open);
			lua_pushstring(lua, lib->name);
			call(1, 0);
		}
		lua_pushcfunction(lua, handleError);
		lua_setfield(lua, LUA_GLOBALSINDEX, "error");

		lua_pushlightuserdata(lua, lua);
		lua_pushlightuserdata(lua, this);
		lua_rawset(lua, LUA_REGISTRYINDEX);
		lua_pushlightuserdata(lua, &s_stateKey);
		lua_pushlightuserdata(lua, this);
		lua_rawset(lua, LUA_REGISTRYINDEX);

		m_globals = toTable(LUA_GLOBALSINDEX);
	}
	catch (...)
	{
		m_globals = LuaTable();
		lua_close(lua);
		m_lua = nullptr;
		m_mainLua = nullptr;
		throw;
	}
}

LuaState::~LuaState()
{
	m_lua = m_mainLua;
	m_globals = LuaTable();
	if (m_threadRef < 0)
	{
		lua_close(m_mainLua);
	}
	else
	{
		lua_pushlightuserdata(m_mainLua, m_mainLua);
		lua_pushnil(m_mainLua);
		lua_rawset(m_mainLua, LUA_REGISTRYINDEX);
		luaL_unref(m_mainLua, LUA_REGISTRYINDEX, m_threadRef);
	}
}

void LuaState::compile(io::InputStream* in, int size, const String& name, LuaTable* env, ChunkKind kind)
{
	LuaStackRestore guard(m_lua);
	StreamReader reader;
	reader.in = in;
	reader.left = size;
	reader.sourceOnly = kind == CHUNK_SOURCE_ONLY;
	reader.first = true;
	reader.name = &name;
	const int status = lua_load(m_lua, readStream, &reader, name.c_str());
	if (reader.failure)
		std::rethrow_exception(reader.failure);
	runLoadedChunk(status, env);
}

void LuaState::compile(const char* buffer, int size, const String& name, LuaTable* env, ChunkKind kind)
{
	LuaStackRestore guard(m_lua);
	if (kind == CHUNK_SOURCE_ONLY && size > 0 && buffer[0] == LUA_SIGNATURE[0])
		throwError(precompiledRefused(name));
	BufferReader reader;
	reader.buffer = buffer;
	reader.size = size;
	const int status = lua_load(m_lua, readBuffer, &reader, name.c_str());
	runLoadedChunk(status, env);
}

void LuaState::runLoadedChunk(int status, LuaTable* env)
{
	if (status != 0)
	{
		checkType(-1, TYPE_STRING);
		throwError(exceptionOf(status, Format("Error while compiling Lua: {0}", String(lua_tostring(m_lua, -1)))));
	}
	if (env)
	{
		pushTable(m_lua, env);
		checkType(-2, TYPE_FUNCTION);
		checkType(-1, TYPE_TABLE);
		lua_setfenv(m_lua, -2);
	}
	call(0, 0);
}

int LuaState::handleError(lua_State* lua)
{
	// Level 0 exists only while this runs as the script function "error", whose
	// message is its first argument (a level may follow it); as the panic function
	// the interpreter has already unwound everything, the error it raised is on top,
	// and its status is that error.
	lua_Debug ar;
	const bool called = lua_getstack(lua, 0, &ar) != 0;
	char text[ERROR_TEXT_SIZE];
	text[0] = 0;
	if (lua_gettop(lua) > 0)
		copyValueText(text, ERROR_TEXT_SIZE, lua, called ? 1 : -1);
	appendStackTrace(text, ERROR_TEXT_SIZE, lua);

	// The text is the script's and may hold braces: it is an argument, never the pattern.
	const Format message("{0}", String(text));

	if (!called)
		throwError(exceptionOf(lua_status(lua), message));
	LuaState* state = findState(lua);
	if (!state)
		throwError(LuaException(message));
	return raiseKept(lua, state, std::make_exception_ptr(LuaException(message)));
}

int LuaState::raiseKept(lua_State* lua, LuaState* state, std::exception_ptr e)
{
	state->m_keptText = describe(e);
	state->m_kept = e;
	lua_pushlstring(lua, state->m_keptText.c_str(), static_cast<size_t>(state->m_keptText.length()));
	return lua_error(lua);
}

void LuaState::appendStackTrace(char* text, int size, lua_State* lua)
{
	int level = 1;
	for (; level <= STACK_LEVELS; ++level)
	{
		lua_Debug ar;
		if (!lua_getstack(lua, level, &ar) || !lua_getinfo(lua, "Snl", &ar))
			break;
		if (level == 1)
			appendText(text, size, "\nCall stack:\n");
		char line[STACK_LINE_SIZE];
		snprintf(line, sizeof(line), "%s(%i)\n", ar.source ? ar.source : "?", ar.currentline);
		appendText(text, size, line);
	}
	appendText(text, size, level > 1 ? "(end)\n" : NO_CALL_STACK);
}

void LuaState::checkType(int index, Type type)
{
	const int found = typeAt(m_lua, index);
	if (found == type)
		return;
	char stack[TYPE_STACK_TEXT_SIZE];
	stack[0] = 0;
	appendStackTrace(stack, TYPE_STACK_TEXT_SIZE, m_lua);
	throwError(LuaException(Format("Excepted type {0} at stack position {1} but found {2}{3}",
		toString(type), index, toString(static_cast<Type>(found)), stack)));
}

const char* LuaState::toString(Type type)
{
	switch (type)
	{
	case TYPE_NIL:				return "NIL";
	case TYPE_BOOLEAN:			return "BOOLEAN";
	case TYPE_LIGHTUSERDATA:	return "LIGHTUSERDATA";
	case TYPE_NUMBER:			return "NUMBER";
	case TYPE_STRING:			return "STRING";
	case TYPE_TABLE:			return "TABLE";
	case TYPE_FUNCTION:			return "FUNCTION";
	case TYPE_USERDATA:			return "USERDATA";
	case TYPE_THREAD:			return "THREAD";
	}
	return "INVALID";
}

LuaState* LuaState::findState(lua_State* lua)
{
	// Every thread of an interpreter made here shares this allocator and its data.
	void* data = nullptr;
	if (lua_getallocf(lua, &data) == allocate)
		return static_cast<LuaState*>(data);
	lua_pushlightuserdata(lua, lua);
	lua_rawget(lua, LUA_REGISTRYINDEX);
	void* state = lua_touserdata(lua, -1);
	lua_pop(lua, 1);
	if (state)
		return static_cast<LuaState*>(state);
	lua_pushlightuserdata(lua, &s_stateKey);
	lua_rawget(lua, LUA_REGISTRYINDEX);
	state = lua_touserdata(lua, -1);
	lua_pop(lua, 1);
	return static_cast<LuaState*>(state);
}

void LuaState::getDispatchData(lua_State* lua, LuaState** state, LuaFunctor* functor)
{
	*state = findState(lua);
	functor->object = lua_touserdata(lua, lua_upvalueindex(1));
	functor->method[0] = lua_touserdata(lua, lua_upvalueindex(2));
	functor->method[1] = lua_touserdata(lua, lua_upvalueindex(3));
}

int LuaState::dispatch(lua_State* lua, DispatchBody body)
{
	LuaState* state = nullptr;
	LuaFunctor functor;
	getDispatchData(lua, &state, &functor);
	if (!state)
		return luaL_error(lua, "Native function called from an interpreter without a script state");

	std::exception_ptr failure;
	int results = 0;
	lua_State* const caller = state->m_lua;
	state->m_lua = lua;
	try
	{
		if (!functor.object)
			throwError(LuaException(Format("Script called a function of a native object that no longer exists")));
		results = body(state, functor);
	}
	catch (void*)
	{
		// The interpreter's own error (it throws a pointer) is already on its
		// way to the protecting call: let it pass untouched.
		state->m_lua = caller;
		throw;
	}
	catch (...)
	{
		failure = std::current_exception();
	}
	state->m_lua = caller;
	if (failure)
		return raiseKept(lua, state, failure);
	return results;
}

int LuaState::top() const
{
	return lua_gettop(m_lua);
}

int LuaState::type(int index)
{
	return typeAt(m_lua, index);
}

bool LuaState::isBoolean(int index)
{
	return typeAt(m_lua, index) == LUA_TBOOLEAN;
}

bool LuaState::isString(int index)
{
	return typeAt(m_lua, index) != LUA_TNONE && lua_isstring(m_lua, index) != 0;
}

bool LuaState::isNumber(int index)
{
	return typeAt(m_lua, index) != LUA_TNONE && lua_isnumber(m_lua, index) != 0;
}

const char* LuaState::toString(int index)
{
	checkType(index, TYPE_STRING);
	return lua_tostring(m_lua, index);
}

LuaNumber LuaState::toNumber(int index)
{
	checkType(index, TYPE_NUMBER);
	return toLuaNumber(lua_tonumber(m_lua, index));
}

bool LuaState::toBoolean(int index)
{
	checkType(index, TYPE_BOOLEAN);
	return lua_toboolean(m_lua, index) != 0;
}

LuaTable LuaState::toTable(int index)
{
	checkType(index, TYPE_TABLE);
	LuaTable table;
	lua_pushvalue(m_lua, index);
	table.adoptTop(this);
	return table;
}

bool LuaState::next(int index)
{
	checkType(index, TYPE_TABLE);
	return lua_next(m_lua, index) != 0;
}

void LuaState::setTable(int index)
{
	checkType(index, TYPE_TABLE);
	lua_settable(m_lua, index);
}

void LuaState::rawSetI(int index, int key)
{
	checkType(index, TYPE_TABLE);
	lua_rawseti(m_lua, index, key);
}

void LuaState::push(int index)
{
	lua_pushvalue(m_lua, index);
}

void LuaState::pushNil()
{
	lua_pushnil(m_lua);
}

void LuaState::pushBoolean(bool value)
{
	lua_pushboolean(m_lua, value ? 1 : 0);
}

void LuaState::pushNumber(LuaNumber value)
{
	lua_pushnumber(m_lua, value);
}

void LuaState::pushLightUserData(void* value)
{
	lua_pushlightuserdata(m_lua, value);
}

void LuaState::pushString(const char* text)
{
	lua_pushstring(m_lua, text);
}

void LuaState::pushString(lua_State* lua, const char* text)
{
	lua_pushstring(lua, text);
}

void LuaState::pushString(const String& text)
{
	lua_pushstring(m_lua, text.c_str());
}

void LuaState::pushString(lua_State* lua, const String& text)
{
	lua_pushstring(lua, text.c_str());
}

void LuaState::pushCClosure(lua_CFunction function, int count)
{
	lua_pushcclosure(m_lua, function, count);
}

void LuaState::pushTable(lua_State* lua, const LuaTable* table)
{
	if (table && table->reference() >= 0)
		lua_rawgeti(lua, LUA_REGISTRYINDEX, table->reference());
	else
		lua_pushnil(lua);
}

void LuaState::newTable()
{
	lua_newtable(m_lua);
}

void LuaState::pop(int count)
{
	lua_pop(m_lua, count);
}

void LuaState::call(int argumentCount, int resultCount)
{
	lua_State* const lua = m_lua;
	const int status = lua_pcall(lua, argumentCount, resultCount, 0);

	// Whatever was kept is consumed here: either it is this error, or a script
	// pcall caught it on the way and it is stale.
	std::exception_ptr kept = m_kept;
	String keptText = m_keptText;
	m_kept = nullptr;
	m_keptText = String();
	if (status == 0)
		return;

	if (kept && lua_type(lua, -1) == LUA_TSTRING)
	{
		size_t len = 0;
		const char* s = lua_tolstring(lua, -1, &len);
		if (len == static_cast<size_t>(keptText.length()) && memcmp(s, keptText.c_str(), len) == 0)
		{
			lua_pop(lua, 1);
			std::rethrow_exception(kept);
		}
	}

	// A native exception that the bridge did not keep leaves lua_pcall as itself.
	char text[ERROR_TEXT_SIZE];
	copyValueText(text, ERROR_TEXT_SIZE, lua, -1);
	// As in an unprotected run, the interpreter's own errors have unwound their frames.
	appendText(text, ERROR_TEXT_SIZE, NO_CALL_STACK);
	lua_pop(lua, 1);
	throwError(exceptionOf(status, Format("{0}", String(text))));
}

} // lua
