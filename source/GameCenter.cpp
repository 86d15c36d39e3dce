// Until the game service's Linux layer exists the service is reported unavailable,
// so start-up tells the scripts "gameCenterSupported" false and goes on.
#include "GameCenter.h"

GameCenter::GameCenter(GameApp* app, GameLua* gameLua, gr::Context* context) :
	m_app(app), m_gameLua(gameLua), m_context(context)
{
}

GameCenter::~GameCenter()
{
}

bool GameCenter::isGameCenterAvailable()
{
	return false;
}

void GameCenter::setOrientation(gr::Context::OrientationType)
{
}

void GameCenter::firstInit()
{
}
