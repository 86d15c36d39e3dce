#ifndef GAMEAPPIRATER_H
#define GAMEAPPIRATER_H

/** The app-rating prompt: hears of each start and activation and decides by itself when to ask. */
class GameAppirater
{
public:
	static void appStarted();
	static void appBecameActive();
};

#endif
