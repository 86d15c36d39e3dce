#ifndef FRAMEWORK_OSINTERFACE_H
#define FRAMEWORK_OSINTERFACE_H

#include <gr/Context.h>
#include <lang/String.h>

namespace framework
{

/** The platform as the game sees it. Not reference-counted; the shell owns it. */
class OSInterface
{
public:
	virtual ~OSInterface();

	virtual void loadShaders(const lang::String& name, bool reload) = 0;

	/** The read-only data folder that App::path joins the application's data path to. */
	virtual lang::String getDefaultDataPath() = 0;

	/** Switches the rendering resolution (pixels of the portrait device). */
	virtual void setResolution(int width, int height) = 0;
	virtual void setOrientation(gr::Context::OrientationType orientation) = 0;
	virtual void allowSleep(bool allow) = 0;
	virtual bool isSilentProfile() = 0;

	/** Restarts frames stopped by stopUpdate (at once when the program is active). */
	virtual void startUpdate() = 0;

	/** Holds the frames, for example while a full-screen platform screen is up. */
	virtual void stopUpdate() = 0;

	virtual void setFullscreen(bool fullscreen) = 0;
	virtual bool isFullscreen() const = 0;
	virtual bool captureMouse(bool capture) = 0;
	virtual bool isMouseCaptured() const = 0;
	virtual void setCursor(const lang::String& name) = 0;
};

} // framework

#endif
