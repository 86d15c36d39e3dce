#include <framework/linux/AppController.h>
#include <framework/GameCall.h>
#include <framework/linux/GLView.h>
#include <framework/linux/GLViewController.h>
#include <framework/linux/KeyMap.h>
#include <gr/GraphicsException.h>
#include <gr/ogles/EGL_createContext.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/System.h>
#include <pf/AccelerometerImpl.h>
#include <pf/LocalNotificationsImpl.h>
#include <pf/linux/PostedCalls.h>
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

namespace framework
{

lang::Array<AppActivationListener*> AppActivationListeners::s_listeners;

AppController* AppController::sm_instance = nullptr;

// The mouse is a finger of its own; SDL finger ids map to even values, so they never meet it.
static const void* const MOUSE_TOUCH_ID = reinterpret_cast<const void*>(static_cast<uintptr_t>(1));

// Samples reach the application at most this often, the phone's rate.
static const uint32_t ACCELEROMETER_INTERVAL_MILLIS = 33;

AppActivationListener::~AppActivationListener()
{
}

// ---------------------------------------------------------------------------------------
// LinuxOSInterface

LinuxOSInterface::LinuxOSInterface(AppController* delegate, const lang::String& defaultDataPath) :
	m_delegate(delegate), m_defaultDataPath(defaultDataPath), m_updateStopped(false)
{
}

void LinuxOSInterface::loadShaders(const lang::String&, bool)
{
}

lang::String LinuxOSInterface::getDefaultDataPath()
{
	return m_defaultDataPath;
}

void LinuxOSInterface::setResolution(int width, int height)
{
	GLView* view = m_delegate->getView();
	if (view)
	{
		const float scale = static_cast<float>(width) / static_cast<float>(view->pointsWidth());
		view->setContentScaleFactor(scale);
		view->layoutSubviews();
		if (m_delegate->getViewController())
			m_delegate->getViewController()->setContentScaleFactor(scale);
	}
	if (m_delegate->getContext())
		m_delegate->getContext()->reset(width, height);
	if (App::initialized())
		App::get()->resolutionChanged();
}

void LinuxOSInterface::setOrientation(gr::Context::OrientationType orientation)
{
	gr::Context* context = m_delegate->getContext();
	if (context && context->orientation() == orientation)
		return;
	if (context)
		context->setOrientation(orientation);
	if (App::initialized())
		App::get()->orientationChanged();
}

void LinuxOSInterface::allowSleep(bool allow)
{
	if (allow)
		SDL_EnableScreenSaver();
	else
		SDL_DisableScreenSaver();
}

bool LinuxOSInterface::isSilentProfile()
{
	return false;
}

void LinuxOSInterface::startUpdate()
{
	m_updateStopped = false;
	if (m_delegate->allowUpdate())
		m_delegate->startUpdate();
}

void LinuxOSInterface::stopUpdate()
{
	m_updateStopped = true;
	m_delegate->stopUpdate();
}

void LinuxOSInterface::setFullscreen(bool)
{
}

bool LinuxOSInterface::isFullscreen() const
{
	return true;
}

bool LinuxOSInterface::captureMouse(bool)
{
	return true;
}

bool LinuxOSInterface::isMouseCaptured() const
{
	return false;
}

void LinuxOSInterface::setCursor(const lang::String&)
{
}

// ---------------------------------------------------------------------------------------
// AppController

// Event type that only wakes the event loop, so that calls posted by the platform
// services from other threads run without waiting for the next input or frame.
static uint32_t s_wakeEvent = 0;

static void wakeEventLoop()
{
	SDL_Event event;
	SDL_zero(event);
	event.type = s_wakeEvent;
	SDL_PushEvent(&event);
}

// The rendering context's present callback.
static void updateScrFunc()
{
	if (AppController::get())
		AppController::get()->present();
}

AppController::AppController(const LaunchOptions& options) :
	m_options(options),
	m_profile(CommandLine::deviceProfile(options.device)),
	m_driver(&AppController::requestFrame, this, &lang::System::currentTimeMicros),
	m_app(nullptr),
	m_allowUpdate(false),
	m_active(false),
	m_mouseDown(false),
	m_screenshotFailed(false),
	m_appEnded(false),
	m_endFailed(false),
	m_sdlStarted(false),
	m_frameEvent(0),
	m_framesRun(0),
	m_sensor(nullptr),
	m_lastSampleTicks(0)
{
	sm_instance = this;
}

AppController::~AppController()
{
	tearDown();
	if (m_sdlStarted)
		SDL_Quit();
	sm_instance = nullptr;
}

void AppController::requestFrame(void* self)
{
	SDL_Event event;
	SDL_zero(event);
	event.type = static_cast<AppController*>(self)->m_frameEvent;
	SDL_PushEvent(&event);
}

void AppController::openAccelerometer()
{
	for (int i = 0; i < SDL_NumSensors(); ++i)
	{
		if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
		{
			m_sensor = SDL_SensorOpen(i);
			if (m_sensor)
				return;
		}
	}
}

void AppController::applicationDidFinishLaunching()
{
	lang::Debug::printf("UIApplication launching with options...\n");
	// Touches arrive once, as touches: no mouse events made from fingers, nor the reverse.
	SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
	SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
	// GL ES through EGL also under X11, where the OES framebuffer functions are looked up.
	SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR) != 0 &&
		SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
		lang::throwError<lang::Exception>(lang::Format("Starting SDL failed: {0}", SDL_GetError()));
	m_sdlStarted = true;
	m_frameEvent = SDL_RegisterEvents(2);
	if (m_frameEvent == static_cast<uint32_t>(-1))
		lang::throwError<lang::Exception>(lang::Format("No SDL event type left for frame requests"));
	s_wakeEvent = m_frameEvent + 1;
	pf::PostedCalls::setWakeHook(&wakeEventLoop);

