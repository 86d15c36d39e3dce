#ifndef PF_LAUNCHER_H
#define PF_LAUNCHER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf
{

class LauncherImpl;

/** Opens a URL outside the program (the system browser or mail program). */
class Launcher : public lang::Object
{
public:
	Launcher();
	~Launcher() override;

	/**
	 * True when the system opened the URL. Only http, https and mailto URLs are
	 * handed on; anything else is refused with false.
	 */
	bool openURL(const lang::String& url);

private:
	lang::Ptr<LauncherImpl> m_impl;
};

} // pf

#endif
