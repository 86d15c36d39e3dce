/*
 * Checks the basic types of the gr library without a graphics device: coordinate mapping,
 * counters, rectangles and the scope objects for scenes and locks. Small subclasses either record
 * the calls they receive or leave the base behaviour in place so that it can be tested itself. The
 * scope tests look at reference counts and recorded calls both inside the scope and after it. No
 * state is shared between tests.
 */
#include "support/FakeContext.h"
#include <gr/ContextObject.h>
#include <gr/Image.h>
#include <gr/Rect.h>
#include <gtest/gtest.h>

namespace
{

using gr::Context;

// A logical point, the context size and orientation it is mapped with, and the screen point that
// must come out.
struct PointCase
{
	Context::OrientationType orientation;
	int width;
	int height;
	int x, y;
	int expectedX, expectedY;
};

TEST(ContextTest, TransformPointToScreenMapsEachOrientation)
{
	// At 90 degrees x becomes y and y becomes height - x: (10, 20) gives (20, 320 - 10). At 270 x
	// becomes width - y and y becomes x: (480 - 20, 10). The value 7 matches none of the four
	// orientations and must leave the point as it is.
	const PointCase cases[] = {
		{Context::ORIENTATION_0, 320, 480, 10, 20, 10, 20},
		{Context::ORIENTATION_90, 480, 320, 10, 20, 20, 310},
		{Context::ORIENTATION_180, 320, 480, 10, 20, 310, 460},
		{Context::ORIENTATION_270, 480, 320, 10, 20, 460, 10},
		{static_cast<Context::OrientationType>(7), 480, 320, 10, 20, 10, 20},
	};
	for (const PointCase& c : cases)
	{
		lang::Ptr<grtest::FakeContext> context = new grtest::FakeContext(c.width, c.height, c.orientation);
		// Copies, since the call changes its arguments in place.
		int x = c.x;
		int y = c.y;
		context->transformPointToScreen(x, y);
		EXPECT_EQ(c.expectedX, x) << "orientation " << c.orientation;
		EXPECT_EQ(c.expectedY, y) << "orientation " << c.orientation;
	}
}

TEST(ContextTest, StatisticsResetClearsEveryCounter)
{
	Context::Statistics stats;
	int* counters[] = {&stats.renderedFrames, &stats.renderedLines, &stats.renderedPoints, &stats.renderedTriangles,
		&stats.renderedPrimitives, &stats.renderedImages, &stats.renderedImageFlushes, &stats.allocatedTextureMemory,
		&stats.allocatedTextures, &stats.allocatedImageMemory, &stats.allocatedImages};
	// Fails when Statistics gains a counter that the list above lacks; otherwise the new one would
	// go untested.
	ASSERT_EQ(sizeof(counters) / sizeof(counters[0]) * sizeof(int), sizeof(stats));
	// The values 1 to 11 are nonzero and distinct, so a counter that reset skips shows up and can
	// be told by its value.
	int value = 1;
	for (int* counter : counters)
		*counter = value++;
	stats.reset();
	for (int* counter : counters)
		EXPECT_EQ(0, *counter);
}

TEST(ContextTest, RenderSceneBracketsTheFrameAndHoldsTheContext)
{
	lang::Ptr<grtest::FakeContext> context = new grtest::FakeContext(480, 320, Context::ORIENTATION_270);
	EXPECT_FALSE(context->isTextureShadowingEnabled());
	{
		Context::RenderScene scene(context);
		// One reference is held by the local pointer, the other by the scene.
		EXPECT_EQ(2, context->referenceCount());
		context->present();
	}
	EXPECT_EQ(1, context->referenceCount());
	// The scene itself adds only the first and last entries; "present" comes from the explicit
	// call inside the scope.
	const std::vector<std::string> expected = {"beginScene", "present", "endScene"};
	EXPECT_EQ(expected, context->calls);
}

TEST(ContextTest, RectConstructorsAndEquality)
{
	EXPECT_EQ(gr::Rect(0, 0, 5, 7), gr::Rect(5, 7));
	EXPECT_EQ(gr::Rect(0, 0, 0, 0), gr::Rect());
	const gr::Rect base(1, 2, 3, 4);
	// Each differs from base in a single edge, so a comparison that overlooked one edge would
	// fail.
	const gr::Rect differing[] = {gr::Rect(9, 2, 3, 4), gr::Rect(1, 9, 3, 4), gr::Rect(1, 2, 9, 4), gr::Rect(1, 2, 3, 9)};
	for (const gr::Rect& r : differing)
		EXPECT_NE(base, r);

	gr::Rect r;
	r.setLeft(-3);
	r.setTop(4);
	r.setRight(10);
	r.setBottom(20);
	EXPECT_EQ(gr::Rect(-3, 4, 10, 20), r);
	// Right and bottom are exclusive: 10 - (-3) = 13 and 20 - 4 = 16.
	EXPECT_EQ(13, r.width());
	EXPECT_EQ(16, r.height());
	EXPECT_EQ(gr::Rect(-32000, -32000, 32000, 32000), gr::Rect::unclipped());
}

// Stores the lock type as a number and an unlock as -1, so one list shows both kinds of call in
// order.
class LockRecorder : public gr::ContextObject
{
public:
	LockRecorder() : gr::ContextObject(CLASSID_TEXTURE) {}
	void lock(LockType type) override { events.push_back(int(type)); }
	void unlock() override { events.push_back(-1); }
	std::vector<int> events;
};

TEST(ContextTest, LockCallsLockAndUnlockAroundItsScope)
{
	lang::Ptr<LockRecorder> object = new LockRecorder;
	{
		gr::ContextObject::Lock lock(object, gr::ContextObject::LOCK_READWRITE);
		// 3 is the value of LOCK_READWRITE, which shows that the requested type is passed on.
		EXPECT_EQ(std::vector<int>{3}, object->events);
	}
	EXPECT_EQ((std::vector<int>{3, -1}), object->events);
}

// Overrides neither lock nor unlock, so the base versions run.
class PlainObject : public gr::ContextObject
{
public:
	PlainObject() : gr::ContextObject(CLASSID_PALETTE) {}
};

TEST(ContextTest, BaseLockOnlyHoldsAReference)
{
	lang::Ptr<PlainObject> object = new PlainObject;
	EXPECT_EQ(gr::ContextObject::LOCK_READWRITE, object->locked());
	{
		gr::ContextObject::Lock lock(object, gr::ContextObject::LOCK_WRITE);
		EXPECT_EQ(2, object->referenceCount());
		// The base does not take over the requested LOCK_WRITE: locked() gives the same answer
		// before and during the lock.
		EXPECT_EQ(gr::ContextObject::LOCK_READWRITE, object->locked());
	}
	EXPECT_EQ(1, object->referenceCount());
	EXPECT_EQ(gr::ContextObject::CLASSID_PALETTE, object->classId());
}

// Leaves out getTexture and getShader on purpose, so the test below reaches the defaults of
// gr::Image.
class MinimalImage : public gr::Image
{
public:
	void draw(gr::Context*, float, float, int, int, int, int, float, float) override {}
	void draw(gr::Context*, float, float, float, float, const math::float2*) override {}
	void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void clear() override {}
	int width() const override { return 1; }
	int height() const override { return 1; }
	gr::SurfaceFormat format() const override { return gr::SurfaceFormat::A8R8G8B8; }
	void getData(void**, int*) const override {}
};

TEST(ContextTest, ImageWithoutOverridesHasNoTextureOrShader)
{
	lang::Ptr<MinimalImage> image = new MinimalImage;
	EXPECT_EQ(nullptr, image->getTexture());
	EXPECT_EQ(nullptr, image->getShader());
	EXPECT_EQ(gr::ContextObject::CLASSID_IMAGE, image->classId());
}

} // namespace
