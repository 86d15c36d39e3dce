#ifndef LUA_TEST_SUPPORT_H
#define LUA_TEST_SUPPORT_H

#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua/LuaException.h>
#include <io/InputStream.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <string>

namespace luatest
{

inline std::string messageOf(const lang::Throwable& e)
{
	const lang::String text = e.getMessage().format();
	return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

/** Runs source text as a chunk; env may be null for the globals. */
inline void run(lua::LuaState& state, const std::string& source, const char* name = "test.lua", lua::LuaTable* env = nullptr)
{
	state.compile(source.data(), static_cast<int>(source.size()), lang::String(name), env);
}

/** Runs source text and returns the LuaException text it raised ("" when none). */
inline std::string errorOf(lua::LuaState& state, const std::string& source, const char* name = "test.lua", lua::LuaTable* env = nullptr)
{
	try
	{
		run(state, source, name, env);
	}
	catch (const lua::LuaException& e)
	{
		return messageOf(e);
	}
	return std::string();
}

/** Whether the expression holds in the interpreter's globals. */
inline bool holds(lua::LuaState* lua, const std::string& expression)
{
	const std::string code = "ok = " + expression;
	lua->compile(code.data(), static_cast<int>(code.size()), "check", &lua->globals());
	return lua->globals().getBoolean("ok");
}

/** The raw bytes of a script global (bytecode holds NUL bytes, which lang::String texts stop at). */
inline std::string rawGlobal(lua::LuaState& state, const char* name)
{
	lua_State* lua = state.lua();
	lua_getglobal(lua, name);
	size_t len = 0;
	const char* s = lua_tolstring(lua, -1, &len);
	std::string bytes(s ? s : "", s ? len : 0);
	lua_pop(lua, 1);
	return bytes;
}

/** An input stream whose reads fail, as a damaged medium does. */
class FailingInputStream : public io::InputStream
{
public:
	explicit FailingInputStream(int size) : m_size(size) {}
	int read(void*, int) override
	{
		lang::throwError(io::IOException(lang::Format("Failed to read {1} bytes from {0}", "broken.lua", 1)));
	}
	bool seek(int, SeekMode) override { return false; }
	int available() const override { return m_size; }
	lang::String toString() const override { return "broken.lua"; }

private:
	int m_size;
};

} // luatest

#endif
