// Running level text once under budgets, in an interpreter that shares nothing.
#include <LevelText.h>

#include <lang/Ptr.h>
#include <lua/LuaException.h>
#include <lua/LuaTable.h>

#include <cstdlib>
#include <ctime>

namespace
{

// How often the budget hook looks at the counts; few enough instructions that no
// run of them can take long, however much each copies.
const int s_hookInterval = 100;

struct Budget
{
	size_t used;
	size_t memoryLimit;
	long long instructions;
	long long instructionLimit;
	long long cpuStartMillis;
};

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
	if (threadCpuMillis() - budget->cpuStartMillis > LevelText::MAX_CPU_MILLIS)
		luaL_error(lua, "Level runs too long");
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

} // namespace

void LevelText::check(const char* text, int size, const lang::String& name, lua::LuaState::ChunkKind kind,
	int maxInstructions, int maxMemory)
{
	Budget budget = {0, static_cast<size_t>(maxMemory > 0 ? maxMemory : 0), 0, maxInstructions, 0};
	lang::Ptr<lua::LuaState> lua = new lua::LuaState(allocate, &budget);
	lua_State* state = lua->lua();

	// Without a metatable, strings have no methods: the string library's pattern
	// matching would run unbounded in native code, out of the hook's reach.
	lua_pushliteral(state, "");
	lua_pushnil(state);
	lua_setmetatable(state, -2);
	lua_pop(state, 1);

	lua::LuaTable environment(lua);
	BudgetScope scope(&budget);
	budget.cpuStartMillis = threadCpuMillis();
	lua_sethook(state, countInstructions, LUA_MASKCOUNT, s_hookInterval);
	lua->compile(text, size, name, &environment, kind);
	lua_sethook(state, nullptr, 0, 0);
}
