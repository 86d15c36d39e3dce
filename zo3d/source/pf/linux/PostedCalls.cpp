#include <pf/linux/PostedCalls.h>
#include <atomic>
#include <deque>
#include <mutex>

namespace pf
{

// The queue is process-wide like the event loop it feeds. It is built on first
// use, so a post during static initialisation finds it, and never destroyed:
// a worker thread that is still fetching when the process exits may post after
// static destruction has begun.
static std::mutex& queueMutex()
{
	static std::mutex* const s_mutex = new std::mutex;
	return *s_mutex;
}

static std::deque<PostedCalls::Call>& queue()
{
	static std::deque<PostedCalls::Call>* const s_queue = new std::deque<PostedCalls::Call>;
	return *s_queue;
}

static std::atomic<void (*)()> s_wake(nullptr);

void PostedCalls::post(const Call& call)
{
	{
		std::lock_guard<std::mutex> lock(queueMutex());
		queue().push_back(call);
	}
	if (void (*wake)() = s_wake.load())
		wake();
}

int PostedCalls::runPending()
{
	std::deque<Call> turn;
	{
		std::lock_guard<std::mutex> lock(queueMutex());
		turn.swap(queue());
	}
	int run = 0;
	while (!turn.empty())
	{
		const Call call = turn.front();
		turn.pop_front();
		try
		{
			call();
		}
		catch (...)
		{
			// What this turn did not reach goes before anything posted since.
			std::lock_guard<std::mutex> lock(queueMutex());
			queue().insert(queue().begin(), turn.begin(), turn.end());
			throw;
		}
		++run;
	}
	return run;
}

int PostedCalls::pending()
{
	std::lock_guard<std::mutex> lock(queueMutex());
	return static_cast<int>(queue().size());
}

void PostedCalls::setWakeHook(void (*wake)())
{
	s_wake.store(wake);
}

} // pf
