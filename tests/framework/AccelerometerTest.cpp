/*
 * Feeds raw samples to the accelerometer implementation and checks how they are turned into the
 * screen's frame, smoothed, and handed out by an accelerometer object. setData updates two static
 * values, the stored sample and its smoothed form, and an object reads the smoothed one only
 * between start and stop. Because these values outlive a test, the fixture zeroes both before each
 * one.
 */
#include <pf/Accelerometer.h>
#include <pf/AccelerometerImpl.h>
#include <gtest/gtest.h>

using pf::AccelerometerImpl;

namespace
{

class AccelerometerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The smoothed value carries a share of earlier samples, so leftovers from another test
		// would shift the numbers expected below.
		AccelerometerImpl::sm_data = math::float3(0.f, 0.f, 0.f);
		AccelerometerImpl::sm_dataSmoothed = math::float3(0.f, 0.f, 0.f);
	}
};

void expectVector(const math::float3& expected, const math::float3& actual, const char* what)
{
	EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
	EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
	EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
}

} // namespace

TEST_F(AccelerometerTest, SamplesTurnIntoTheScreensFrame)
{
	// Every row feeds the same sample (1, 2, 3). The sign of z flips in all four, and orientations
	// 1 and 3 also swap x and y.
	const struct
	{
		int orientation;
		math::float3 stored;
	} cases[] = {
		{0, math::float3(1.f, 2.f, -3.f)},
		{1, math::float3(-2.f, 1.f, -3.f)},
		{2, math::float3(1.f, -2.f, -3.f)},
		{3, math::float3(2.f, 1.f, -3.f)},
	};
	for (const auto& c : cases)
	{
		AccelerometerImpl::setData(math::float3(1.f, 2.f, 3.f), static_cast<gr::Context::OrientationType>(c.orientation));
		expectVector(c.stored, AccelerometerImpl::sm_data, "stored sample");
	}
}

TEST_F(AccelerometerTest, FilterWeighsTheNewSampleOneFifth)
{
	// The stored z is 1 after the sign flip. The filter keeps 0.8 of its old value and adds 0.2 of
	// the sample: 0.2 at first, then 0.8 * 0.2 + 0.2 = 0.36.
	AccelerometerImpl::setData(math::float3(0.f, 0.f, -1.f), gr::Context::ORIENTATION_0);
	expectVector(math::float3(0.f, 0.f, 0.2f), AccelerometerImpl::sm_dataSmoothed, "first sample");
	AccelerometerImpl::setData(math::float3(0.f, 0.f, -1.f), gr::Context::ORIENTATION_0);
	expectVector(math::float3(0.f, 0.f, 0.36f), AccelerometerImpl::sm_dataSmoothed, "second sample");
}

TEST_F(AccelerometerTest, UnknownOrientationFiltersThePreviousSampleAgain)
{
	AccelerometerImpl::setData(math::float3(0.f, 0.f, -1.f), gr::Context::ORIENTATION_0);
	// 7 is none of the four orientations, so (5, 5, 5) is dropped and the kept (0, 0, 1) goes
	// through the filter a second time, giving 0.36.
	AccelerometerImpl::setData(math::float3(5.f, 5.f, 5.f), static_cast<gr::Context::OrientationType>(7));
	expectVector(math::float3(0.f, 0.f, 1.f), AccelerometerImpl::sm_data, "kept sample");
	expectVector(math::float3(0.f, 0.f, 0.36f), AccelerometerImpl::sm_dataSmoothed, "filtered again");
}

TEST_F(AccelerometerTest, StoppedAccelerometerReadsZeroWhileTheFilterStaysWarm)
{
	pf::Accelerometer accelerometer;
	// The sample arrives before start, so the 0.2 read right after start shows that setData runs
	// the filter whether or not an object is started.
	AccelerometerImpl::setData(math::float3(0.f, 0.f, -1.f), gr::Context::ORIENTATION_0);
	expectVector(math::float3(0.f, 0.f, 0.f), accelerometer.getDataFiltered(), "before start");
	accelerometer.start();
	expectVector(math::float3(0.f, 0.f, 0.2f), accelerometer.getDataFiltered(), "at once after start");
	accelerometer.stop();
	expectVector(math::float3(0.f, 0.f, 0.f), accelerometer.getDataFiltered(), "after stop");
}
