// Until the advertising layer exists no advertisement is requested or shown.
#include "Admob.h"

Admob::Admob(GameApp* app, GameLua* gameLua, gr::Context* context) : m_app(app), m_gameLua(gameLua), m_context(context)
{
}

Admob::~Admob()
{
}

void Admob::setOrientation(gr::Context::OrientationType)
{
}
