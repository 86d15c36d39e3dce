#include <lang/Thread.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cerrno>
#include <ctime>
#include <sched.h>

namespace lang
{

// Entry of every thread: runs the thread's own call object and then frees it.
static void* threadFunc(void* arg)
{
	Functor* func = static_cast<Functor*>(arg);
	try
	{
		(*func)();
	}
	catch (...)
	{
		// A failure ends this thread only; there is nobody to report it to.
	}
	delete func;
	return nullptr;
}

// Sleeps the whole time even when a signal wakes the thread early.
static void sleepMicros(unsigned long long micros)
{
	timespec req;
	req.tv_sec = static_cast<time_t>(micros / 1000000u);
	req.tv_nsec = static_cast<long>((micros % 1000000u) * 1000u);
	timespec rem;
	while (nanosleep(&req, &rem) != 0 && errno == EINTR)
		req = rem;
}

Thread::Thread(const Functor& func, bool joinOnDestroy) :
	m_thread(),
	m_joinOnDestroy(joinOnDestroy)
{
	startThread(new Functor(func));
}

Thread::~Thread()
{
	// A thread that drops the last reference to its own Thread object cannot
	// join itself; it is detached instead and ends by itself.
	if (m_joinOnDestroy && !pthread_equal(m_thread, pthread_self()))
		pthread_join(m_thread, nullptr);
	else
		pthread_detach(m_thread);
}

void Thread::startThread(Functor* func)
{
	if (pthread_create(&m_thread, nullptr, threadFunc, func) != 0)
	{
		delete func;
		throwError(Exception(Format("Creating thread failed")));
	}
}

int Thread::priority() const
{
	int policy = 0;
	sched_param param = {};
	pthread_getschedparam(m_thread, &policy, &param);
	return param.sched_priority;
}

void Thread::setPriority(int priority)
{
	int policy = 0;
	sched_param param = {};
	if (pthread_getschedparam(m_thread, &policy, &param) != 0)
		return;
	param.sched_priority = priority;
	pthread_setschedparam(m_thread, policy, &param);
}

void Thread::sleep(unsigned int millis)
{
	unsigned long long micros = static_cast<unsigned long long>(millis) * 1000u;
	while (micros > 0)
	{
		const unsigned long long step = micros < 1000000u ? micros : 1000000u;
		sleepMicros(step);
		micros -= step;
	}
}

void Thread::yield()
{
	sched_yield();
}

} // lang
