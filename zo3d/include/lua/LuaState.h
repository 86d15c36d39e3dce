#ifndef LUA_LUASTATE_H
#define LUA_LUASTATE_H

#include <lang/Object.h>
#include <lang/String.h>
#include <lua/LuaNumber.h>
#include <lua/LuaTable.h>
#include <lua.hpp>
#include <exception>

namespace io
{
class InputStream;
}

namespace lua
{

struct LuaFunctor;

/**
 * The one Lua interpreter of the program and the only door to it.
 *
 * Every script error reaches native code as a LuaException, the
 * interpreter's own "not enough memory" as one that says it ran out of
 * memory, in a protected call or outside one. Scripts are
 * entered through protected calls: an exception raised by native code that a
 * script called is kept here while the interpreter unwinds and is rethrown,
 * unchanged, once the interpreter is back in a clean state. (Letting C++
 * exceptions fly through lua_call leaves the interpreter's call records
 * stale; after a couple of hundred caught errors it dies with "C stack
 * overflow".)
 */
class LuaState : public lang::Object
{
public:
	/** Type number of a stack value (the interpreter's LUA_T* values). */
	enum Type
	{
		TYPE_NIL = 0,
		TYPE_BOOLEAN = 1,
		TYPE_LIGHTUSERDATA = 2,
		TYPE_NUMBER = 3,
		TYPE_STRING = 4,
		TYPE_TABLE = 5,
		TYPE_FUNCTION = 6,
		TYPE_USERDATA = 7,
		TYPE_THREAD = 8
	};

	/** Whether a chunk may be precompiled. Text from outside the read-only data folder must be source. */
	enum ChunkKind
	{
		CHUNK_ANY,
		CHUNK_SOURCE_ONLY
	};

	/** The libraries an interpreter opens. */
	enum Libraries
	{
		/** Base, package, table, io, os, string and math. */
		ALL_LIBRARIES,
		/** The string library alone, for an interpreter that runs data: much quicker to open. */
		STRING_LIBRARY
	};

	/** Opens the interpreter with the base, package, table, io, os, string and math libraries. */
	LuaState();

	/**
	 * The same over the given allocator (lua_Alloc): a memory budget for the
	 * interpreter, or a failing allocator in tests; with the given libraries.
	 */
	LuaState(lua_Alloc alloc, void* userData, Libraries libraries = ALL_LIBRARIES);

	~LuaState() override;

	/**
	 * Loads size bytes of the stream as one chunk named name, gives it the
	 * environment when env is not null and runs it with no arguments.
	 */
	void compile(io::InputStream* in, int size, const lang::String& name, LuaTable* env, ChunkKind kind = CHUNK_ANY);

	/** The same from a memory buffer. */
	void compile(const char* buffer, int size, const lang::String& name, LuaTable* env, ChunkKind kind = CHUNK_ANY);

	/**
	 * The panic function and the script global "error". As the panic function
	 * it throws LuaException; as a script function it raises a script error
	 * that leaves as LuaException with the script's call stack.
	 */
	static int handleError(lua_State* lua);

	/** Appends "\nCall stack:\n", up to ten "source(line)" lines and "(end)\n" to a text of a size-byte buffer. */
	static void appendStackTrace(char* text, int size, lua_State* lua);

	/** Throws LuaException unless the value at index has exactly the type. */
	void checkType(int index, Type type);

	static const char* toString(Type type);

	/**
	 * For bound functions: the state of the interpreter (also inside a script
	 * coroutine) and the functor of the running closure's three upvalues.
	 * The state is null when the interpreter has none.
	 */
	static void getDispatchData(lua_State* lua, LuaState** state, LuaFunctor* functor);

	/**
	 * Runs the body of a bound function. An exception from the body is kept
	 * and turned into a script error, so that it travels through the
	 * interpreter cleanly and leaves the native entry as itself. The body runs
	 * with this state's stack operations working on the calling thread, which
	 * makes bound functions usable from coroutines.
	 */
	typedef int (*DispatchBody)(LuaState* state, const LuaFunctor& functor);
	static int dispatch(lua_State* lua, DispatchBody body);

	const LuaTable& globals() const { return m_globals; }
	LuaTable& globals() { return m_globals; }

	int top() const;
	int type(int index);
	bool isBoolean(int index);
	bool isString(int index);
	bool isNumber(int index);
	const char* toString(int index);
	LuaNumber toNumber(int index);
	bool toBoolean(int index);
	LuaTable toTable(int index);
	bool next(int index);
	void setTable(int index);
	void rawSetI(int index, int key);

	void push(int index);
	void pushNil();
	void pushBoolean(bool value);
	void pushNumber(LuaNumber value);
	void pushLightUserData(void* value);
	void pushString(const char* text);
	static void pushString(lua_State* lua, const char* text);
	void pushString(const lang::String& text);
	static void pushString(lua_State* lua, const lang::String& text);
	void pushCClosure(lua_CFunction function, int count);
	static void pushTable(lua_State* lua, const LuaTable* table);
	void newTable();
	void pop(int count);

	/** Calls the function below the arguments; script errors throw LuaException. */
	void call(int argumentCount, int resultCount);

	/** The interpreter thread that stack operations work on (the running coroutine during a dispatch). */
	lua_State* lua() const { return m_lua; }

private:
	lua_State*			m_lua;
	LuaTable			m_globals;
	int					m_threadRef;
	lua_State*			m_mainLua;
	lua_Alloc			m_alloc;
	void*				m_allocData;
	std::exception_ptr	m_kept;
	lang::String		m_keptText;

	void open(lua_State* lua, Libraries libraries);

	/** Every allocation of the interpreter passes here, which lets a bound function find its state without a lookup. */
	static void* allocate(void* state, void* ptr, size_t oldSize, size_t newSize);
	/** Raises a failed load's message; otherwise runs the loaded chunk, in env when one is given. */
	void runLoadedChunk(int status, LuaTable* env);

	/** Keeps the exception in flight and raises its text as a script error. Never returns. */
	static int raiseKept(lua_State* lua, LuaState* state, std::exception_ptr e);

	/** The state that owns the interpreter of the thread, or null. */
	static LuaState* findState(lua_State* lua);

	LuaState(const LuaState&);
	LuaState& operator=(const LuaState&);
};

} // lua

#endif
