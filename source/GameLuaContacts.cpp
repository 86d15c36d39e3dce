// The contact callbacks of the physics world; they run inside its step, while the
// world is locked.
#include <GameLua.h>

void GameLua::EndContact(b2Contact*)
{
}

void GameLua::PreSolve(b2Contact*, const b2Manifold*)
{
}

bool GameLua::RayCollide(void*, b2Fixture*)
{
	return false;
}
