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
	// The calls wait in the queue until each is taken to run, and taking one moves it
	// out: a turn copies nothing, so a call that fails, or memory that runs out, leaves
	// what this turn did not reach at the queue's front, before anything posted since.
	size_t due;
	{
		std::lock_guard<std::mutex> lock(queueMutex());
		due = queue().size();
	}
	int run = 0;
	for (; due > 0; --due)
	{
		Call call;
		{
			std::lock_guard<std::mutex> lock(queueMutex());
			call.swap(queue().front());
			queue().pop_front();
		}
		call();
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
