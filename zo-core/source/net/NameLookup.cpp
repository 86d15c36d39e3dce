#include <net/NameLookup.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <string>
#include <system_error>
#include <thread>

namespace net
{

namespace
{

/** What the lookup thread and the waiting caller share; whichever is last frees it. */
struct PendingLookup
{
	std::mutex mutex;
	std::condition_variable finished;
	bool done = false;
	/** The caller gave up: the thread frees the list it finds. */
	bool abandoned = false;
	int error = 0;
	addrinfo* list = nullptr;
};

/** Everything a lookup thread holds, so that all of it is gone before its slot is given back. */
struct LookupJob
{
	std::shared_ptr<PendingLookup> pending;
	InetSocket::ResolveFunc resolve;
	std::string host;
	std::string port;
};

/**
 * The lookup threads alive in the process. Threads are the process's, so their
 * count is too; a thread given up may outlive whoever started it, even the
 * static objects at exit, so this is made once and never destroyed.
 */
struct LookupThreads
{
	std::mutex mutex;
	std::condition_variable slotFreed;
	int alive = 0;
};

LookupThreads& lookupThreads()
{
	static LookupThreads* const threads = new LookupThreads;
	return *threads;
}

/** Waits until *done holds or the caller stops caring; false when it stopped caring first. */
template <class Lock, class Done>
bool waitUntil(std::condition_variable& changed, Lock& lock, int64_t deadlineMillis, const std::atomic<bool>* cancel,
	Done done)
{
	for (;;)
	{
		if (cancel && cancel->load())
			return false;
		if (done())
			return true;
		int64_t wait = -1;
		if (deadlineMillis != 0)
		{
			wait = deadlineMillis - InetSocket::monotonicMillis();
			if (wait <= 0)
				return false;
		}
		if (cancel && (wait < 0 || wait > InetSocket::CANCEL_POLL_MILLIS))
			wait = InetSocket::CANCEL_POLL_MILLIS;
		if (wait < 0)
			changed.wait(lock);
		else
			changed.wait_for(lock, std::chrono::milliseconds(wait));
	}
}

void lookUp(const LookupJob& job)
{
	addrinfo hints = {};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo* list = nullptr;
	int error = EAI_FAIL;
	try
	{
		error = job.resolve(job.host.c_str(), job.port.c_str(), &hints, &list);
	}
	catch (...)
	{
		// Nothing may leave a thread; a resolver that throws found nothing.
	}
	if (error != 0)
		list = nullptr;

	PendingLookup& pending = *job.pending;
	std::lock_guard<std::mutex> lock(pending.mutex);
	if (pending.abandoned)
	{
		if (list)
			freeaddrinfo(list);
		return;
	}
	pending.error = error;
	pending.list = list;
	pending.done = true;
	pending.finished.notify_all();
}

void runLookupThread(std::unique_ptr<LookupJob> job)
{
	lookUp(*job);
	job.reset();
	LookupThreads& threads = lookupThreads();
	std::lock_guard<std::mutex> lock(threads.mutex);
	--threads.alive;
	threads.slotFreed.notify_all();
}

} // namespace

NameLookup::Outcome NameLookup::resolve(const InetSocket::ResolveFunc& resolveFunc, const char* host, const char* port,
	int64_t deadlineMillis, const std::atomic<bool>* cancel, addrinfo** list)
{
	*list = nullptr;
	const std::shared_ptr<PendingLookup> pending = std::make_shared<PendingLookup>();
	{
		LookupThreads& threads = lookupThreads();
		std::unique_lock<std::mutex> lock(threads.mutex);
		if (!waitUntil(threads.slotFreed, lock, deadlineMillis, cancel, [&threads] { return threads.alive < MAX_THREADS; }))
			return cancel && cancel->load() ? CANCELLED : DEADLINE_PASSED;
		// The thread keeps its own copies: the caller's texts may be gone when it ends.
		std::unique_ptr<LookupJob> job(new LookupJob{pending, resolveFunc, host, port});
		try
		{
			std::thread(runLookupThread, std::move(job)).detach();
		}
		catch (const std::system_error&)
		{
			return FAILED;
		}
		++threads.alive;
	}

	std::unique_lock<std::mutex> lock(pending->mutex);
	if (waitUntil(pending->finished, lock, deadlineMillis, cancel, [&pending] { return pending->done; }))
	{
		*list = pending->list;
		pending->list = nullptr;
		return pending->error == 0 ? RESOLVED : FAILED;
	}

	// Given up: a list already found is freed here, one still to come by the thread.
	pending->abandoned = true;
	if (pending->list)
	{
		freeaddrinfo(pending->list);
		pending->list = nullptr;
	}
	return cancel && cancel->load() ? CANCELLED : DEADLINE_PASSED;
}

} // net
