// The application the program tests run the framework with. It writes what happens to
// "events.log" in the documents folder, draws a red marker at screen pixel (0, 0), and
// acts as ZO_TEST_APP_MODE asks (a failure that escapes any of its calls is logged as
// "failed call" when the program's loop hands it back):
//   click  - at frame 5 clicks the left mouse button at window (100, 50), through SDL
//   repeat - from frame 5 presses Space, Escape and F10 in turn, a key a frame: holds each
//            down while the keyboard repeats it three times, and lets it go, through SDL
//   wheel  - at frame 5 turns the mouse wheel two notches away, then one towards the
//            user reported as "natural scrolling", through SDL
//   quit   - asks to quit at frame 3
//   throw  - throws a lang::Exception from frame 3
//   throw-pause  - like throw, and its pause at shut-down throws too
//   throw-posted - throws from a call posted at frame 3, outside the frame
//   throw-hidden, throw-focus - at frame 3 hides the window, or takes the focus from it,
//            through SDL; the pause that follows throws, as a broken "gamePaused" would
//   throw-teardown - asks to quit at frame 3; the shut-down's release of the resource
//            manager throws the first time, after the game has been deleted
//   unkept - asks to quit at frame 3, and its end cannot keep what the next run needs
//   throw-unkept - like throw, and its end cannot keep what the next run needs either
//   throw-end - asks to quit at frame 3, and its end throws
//   hold   - stops the frames at frame 3 as the game does for a movie, goes through
//            activation changes and starts them again; quits at frame 5
//   os     - at frame 3 changes orientation and resolution through the OS interface;
//            quits at frame 5
//   term   - at frame 3 is sent SIGTERM once the request for the next frame waits in
//            the event queue, as after a long frame; throws if no request comes
//   (unset) - only draws.
#include <framework/App.h>
#include <framework/OSInterface.h>
#include <framework/linux/AppController.h>
#include <gr/Context.h>
#include <gr/RenderState2D.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <io/AppDataInputStream.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <pf/linux/PostedCalls.h>
#include <SDL.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace
{

class TestApp : public framework::App
{
public:
	explicit TestApp(framework::OSInterface* os) : App(os), m_frames(0), m_pauseFailed(false)
	{
		const char* mode = getenv("ZO_TEST_APP_MODE");
		m_mode = mode ? mode : "";
		m_log = fopen((std::string(io::AppDataInputStream::getRootPath().c_str()) + "events.log").c_str(), "w");
	}

	~TestApp() override
	{
		// The shell must delete the application before the resource manager goes.
		hgr::Globals* globals = hgr::Globals::get();
		log("destroyed frames=%d resourceManager=%s", m_frames,
			globals && globals->resourceManager ? "yes" : "no");
		if (m_log)
			fclose(m_log);
	}

	void update(float, gr::Context* context, int) override
	{
		++m_frames;
		log("frame %d", m_frames);
		gr::RenderState2D& state = context->getRenderState2D();
		state.clip = gr::Rect::unclipped();
		context->clear(0xFF102030u, true, false, false);
		state.clip = gr::Rect(0, 0, 8, 8);
		context->clear(0xFFFF0000u, true, false, false);
		state.clip = gr::Rect::unclipped();
		context->present();

		if (m_mode == "click" && m_frames == 5)
		{
			pushButton(SDL_MOUSEBUTTONDOWN, 100, 50);
			pushButton(SDL_MOUSEBUTTONUP, 100, 50);
		}
		if (m_mode == "point" && m_frames == 5)
		{
			pushMotion(120, 60, 0);
			pushButton(SDL_MOUSEBUTTONDOWN, 100, 50);
			pushMotion(110, 55, SDL_BUTTON_LMASK);
			pushButton(SDL_MOUSEBUTTONUP, 110, 55);
			pushMotion(130, 70, 0);
		}
		const SDL_Keycode heldKeys[] = {SDLK_SPACE, SDLK_ESCAPE, SDLK_F10};
		if (m_mode == "repeat" && m_frames >= 5 && m_frames < 5 + 3)
		{
			const SDL_Keycode key = heldKeys[m_frames - 5];
			pushKey(key, SDL_KEYDOWN, false);
			for (int i = 0; i < 3; ++i)
				pushKey(key, SDL_KEYDOWN, true);
			pushKey(key, SDL_KEYUP, false);
		}
		if (m_mode == "wheel" && m_frames == 5)
		{
			pushWheel(2, SDL_MOUSEWHEEL_NORMAL);
			pushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
		}
		if ((m_mode == "quit" || m_mode == "throw-teardown" || m_mode == "unkept" || m_mode == "throw-end") &&
			m_frames == 3)
			quit(0);
		if (m_mode == "hold" && m_frames == 3)
		{
			os()->stopUpdate();
			// The rest comes from the event loop, outside any frame, as platform events do.
			pf::PostedCalls::post([this]() { holdAcrossActivations(); });
		}
		if (m_mode == "os" && m_frames == 3)
		{
			os()->setOrientation(gr::Context::ORIENTATION_270);
			log("same orientation asked");
			os()->setOrientation(gr::Context::ORIENTATION_90);
			os()->setResolution(640, 960);
		}
		if ((m_mode == "hold" || m_mode == "os") && m_frames == 5)
			quit(0);
		if (m_mode == "term" && m_frames == 3)
		{
			// A new pacer asks for a frame at once, and the signal becomes a quit event only
			// when the loop next looks: the request comes first, whatever the threads do.
			os()->stopUpdate();
			os()->startUpdate();
			if (!waitForFrameRequest())
				lang::throwError<lang::Exception>(lang::Format("no request for the next frame came after startUpdate"));
			raise(SIGTERM);
		}
		if ((m_mode == "throw" || m_mode == "throw-pause" || m_mode == "throw-unkept") && m_frames == 3)
			lang::throwError<lang::Exception>(lang::Format("level {0} is broken", 7));
		if (m_mode == "throw-hidden" && m_frames == 3)
			pushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
		if (m_mode == "throw-focus" && m_frames == 3)
			pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
		if (m_mode == "throw-posted" && m_frames == 3)
			pf::PostedCalls::post([]() { lang::throwError<lang::Exception>(lang::Format("level {0} is broken", 7)); });
	}

	void touchBegan(const framework::TouchEvent& e) override
	{
		App::touchBegan(e);
		log("touchBegan %d %d", e.x, e.y);
	}
	void touchEnded(const framework::TouchEvent& e) override
	{
		App::touchEnded(e);
		log("touchEnded %d %d", e.x, e.y);
	}
	void mouseMove(int x, int y) override { log("mouseMove %d %d", x, y); }
	void mouseWheel(int delta) override { log("mouseWheel %d", delta); }
	void orientationChanged() override
	{
		log("orientationChanged %d", static_cast<int>(framework::AppController::get()->getContext()->orientation()));
	}
	void resolutionChanged() override
	{
		gr::Context* context = framework::AppController::get()->getContext();
		log("resolutionChanged %dx%d", context->width(), context->height());
	}
	void keyDown(KeyType key) override { log("keyDown %d", static_cast<int>(key)); }
	void keyUp(KeyType key) override { log("keyUp %d", static_cast<int>(key)); }
	[[noreturn]] void endFailedCall() override
	{
		log("failed call");
		throw;
	}
	bool end() override
	{
		hgr::Globals* globals = hgr::Globals::get();
		log("end resourceManager=%s", globals && globals->resourceManager ? "yes" : "no");
		if (m_mode == "throw-end")
			lang::throwError<lang::Exception>(lang::Format("the end is broken"));
		if (m_mode != "unkept" && m_mode != "throw-unkept")
			return true;
		fputs("The test application's state could not be kept\n", stderr);
		return false;
	}
	void activate(bool active) override
	{
		App::activate(active);
		log("activate %d", active ? 1 : 0);
		if (m_mode == "throw-pause" && !active)
			lang::throwError<lang::Exception>(lang::Format("the pause is broken too"));
		// Only the window's pause breaks; the one at shut-down goes through.
		if ((m_mode == "throw-hidden" || m_mode == "throw-focus") && !active && !m_pauseFailed)
		{
			m_pauseFailed = true;
			lang::throwError<lang::Exception>(lang::Format("level {0} is broken", 7));
		}
	}

private:
	std::string m_mode;
	FILE* m_log;
	int m_frames;
	bool m_pauseFailed;

	template <class... Args>
	void log(const char* format, Args... args)
	{
		if (!m_log)
			return;
		fprintf(m_log, format, args...);
		fputc('\n', m_log);
		fflush(m_log);
	}

	// True once a request for a frame waits in the event queue. Each round waits a
	// millisecond or more, so the pacer, which asks at once, has five seconds or more
	// however slow the machine, and the program still ends well within the minute the
	// test gives it.
	static bool waitForFrameRequest()
	{
		for (int round = 0; round < 5000; ++round)
		{
			if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT) > 0)
				return true;
			SDL_Delay(1);
		}
		return false;
	}

	void holdAcrossActivations()
	{
		framework::AppController* controller = framework::AppController::get();
		controller->applicationWillResignActive();
		controller->applicationDidBecomeActive();
		log("active while held");
		controller->applicationWillResignActive();
		os()->startUpdate();
		log("started while inactive");
		controller->applicationDidBecomeActive();
		log("active");
	}

	static void pushButton(Uint32 type, int x, int y)
	{
		SDL_Event event;
		SDL_zero(event);
		event.type = type;
		event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
		event.button.which = 0;
		event.button.button = SDL_BUTTON_LEFT;
		event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
		event.button.clicks = 1;
		event.button.x = x;
		event.button.y = y;
		SDL_PushEvent(&event);
	}

	static void pushMotion(int x, int y, Uint32 buttons)
	{
		SDL_Event event;
		SDL_zero(event);
		event.type = SDL_MOUSEMOTION;
		event.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
		event.motion.which = 0;
		event.motion.state = buttons;
		event.motion.x = x;
		event.motion.y = y;
		SDL_PushEvent(&event);
	}

	static void pushKey(SDL_Keycode key, Uint32 type, bool repeat)
	{
		SDL_Event event;
		SDL_zero(event);
		event.type = type;
		event.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
		event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
		event.key.repeat = repeat ? 1 : 0;
		event.key.keysym.sym = key;
		event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
		SDL_PushEvent(&event);
	}

	static void pushWindowEvent(Uint8 what)
	{
		SDL_Event event;
		SDL_zero(event);
		event.type = SDL_WINDOWEVENT;
		event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
		event.window.event = what;
		SDL_PushEvent(&event);
	}

	static void pushWheel(int y, Uint32 direction)
	{
		SDL_Event event;
		SDL_zero(event);
		event.type = SDL_MOUSEWHEEL;
		event.wheel.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
		event.wheel.which = 0;
		event.wheel.y = y;
		event.wheel.direction = direction;
		SDL_PushEvent(&event);
	}
};

} // namespace

// The program is linked with --wrap for hgr::Globals::cleanup: calls from the framework
// come here, and the real one is __real_.
extern "C" void __real__ZN3hgr7Globals7cleanupEv();

extern "C" void __wrap__ZN3hgr7Globals7cleanupEv()
{
	static bool s_failed = false;
	const char* mode = getenv("ZO_TEST_APP_MODE");
	if (mode && std::string(mode) == "throw-teardown" && !s_failed)
	{
		s_failed = true;
		lang::throwError<lang::Exception>(lang::Format("the resources would not go"));
	}
	__real__ZN3hgr7Globals7cleanupEv();
}

namespace framework
{

void configure(App::Configuration& config, OSInterface&)
{
	config.orientation = gr::Context::ORIENTATION_270;
	config.fullscreen = true;
}

App* init(OSInterface* os, gr::Context*)
{
	return new TestApp(os);
}

} // framework
