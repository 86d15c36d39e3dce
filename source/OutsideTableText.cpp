// Reading outside Lua table text as data: once, under budgets, in an interpreter
// that shares nothing, and handing over a copy of the tables it made.
#include <OutsideTableText.h>

#include <io/InputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaException.h>

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

const char* const OutsideTableText::STRING_METHODS = "byte char format len lower rep reverse sub upper";

struct OutsideTableText::Budget
{
	size_t used;
	size_t memoryLimit;
	long long instructions;
	long long instructionLimit;
	long long cpuStartMillis;
	long long cpuLimitMillis;
	const std::atomic<bool>* cancel;

	explicit Budget(const Limits& limits);

	/** Why the text must stop now, or null while it may go on. */
	const char* spent() const;
};

namespace
{

typedef OutsideTableText::Budget Budget;

// How often the budget hook looks at the counts; few enough instructions that no
// run of them can take long, however much each copies.
const int s_hookInterval = 100;

// The check runs synchronously on one thread; the hook finds its budget here.
thread_local Budget* s_budget = nullptr;

long long threadCpuMillis()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void* allocate(void* data, void* ptr, size_t oldSize, size_t newSize)
{
	Budget* budget = static_cast<Budget*>(data);
	if (newSize == 0)
	{
		std::free(ptr);
		budget->used -= oldSize;
		return nullptr;
	}
	if (newSize > oldSize && budget->used + (newSize - oldSize) > budget->memoryLimit)
		return nullptr;
	void* block = std::realloc(ptr, newSize);
	if (block)
		budget->used += newSize - oldSize;
	return block;
}

void countInstructions(lua_State* lua, lua_Debug*)
{
	Budget* budget = s_budget;
	if (!budget)
		return;
	budget->instructions += s_hookInterval;
	if (budget->instructions > budget->instructionLimit)
		luaL_error(lua, "Level runs too many instructions");
	if (const char* reason = budget->spent())
		luaL_error(lua, "%s", reason);
}

// Resets the hook's budget however the check ends.
class BudgetScope
{
public:
	explicit BudgetScope(Budget* budget) : m_previous(s_budget) { s_budget = budget; }
	~BudgetScope() { s_budget = m_previous; }

private:
	Budget* m_previous;
};

/**
 * The text handed to the parser a piece at a time (the interpreter asks for
 * small pieces), so that reading it, which runs no instruction, stops too when
 * the budget is spent. Stopping throws: a text cut short never passes, even
 * when what was read happens to be a whole chunk.
 */
class PieceInput : public io::InputStream
{
public:
	PieceInput(const char* text, int size, const lang::String& name, const Budget& budget) :
		m_text(text), m_left(size > 0 ? size : 0), m_name(name), m_budget(budget)
	{
	}

	int read(void* buffer, int count) override
	{
		if (const char* reason = m_budget.spent())
			lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("{0}", lang::String(reason))));
		const int n = count < m_left ? count : m_left;
		std::memcpy(buffer, m_text, static_cast<size_t>(n));
		m_text += n;
		m_left -= n;
		return n;
	}

	bool seek(int, SeekMode) override { return false; }
	int available() const override { return m_left; }
	lang::String toString() const override { return m_name; }

private:
	const char* m_text;
	int m_left;
	const lang::String m_name;
	const Budget& m_budget;
};

// string.rep loops once per copy, in native code: an empty string repeated a
// billion times never allocates and never returns to the hook.
int boundedRep(lua_State* lua)
{
	size_t length = 0;
	luaL_checklstring(lua, 1, &length);
	const lua_Number count = luaL_checknumber(lua, 2);
	if (length == 0 || !(count >= 1))
	{
		lua_pushliteral(lua, "");
		return 1;
	}
	const size_t limit = s_budget ? s_budget->memoryLimit : static_cast<size_t>(OutsideTableText::MAX_MEMORY);
	if (count > static_cast<lua_Number>(limit / length))
		luaL_error(lua, "string too long to repeat");
	lua_pushvalue(lua, lua_upvalueindex(1));
	lua_insert(lua, 1);
	lua_call(lua, lua_gettop(lua) - 1, 1);
	return 1;
}

