// Reading outside Lua table text as data: once, under budgets, in an interpreter
// that shares nothing, and handing over a copy of the tables it made.
#include <OutsideTableText.h>

#include <io/InputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lua/LuaException.h>
#include <lua/LuaMemoryBudget.h>
#include <lua/LuaPlainValue.h>

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

const char* const OutsideTableText::STRING_METHODS = "byte char format len lower rep reverse sub upper";

struct OutsideTableText::Budget
{
	lua::LuaMemoryBudget memory;
	long long instructions;
	long long instructionLimit;
	long long cpuStartMillis;
	long long cpuLimitMillis;
	const std::atomic<bool>* cancel;
	const std::function<void(const char*)> onLook;
	/** The reasons to stop, naming the text. */
	const std::string tooManyInstructions;
	const std::string tooLong;
	const std::string cancelled;

	Budget(const Limits& limits, const lang::String& source);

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

void countInstructions(lua_State* lua, lua_Debug*)
{
	Budget* budget = s_budget;
	if (!budget)
		return;
	budget->instructions += s_hookInterval;
	if (budget->instructions > budget->instructionLimit)
		luaL_error(lua, "%s", budget->tooManyInstructions.c_str());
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
	const size_t limit = s_budget ? s_budget->memory.limit : static_cast<size_t>(OutsideTableText::MAX_MEMORY);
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

// Looking at what the text made counts as its time too.
void spendEntry(lua_State* lua, const Budget& budget, unsigned* entries)
{
	if ((++*entries & 63) != 0)
		return;
	if (const char* reason = budget.spent())
		luaL_error(lua, "%s", reason);
}

/** What the examination of the text's tables takes and gives (registry references). */
struct Examination
{
	Budget* budget;
	const char* source;
	int rootRef;
	std::vector<OutsideTableText::Shape>* shapes;
	int tablesRef;
	int placesRef;
	int stringsRef;
	int stringCount;
};

// Stack of the examination: the tables the text made, in the order found, and
// each one's place; each distinct string's place.
enum
{
	TABLES = 1,
	PLACES,
	STRINGS,
	WORK
};

void addTable(lua_State* lua, int index, int* count)
{
	++*count;
	lua_pushvalue(lua, index);
	lua_rawseti(lua, TABLES, *count);
	lua_pushvalue(lua, index);
	lua_pushinteger(lua, *count);
	lua_rawset(lua, PLACES);
}

void visit(lua_State* lua, int index, Examination* examination, int* count)
{
	index = absolute(lua, index);
	switch (lua_type(lua, index))
	{
	case LUA_TTABLE:
	{
		lua_pushvalue(lua, index);
		lua_rawget(lua, PLACES);
		const bool found = !lua_isnil(lua, -1);
		lua_pop(lua, 1);
		if (!found)
			addTable(lua, index, count);
		break;
	}
	case LUA_TSTRING:
	{
		// Each distinct string gets its place, so that the copy makes it once.
		lua_pushvalue(lua, index);
		lua_rawget(lua, STRINGS);
		const bool found = !lua_isnil(lua, -1);
		lua_pop(lua, 1);
		if (!found)
		{
			lua_pushvalue(lua, index);
			lua_pushinteger(lua, ++examination->stringCount);
			lua_rawset(lua, STRINGS);
		}
		break;
	}
	case LUA_TNUMBER:
	case LUA_TBOOLEAN:
		break;
	default:
		luaL_error(lua, "%s: holds a %s, and only tables, strings, numbers and booleans are data",
			examination->source, luaL_typename(lua, index));
	}
}

// Every table once, however often it is reached and however deep: no recursion.
// Each table's shape is its run of keys 1..n and the count of the other entries.
void findTables(lua_State* lua, Examination* examination)
{
	unsigned entries = 0;
	lua_rawgeti(lua, LUA_REGISTRYINDEX, examination->rootRef);
	int count = 0;
	addTable(lua, WORK, &count);
	lua_settop(lua, WORK - 1);
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(lua, TABLES, i);
		int total = 0;
		lua_pushnil(lua);
		while (lua_next(lua, WORK))
		{
			visit(lua, -2, examination, &count);
			visit(lua, -1, examination, &count);
			lua_pop(lua, 1);
			++total;
			spendEntry(lua, *examination->budget, &entries);
		}
		int run = 0;
		for (;;)
		{
			lua_rawgeti(lua, WORK, run + 1);
			const bool present = !lua_isnil(lua, -1);
			lua_pop(lua, 1);
			if (!present)
				break;
			++run;
			spendEntry(lua, *examination->budget, &entries);
		}
		const OutsideTableText::Shape shape = {run, total - run};
		examination->shapes->push_back(shape);
		lua_settop(lua, WORK - 1);
	}
}

int examineTables(lua_State* lua)
{
	Examination* examination = static_cast<Examination*>(lua_touserdata(lua, 1));
	lua_settop(lua, 0);
	lua_newtable(lua);
	lua_newtable(lua);
	lua_newtable(lua);
	findTables(lua, examination);
	lua_settop(lua, STRINGS);
	examination->stringsRef = luaL_ref(lua, LUA_REGISTRYINDEX);
	examination->placesRef = luaL_ref(lua, LUA_REGISTRYINDEX);
	examination->tablesRef = luaL_ref(lua, LUA_REGISTRYINDEX);
	return 0;
}

/** The copy into the host's interpreter (to) from the checked one (from). */
struct Copy
{
	lua_State* from;
	int tables;
	int places;
	int strings;
	const std::vector<OutsideTableText::Shape>* shapes;
	int stringCount;
	const char* source;
	int resultRef;
	/** The strings made in to. */
	int made;
};

// The stack of to holds the new tables at 1 and the strings copied so far at 2.
void pushCopy(Copy& copy, lua_State* to, int index)
{
	lua_State* from = copy.from;
	const int type = lua_type(from, index);
	if (type != LUA_TSTRING && type != LUA_TTABLE)
	{
		if (!lua::pushPlainValue(from, index, to))
			luaL_error(to, "%s changed after its check", copy.source);
		return;
	}
	const bool string = type == LUA_TSTRING;
	lua_pushvalue(from, index);
	lua_rawget(from, string ? copy.strings : copy.places);
	const int place = static_cast<int>(lua_tointeger(from, -1));
	lua_pop(from, 1);
	const int limit = string ? copy.stringCount : static_cast<int>(copy.shapes->size());
	if (place < 1 || place > limit)
		luaL_error(to, "%s changed after its check", copy.source);
	if (!string)
	{
		lua_rawgeti(to, 1, place);
		return;
	}
	// Each distinct string once: the host interns a long string by comparing its
	// bytes, which a string referenced many times must not cost per reference.
	lua_rawgeti(to, 2, place);
	if (!lua_isnil(to, -1))
		return;
	lua_pop(to, 1);
	lua::pushPlainValue(from, index, to);
	++copy.made;
	lua_pushvalue(to, -1);
	lua_rawseti(to, 2, place);
}

int copyTables(lua_State* to)
{
	Copy* copy = static_cast<Copy*>(lua_touserdata(to, 1));
	const std::vector<OutsideTableText::Shape>& shapes = *copy->shapes;
	const int count = static_cast<int>(shapes.size());
	lua_settop(to, 0);
	lua_createtable(to, count, 0);
	lua_createtable(to, copy->stringCount, 0);
	for (int i = 1; i <= count; ++i)
	{
		lua_createtable(to, shapes[i - 1].array, shapes[i - 1].hash);
		lua_rawseti(to, 1, i);
	}
	lua_State* from = copy->from;
	for (int i = 1; i <= count; ++i)
	{
		lua_rawgeti(to, 1, i);
		lua_rawgeti(from, copy->tables, i);
		const int source = lua_gettop(from);
		lua_pushnil(from);
		while (lua_next(from, source))
		{
			pushCopy(*copy, to, source + 1);
			pushCopy(*copy, to, source + 2);
			lua_rawset(to, 3);
			lua_pop(from, 1);
		}
		lua_pop(from, 1);
		lua_pop(to, 1);
	}
	lua_rawgeti(to, 1, 1);
	copy->resultRef = luaL_ref(to, LUA_REGISTRYINDEX);
	return 0;
}

// The error a protected call left on the stack, as an exception. The interpreter's
// own want of memory says so, as the interpreter's errors do everywhere else.
void throwLuaError(lua_State* lua, int status)
{
	const char* text = lua_tostring(lua, -1);
	const lang::String message(text ? text : "Unknown error");
	lua_pop(lua, 1);
	const lang::Format format("{0}", message);
	lang::throwError<lua::LuaException>(
		status == LUA_ERRMEM ? lua::LuaException::outOfMemory(format) : lua::LuaException(format));
}

} // namespace

