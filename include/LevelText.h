#ifndef LEVELTEXT_H
#define LEVELTEXT_H

#include <lang/String.h>
#include <lua/LuaState.h>

/**
 * The check every level text passes before the scripts see it: the text runs
 * once in an interpreter of its own, in an empty environment, without the
 * methods of strings, and with budgets of instructions, processor time and
 * memory. A text that passes only builds tables, so it behaves the same when
 * the host runs it again to hand the level to the scripts.
 */
class LevelText
{
public:
	enum
	{
		MAX_INSTRUCTIONS = 20 * 1000 * 1000,
		MAX_CPU_MILLIS = 2000,
		MAX_MEMORY = 32 * 1024 * 1024
	};

	/**
	 * Runs size bytes as the chunk name. Throws lua::LuaException when the text
	 * does not compile (precompiled text too, unless kind allows it), fails while
	 * it runs, or passes a budget. Safe on any thread: nothing is shared.
	 */
	static void check(const char* text, int size, const lang::String& name, lua::LuaState::ChunkKind kind,
		int maxInstructions = MAX_INSTRUCTIONS, int maxMemory = MAX_MEMORY);
};

#endif
