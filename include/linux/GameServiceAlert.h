#ifndef LINUX_GAMESERVICEALERT_H
#define LINUX_GAMESERVICEALERT_H

#include <lang/String.h>

/**
 * The game service's own error alert: a title, no message and one "OK" button,
 * as the service shows its errors. It goes to the same responder as pf::AlertBox
 * (pf::AlertBoxImpl::setResponder), with a button set of its own: the one-button
 * box of pf::AlertBox reads "Ok".
 */
class GameServiceAlert
{
public:
	/** Shows the alert and waits until the player has closed it. */
	static void show(const lang::String& title);
};

#endif
