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

void runLookup(const std::shared_ptr<PendingLookup>& pending, const InetSocket::ResolveFunc& resolve,
	const std::string& host, const std::string& port)
{
	addrinfo hints = {};
	hints.ai_family = AF_UNSPEC;
	hints.ai_socktype = SOCK_STREAM;
	addrinfo* list = nullptr;
	int error = EAI_FAIL;
	try
	{
		error = resolve(host.c_str(), port.c_str(), &hints, &list);
	}
	catch (...)
	{
		// Nothing may leave a thread; a resolver that throws found nothing.
	}
	if (error != 0)
		list = nullptr;

	std::lock_guard<std::mutex> lock(pending->mutex);
	if (pending->abandoned)
	{
		if (list)
			freeaddrinfo(list);
		return;
	}
	pending->error = error;
	pending->list = list;
	pending->done = true;
	pending->finished.notify_all();
}

} // namespace

NameLookup::Outcome NameLookup::resolve(const InetSocket::ResolveFunc& resolveFunc, const char* host, const char* port,
	int64_t deadlineMillis, const std::atomic<bool>* cancel, addrinfo** list)
{
	*list = nullptr;
	const std::shared_ptr<PendingLookup> pending = std::make_shared<PendingLookup>();
	try
	{
		// The thread keeps its own copies: the caller's texts may be gone when it ends.
		std::thread(runLookup, pending, resolveFunc, std::string(host), std::string(port)).detach();
	}
	catch (const std::system_error&)
	{
		return FAILED;
	}

	std::unique_lock<std::mutex> lock(pending->mutex);
	for (;;)
	{
		if (cancel && cancel->load())
			break;
		if (pending->done)
		{
			*list = pending->list;
			pending->list = nullptr;
			return pending->error == 0 ? RESOLVED : FAILED;
		}
		int64_t wait = -1;
		if (deadlineMillis != 0)
		{
			wait = deadlineMillis - InetSocket::monotonicMillis();
			if (wait <= 0)
				break;
		}
		if (cancel && (wait < 0 || wait > InetSocket::CANCEL_POLL_MILLIS))
			wait = InetSocket::CANCEL_POLL_MILLIS;
		if (wait < 0)
			pending->finished.wait(lock);
		else
			pending->finished.wait_for(lock, std::chrono::milliseconds(wait));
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