	m_allowUpdate = true;
	const int screenWidth = m_profile.pointsWidth;
	const int screenHeight = m_profile.pointsHeight;

	// main has readied the folders; a controller made without it readies them here.
	if (m_options.dataPath.length() == 0 || m_options.docsPath.length() == 0)
		CommandLine::prepareFolders(&m_options, CommandLine::programFolder());
	m_os.reset(new LinuxOSInterface(this, m_options.dataPath));

	lang::String docs = m_options.docsPath;
	if (!docs.endsWith("/"))
		docs += "/";
	io::AppDataInputStream::setRootPath(docs);
	io::AppDataOutputStream::setRootPath(docs);

	openAccelerometer();

	m_config.width = screenWidth;
	m_config.height = screenHeight;
	m_config.orientation = gr::Context::ORIENTATION_270;
	configure(m_config, *m_os);

	// The window is the phone turned on its side.
	m_contentView.reset(new GLView(m_options.program, screenWidth, screenHeight, screenHeight * m_profile.scale,
		screenWidth * m_profile.scale, m_config.bits, m_config.depthbuffer));
	m_viewController.reset(new GLViewController);
	m_viewController->setContentScaleFactor(m_contentView->contentScaleFactor());
	m_contentView->layoutSubviews();

	m_context = gr::EGL_createContext(screenWidth, screenHeight,
		static_cast<gr::Context::OrientationType>(m_config.orientation), &updateScrFunc);
	m_viewController->setZo3dContext(m_context);
	m_contentView->setZo3dContext(m_context);
	m_driver.setContext(m_context);
	m_driver.setViewController(m_viewController.get());
	m_context->setNativeSize(screenWidth * m_profile.scale, screenHeight * m_profile.scale);

	hgr::DefaultResourceManager::set(new hgr::DefaultResourceManager(m_context));
	m_app = init(m_os.get(), m_context);
}

void AppController::applicationDidBecomeActive()
{
	m_active = true;
	m_allowUpdate = true;
	m_driver.markTime();
	if (!m_os->isUpdateStopped())
		startUpdate();
	for (AppActivationListener* listener : AppActivationListeners::s_listeners)
		listener->applicationDidBecomeActive();
}

void AppController::applicationWillResignActive()
{
	m_active = false;
	m_allowUpdate = false;
	if (!m_os->isUpdateStopped())
		stopUpdate();
	for (AppActivationListener* listener : AppActivationListeners::s_listeners)
		listener->applicationWillResignActive();
}

