#ifndef GAMECENTER_H
#define GAMECENTER_H

#include <gr/Context.h>

class GameApp;
class GameLua;

/**
 * The platform game service: sign-in, achievements, leaderboards and scores.
 * A plain object owned by the application, which deletes it before it
 * releases the script host.
 */
class GameCenter
{
public:
	GameCenter(GameApp* app, GameLua* gameLua, gr::Context* context);
	~GameCenter();

	/** Whether the platform offers the service at all. */
	static bool isGameCenterAvailable();
	/** The service's screens follow the screen orientation; needs no wrapper object. */
	static void setOrientation(gr::Context::OrientationType orientation);

	/** Signs in at start-up, without alerts for errors. */
	void firstInit();

private:
	GameApp* m_app;
	GameLua* m_gameLua;
	gr::Context* m_context;

	GameCenter(const GameCenter&) = delete;
	GameCenter& operator=(const GameCenter&) = delete;
};

#endif
