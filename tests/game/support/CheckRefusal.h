/*
 * Turns the exception that a refused text raises into a plain string, which a caller can compare
 * directly.
 */
#ifndef GAMETEST_CHECKREFUSAL_H
#define GAMETEST_CHECKREFUSAL_H

#include <OutsideTableText.h>

#include <lua/LuaException.h>
#include <lua/LuaState.h>

#include <string>

namespace gametest
{

/** Why OutsideTableText::check refuses text, or "" when it admits it. */
inline std::string checkRefusal(const std::string& text, const char* chunkName, const char* source,
	lua::LuaState::ChunkKind kind, const OutsideTableText::Limits& limits)
{
	// Only a LuaException counts as a refusal; an exception of an unrelated type passes through to
	// the caller.
	try
	{
		OutsideTableText::check(text.data(), static_cast<int>(text.size()), chunkName, source, kind, limits);
	}
	catch (const lua::LuaException& e)
	{
		// The characters are copied into the returned string before the formatted temporary dies.
		return e.getMessage().format().c_str();
	}
	return "";
}

} // namespace gametest

#endif
