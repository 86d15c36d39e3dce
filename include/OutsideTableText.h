#ifndef OUTSIDETABLETEXT_H
#define OUTSIDETABLETEXT_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <atomic>
#include <memory>

/**
 * Lua table text from outside (a level from the player's documents folder or the
 * level server, a table file of the player's) read as data: the text runs once in
 * an interpreter of its own, in an empty environment, under budgets of
 * instructions, processor time and memory that bound reading the text as well as
 * running it. Strings keep the methods that work on the string alone (see
 * STRING_METHODS); the pattern functions, whose matching runs unbounded in native
 * code, are not there. What the text assigned must be data: tables, strings,
 * numbers and booleans, never a function.
 *
 * The tables the text made are kept here, so the host takes a copy of them
 * (copyTo) instead of running the text again in its own interpreter.
 * Made on any thread and then used by one thread at a time: nothing is shared.
 */
class OutsideTableText : public lang::Object
{
public:
	enum
	{
		MAX_INSTRUCTIONS = 20 * 1000 * 1000,
		/** Small enough that a check on the main thread never stalls a frame for long. */
		MAX_CPU_MILLIS = 200,
		MAX_MEMORY = 8 * 1024 * 1024
	};

	/** The string methods the text may use, separated by spaces. */
	static const char* const STRING_METHODS;

	struct Limits
	{
		int maxInstructions;
		int maxMemory;
		int maxCpuMillis;
		/** When set (by another thread), the check stops soon with an error. May be null. */
		const std::atomic<bool>* cancel;

		Limits() :
			maxInstructions(MAX_INSTRUCTIONS), maxMemory(MAX_MEMORY), maxCpuMillis(MAX_CPU_MILLIS), cancel(nullptr)
		{
		}
	};

	/**
	 * Runs size bytes as the chunk name and keeps the tables it made. Throws
	 * lua::LuaException when the text does not compile (precompiled text too,
	 * unless kind allows it), fails while it runs, passes a budget, is cancelled
	 * or leaves anything but data.
	 */
	OutsideTableText(const char* text, int size, const lang::String& name, lua::LuaState::ChunkKind kind,
		const Limits& limits = Limits());
	~OutsideTableText() override;

	/**
	 * A new table of the state holding what the text assigned, with a table the
	 * text reached twice still one table. Costs time in proportion to the data,
	 * which the memory budget bounds.
	 */
	lua::LuaTable copyTo(lua::LuaState* state) const;

	/** Only the check: the tables are dropped at once. */
	static void check(const char* text, int size, const lang::String& name, lua::LuaState::ChunkKind kind,
		const Limits& limits = Limits());

	struct Budget;

private:
	// The budget outlives the interpreter, whose allocator counts into it.
	std::unique_ptr<Budget> m_budget;
	lang::Ptr<lua::LuaState> m_lua;
	/** Registry references into m_lua: every table in the order found (the level first), and each table's place. */
	int m_tablesRef;
	int m_placesRef;
	int m_tableCount;

	OutsideTableText(const OutsideTableText&) = delete;
	OutsideTableText& operator=(const OutsideTableText&) = delete;
};

#endif
