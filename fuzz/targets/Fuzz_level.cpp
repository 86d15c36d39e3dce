// A level text, as a download or the player's saved copy brings it: checked by
// LevelText::check (its own interpreter, an empty environment, budgets), and
// when it passes, run again as loadLevel runs it, into a table of its own,
// which is then written out as saveLevel writes a level.
//
// The budgets here are smaller than the game's so a loop or a doubling string
// ends quickly; they are the check's own parameters, not a change of it.
#include <LevelText.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <cstddef>
#include <cstdint>

namespace
{

const int s_instructionBudget = 200000;
const int s_memoryBudget = 8 << 20;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* text = reinterpret_cast<const char*>(data);
	const int length = static_cast<int>(size);
	try
	{
		LevelText::check(text, length, "level", lua::LuaState::CHUNK_SOURCE_ONLY, s_instructionBudget, s_memoryBudget);
	}
	catch (const lang::Exception&)
	{
		return 0;
	}
	try
	{
		lua::LuaState state;
		lua::LuaTable level(&state);
		state.compile(text, length, "level", &level, lua::LuaState::CHUNK_SOURCE_ONLY);
		io::ByteArrayOutputStream out;
		level.write(&out, 0, false);
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
