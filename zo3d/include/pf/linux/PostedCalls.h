#ifndef PF_LINUX_POSTEDCALLS_H
#define PF_LINUX_POSTEDCALLS_H

#include <functional>

namespace pf
{

/**
 * Calls handed to the next turn of the main thread's event loop. A platform
 * service posts here what must happen only after the current call chain has
 * unwound: the end of a movie is never reported from inside playFullscreen,
 * and a page fetched on a worker thread is reported on the main thread.
 *
 * The event loop calls runPending() once per turn and installs a wake hook so
 * that a post made while it sleeps in its event wait wakes it.
 */
class PostedCalls
{
public:
	typedef std::function<void()> Call;

	/** Queues a call; safe from any thread. */
	static void post(const Call& call);

	/**
	 * Runs, in posting order, the calls that were queued when this turn began;
	 * calls posted meanwhile wait for the next turn, so a call that posts
	 * itself again cannot starve the loop. When a call throws, the calls after
	 * it stay queued and the exception leaves.
	 * @return The number of calls run.
	 */
	static int runPending();

	/** Number of calls waiting. */
	static int pending();

	/**
	 * Sets the function that wakes the event loop after a post (for instance
	 * one that pushes an SDL user event); null for none. It may be called from
	 * any thread.
	 */
	static void setWakeHook(void (*wake)());
};

} // pf

#endif
