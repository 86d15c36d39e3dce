#ifndef PF_LAUNCHERIMPL_H
#define PF_LAUNCHERIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf
{

/**
 * Starts the desktop's opener, xdg-open, with the URL as its one argument: an argument
 * vector, never a shell command line, so no character of the URL is interpreted.
 */
class LauncherImpl : public lang::Object
{
public:
	/** Whether a URL may be handed to the opener: http, https or mailto, not starting with '-'. */
	static bool isAllowedURL(const lang::String& url);

	bool openURL(const lang::String& url);
};

} // pf

#endif
