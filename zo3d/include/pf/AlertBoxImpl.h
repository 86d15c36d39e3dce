#ifndef PF_ALERTBOXIMPL_H
#define PF_ALERTBOXIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf
{

class AlertBox;
class AlertBoxListener;
class AlertResponder;

/** One button of an alert: its label and the result code it gives. */
struct AlertButton
{
	const char* label;
	int result;
};

/** Shows alerts through the platform's message box. */
class AlertBoxImpl : public lang::Object
{
public:
	int show(AlertBox* box, const lang::String& title, const lang::String& message, int type,
		AlertBoxListener* listener);

	/**
	 * The buttons of a type in the order they are shown; a type outside 0 to 4
	 * gets the buttons of type 0, whose wait could otherwise never end.
	 */
	static const AlertButton* buttons(int type, int* count);

	/**
	 * Puts a question with buttons of the caller's own to the process's responder
	 * (the platform's message box unless one was set) and waits for the answer.
	 * @return The index of the chosen button; 0 when no dialog could be shown or
	 *         the answer names no button.
	 */
	static int choose(const lang::String& title, const lang::String& message, const AlertButton* buttons, int count);

	/**
	 * Replaces the platform's message box for every alert of the process (a
	 * scripted user, for instance); null restores the message box.
	 */
	static void setResponder(AlertResponder* responder);
};

} // pf

#endif