// Strings get a metatable whose methods are only those of STRING_METHODS.
void openStringMethods(lua_State* lua)
{
	lua_getglobal(lua, LUA_STRLIBNAME);
	const int library = lua_gettop(lua);
	lua_newtable(lua);
	const int methods = library + 1;
	const char* names = OutsideTableText::STRING_METHODS;
	while (*names)
	{
		const char* end = std::strchr(names, ' ');
		const size_t length = end ? static_cast<size_t>(end - names) : std::strlen(names);
		lua_pushlstring(lua, names, length);
		lua_pushvalue(lua, -1);
		lua_rawget(lua, library);
		if (length == 3 && std::memcmp(names, "rep", 3) == 0)
			lua_pushcclosure(lua, boundedRep, 1);
		lua_rawset(lua, methods);
		names += length;
		while (*names == ' ')
			++names;
	}
	lua_newtable(lua);
	lua_pushvalue(lua, methods);
	lua_setfield(lua, -2, "__index");
	lua_pushliteral(lua, "");
	lua_pushvalue(lua, -2);
	lua_setmetatable(lua, -2);
	lua_settop(lua, library - 1);
}

int absolute(lua_State* lua, int index)
{
	return index < 0 ? lua_gettop(lua) + index + 1 : index;
}

/** What the walk over the text's tables takes and gives (registry references). */
struct Walk
{
	const Budget* budget;
	const char* name;
	int rootRef;
	int tablesRef;
	int placesRef;
	int count;
};

// Stack of the walk: 1 every table in the order found, 2 each table's place in it.
void addTable(lua_State* lua, int index, int* count)
{
	++*count;
	lua_pushvalue(lua, index);
	lua_rawseti(lua, 1, *count);
	lua_pushvalue(lua, index);
	lua_pushinteger(lua, *count);
	lua_rawset(lua, 2);
}

void visit(lua_State* lua, int index, const char* name, int* count)
{
	index = absolute(lua, index);
	switch (lua_type(lua, index))
	{
	case LUA_TTABLE:
	{
		lua_pushvalue(lua, index);
		lua_rawget(lua, 2);
		const bool found = !lua_isnil(lua, -1);
		lua_pop(lua, 1);
		if (!found)
			addTable(lua, index, count);
		break;
	}
	case LUA_TSTRING:
	case LUA_TNUMBER:
	case LUA_TBOOLEAN:
		break;
	default:
		luaL_error(lua, "%s: holds a %s, and only tables, strings, numbers and booleans are data", name,
			luaL_typename(lua, index));
	}
}

// Every table once, however often it is reached and however deep: no recursion.
int walkTables(lua_State* lua)
{
	Walk* walk = static_cast<Walk*>(lua_touserdata(lua, 1));
	lua_settop(lua, 0);
	lua_newtable(lua);
	lua_newtable(lua);
	lua_rawgeti(lua, LUA_REGISTRYINDEX, walk->rootRef);
	int count = 0;
	addTable(lua, 3, &count);
	lua_settop(lua, 2);
	unsigned entries = 0;
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(lua, 1, i);
		lua_pushnil(lua);
		while (lua_next(lua, 3))
		{
			visit(lua, -2, walk->name, &count);
			visit(lua, -1, walk->name, &count);
			lua_pop(lua, 1);
			// Looking at what the text made counts as its time too.
			if ((++entries & 1023) == 0)
			{
				if (const char* reason = walk->budget->spent())
					luaL_error(lua, "%s", reason);
			}
		}
		lua_pop(lua, 1);
	}
	walk->placesRef = luaL_ref(lua, LUA_REGISTRYINDEX);
	walk->tablesRef = luaL_ref(lua, LUA_REGISTRYINDEX);
	walk->count = count;
	return 0;
}

/** The copy into the host's interpreter (to) from the checked one (from). */
struct Copy
{
	lua_State* from;
	int tables;
	int places;
	int count;
	int resultRef;
};

// The stack of to holds the new tables at 1, in the order of the walk.
void pushCopy(const Copy& copy, lua_State* to, int index)
{
	lua_State* from = copy.from;
	switch (lua_type(from, index))
	{
	case LUA_TNUMBER:
		lua_pushnumber(to, lua_tonumber(from, index));
		break;
	case LUA_TBOOLEAN:
		lua_pushboolean(to, lua_toboolean(from, index));
		break;
	case LUA_TSTRING:
	{
		size_t length = 0;
		const char* text = lua_tolstring(from, index, &length);
		lua_pushlstring(to, text, length);
		break;
	}
	case LUA_TTABLE:
	{
		lua_pushvalue(from, index);
		lua_rawget(from, copy.places);
		const int place = static_cast<int>(lua_tointeger(from, -1));
		lua_pop(from, 1);
		lua_rawgeti(to, 1, place);
		break;
	}
	default:
		luaL_error(to, "Level data changed after its check");
	}
}

