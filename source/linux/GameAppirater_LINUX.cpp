// Until the rating prompt's Linux layer exists it never asks.
#include "../GameAppirater.h"

void GameAppirater::appStarted()
{
}

void GameAppirater::appBecameActive()
{
}
