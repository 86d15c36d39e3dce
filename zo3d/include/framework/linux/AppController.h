#ifndef FRAMEWORK_LINUX_APPCONTROLLER_H
#define FRAMEWORK_LINUX_APPCONTROLLER_H

#include <framework/App.h>
#include <framework/FrameDriver.h>
#include <framework/OSInterface.h>
#include <framework/linux/CommandLine.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <cstdint>
#include <memory>

union SDL_Event;

namespace pf
{
struct LocalNotification;
}

namespace framework
{

class AppController;
class GLView;
class GLViewController;

/** Hears the program become active and resign active. */
class AppActivationListener
{
public:
	virtual ~AppActivationListener();
	virtual void applicationDidBecomeActive() = 0;
	virtual void applicationWillResignActive() = 0;
};

class AppActivationListeners
{
public:
	/** Called in list order; not owned. */
	static lang::Array<AppActivationListener*> s_listeners;
};

/** The OS interface on Linux: the window, the frame driver and the screen saver. */
class LinuxOSInterface : public OSInterface
{
public:
	LinuxOSInterface(AppController* delegate, const lang::String& defaultDataPath);

	void loadShaders(const lang::String& name, bool reload) override;
	lang::String getDefaultDataPath() override;
	void setResolution(int width, int height) override;
	void setOrientation(gr::Context::OrientationType orientation) override;
	void allowSleep(bool allow) override;
	bool isSilentProfile() override;
	void startUpdate() override;
	void stopUpdate() override;
	void setFullscreen(bool fullscreen) override;
	bool isFullscreen() const override;
	bool captureMouse(bool capture) override;
	bool isMouseCaptured() const override;
	void setCursor(const lang::String& name) override;

	/** True while the game holds the frames through stopUpdate. */
	bool isUpdateStopped() const { return m_updateStopped; }

private:
	AppController* m_delegate;
	lang::String m_defaultDataPath;
	bool m_updateStopped;
};

/**
 * The program's delegate: launches (window, GL view, rendering context, resource
 * manager, application), runs the SDL event loop that turns window, input and sensor
 * events into the application's events, answers the frame driver's requests, and tears
 * everything down in order when the program ends. One instance; main thread only.
 */
class AppController
{
public:
	explicit AppController(const LaunchOptions& options);

	/** Tears down what is left. */
	~AppController();

	/** Launches and runs until the program ends; the exit status. */
	int run();

	void applicationDidFinishLaunching();
	void applicationDidBecomeActive();
	void applicationWillResignActive();
	void applicationWillTerminate();
	void didReceiveLocalNotification(const pf::LocalNotification* notification);
	void accelerometerDidAccelerate(double x, double y, double z);

	GLViewController* getViewController() { return m_viewController.get(); }
	GLView* getView() { return m_contentView.get(); }
	gr::Context* getContext() { return m_context; }
	bool allowUpdate() const { return m_allowUpdate; }
	const LaunchOptions& launchOptions() const { return m_options; }

	/** Shows the rendered frame; the rendering context's present callback ends here. */
	void present();
	void startUpdate();
	void stopUpdate();

	/** The running delegate, or null. */
	static AppController* get() { return sm_instance; }

private:
	static AppController* sm_instance;

	LaunchOptions m_options;
	DeviceProfile m_profile;
	std::unique_ptr<GLView> m_contentView;
	std::unique_ptr<GLViewController> m_viewController;
	lang::Ptr<gr::Context> m_context;
	FrameDriver m_driver;
	App* m_app;
	std::unique_ptr<LinuxOSInterface> m_os;
	App::Configuration m_config;
	bool m_allowUpdate;
	bool m_active;
	bool m_mouseDown;
	bool m_screenshotFailed;
	bool m_appEnded;
	/** The application could not keep what the next run needs (App::end). */
	bool m_endFailed;
	bool m_sdlStarted;
	uint32_t m_frameEvent;
	int m_framesRun;
	void* m_sensor;
	uint32_t m_lastSampleTicks;

	static void requestFrame(void* self);
	void handleEvent(const SDL_Event& event);
	void openAccelerometer();
	/** Safe to call again, also after a step of an earlier call threw. */
	void tearDown();

	AppController(const AppController&) = delete;
	AppController& operator=(const AppController&) = delete;
};

} // framework

#endif
