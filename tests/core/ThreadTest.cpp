#include <lang/Exception.h>
#include <lang/Mutex.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lang/Thread.h>
#include <support/Signal.h>
#include <support/TracedChild.h>
#include <gtest/gtest.h>
#include <atomic>
#include <ctime>
#include <memory>
#include <sys/syscall.h>
#include <vector>

using namespace lang;

namespace
{

/** Raises its signal when its last copy goes: bound into a call, it tells that the call object was freed. */
class CallFreed
{
public:
	explicit CallFreed(testsupport::Signal* freed) : m_freed(freed) {}
	~CallFreed() { m_freed->raise(); }

private:
	testsupport::Signal* m_freed;
};

typedef std::shared_ptr<CallFreed> Token;

class Worker
{
public:
	/** Opened by the test: run() cannot end before. */
	testsupport::Signal go;
	testsupport::Signal done;
	std::atomic<int> calls{0};
	String first;
	String second;

	void run()
	{
		go.waitFor(1);
		calls++;
		done.raise();
	}

	/** run(), with a token bound into the call object. */
	void runHolding(Token, int) { run(); }

	void fail()
	{
		calls++;
		throwError(Exception(Format("worker failed")));
	}

	void failUnknown()
	{
		calls++;
		throw 42;
	}

	void take(String a, String b)
	{
		first = a;
		second = b;
		a = "changed";
		done.raise();
	}
};

} // namespace

TEST(Thread, JoiningDestructorWaitsForTheCall)
{
	Worker worker;
	{
		Ptr<Thread> thread = new Thread(Functor(&worker, &Worker::run), true);
		// The call is still waiting for this when the destructor begins.
		worker.go.raise();
	}
	EXPECT_EQ(1, worker.done.count());
	EXPECT_EQ(1, worker.calls.load());
}

TEST(Thread, TwoArgumentCallGetsItsOwnCopies)
{
	Worker worker;
	String a("first argument that is long enough to live on the heap");
	String b("b");
	{
		Functor func(&worker, &Worker::take, a, b);
		Thread thread(func, true);
		a = "overwritten at once";
		b = "";
	}
	EXPECT_EQ(String("first argument that is long enough to live on the heap"), worker.first);
	EXPECT_EQ(String("b"), worker.second);
}

TEST(Thread, ThrowingCallEndsQuietly)
{
	Worker worker;
	{
		Thread exceptionThread(Functor(&worker, &Worker::fail), true);
		Thread unknownThread(Functor(&worker, &Worker::failUnknown), true);
	}
	// The leak checker sees any call object left behind.
	EXPECT_EQ(2, worker.calls.load());
}

TEST(Thread, UnjoinedThreadRunsOnAfterItsObjectIsGone)
{
	Worker worker;
	testsupport::Signal freed;
	{
		Thread thread(Functor(&worker, &Worker::runHolding, std::make_shared<CallFreed>(&freed), 0), false);
	}
	EXPECT_EQ(0, worker.done.count());
	worker.go.raise();
	EXPECT_TRUE(worker.done.waitFor(1));
	// The detached thread frees its own call object; the worker outlives that.
	EXPECT_TRUE(freed.waitFor(1));
}

namespace
{

// Holds the only reference to the thread that runs it and drops it from inside.
class SelfReleasing
{
public:
	Ptr<Thread> thread;
	testsupport::Signal stored;
	testsupport::Signal released;

	void run(Token, int)
	{
		stored.waitFor(1);
		thread = nullptr;
		released.raise();
	}
};

} // namespace

TEST(Thread, ThreadMayDropTheLastReferenceToItself)
{
	SelfReleasing owner;
	testsupport::Signal freed;
	owner.thread = new Thread(Functor(&owner, &SelfReleasing::run, std::make_shared<CallFreed>(&freed), 0), true);
	owner.stored.raise();
	EXPECT_TRUE(owner.released.waitFor(1));
	EXPECT_TRUE(freed.waitFor(1));
}

