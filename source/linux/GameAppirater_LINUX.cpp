/*
 * Tells the rating prompt of each app launch and activation.
 */
#include "../GameAppirater.h"
#include <linux/RatingPrompt.h>

void GameAppirater::appStarted()
{
	RatingPrompt::appLaunched(true);
}

void GameAppirater::appBecameActive()
{
	RatingPrompt::appEnteredForeground(true);
}
