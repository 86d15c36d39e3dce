// A level text, as a download or the player's saved copy brings it: checked by
// OutsideTableText (its own interpreter, an empty environment, budgets), and when it
// passes, its tables copied into another interpreter as loadLevel hands them to
// the scripts, and written out as saveLevel writes a level.
//
// The budgets here are smaller than the game's so a loop or a doubling string
// ends quickly; they are the check's own parameters, not a change of it.
#include <OutsideTableText.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	OutsideTableText::Limits limits;
	limits.maxInstructions = 200000;
	limits.maxMemory = 8 << 20;
	try
	{
		const OutsideTableText level(reinterpret_cast<const char*>(data), static_cast<int>(size), "level",
			"level", lua::LuaState::CHUNK_SOURCE_ONLY, limits);
		lang::Ptr<lua::LuaState> state = new lua::LuaState;
		lua::LuaTable table = level.copyTo(state);
		io::ByteArrayOutputStream out;
		table.write(&out, 0, false);
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
