/*
 * Passes orientation changes on to a list of observers, in list order, through one global instance
 * that is also published as a plain observer pointer.
 */
#include <pf/WebViewOrientationDispatcher.h>

namespace pf
{

WebViewOrientationDispatcher gWebViewOrientationDispatcher;

void WebViewOrientationDispatcher::onOrientationChanged(OrientationType orientation)
{
	for (int i = 0; i < m_observers.size(); ++i)
		m_observers[i]->onOrientationChanged(orientation);
}

void WebViewOrientationDispatcher::addObserver(OrientationObserver* observer)
{
	m_observers.add(observer);
}

void WebViewOrientationDispatcher::removeObserver(OrientationObserver* observer)
{
	// An observer that is not in the list is ignored.
	const int i = m_observers.indexOf(observer);
	if (i >= 0)
		m_observers.remove(i);
}

} // pf

pf::OrientationObserver* gOrientationObserver = &pf::gWebViewOrientationDispatcher;

int gCurrentOrientation = 3;
