/*
 * Checks the reference counting of lang::Object and lang::Ptr, then a few small runtime services.
 * Counted reports its death to an int outside itself, so a test can still read the result once the
 * object is gone, and the two logged classes record destructor order through the shared s_log. The
 * Debug tests depend on the ZO_DEBUG environment variable, so each sets or clears it before
 * printing.
 */
#include <lang/Debug.h>
#include <lang/Globals.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/System.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace
{

class Counted : public lang::Object
{
public:
	explicit Counted(int* deaths = nullptr) : m_deaths(deaths) {}
	~Counted() override
	{
		if (m_deaths)
			++*m_deaths;
	}

private:
	// Borrowed, so the int must outlive the object; null turns counting off. A copied Counted
	// shares the same pointer.
	int* m_deaths;
};

// Must point at a live vector whenever a logged object dies, as the destructors use it unchecked.
std::vector<std::string>* s_log = nullptr;

class LoggedBase : public lang::Object
{
public:
	~LoggedBase() override { s_log->push_back("base"); }
};

class LoggedDerived : public LoggedBase
{
public:
	~LoggedDerived() override { s_log->push_back("derived"); }
};

TEST(PtrTest, NullPtrHoldsNothing)
{
	lang::Ptr<Counted> p(nullptr);
	EXPECT_TRUE(p == nullptr);
	EXPECT_FALSE(p);
	lang::Ptr<Counted> q;
	EXPECT_EQ(q.ptr(), nullptr);
	q = p;
	EXPECT_EQ(q.ptr(), nullptr);
}

TEST(PtrTest, LastReleaseDeletesOnce)
{
	int deaths = 0;
	{
		lang::Ptr<Counted> a = new Counted(&deaths);
		EXPECT_EQ(a->referenceCount(), 1);
		{
			lang::Ptr<Counted> b = a;
			lang::Ptr<Counted> c;
			c = b;
			// One reference each for a, b and c; the inner scope's end takes two away.
			EXPECT_EQ(a->referenceCount(), 3);
			EXPECT_TRUE(b == a);
			EXPECT_TRUE(c == a.ptr());
		}
		EXPECT_EQ(a->referenceCount(), 1);
		EXPECT_EQ(deaths, 0);
	}
	EXPECT_EQ(deaths, 1);
}

TEST(PtrTest, SelfAssignmentKeepsObjectAlive)
{
	int deaths = 0;
	lang::Ptr<Counted> p = new Counted(&deaths);
	lang::Ptr<Counted>& alias = p;
	// Releasing the old target before taking the new one would drop the count from 1 to 0 and
	// delete the object.
	p = alias;
	EXPECT_EQ(deaths, 0);
	EXPECT_EQ(p->referenceCount(), 1);
	// The same hazard through assignment from a raw pointer.
	p = p.ptr();
	EXPECT_EQ(deaths, 0);
	EXPECT_EQ(p->referenceCount(), 1);
	p = nullptr;
	EXPECT_EQ(deaths, 1);
}

TEST(PtrTest, AssignmentReleasesOldTarget)
{
	int deaths = 0;
	lang::Ptr<Counted> p = new Counted(&deaths);
	p = new Counted(&deaths);
	EXPECT_EQ(deaths, 1);
	// A move hands over the reference: p ends up null and the count stays 1.
	lang::Ptr<Counted> q = std::move(p);
	EXPECT_EQ(p.ptr(), nullptr);
	EXPECT_EQ(q->referenceCount(), 1);
	q = lang::Ptr<Counted>();
	EXPECT_EQ(deaths, 2);
}

TEST(ObjectTest, CopyIsUnownedNewObject)
{
	lang::Ptr<Counted> a = new Counted;
	lang::Ptr<Counted> b = a;
	lang::Ptr<Counted> c = a;
	// The count belongs to the object, not its value: a's three references are not copied, and no
	// Ptr holds this stack object.
	Counted copy(*a);
	EXPECT_EQ(copy.referenceCount(), 0);
	EXPECT_EQ(a->referenceCount(), 3);
	copy = *a;
	EXPECT_EQ(copy.referenceCount(), 0);
	EXPECT_EQ(a->referenceCount(), 3);
}

TEST(ObjectTest, LastReleaseRunsDerivedThenBaseDestructor)
{
	std::vector<std::string> log;
	s_log = &log;
	{
		lang::Ptr<LoggedBase> a = new LoggedDerived;
		lang::Ptr<LoggedBase> b = a;
		// b still owns the object, so nothing may be logged before the scope ends.
		a = nullptr;
		EXPECT_TRUE(log.empty());
	}
	// Cleared before the local log goes out of scope, so no dangling pointer remains.
	s_log = nullptr;
	EXPECT_EQ(log, (std::vector<std::string>{"derived", "base"}));
}

// References to one object are taken and dropped on several threads at once
// (audio clips released on the output thread): the count must not lose updates.
TEST(ObjectTest, ReferenceCountSurvivesConcurrentUse)
{
	int deaths = 0;
	lang::Ptr<Counted> shared = new Counted(&deaths);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
	{
		threads.emplace_back([&shared] {
			// Each pass takes and drops two references, 160000 of each over the four threads. A
			// lost decrement would leave the count above 1; a lost increment could delete the
			// object early.
			for (int i = 0; i < 20000; ++i)
			{
				lang::Ptr<Counted> local = shared;
				lang::Ptr<Counted> other = local;
			}
		});
	}
	for (auto& t : threads)
		t.join();
	EXPECT_EQ(shared->referenceCount(), 1);
	EXPECT_EQ(deaths, 0);
	shared = nullptr;
	EXPECT_EQ(deaths, 1);
}

TEST(GlobalStorageTest, SpareSlotStaysNull)
{
	EXPECT_EQ(lang::GlobalStorage::sm_instance.m_slots[lang::GlobalStorage::SLOT_SPARE], nullptr);
}

TEST(SystemTest, CombinesSecondsAndMicroseconds)
{
	EXPECT_EQ(lang::System::toMicros(1700000000, 5), INT64_C(1700000000000005));
}

TEST(SystemTest, CurrentTimeFollowsTimeOfDay)
{
	// Reading the clock on both sides brackets the result without a tolerance, provided the clock
	// is not set back in between.
	timeval before;
	gettimeofday(&before, nullptr);
	const int64_t now = lang::System::currentTimeMicros();
	timeval after;
	gettimeofday(&after, nullptr);
	EXPECT_GE(now, int64_t(before.tv_sec) * 1000000 + before.tv_usec);
	EXPECT_LE(now, int64_t(after.tv_sec) * 1000000 + after.tv_usec);
}

TEST(DebugTest, PrintsNothingByDefault)
{
	unsetenv("ZO_DEBUG");
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	lang::Debug::printf("Created Throwable( \"%s\" )\n", "x");
	// Arguments that do not match the format: the format is never evaluated.
	lang::Debug::printf("%s %s %d\n");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(DebugTest, DiagnosisVariableRoutesToStandardError)
{
	// Set while the process runs, so a value cached at start-up would miss it.
	setenv("ZO_DEBUG", "1", 1);
	testing::internal::CaptureStderr();
	lang::Debug::printf("loaded %s (%d)\n", "gamelogic.lua", 3);
	const std::string err = testing::internal::GetCapturedStderr();
	// Cleared so that later tests in this process do not inherit it.
	unsetenv("ZO_DEBUG");
	EXPECT_EQ(err, "loaded gamelogic.lua (3)\n");
}

} // namespace
