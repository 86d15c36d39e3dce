#ifndef GAMEAPPIRATER_H
#define GAMEAPPIRATER_H

/** The game's face of the app-rating prompt: static functions, no state. */
class GameAppirater
{
public:
	/** The application was launched; called once at start-up, in every edition. */
	static void appStarted();

	/** The application became active; called at every activation. */
	static void appBecameActive();
};

#endif