TEST(Thread, PriorityKeepsThePolicy)
{
	Worker worker;
	Thread thread(Functor(&worker, &Worker::run), true);
	// Under the default policy only priority 0 is valid: the raise is refused and ignored.
	EXPECT_EQ(0, thread.priority());
	thread.setPriority(thread.priority() + 5);
	EXPECT_EQ(0, thread.priority());
	worker.go.raise();
}

TEST(Thread, SleepAsksTheSystemForTheWholeTimeInStepsOfASecondAtMost)
{
	// What the system is asked shows the sleep; the clock's own sleep is the kernel's to keep.
	struct Case { unsigned millis; std::vector<long long> steps; };
	const Case cases[] = {{0, {}}, {10, {10}}, {1000, {1000}}, {1200, {1000, 200}}};
	for (const Case& c : cases)
	{
		std::vector<long long> steps;
		const int calls = testsupport::traceChild([&c] { Thread::sleep(c.millis); },
			[&steps](const testsupport::SystemCall& call) {
				// glibc's nanosleep is clock_nanosleep(clock, flags, request, remainder).
				const bool sleeping = call.number == SYS_clock_nanosleep || call.number == SYS_nanosleep;
				timespec request = {};
				const uint64_t address = call.number == SYS_nanosleep ? call.args[0] : call.args[2];
				if (sleeping && testsupport::readChildMemory(call.child, address, &request, sizeof(request)))
					steps.push_back(static_cast<long long>(request.tv_sec) * 1000 + request.tv_nsec / 1000000);
				return true;
			});
		if (calls < 0)
			GTEST_SKIP() << "this machine does not let a process trace its child";
		EXPECT_EQ(c.steps, steps) << c.millis;
	}
}

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
	struct Holder
	{
		Mutex mutex;
		testsupport::Signal locked;
		testsupport::Signal release;

		void hold()
		{
			mutex.lock();
			locked.raise();
			release.waitFor(1);
			mutex.unlock();
		}
	} holder;

	Thread thread(Functor(&holder, &Holder::hold), true);
	ASSERT_TRUE(holder.locked.waitFor(1));
	EXPECT_FALSE(holder.mutex.tryLock());

	Mutex copy = holder.mutex;
	EXPECT_FALSE(copy.tryLock());

	Mutex unrelated;
	EXPECT_TRUE(unrelated.tryLock());
	unrelated.unlock();

	holder.release.raise();
}

TEST(Mutex, IsRecursive)
{
	Mutex mutex;
	mutex.lock();
	EXPECT_TRUE(mutex.tryLock());
	mutex.lock();
	mutex.unlock();
	mutex.unlock();

	struct Prober
	{
		Mutex* mutex;
		std::atomic<int> result{-1};
		void probe()
		{
			const bool got = mutex->tryLock();
			if (got)
				mutex->unlock();
			result = got ? 1 : 0;
		}
	} prober{&mutex};

	// Still held once: another thread cannot take it.
	{
		Thread thread(Functor(&prober, &Prober::probe), true);
	}
	EXPECT_EQ(0, prober.result.load());

	mutex.unlock();
	{
		Thread thread(Functor(&prober, &Prober::probe), true);
	}
	EXPECT_EQ(1, prober.result.load());
}

TEST(Mutex, ExcludesConcurrentWriters)
{
	struct Counter
	{
		Mutex mutex;
		int value = 0;
		void add()
		{
			for (int i = 0; i < 20000; ++i)
			{
				mutex.lock();
				mutex.lock();
				++value;
				mutex.unlock();
				mutex.unlock();
			}
		}
	} counter;

	{
		Thread a(Functor(&counter, &Counter::add), true);
		Thread b(Functor(&counter, &Counter::add), true);
		Thread c(Functor(&counter, &Counter::add), true);
	}
	EXPECT_EQ(60000, counter.value);
}