OutsideTableText::Limits OutsideTableText::Limits::scaled(int size) const
{
	const long long bytes = std::min<long long>(size > 0 ? size : 0, SCALED_BYTES);
	const auto atLeast = [](int floor, long long wanted) {
		return static_cast<int>(std::max<long long>(floor, std::min<long long>(wanted, INT_MAX)));
	};
	Limits result = *this;
	result.maxInstructions = atLeast(maxInstructions, bytes * instructionsPerByte);
	result.maxMemory = atLeast(maxMemory, bytes * memoryPerByte);
	result.maxCpuMillis = atLeast(maxCpuMillis, bytesPerCpuMilli > 0 ? bytes / bytesPerCpuMilli : 0);
	return result;
}

OutsideTableText::Limits OutsideTableText::Limits::writableBack()
{
	Limits limits;
	limits.writable = true;
	return limits;
}

OutsideTableText::Budget::Budget(const Limits& limits, const lang::String& source) :
	memory(static_cast<size_t>(limits.maxMemory > 0 ? limits.maxMemory : 0)),
	instructions(0),
	instructionLimit(limits.maxInstructions),
	cpuStartMillis(threadCpuMillis()),
	cpuLimitMillis(limits.maxCpuMillis),
	cancel(limits.cancel),
	onLook(limits.onLook),
	tooManyInstructions(std::string(source.c_str()) + " runs too many instructions"),
	tooLong(std::string(source.c_str()) + " runs too long"),
	cancelled(std::string(source.c_str()) + " check cancelled")
{
}

