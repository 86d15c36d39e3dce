#ifndef LANG_MUTEX_H
#define LANG_MUTEX_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <pthread.h>

namespace lang
{

/**
 * Recursive mutex. Copies share one lock; separately constructed mutexes are
 * unrelated locks. Every lock() and successful tryLock() needs its unlock().
 */
class Mutex
{
public:
	class MutexImpl : public Object
	{
	public:
		MutexImpl();
		~MutexImpl() override;

		pthread_mutex_t m_mutex;

	private:
		MutexImpl(const MutexImpl&) = delete;
		MutexImpl& operator=(const MutexImpl&) = delete;
	};

	Mutex();

	void lock();
	void unlock();

	/** True when the lock was taken without waiting. */
	bool tryLock();

private:
	Ptr<MutexImpl> m_impl;
};

} // lang

#endif
