#ifndef ADMOB_H
#define ADMOB_H

#include <gr/Context.h>

class GameApp;
class GameLua;

/**
 * The advertising wrapper of the lite edition: banner and interstitial
 * positions. A plain object owned by the application, which deletes it
 * before it releases the script host.
 */
class Admob
{
public:
	Admob(GameApp* app, GameLua* gameLua, gr::Context* context);
	~Admob();

	/** The banner follows the screen orientation; needs no wrapper object. */
	static void setOrientation(gr::Context::OrientationType orientation);

private:
	GameApp* m_app;
	GameLua* m_gameLua;
	gr::Context* m_context;

	Admob(const Admob&) = delete;
	Admob& operator=(const Admob&) = delete;
};

#endif
