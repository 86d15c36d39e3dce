/*
 * Forwards the alert box to its platform implementation, passing itself along so that the listener
 * learns which box was closed.
 */
#include <pf/AlertBox.h>
#include <pf/AlertBoxImpl.h>
#include <pf/AlertBoxListener.h>

namespace pf
{

AlertBoxListener::~AlertBoxListener()
{
}

AlertBox::AlertBox() : m_impl(new AlertBoxImpl)
{
}

AlertBox::~AlertBox()
{
}

int AlertBox::show(const lang::String& title, const lang::String& message, int type, AlertBoxListener* listener)
{
	return m_impl->show(this, title, message, type, listener);
}

} // pf
