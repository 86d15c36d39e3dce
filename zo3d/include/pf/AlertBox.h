#ifndef PF_ALERTBOX_H
#define PF_ALERTBOX_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf
{

class AlertBoxImpl;
class AlertBoxListener;

/** A modal system alert with one of five fixed button sets. */
class AlertBox : public lang::Object
{
public:
	/** The button sets. */
	enum AlertType : int
	{
		TYPE_OK = 0,
		TYPE_OK_CANCEL = 1,
		TYPE_ABORT_RETRY_IGNORE = 2,
		TYPE_YES_NO = 3,
		TYPE_RETRY_CANCEL = 4,
	};

	/** What show returns: the chosen button. Never negative. */
	enum Result : int
	{
		RESULT_OK = 1,
		RESULT_CANCEL = 2,
		RESULT_ABORT = 3,
		RESULT_RETRY = 4,
		RESULT_IGNORE = 5,
		RESULT_YES = 6,
		RESULT_NO = 7,
	};

	AlertBox();
	~AlertBox() override;

	/**
	 * Shows the alert and blocks the calling (main) thread until a button was
	 * chosen. A type outside 0 to 4 shows the "Ok" box. The listener, when
	 * given, hears the result before show returns.
	 * @return The result code of the chosen button.
	 */
	int show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener);

private:
	lang::Ptr<AlertBoxImpl> m_impl;
};

} // pf

#endif
