#ifndef PF_WEBVIEWORIENTATIONDISPATCHER_H
#define PF_WEBVIEWORIENTATIONDISPATCHER_H

#include <lang/Array.h>
#include <pf/OrientationObserver.h>

namespace pf
{

/** Passes each orientation switch to every live web view, in the order they were created. */
class WebViewOrientationDispatcher : public OrientationObserver
{
public:
	void onOrientationChanged(OrientationType orientation) override;

	void addObserver(OrientationObserver* observer);

	/** Removes the observer, keeping the order of the others; an unknown one is ignored. */
	void removeObserver(OrientationObserver* observer);

	int observers() const { return m_observers.size(); }

private:
	lang::Array<OrientationObserver*> m_observers;
};

/** The one dispatcher of the process. */
extern WebViewOrientationDispatcher gWebViewOrientationDispatcher;

} // pf

#endif
