#ifndef PF_ALERTBOXLISTENER_H
#define PF_ALERTBOXLISTENER_H

namespace pf
{

class AlertBox;

/** Whoever wants an alert's answer by callback. */
class AlertBoxListener
{
public:
	virtual ~AlertBoxListener();

	/** Called with the box and its result code before AlertBox::show returns. */
	virtual void alertBoxClosed(AlertBox* box, int result) = 0;
};

} // pf

#endif
