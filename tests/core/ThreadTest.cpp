#include <lang/Exception.h>
#include <lang/Mutex.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lang/Thread.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>

using namespace lang;

namespace
{

// Polls a flag that another thread sets, for at most a few seconds.
bool waitFor(const std::atomic<bool>& flag)
{
	for (int i = 0; i < 5000 && !flag.load(); ++i)
		Thread::sleep(1);
	return flag.load();
}

class Worker
{
public:
	std::atomic<bool> done{false};
	std::atomic<int> calls{0};
	String first;
	String second;

	void run()
	{
		Thread::sleep(30);
		calls++;
		done = true;
	}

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
		done = true;
	}
};

long long elapsedMillis(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST(Thread, JoiningDestructorWaitsForTheCall)
{
	Worker worker;
	{
		Ptr<Thread> thread = new Thread(Functor(&worker, &Worker::run), true);
	}
	EXPECT_TRUE(worker.done.load());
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
	{
		Thread thread(Functor(&worker, &Worker::run), false);
	}
	EXPECT_FALSE(worker.done.load());
	EXPECT_TRUE(waitFor(worker.done));
	// Give the detached thread time to free its call object before the worker goes.
	Thread::sleep(20);
}

namespace
{

// Holds the only reference to the thread that runs it and drops it from inside.
class SelfReleasing
{
public:
	Ptr<Thread> thread;
	std::atomic<bool> stored{false};
	std::atomic<bool> released{false};

	void run()
	{
		waitFor(stored);
		thread = nullptr;
		released = true;
	}
};

} // namespace

TEST(Thread, ThreadMayDropTheLastReferenceToItself)
{
	SelfReleasing owner;
	owner.thread = new Thread(Functor(&owner, &SelfReleasing::run), true);
	owner.stored = true;
	EXPECT_TRUE(waitFor(owner.released));
	Thread::sleep(20);
}

TEST(Thread, PriorityKeepsThePolicy)
{
	Worker worker;
	Thread thread(Functor(&worker, &Worker::run), true);
	// Under the default policy only priority 0 is valid: the raise is refused and ignored.
	EXPECT_EQ(0, thread.priority());
	thread.setPriority(thread.priority() + 5);
	EXPECT_EQ(0, thread.priority());
}

TEST(Thread, SleepWaitsAtLeastTheGivenTime)
{
	struct Case { unsigned millis; long long atLeast; };
	const Case cases[] = {{0, 0}, {10, 10}, {1200, 1200}};
	for (const Case& c : cases)
	{
		const auto start = std::chrono::steady_clock::now();
		Thread::sleep(c.millis);
		EXPECT_GE(elapsedMillis(start), c.atLeast) << c.millis;
	}
}

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
	struct Holder
	{
		Mutex mutex;
		std::atomic<bool> locked{false};
		std::atomic<bool> release{false};

		void hold()
		{
			mutex.lock();
			locked = true;
			waitFor(release);
			mutex.unlock();
		}
	} holder;

	Thread thread(Functor(&holder, &Holder::hold), true);
	ASSERT_TRUE(waitFor(holder.locked));
	EXPECT_FALSE(holder.mutex.tryLock());

	Mutex copy = holder.mutex;
	EXPECT_FALSE(copy.tryLock());

	Mutex unrelated;
	EXPECT_TRUE(unrelated.tryLock());
	unrelated.unlock();

	holder.release = true;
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
