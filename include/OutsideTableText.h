#ifndef OUTSIDETABLETEXT_H
#define OUTSIDETABLETEXT_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>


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
 * (copyTo) instead of running the text again in its own interpreter. Every
 * interpreter keys its hashes with a secret of its own, so no text can choose
 * keys or strings that share hash chains: the copy, a traversal of it and
 * writing it out cost in proportion to what the check walked. Made on any
 * thread and then used by one thread at a time: nothing is shared.
 */
class OutsideTableText : public lang::Object
{
public:
	enum
	{
		MAX_INSTRUCTIONS = 20 * 1000 * 1000,
		/**
		 * Checks of levels run on the load's own thread; on the main thread only the
		 * player's table files are checked, once, at the start. A second bounds
		 * what a small hostile file costs the start, and leaves a sanitizer build
		 * on a busy machine room for plain data (which costs a few times less).
		 */
		MAX_CPU_MILLIS = 1000,
		MAX_MEMORY = 8 * 1024 * 1024,
		/**
		 * A longer text gets budgets in proportion to its size, with the limits
		 * above as the floor, so that plain data up to the largest text the game
		 * downloads or writes (SCALED_BYTES, the table writer's limit) passes; a
		 * longer text gets no more (see Limits::scaled).
		 */
		INSTRUCTIONS_PER_BYTE = 8,
		MEMORY_PER_BYTE = 32,
		BYTES_PER_CPU_MILLI = 300,
		SCALED_BYTES = 4 << 20
	};

	/** The string methods the text may use, separated by spaces. */
	static const char* const STRING_METHODS;

	struct Limits
	{
		int maxInstructions;
		int maxMemory;
		int maxCpuMillis;
		/** Per byte of text, the budgets grow above the limits above (see scaled); 0 keeps them fixed. */
		int instructionsPerByte;
		int memoryPerByte;
		int bytesPerCpuMilli;
		/** When set (by another thread), the check stops soon with an error. May be null. */
		const std::atomic<bool>* cancel;
		/**
		 * The data must be writable back as the game saves a table file (statements
		 * at the top, within the table writer's limits), so that a file the
		 * game reads is never one it can no longer save.
		 */
		bool writable;
		/**
		 * Told the verdict of each look at the budget, on the check's thread: null
		 * while the check may go on, else why it stops now. The budget is looked at
		 * every few instructions, every piece of text read and every few entries
		 * walked. A seam for tests, which hold a check there or see how it ended;
		 * empty in the game.
		 */
		std::function<void(const char* reason)> onLook;

		Limits() :
			maxInstructions(MAX_INSTRUCTIONS),
			maxMemory(MAX_MEMORY),
			maxCpuMillis(MAX_CPU_MILLIS),
			instructionsPerByte(INSTRUCTIONS_PER_BYTE),
			memoryPerByte(MEMORY_PER_BYTE),
			bytesPerCpuMilli(BYTES_PER_CPU_MILLI),
			cancel(nullptr),
			writable(false)
		{
		}

		/** These limits raised to the budgets in proportion to size bytes of text. */
		Limits scaled(int size) const;

		/** The default limits for a table file that the game saves again. */
		static Limits writableBack();
	};

	/**
	 * Runs size bytes as the chunk chunkName and keeps the tables it made. Throws
	 * lua::LuaException, whose message names the text as source (a file name, an
	 * address), when the text does not compile (precompiled text too, unless kind
	 * allows it), fails while it runs, passes a budget (scaled to its size), is
	 * cancelled, leaves anything but data, or is not writable when that is asked.
	 * Anything else it throws says nothing of the text: lang::Exception when its
	 * interpreter cannot be made (with the interpreter's message), std::bad_alloc
	 * when the machine runs out of memory within the budget.
	 */
	OutsideTableText(const char* text, int size, const lang::String& chunkName, const lang::String& source,
		lua::LuaState::ChunkKind kind, const Limits& limits = Limits());
	~OutsideTableText() override;

	/**
	 * A new table of the state holding what the text assigned, with a table the
	 * text reached twice still one table and each distinct string pushed once.
	 * Costs about what the check's walk over the tables cost. When strings is
	 * not null, it is told how many strings the copy made.
	 */
	lua::LuaTable copyTo(lua::LuaState* state, int* strings = nullptr) const;

	/** Only the check: what the constructor refuses, with the tables dropped at once. */
	static void check(const char* text, int size, const lang::String& chunkName, const lang::String& source,
		lua::LuaState::ChunkKind kind, const Limits& limits = Limits());

	struct Budget;

	/** What a table is made with: its run of keys 1..n, and the other entries. */
	struct Shape
	{
		int array;
		int hash;
	};

private:
	// The budget outlives the interpreter, whose allocator counts into it.
	std::unique_ptr<Budget> m_budget;
	lang::Ptr<lua::LuaState> m_lua;
	lang::String m_source;
	/**
	 * Registry references into m_lua: every table the text made in the order
	 * found (the level first), each table's place, each distinct string's place.
	 */
	int m_tablesRef;
	int m_placesRef;
	int m_stringsRef;
	int m_stringCount;
	/** Per table, in the order found: the sizes the copy makes it with. */
	std::vector<Shape> m_shapes;

	OutsideTableText(const OutsideTableText&) = delete;
	OutsideTableText& operator=(const OutsideTableText&) = delete;
};

#endif
