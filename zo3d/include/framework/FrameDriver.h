#ifndef FRAMEWORK_FRAMEDRIVER_H
#define FRAMEWORK_FRAMEDRIVER_H

#include <lang/Ptr.h>
#include <cstdint>

namespace gr
{
class Context;
}

namespace framework
{

class GLViewController;

/**
 * Runs the application's frames on the main thread, paced by a thread of its own: the
 * pacing thread asks the main thread's event loop for a frame, waits until it has run
 * and yields, with no frame-rate cap. Every start activates the application and every
 * stop deactivates it. Everything but the pacing thread's body runs on the main thread.
 */
class FrameDriver
{
public:
	/** Posts a frame request to the main thread's event loop; called on the pacing thread. */
	typedef void (*RequestFunc)(void* user);
	/** Microseconds. */
	typedef int64_t (*ClockFunc)();

	enum FrameResult
	{
		/** The application's update ran. */
		FRAME_RAN,
		/** Nothing ran: a nested request, a stopped driver or a context not ready. */
		FRAME_SKIPPED,
		/** The update ran and the application asked to quit. */
		FRAME_QUIT,
		/** An exception escaped the update; it has been reported on standard error. */
		FRAME_FAILED
	};

	FrameDriver(RequestFunc request, void* user, ClockFunc clock);

	/** Stops the pacing thread without deactivating anything. */
	~FrameDriver();

	void setContext(gr::Context* context) { m_context = context; }
	void setViewController(GLViewController* controller) { m_viewController = controller; }

	/** Forgets the mouse finger, activates the application and starts pacing (one thread at most). */
	void start();

	/** Stops pacing, forgets the mouse finger and deactivates the application. */
	void stop();

	/** Ends the pacing thread and nothing else, for a program that is about to end. */
	void abandon();

	bool isRunning() const { return m_mainLoop; }

	/** Makes the next frame measure its time from now. */
	void markTime();

	/** The main thread's answer to a request of the pacing thread: one frame, then the pacer goes on. */
	FrameResult frameRequested();

	/** One frame. */
	FrameResult update();

private:
	class Pacer;

	RequestFunc m_request;
	void* m_user;
	ClockFunc m_clock;
	gr::Context* m_context;
	GLViewController* m_viewController;
	lang::Ptr<Pacer> m_mainLoop;
	int64_t m_oldtime;
	bool m_insideUpdate;

	/** The frame's work; exceptions pass on to update, which reports them. */
	FrameResult runFrame();

	FrameDriver(const FrameDriver&) = delete;
	FrameDriver& operator=(const FrameDriver&) = delete;
};

} // framework

#endif
