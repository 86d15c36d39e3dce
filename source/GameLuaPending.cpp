// Every script function, and every native entry of the other concerns, whose body
// is not written yet. Each raises a LuaException that names it, so a script that
// calls one fails with a clear reason instead of acting wrongly. Whoever writes a
// function deletes it here and writes it in the source file of its concern.
#include <GameLua.h>

#include <lang/Format.h>
#include <lua/LuaException.h>

namespace
{

[[noreturn]] void notAvailable(const char* name)
{
	lang::throwError<lua::LuaException>(lua::LuaException(lang::Format("{0} is not available yet", name)));
}

} // namespace

// Script functions, in registration order

int GameLua::createJointLua(lua::LuaState*)
{
	notAvailable("createJoint");
}

int GameLua::setJointParameters(lua::LuaState*)
{
	notAvailable("setJointParameters");
}

void GameLua::checkJointLimits(lang::String)
{
	notAvailable("checkJointLimits");
}

void GameLua::destroyJointLua(lang::String)
{
	notAvailable("destroyJoint");
}

void GameLua::loadLevel(lang::String)
{
	notAvailable("loadLevel");
}

void GameLua::loadLevelFile(lang::String, lang::String)
{
	notAvailable("loadLevelFile");
}

int GameLua::getLoadStatus(lua::LuaState*)
{
	notAvailable("getLoadStatus");
}

void GameLua::saveLevel(lang::String)
{
	notAvailable("saveLevel");
}

void GameLua::loadLevelFileOnline(lang::String, lang::String)
{
	notAvailable("loadLevelFileOnline");
}
