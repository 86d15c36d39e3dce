#ifndef LANG_THREAD_H
#define LANG_THREAD_H

#include <lang/Functor.h>
#include <lang/Object.h>
#include <pthread.h>

namespace lang
{

/**
 * Runs a bound call on a new POSIX thread, started by the constructor.
 * The thread works on its own clone of the call; the object the call is bound
 * to must outlive the thread. Anything the call throws ends the thread quietly.
 */
class Thread : public Object
{
public:
	/**
	 * Starts the thread. With joinOnDestroy the destructor waits for the thread;
	 * without, the thread is detached and runs on by itself.
	 * Throws lang::Exception "Creating thread failed" when the system refuses.
	 */
	Thread(const Functor& func, bool joinOnDestroy);

	~Thread() override;

	/** The thread's scheduling priority under its current policy. */
	int priority() const;

	/** Sets the scheduling priority, keeping the policy; errors are ignored. */
	void setPriority(int priority);

	/** Suspends the calling thread for the given number of milliseconds. */
	static void sleep(unsigned int millis);

	/** Gives up the processor. */
	static void yield();

private:
	pthread_t m_thread;
	bool m_joinOnDestroy;

	void startThread(Functor* func);

	Thread(const Thread&) = delete;
	Thread& operator=(const Thread&) = delete;
};

} // lang

#endif