int copyTables(lua_State* to)
{
	Copy* copy = static_cast<Copy*>(lua_touserdata(to, 1));
	lua_settop(to, 0);
	lua_createtable(to, copy->count, 0);
	for (int i = 1; i <= copy->count; ++i)
	{
		lua_newtable(to);
		lua_rawseti(to, 1, i);
	}
	lua_State* from = copy->from;
	for (int i = 1; i <= copy->count; ++i)
	{
		lua_rawgeti(to, 1, i);
		lua_rawgeti(from, copy->tables, i);
		const int source = lua_gettop(from);
		lua_pushnil(from);
		while (lua_next(from, source))
		{
			pushCopy(*copy, to, source + 1);
			pushCopy(*copy, to, source + 2);
			lua_rawset(to, 2);
			lua_pop(from, 1);
		}
		lua_pop(from, 1);
		lua_pop(to, 1);
	}
	lua_rawgeti(to, 1, 1);
	copy->resultRef = luaL_ref(to, LUA_REGISTRYINDEX);
	return 0;
}

// The error a protected call left on the stack, as an exception.
void throwLuaError(lua_State* lua)
{
	const char* text = lua_tostring(lua, -1);
	const lang::String message(text ? text : "Unknown error");
	lua_pop(lua, 1);
	lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("{0}", message)));
}

} // namespace

OutsideTableText::Budget::Budget(const Limits& limits) :
	used(0),
	memoryLimit(static_cast<size_t>(limits.maxMemory > 0 ? limits.maxMemory : 0)),
	instructions(0),
	instructionLimit(limits.maxInstructions),
	cpuStartMillis(threadCpuMillis()),
	cpuLimitMillis(limits.maxCpuMillis),
	cancel(limits.cancel)
{
}

const char* OutsideTableText::Budget::spent() const
{
	if (cancel && cancel->load())
		return "Level check cancelled";
	if (threadCpuMillis() - cpuStartMillis > cpuLimitMillis)
		return "Level runs too long";
	return nullptr;
}

OutsideTableText::OutsideTableText(const char* text, int size, const lang::String& name, lua::LuaState::ChunkKind kind,
	const Limits& limits) :
	m_budget(new Budget(limits)),
	m_tablesRef(LUA_NOREF),
	m_placesRef(LUA_NOREF),
	m_tableCount(0)
{
	m_lua = new lua::LuaState(allocate, m_budget.get());
	lua_State* state = m_lua->lua();
	openStringMethods(state);

	lua::LuaTable environment(m_lua);
	{
		BudgetScope scope(m_budget.get());
		PieceInput in(text, size, name, *m_budget);
		lua_sethook(state, countInstructions, LUA_MASKCOUNT, s_hookInterval);
		try
		{
			m_lua->compile(&in, size, name, &environment, kind);
		}
		catch (...)
		{
			lua_sethook(state, nullptr, 0, 0);
			throw;
		}
		lua_sethook(state, nullptr, 0, 0);
	}

	// No more of the text runs: what follows only looks at what it made, in
	// proportion to it, so the memory budget no longer applies; time still does.
	m_budget->memoryLimit = SIZE_MAX;
	environment.push();
	Walk walk = {m_budget.get(), name.c_str(), luaL_ref(state, LUA_REGISTRYINDEX), LUA_NOREF, LUA_NOREF, 0};
	const int status = lua_cpcall(state, walkTables, &walk);
	luaL_unref(state, LUA_REGISTRYINDEX, walk.rootRef);
	if (status != 0)
		throwLuaError(state);
	m_tablesRef = walk.tablesRef;
	m_placesRef = walk.placesRef;
	m_tableCount = walk.count;
}

OutsideTableText::~OutsideTableText()
{
}

lua::LuaTable OutsideTableText::copyTo(lua::LuaState* state) const
{
	lua_State* from = m_lua->lua();
	lua_State* to = state->lua();
	const int base = lua_gettop(from);
	if (!lua_checkstack(from, 8))
		lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("Level data too deep to copy")));
	lua_rawgeti(from, LUA_REGISTRYINDEX, m_tablesRef);
	lua_rawgeti(from, LUA_REGISTRYINDEX, m_placesRef);
	Copy copy = {from, base + 1, base + 2, m_tableCount, LUA_NOREF};
	const int status = lua_cpcall(to, copyTables, &copy);
	lua_settop(from, base);
	if (status != 0)
		throwLuaError(to);
	lua_rawgeti(to, LUA_REGISTRYINDEX, copy.resultRef);
	luaL_unref(to, LUA_REGISTRYINDEX, copy.resultRef);
	lua::LuaTable result = state->toTable(-1);
	lua_pop(to, 1);
	return result;
}

void OutsideTableText::check(const char* text, int size, const lang::String& name, lua::LuaState::ChunkKind kind,
	const Limits& limits)
{
	OutsideTableText level(text, size, name, kind, limits);
}
