/*
 * Runs the frame driver on a fake clock with a recording application and context, and checks frame
 * times, results, activation and the pacing thread. That thread posts requests through a callback,
 * while the test takes the main thread's part and runs the frames. Many tests call update
 * themselves and ignore the requests; the last two wait for a posted request and answer it with
 * frameRequested. A test that starts the driver also stops it before its local application goes
 * away.
 */
#include "support/RecordingApp.h"
#include "support/RecordingContext.h"
#include <framework/FrameDriver.h>
#include <framework/linux/GLViewController.h>
#include <lang/Exception.h>
#include <support/Signal.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <unistd.h>
#include <vector>

using framework::FrameDriver;
using frameworktest::RecordingApp;
using frameworktest::RecordingContext;

namespace
{

// The time in microseconds, which stands still until a test moves it: 16000 more makes a frame of
// 0.016 seconds.
int64_t s_now = 0;

int64_t fakeClock()
{
	return s_now;
}

/**
 * Stands in for the main thread's event queue: records each of the pacing
 * thread's requests, with the thread that posted it and how many frames had
 * run by then (the test's frames count themselves in framesRun).
 */
struct RequestQueue
{
	// Atomic because the test's thread raises it inside a frame while the pacing thread reads it
	// in record().
	std::atomic<int> framesRun{0};
	testsupport::Signal posted;

	// The driver is given a plain function and an argument for it; self is the queue that the
	// fixture passes along with this function.
	static void post(void* self) { static_cast<RequestQueue*>(self)->record(); }

	// Returns a copy made under the lock, so the caller can compare it while the pacing thread may
	// still be adding entries.
	std::vector<int> framesSeen() const
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_framesSeen;
	}

	std::vector<pid_t> posters() const
	{
		std::lock_guard<std::mutex> lock(m_mutex);
		return m_posters;
	}

private:
	mutable std::mutex m_mutex;
	std::vector<int> m_framesSeen;
	std::vector<pid_t> m_posters;

	void record()
	{
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			m_framesSeen.push_back(framesRun.load());
			m_posters.push_back(gettid());
		}
		// Raised after the entries are in and the lock is released, so whoever wakes for request n
		// finds its entry already recorded.
		posted.raise();
	}
};

class FrameDriverTest : public ::testing::Test
{
protected:
	// The order of these members matters: they are destroyed in reverse, so the driver goes first,
	// while the queue and the context it points to still exist.
	RequestQueue queue;
	RecordingContext context{320, 480, gr::Context::ORIENTATION_270};
	FrameDriver driver{&RequestQueue::post, &queue, &fakeClock};

	void SetUp() override
	{
		s_now = 1000000;
		driver.setContext(&context);
		// Frames are measured from this mark, so the first one does not depend on the time at
		// which the driver was constructed.
		driver.markTime();
	}

	/** Advances the clock and serves one request as the main thread does. */
	FrameDriver::FrameResult frameAfter(int64_t micros)
	{
		s_now += micros;
		return driver.update();
	}
};

} // namespace

TEST_F(FrameDriverTest, FrameTimeIsClampedToATenthOfASecondAndNeverNegative)
{
	RecordingApp app;
	driver.start();
	// The rows run on one clock, each adding to it. Half a second is cut to 0.1. Going back two
	// seconds gives 0, and the last row still gives 0.033333 because measuring restarted from the
	// earlier time; from the old time the clock would still lag and give 0 again.
	const struct
	{
		int64_t micros;
		float dt;
	} cases[] = {{16000, 0.016f}, {500000, 0.1f}, {100000, 0.1f}, {-2000000, 0.f}, {0, 0.f}, {33333, 0.033333f}};
	float clock = context.clock;
	for (const auto& c : cases)
	{
		ASSERT_EQ(FrameDriver::FRAME_RAN, frameAfter(c.micros)) << c.micros;
		EXPECT_NEAR(c.dt, app.frameTimes.back(), 1e-6f) << c.micros;
		clock += c.dt;
		EXPECT_NEAR(clock, context.clock, 1e-5f) << "the context's clock advances by the clamped time";
	}
	driver.stop();
}

TEST_F(FrameDriverTest, FirstFrameMeasuresFromActivation)
{
	RecordingApp app;
	s_now += 5000000;
	// Without this mark the frame would span 5.02 seconds and be cut to 0.1 instead of measuring
	// 0.02.
	driver.markTime();
	driver.start();
	frameAfter(20000);
	EXPECT_NEAR(0.02f, app.frameTimes.back(), 1e-6f);
	driver.stop();
}

TEST_F(FrameDriverTest, ContextNotReadySkipsTheFrameAndDropsItsTime)
{
	RecordingApp app;
	driver.start();
	context.isReady = false;
	EXPECT_EQ(FrameDriver::FRAME_SKIPPED, frameAfter(50000));
	EXPECT_TRUE(app.frameTimes.empty());
	EXPECT_EQ(0.f, context.clock);
	context.isReady = true;
	// The skipped 50000 microseconds must not be made up for later: carried over, they would make
	// this frame 0.06 seconds long.
	frameAfter(10000);
	EXPECT_NEAR(0.01f, app.frameTimes.back(), 1e-6f) << "measured from the skipped frame";
	driver.stop();
}