void AppController::applicationWillTerminate()
{
	lang::Debug::printf("applicationWillTerminate\n");
	m_allowUpdate = false;
	if (m_os && !m_os->isUpdateStopped())
		stopUpdate();
	// The picture of the last frame is still in the view's framebuffer.
	if (m_options.screenshot.length() > 0 && m_contentView)
	{
		try
		{
			m_contentView->writeScreenshot(m_options.screenshot);
			printf("Screenshot written to %s\n", m_options.screenshot.c_str());
			fflush(stdout);
		}
		catch (lang::Exception& e)
		{
			fprintf(stderr, "%s\n", e.getMessage().format().c_str());
			m_screenshotFailed = true;
		}
	}
	tearDown();
}

void AppController::didReceiveLocalNotification(const pf::LocalNotification* notification)
{
	const char* name = pf::LocalNotificationsImpl::getEventName(notification);
	if (name)
		pf::LocalNotificationsImpl::notifyListeners(name);
}

void AppController::accelerometerDidAccelerate(double x, double y, double z)
{
	if (!m_context)
		return;
	pf::AccelerometerImpl::setData(
		math::float3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), m_context->orientation());
}

void AppController::present()
{
	if (m_contentView)
		m_contentView->present();
}

void AppController::startUpdate()
{
	m_driver.start();
}

void AppController::stopUpdate()
{
	m_driver.stop();
	m_mouseDown = false;
}

void AppController::tearDown()
{
	// Every step forgets what it releases before it releases it, and a step with nothing
	// left to release does nothing: a second call after a step threw goes on with the
	// steps that follow, and a call after a whole run changes nothing.
	m_driver.abandon();
	pf::PostedCalls::setWakeHook(nullptr);
	// The game's end saves the player's settings, so it must run, and with its deletion
	// before the resource manager and the context it may still use go away.
	m_app = nullptr;
	if (App::initialized())
	{
		// Ended once, even when a step after it threw and the error path calls again.
		if (!m_appEnded)
		{
			m_appEnded = true;
			m_endFailed = !App::get()->end();
		}
		App::deleteApp();
	}
	hgr::Globals::cleanup();
	m_driver.setContext(nullptr);
	m_context = nullptr;
	m_os.reset();
	m_viewController.reset();
	m_contentView.reset();
	if (m_sensor)
	{
		SDL_Sensor* sensor = static_cast<SDL_Sensor*>(m_sensor);
		m_sensor = nullptr;
		SDL_SensorClose(sensor);
	}
}

int AppController::run()
{
	applicationDidFinishLaunching();
	SDL_ShowWindow(SDL_GetWindowFromID(m_contentView->windowID()));

	int status = 0;
	bool running = true;
	while (running)
	{
		SDL_Event event;
		if (!SDL_WaitEvent(&event))
			lang::throwError<lang::Exception>(lang::Format("Waiting for events failed: {0}", SDL_GetError()));
		// A failure of the game, whichever way it came, has been reported. The program
		// still ends the way a quit does: an exit with the audio thread inside the sound
		// library aborts there, and the player's settings are worth keeping.
		bool failed = false;
		// A quit that came while the last frame ran goes before the next one: SDL makes
		// its event only when the queue is next looked at, after a frame requested then.
		if (event.type == m_frameEvent && SDL_QuitRequested())
		{
			running = false;
		}
		else if (event.type == m_frameEvent)
		{
			switch (m_driver.frameRequested())
			{
			case FrameDriver::FRAME_RAN:
				++m_framesRun;
				if (m_options.frames > 0 && m_framesRun >= m_options.frames)
					running = false;
				break;
			case FrameDriver::FRAME_QUIT:
				status = App::get()->exitCode();
				running = false;
				break;
			case FrameDriver::FRAME_FAILED:
				failed = true;
				break;
			case FrameDriver::FRAME_SKIPPED:
				break;
			}
		}
		else if (event.type == SDL_QUIT)
		{
			running = false;
		}
		else
		{
			// Window events run the game's scripts too ("gamePaused" when it is hidden).
			failed = !callGame([this, &event]() { handleEvent(event); });
		}
		// Calls that the platform services posted (a movie that ended, a page that
		// loaded) reach the game here, between events, like a frame.
		if (!failed)
			failed = !callGame(&pf::PostedCalls::runPending);
		if (failed)
		{
			status = EXIT_FAILURE;
			running = false;
		}
	}

	// The game's pause may fail as its frame did; the shut-down goes on.
	if (!callGame([this]() { applicationWillTerminate(); }))
	{
		tearDown();
		status = EXIT_FAILURE;
	}
	return m_screenshotFailed || m_endFailed ? EXIT_FAILURE : status;
}

