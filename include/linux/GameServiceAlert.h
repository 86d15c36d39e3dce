#ifndef LINUX_GAMESERVICEALERT_H
#define LINUX_GAMESERVICEALERT_H

#include <lang/String.h>

namespace pf
{
class AlertResponder;
}

/**
 * The game service's own error alert: a title, no message and one "OK" button,
 * as the service shows its errors. pf::AlertBox is not used: its one-button box
 * reads "Ok".
 */
class GameServiceAlert
{
public:
	/** Shows the alert and waits until the player has closed it. */
	static void show(const lang::String& title);

	/**
	 * Answers the alerts instead of the platform's message box (a scripted user);
	 * null brings the message box back. Not owned.
	 */
	static void setResponder(pf::AlertResponder* responder);
};

#endif
