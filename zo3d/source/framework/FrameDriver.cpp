#include <framework/FrameDriver.h>
#include <framework/App.h>
#include <framework/GameCall.h>
#include <framework/linux/GLViewController.h>
#include <gr/Context.h>
#include <lang/Functor.h>
#include <lang/Object.h>
#include <lang/Thread.h>
#include <condition_variable>
#include <mutex>

namespace framework
{

/**
 * The pacing thread. One request is outstanding at a time: the thread posts it and
 * waits until the main thread reports the frame done or the pacer is cancelled.
 */
class FrameDriver::Pacer : public lang::Object
{
public:
	Pacer(RequestFunc request, void* user) :
		m_request(request), m_user(user), m_pending(false), m_cancelled(false)
	{
		m_thread = new lang::Thread(lang::Functor(this, &Pacer::run), true);
	}

	~Pacer() override { cancel(); }

	/** Wakes the thread if it waits and joins it; a request it posted may still arrive. */
	void cancel()
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_cancelled = true;
		}
		m_wake.notify_all();
		m_thread = nullptr;
	}

	void frameDone()
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_pending = false;
		}
		m_wake.notify_all();
	}

private:
	RequestFunc m_request;
	void* m_user;
	std::mutex m_mutex;
	std::condition_variable m_wake;
	bool m_pending;
	bool m_cancelled;
	lang::Ptr<lang::Thread> m_thread;

	void run()
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		while (!m_cancelled)
		{
			m_pending = true;
			lock.unlock();
			m_request(m_user);
			lock.lock();
			m_wake.wait(lock, [this]() { return !m_pending || m_cancelled; });
			lock.unlock();
			lang::Thread::yield();
			lock.lock();
		}
	}
};

FrameDriver::FrameDriver(RequestFunc request, void* user, ClockFunc clock) :
	m_request(request),
	m_user(user),
	m_clock(clock),
	m_context(nullptr),
	m_viewController(nullptr),
	m_oldtime(clock()),
	m_insideUpdate(false)
{
}

FrameDriver::~FrameDriver()
{
	abandon();
}

void FrameDriver::start()
{
	if (m_viewController)
		m_viewController->resetTouches();
	if (App::initialized())
	{
		App::get()->activate(true);
		App::get()->activateAudio(true);
	}
	if (!m_mainLoop)
		m_mainLoop = new Pacer(m_request, m_user);
}

void FrameDriver::stop()
{
	if (m_viewController)
		m_viewController->resetTouches();
	abandon();
	if (App::initialized())
	{
		App::get()->activate(false);
		App::get()->activateAudio(false);
	}
}

void FrameDriver::abandon()
{
	lang::Ptr<Pacer> pacer = m_mainLoop;
	m_mainLoop = nullptr;
	if (pacer)
		pacer->cancel();
}

void FrameDriver::markTime()
{
	m_oldtime = m_clock();
}

FrameDriver::FrameResult FrameDriver::frameRequested()
{
	const FrameResult result = update();
	// The frame may have stopped the driver, or stopped and started it again: only the
	// pacer running now waits for an answer.
	if (m_mainLoop)
		m_mainLoop->frameDone();
	return result;
}

FrameDriver::FrameResult FrameDriver::update()
{
	// A request delivered inside a frame (a modal wait runs the event loop) does nothing,
	// and so does one that arrives after the driver was stopped.
	if (m_insideUpdate || !m_mainLoop || !m_context)
		return FRAME_SKIPPED;
	m_insideUpdate = true;
	FrameResult result = FRAME_FAILED;
	callGame([this, &result]() { result = runFrame(); });
	m_insideUpdate = false;
	return result;
}

FrameDriver::FrameResult FrameDriver::runFrame()
{
	const int64_t now = m_clock();
	float dt = static_cast<float>(now - m_oldtime) * 0.000001f;
	m_oldtime = now;
	if (!m_context->ready())
		return FRAME_SKIPPED;
	if (dt > 0.1f)
		dt = 0.1f;
	if (dt < 0.f)
		dt = 0.f;
	m_context->setTime(m_context->time() + dt);
	App* app = App::get();
	if (!app)
		return FRAME_RAN;
	app->update(dt, m_context, 3);
	return app->quitRequested() ? FRAME_QUIT : FRAME_RAN;
}

} // framework