TEST_F(FrameDriverTest, StartAndStopActivateAndDeactivateTheApplication)
{
	RecordingApp app;
	framework::GLViewController controller;
	controller.setZo3dContext(&context);
	driver.setViewController(&controller);
	// The address of app serves merely as a finger's identity.
	const framework::GLViewController::Touch touch = {&app, 1.f, 1.f};
	controller.touchesBegan(&touch, 1);
	ASSERT_EQ(&app, controller.mouseFinger());
	app.events.clear();

	driver.start();
	EXPECT_TRUE(driver.isRunning());
	EXPECT_EQ(nullptr, controller.mouseFinger()) << "starting forgets the mouse finger";
	controller.touchesBegan(&touch, 1);
	driver.stop();
	EXPECT_FALSE(driver.isRunning());
	EXPECT_EQ(nullptr, controller.mouseFinger()) << "stopping forgets the mouse finger";

	// The context is turned by 270 degrees, so the touch at (1, 1) arrives at x = 480 - 1 = 479.
	// Code 57 is the left button. Its press has no matching keyUp, as stopping drops the finger
	// without sending one.
	const std::vector<std::string> expected = {"activate 1", "activateAudio 1", "touchBegan 479 1", "mouseMove 479 1",
		"keyDown 57", "activate 0", "activateAudio 0"};
	EXPECT_EQ(expected, app.events);
}

TEST_F(FrameDriverTest, FrameRequestAfterStopDoesNothing)
{
	RecordingApp app;
	driver.start();
	driver.stop();
	const float clock = context.clock;
	EXPECT_EQ(FrameDriver::FRAME_SKIPPED, frameAfter(10000));
	EXPECT_TRUE(app.frameTimes.empty());
	EXPECT_EQ(clock, context.clock);
}

TEST_F(FrameDriverTest, FrameRequestedInsideAFrameReturnsAtOnce)
{
	RecordingApp app;
	driver.start();
	// Starts as FRAME_RAN so that the check below also fails if the callback is never called.
	FrameDriver::FrameResult inner = FrameDriver::FRAME_RAN;
	// update is entered here while the outer update is still running. The inner call has to return
	// without a frame, or the callback would call itself without end.
	app.onUpdate = [&]() { inner = driver.update(); };
	EXPECT_EQ(FrameDriver::FRAME_RAN, frameAfter(10000));
	EXPECT_EQ(FrameDriver::FRAME_SKIPPED, inner);
	EXPECT_EQ(1u, app.frameTimes.size());
	driver.stop();
}

TEST_F(FrameDriverTest, QuitEndsAfterTheCurrentFrame)
{
	RecordingApp app;
	driver.start();
	// quit comes in the middle of the frame, which still completes and is counted. Only its result
	// tells the caller to end.
	app.onUpdate = [&]() { app.quit(0); };
	EXPECT_EQ(FrameDriver::FRAME_QUIT, frameAfter(10000));
	EXPECT_EQ(1u, app.frameTimes.size());
	driver.stop();
}

TEST_F(FrameDriverTest, ExceptionEscapingAFrameIsReportedAndFailsTheFrame)
{
	RecordingApp app;
	driver.start();
	app.onUpdate = []() { lang::throwError<lang::Exception>(lang::Format("level {0} is broken", 3)); };
	testing::internal::CaptureStderr();
	EXPECT_EQ(FrameDriver::FRAME_FAILED, frameAfter(10000));
	EXPECT_EQ("Exception from game: level 3 is broken\n", testing::internal::GetCapturedStderr());

	// A thrown int carries no message, so a fixed text is reported. That this frame runs at all
	// shows that the failure before it did not stop the driver.
	app.onUpdate = []() { throw 42; };
	testing::internal::CaptureStderr();
	EXPECT_EQ(FrameDriver::FRAME_FAILED, frameAfter(10000));
	EXPECT_EQ("Unknown exception from game!\n", testing::internal::GetCapturedStderr());
	driver.stop();
}

TEST_F(FrameDriverTest, PacingThreadWaitsForEachFrameBeforeAskingAgain)
{
	RecordingApp app;
	app.onUpdate = [this]() { ++queue.framesRun; };
	driver.start();
	for (int frame = 0; frame < 5; ++frame)
	{
		// waitFor takes the total number of requests so far, so a request that was posted before
		// this call is not missed.
		ASSERT_TRUE(queue.posted.waitFor(frame + 1)) << "request " << frame + 1 << " never came";
		s_now += 16000;
		EXPECT_EQ(FrameDriver::FRAME_RAN, driver.frameRequested());
	}
	// The sixth request is left unanswered, which is why six entries stand against five frames.
	ASSERT_TRUE(queue.posted.waitFor(6)) << "no request after the last frame";
	driver.stop();
	// One request outstanding at a time: each came after the frame before it had run.
	EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), queue.framesSeen());
	EXPECT_EQ(5u, app.frameTimes.size());
}

TEST_F(FrameDriverTest, StartingTwiceKeepsOnePacingThread)
{
	RecordingApp app;
	app.onUpdate = [this]() { ++queue.framesRun; };
	driver.start();
	ASSERT_TRUE(queue.posted.waitFor(1));
	// The second start comes while the first request is still unanswered, a moment when the
	// existing thread has to stay quiet and a second one would post at once.
	driver.start();
	s_now += 16000;
	EXPECT_EQ(FrameDriver::FRAME_RAN, driver.frameRequested());
	ASSERT_TRUE(queue.posted.waitFor(2));
	driver.stop();
	// A second thread would have asked for a frame of its own, without waiting for one to run.
	const std::vector<pid_t> posters = queue.posters();
	ASSERT_EQ(2u, posters.size());
	EXPECT_EQ(posters[0], posters[1]) << "the second request came from another thread";
	EXPECT_EQ((std::vector<int>{0, 1}), queue.framesSeen());
}
