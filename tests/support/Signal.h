#ifndef TESTSUPPORT_SIGNAL_H
#define TESTSUPPORT_SIGNAL_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace testsupport
{

/**
 * A count that the code under test (or a fake of ours it calls) raises from
 * any thread, and that a test waits on instead of sleeping. A wait ends as
 * soon as what it waits for has happened; its guard of a minute only turns a
 * hang into a failure, and no working program on any machine comes near it.
 */
class Signal
{
public:
	/**
	 * Raises the count by one and wakes every waiter. The waiters are woken under
	 * the lock, so a waiter may destroy the signal as soon as its wait ends.
	 */
	void raise()
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		++m_count;
		m_changed.notify_all();
	}

	int count() const
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_count;
	}

	/** Waits until the count reaches n; false when the guard ran out first. */
	bool waitFor(int n) const
	{
		std::unique_lock<std::mutex> lock(m_mutex);
		return m_changed.wait_for(lock, GUARD, [this, n] { return m_count >= n; });
	}

	/**
	 * Waits until done() holds, asking it now and after each raise; false when
	 * the guard ran out first. done() runs without this signal's lock, so it may
	 * take locks that the raising thread holds while it raises.
	 */
	bool waitUntil(const std::function<bool()>& done) const
	{
		const auto giveUp = std::chrono::steady_clock::now() + GUARD;
		for (;;)
		{
			const int seen = count();
			if (done())
				return true;
			std::unique_lock<std::mutex> lock(m_mutex);
			if (!m_changed.wait_until(lock, giveUp, [this, seen] { return m_count > seen; }))
				return false;
		}
	}

private:
	static constexpr std::chrono::seconds GUARD{60};

	mutable std::mutex m_mutex;
	mutable std::condition_variable m_changed;
	int m_count = 0;
};

} // testsupport

#endif
