// Lua table text (the form LuaTable::write saves) read back through
// LuaTable::read, which takes source chunks only, then written out again.
//
// The text runs as a script with the table as its only environment, so a
// loop or a doubling string can run or grow as long as it likes; that is
// what the format allows, not a fault of the reader. The harness gives the
// interpreter an instruction and a memory budget so such inputs end quickly.
#include "ScriptBudget.h"
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <cstddef>
#include <cstdint>

namespace
{

const size_t s_memoryBudget = 64 << 20;
const int s_instructionBudget = 1000000;

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	ScriptBudget budget(s_memoryBudget, s_instructionBudget);
	try
	{
		lua::LuaState state(lua::LuaMemoryBudget::allocate, &budget.memory);
		budget.watch(state.lua());
		lua::LuaTable table(&state);
		io::ByteArrayInputStream in(data, static_cast<int>(size));
		table.read(&in);
		table.size();
		io::ByteArrayOutputStream out;
		table.write(&out, 0, false);
	}
	catch (const lang::Exception&)
	{
	}
	return 0;
}