void AppController::handleEvent(const SDL_Event& event)
{
	switch (event.type)
	{
	case SDL_WINDOWEVENT:
		switch (event.window.event)
		{
		case SDL_WINDOWEVENT_SHOWN:
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_RESTORED:
			if (!m_active)
				applicationDidBecomeActive();
			break;
		case SDL_WINDOWEVENT_FOCUS_LOST:
		case SDL_WINDOWEVENT_MINIMIZED:
		case SDL_WINDOWEVENT_HIDDEN:
			if (m_active)
				applicationWillResignActive();
			break;
		default:
			break;
		}
		break;

	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
	case SDL_MOUSEMOTION:
	{
		if (event.button.which == SDL_TOUCH_MOUSEID || !m_viewController)
			break;
		GLViewController::Touch touch = {MOUSE_TOUCH_ID, 0.f, 0.f};
		if (event.type == SDL_MOUSEMOTION)
		{
			m_contentView->windowToView(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
				&touch.x, &touch.y);
			// With the button down the mouse is a finger; without, it only points.
			if (m_mouseDown)
				m_viewController->touchesMoved(&touch, 1);
			else
				m_viewController->pointerMoved(touch);
			break;
		}
		if (event.button.button != SDL_BUTTON_LEFT)
			break;
		m_contentView->windowToView(static_cast<float>(event.button.x), static_cast<float>(event.button.y), &touch.x,
			&touch.y);
		if (event.type == SDL_MOUSEBUTTONDOWN && !m_mouseDown)
		{
			m_mouseDown = true;
			m_viewController->touchesBegan(&touch, 1);
		}
		else if (event.type == SDL_MOUSEBUTTONUP && m_mouseDown)
		{
			m_mouseDown = false;
			m_viewController->touchesEnded(&touch, 1);
		}
		break;
	}

	case SDL_MOUSEWHEEL:
	{
		// One step per notch, positive away from the user; "natural scrolling" reports flipped.
		App* app = App::get();
		int delta = event.wheel.y;
		if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
			delta = -delta;
		if (app && delta != 0 && event.wheel.which != SDL_TOUCH_MOUSEID)
			app->mouseWheel(delta);
		break;
	}

	case SDL_FINGERDOWN:
	case SDL_FINGERMOTION:
	case SDL_FINGERUP:
	{
		if (!m_viewController)
			break;
		int width = 0, height = 0;
		SDL_GetWindowSize(SDL_GetWindowFromID(m_contentView->windowID()), &width, &height);
		GLViewController::Touch touch = {
			reinterpret_cast<const void*>(static_cast<uintptr_t>(event.tfinger.fingerId) * 2 + 2), 0.f, 0.f};
		m_contentView->windowToView(event.tfinger.x * static_cast<float>(width),
			event.tfinger.y * static_cast<float>(height), &touch.x, &touch.y);
		if (event.type == SDL_FINGERDOWN)
			m_viewController->touchesBegan(&touch, 1);
		else if (event.type == SDL_FINGERMOTION)
			m_viewController->touchesMoved(&touch, 1);
		else
			m_viewController->touchesEnded(&touch, 1);
		break;
	}

	case SDL_KEYDOWN:
	case SDL_KEYUP:
	{
		App* app = App::get();
		const App::KeyType key = KeyMap::fromSDL(event.key.keysym.sym);
		if (!app || key == App::KEY_NONE || event.key.repeat)
			break;
		const bool down = event.type == SDL_KEYDOWN;
		if (down)
			app->keyDown(key);
		else
			app->keyUp(key);
		app->setKeyDown(key, down);
		break;
	}

	case SDL_SENSORUPDATE:
	{
		const uint32_t now = SDL_GetTicks();
		if (now - m_lastSampleTicks < ACCELEROMETER_INTERVAL_MILLIS)
			break;
		m_lastSampleTicks = now;
		// SDL reports m/s² with +z up out of a screen lying face up; the game expects g
		// with -1 on z in that pose, as the phone reports it.
		const float* data = event.sensor.data;
		accelerometerDidAccelerate(-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY,
			-data[2] / SDL_STANDARD_GRAVITY);
		break;
	}

	default:
		break;
	}
}

} // framework
