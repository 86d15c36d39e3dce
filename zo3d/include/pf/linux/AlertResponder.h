#ifndef PF_LINUX_ALERTRESPONDER_H
#define PF_LINUX_ALERTRESPONDER_H

#include <lang/String.h>
#include <pf/AlertBoxImpl.h>

namespace pf
{

/** Puts an alert's question to the user and waits for the answer. */
class AlertResponder
{
public:
	virtual ~AlertResponder();

	/**
	 * Blocks until a button was chosen.
	 * @return The index of the chosen button, counted from 0; -1 when no dialog
	 *         could be shown, which the alert takes as its first button.
	 */
	virtual int choose(const lang::String& title, const lang::String& message, const AlertButton* buttons,
		int count) = 0;
};

/** Asks through SDL's modal message box, parented to the program's GL window. */
class SdlAlertResponder : public AlertResponder
{
public:
	int choose(const lang::String& title, const lang::String& message, const AlertButton* buttons,
		int count) override;

	/**
	 * False without a display or under SDL's offscreen or dummy driver: there
	 * the alert answers at once instead of waiting for a dialog nobody sees.
	 */
	static bool canShowDialog();
};

} // pf

#endif
