// Telling the game's own want of memory from the failures of what it reads.
#include "OutOfMemory.h"

#include <lang/OutOfMemoryException.h>
#include <lua/LuaException.h>

#include <new>

bool isOutOfMemory()
{
	try
	{
		throw;
	}
	catch (const std::bad_alloc&)
	{
		return true;
	}
	catch (const lang::OutOfMemoryException&)
	{
		return true;
	}
	catch (const lua::LuaException& e)
	{
		return e.isOutOfMemory();
	}
	catch (...)
	{
		return false;
	}
}