const char* OutsideTableText::Budget::spent() const
{
	const char* reason = nullptr;
	if (cancel && cancel->load())
		reason = cancelled.c_str();
	else if (threadCpuMillis() - cpuStartMillis > cpuLimitMillis)
		reason = tooLong.c_str();
	if (onLook)
		onLook(reason);
	return reason;
}

OutsideTableText::OutsideTableText(const char* text, int size, const lang::String& chunkName,
	const lang::String& source, lua::LuaState::ChunkKind kind, const Limits& limits) :
	m_budget(new Budget(limits.scaled(size), source)),
	m_source(source),
	m_tablesRef(LUA_NOREF),
	m_placesRef(LUA_NOREF),
	m_stringsRef(LUA_NOREF),
	m_stringCount(0)
{
	// The text sees none of the libraries: only the string methods are used.
	// Making the interpreter reads nothing of the text: when it fails (memory,
	// the system's random source), the machine failed, not the text.
	try
	{
		m_lua = new lua::LuaState(lua::LuaMemoryBudget::allocate, &m_budget->memory, lua::LuaState::STRING_LIBRARY);
		openStringMethods(m_lua->lua());
	}
	catch (const lua::LuaException& e)
	{
		lang::throwError<lang::Exception>(lang::Exception(e.getMessage()));
	}
	lua_State* state = m_lua->lua();

	Examination examination = {m_budget.get(), m_source.c_str(), LUA_NOREF, &m_shapes, LUA_NOREF, LUA_NOREF,
		LUA_NOREF, 0};
	{
		lua::LuaTable environment(m_lua);
		{
			BudgetScope scope(m_budget.get());
			PieceInput in(text, size, chunkName, *m_budget);
			lua_sethook(state, countInstructions, LUA_MASKCOUNT, s_hookInterval);
			try
			{
				m_lua->compile(&in, size, chunkName, &environment, kind);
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
		m_budget->memory.limit = SIZE_MAX;
		environment.push();
		examination.rootRef = luaL_ref(state, LUA_REGISTRYINDEX);
	}
	const int status = lua_cpcall(state, examineTables, &examination);
	luaL_unref(state, LUA_REGISTRYINDEX, examination.rootRef);
	if (status != 0)
		throwLuaError(state, status);
	m_tablesRef = examination.tablesRef;
	m_placesRef = examination.placesRef;
	m_stringsRef = examination.stringsRef;
	m_stringCount = examination.stringCount;

	if (limits.writable)
	{
		lua_rawgeti(state, LUA_REGISTRYINDEX, m_tablesRef);
		lua_rawgeti(state, -1, 1);
		lua::LuaTable root = m_lua->toTable(-1);
		lua_pop(state, 2);
		try
		{
			root.measure(0, false);
		}
		catch (const lua::LuaException& e)
		{
			lang::throwError<lua::LuaException>(lua::LuaException(
				lang::Format("{0} could not be saved again: {1}", m_source, e.getMessage().format())));
		}
	}
	if (const char* reason = m_budget->spent())
		lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("{0}", lang::String(reason))));
}

OutsideTableText::~OutsideTableText()
{
}

lua::LuaTable OutsideTableText::copyTo(lua::LuaState* state, int* strings) const
{
	lua_State* from = m_lua->lua();
	lua_State* to = state->lua();
	const int base = lua_gettop(from);
	if (!lua_checkstack(from, 10))
		lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("Out of stack to copy {0}", m_source)));
	lua_rawgeti(from, LUA_REGISTRYINDEX, m_tablesRef);
	lua_rawgeti(from, LUA_REGISTRYINDEX, m_placesRef);
	lua_rawgeti(from, LUA_REGISTRYINDEX, m_stringsRef);
	Copy copy = {from, base + 1, base + 2, base + 3, &m_shapes, m_stringCount, m_source.c_str(), LUA_NOREF, 0};
	const int status = lua_cpcall(to, copyTables, &copy);
	lua_settop(from, base);
	if (status != 0)
		throwLuaError(to, status);
	if (strings)
		*strings = copy.made;
	lua_rawgeti(to, LUA_REGISTRYINDEX, copy.resultRef);
	luaL_unref(to, LUA_REGISTRYINDEX, copy.resultRef);
	lua::LuaTable result = state->toTable(-1);
	lua_pop(to, 1);
	return result;
}

void OutsideTableText::check(const char* text, int size, const lang::String& chunkName, const lang::String& source,
	lua::LuaState::ChunkKind kind, const Limits& limits)
{
	OutsideTableText level(text, size, chunkName, source, kind, limits);
}
