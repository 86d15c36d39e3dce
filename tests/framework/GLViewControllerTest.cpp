/*
 * Feeds touches and pointer moves in device coordinates to the view controller and compares the
 * exact list of events that reaches a recording application. A position is scaled, cut to whole
 * pixels and turned into the screen's orientation before it is sent on. The first finger down also
 * plays the mouse until it ends or is cancelled, so the order of events and the current mouse
 * finger are checked together. The GLView tests cover the step before that, from window to device
 * positions.
 */
#include "support/RecordingApp.h"
#include "support/RecordingContext.h"
#include <framework/linux/GLView.h>
#include <framework/linux/GLViewController.h>
#include <gtest/gtest.h>

using framework::GLView;
using framework::GLViewController;
using frameworktest::RecordingApp;
using frameworktest::RecordingContext;

namespace
{

typedef std::vector<std::string> Events;

// Two finger identities that differ from each other and from null, which mouseFinger() returns
// when no finger is the mouse. They point to no object and must not be read through.
const void* const A = reinterpret_cast<const void*>(static_cast<uintptr_t>(2));
const void* const B = reinterpret_cast<const void*>(static_cast<uintptr_t>(4));

GLViewController::Touch at(const void* id, float x, float y)
{
	GLViewController::Touch touch = {id, x, y};
	return touch;
}

/** A controller over a recording context, with a recording application to receive what it sends. */
struct TouchRig
{
	// The context is set before any touch, because positions are mapped through its size and
	// orientation.
	explicit TouchRig(gr::Context::OrientationType orientation = gr::Context::ORIENTATION_0, int deviceWidth = 320,
		int deviceHeight = 480) :
		context(deviceWidth, deviceHeight, orientation)
	{
		controller.setZo3dContext(&context);
	}

	RecordingContext context;
	GLViewController controller;
	// The controller reaches it through App::get(): it is the current application while the rig lives.
	RecordingApp app;
};

} // namespace

TEST(GLViewControllerTest, TouchPositionsMapIntoEachOrientation)
{
	// A touch at device point (10, 20) of a 320 x 480 portrait screen.
	const struct
	{
		gr::Context::OrientationType orientation;
		int x, y;
	} cases[] = {
		{gr::Context::ORIENTATION_0, 10, 20},
		{gr::Context::ORIENTATION_90, 20, 310},
		{gr::Context::ORIENTATION_180, 310, 460},
		{gr::Context::ORIENTATION_270, 460, 10},
	};
	for (const auto& c : cases)
	{
		TouchRig rig(c.orientation);
		const GLViewController::Touch touch = at(A, 10.f, 20.f);
		rig.controller.touchesBegan(&touch, 1);
		const std::string where = std::to_string(c.x) + " " + std::to_string(c.y);
		// The mouse is moved before its button goes down, so the application sees the press at the
		// finger's position and not at the previous one. Code 57 is the left button.
		const Events expected = {"touchBegan " + where, "mouseMove " + where, "keyDown 57"};
		EXPECT_EQ(expected, rig.app.events) << "orientation " << c.orientation;
		EXPECT_TRUE(rig.app.isKeyDown(framework::App::KEY_LBUTTON));
	}
}

TEST(GLViewControllerTest, ScaleFactorAppliesBeforeMappingAndDropsTheFraction)
{
	TouchRig rig(gr::Context::ORIENTATION_0, 640, 960);
	rig.controller.setContentScaleFactor(2.f);
	// Scaling comes first: 10.7 * 2 = 21.4 gives 21, and 20.2 * 2 = 40.4 gives 40. Cutting the
	// fraction before scaling would give 20 for x.
	const GLViewController::Touch touch = at(A, 10.7f, 20.2f);
	rig.controller.touchesBegan(&touch, 1);
	EXPECT_EQ("touchBegan 21 40", rig.app.events.front());
}

TEST(GLViewControllerTest, OnlyTheFirstFingerDrivesTheMouse)
{
	TouchRig rig;
	GLViewController::Touch t = at(A, 1.f, 2.f);
	rig.controller.touchesBegan(&t, 1);
	// Finger B arrives while A is still down, so B sends touch events alone from its beginning to
	// its end.
	t = at(B, 50.f, 60.f);
	rig.controller.touchesBegan(&t, 1);
	t = at(B, 55.f, 65.f);
	rig.controller.touchesMoved(&t, 1);
	t = at(A, 3.f, 4.f);
	rig.controller.touchesMoved(&t, 1);
	// B lifts first, and the button must stay pressed because A still holds it. The release
	// follows only when A ends, after a last mouse move to (5, 6).
	t = at(B, 55.f, 65.f);
	rig.controller.touchesEnded(&t, 1);
	t = at(A, 5.f, 6.f);
	rig.controller.touchesEnded(&t, 1);
	const Events expected = {
		"touchBegan 1 2", "mouseMove 1 2", "keyDown 57",
		"touchBegan 50 60",
		"touchMoved 55 65",
		"touchMoved 3 4", "mouseMove 3 4",
		"touchEnded 55 65",
		"touchEnded 5 6", "mouseMove 5 6", "keyUp 57",
	};
	EXPECT_EQ(expected, rig.app.events);
	EXPECT_FALSE(rig.app.isKeyDown(framework::App::KEY_LBUTTON));
	EXPECT_EQ(nullptr, rig.controller.mouseFinger());
}

TEST(GLViewControllerTest, CancelledMouseFingerActsLikeAnEndedOne)
{
	TouchRig rig;
	GLViewController::Touch t = at(A, 7.f, 8.f);
	rig.controller.touchesBegan(&t, 1);
	rig.controller.touchesCancelled(&t, 1);
	// The application gets a cancelled touch as touchEnded, and the button is released with it, so
	// no press is left hanging.
	const Events expected = {"touchBegan 7 8", "mouseMove 7 8", "keyDown 57", "touchEnded 7 8", "mouseMove 7 8",
		"keyUp 57"};
	EXPECT_EQ(expected, rig.app.events);

	// The next finger down becomes the mouse finger.
	rig.app.events.clear();
	t = at(B, 9.f, 9.f);
	rig.controller.touchesBegan(&t, 1);
	EXPECT_EQ(B, rig.controller.mouseFinger());
}

TEST(GLViewControllerTest, MovingMouseFingerPressesTheButtonAgainWhenItsFlagWasCleared)
{
	TouchRig rig;
	GLViewController::Touch t = at(A, 1.f, 1.f);
	rig.controller.touchesBegan(&t, 1);
	// Clears the flag behind the controller's back, as an activation of the application does,
	// while the controller still takes A for its mouse finger. The next move has to notice the
	// cleared flag and press again.
	rig.app.setKeyDown(framework::App::KEY_LBUTTON, false);
	rig.app.events.clear();
	t = at(A, 2.f, 2.f);
	rig.controller.touchesMoved(&t, 1);
	const Events expected = {"touchMoved 2 2", "mouseMove 2 2", "keyDown 57"};
	EXPECT_EQ(expected, rig.app.events);
	EXPECT_TRUE(rig.app.isKeyDown(framework::App::KEY_LBUTTON));
}

TEST(GLViewControllerTest, APointingMouseMovesTheMouseAloneUnlessAFingerIsTheMouse)
{
	TouchRig rig(gr::Context::ORIENTATION_270);
	// Without a finger down, the pointer moves the mouse but presses nothing. (10, 20) arrives as
	// (480 - 20, 10) = (460, 10).
	rig.controller.pointerMoved(at(nullptr, 10.f, 20.f));
	GLViewController::Touch t = at(A, 1.f, 2.f);
	rig.controller.touchesBegan(&t, 1);
	// Leaves no event behind, since A holds the mouse at this moment. After A ends, the pointer
	// takes effect again and (50, 60) arrives as (420, 50).
	rig.controller.pointerMoved(at(nullptr, 30.f, 40.f));
	rig.controller.touchesEnded(&t, 1);
	rig.controller.pointerMoved(at(nullptr, 50.f, 60.f));
	// Mapped as a touch is, into the turned screen; while the finger is down it alone moves the mouse.
	const Events expected = {"mouseMove 460 10", "touchBegan 478 1", "mouseMove 478 1", "keyDown 57",
		"touchEnded 478 1", "mouseMove 478 1", "keyUp 57", "mouseMove 420 50"};
	EXPECT_EQ(expected, rig.app.events);
	EXPECT_FALSE(rig.app.isKeyDown(framework::App::KEY_LBUTTON));
}

TEST(GLViewControllerTest, TouchesWithoutApplicationAreDropped)
{
	// Made without a rig, so there is neither an application nor a context. The finger must not be
	// kept as the mouse finger either, or it would bar the next one from that role.
	GLViewController controller;
	const GLViewController::Touch t = at(A, 1.f, 1.f);
	controller.touchesBegan(&t, 1);
	EXPECT_EQ(nullptr, controller.mouseFinger());
}

TEST(GLViewTest, WindowPositionsComeBackToTheSameScreenPixelInEachOrientation)
{
	// The landscape window of the 320 x 480 phone, and a portrait window for 0 and 180.
	const struct
	{
		gr::Context::OrientationType orientation;
		int windowWidth, windowHeight;
	} cases[] = {
		{gr::Context::ORIENTATION_0, 320, 480},
		{gr::Context::ORIENTATION_90, 480, 320},
		{gr::Context::ORIENTATION_180, 320, 480},
		{gr::Context::ORIENTATION_270, 480, 320},
	};
	// Includes the first pixel and points on the last column and row of the landscape window,
	// where a mapping that is off by one would show.
	const int points[][2] = {{0, 0}, {100, 50}, {479, 0}, {12, 319}, {200, 160}};
	for (const auto& c : cases)
	{
		RecordingContext context(320, 480, c.orientation);
		for (const auto& p : points)
		{
			// The points serve both window shapes, and one outside the present window is passed
			// over: (479, 0) does not fit a window 320 wide.
			if (p[0] >= c.windowWidth || p[1] >= c.windowHeight)
				continue;
			float deviceX = 0.f, deviceY = 0.f;
			// Goes from window to device and then back through the context. At 270 degrees (100,
			// 50) becomes device (50, 480 - 100) = (50, 380), and the context turns that into (480
			// - 380, 50) = (100, 50) again.
			GLView::windowToDevice(c.orientation, static_cast<float>(p[0]), static_cast<float>(p[1]), c.windowWidth,
				c.windowHeight, 320, 480, &deviceX, &deviceY);
			int x = static_cast<int>(deviceX), y = static_cast<int>(deviceY);
			context.transformPointToScreen(x, y);
			EXPECT_EQ(p[0], x) << "orientation " << c.orientation << " at " << p[0] << "," << p[1];
			EXPECT_EQ(p[1], y) << "orientation " << c.orientation << " at " << p[0] << "," << p[1];
		}
	}
}

TEST(GLViewTest, LandscapeWindowShowsTheDeviceTurned)
{
	// In orientation 3 the window's top-left corner shows the portrait device's bottom-left.
	const struct
	{
		// In a 480 x 320 window the device position is (wy, 480 - wx), so (0, 320) gives (320,
		// 480). These points are the window's outer edges, not its last pixels, which is why the
		// full 480 and 320 appear.
		float wx, wy;
		float dx, dy;
	} cases[] = {{0.f, 0.f, 0.f, 480.f}, {480.f, 0.f, 0.f, 0.f}, {0.f, 320.f, 320.f, 480.f}, {960.f, 640.f, 320.f, 0.f}};
	for (const auto& c : cases)
	{
		// Only the last row lies beyond 480 x 320 and gets a window twice that size. Its corner
		// (960, 640) is scaled back by half and gives (320, 0), so the result does not depend on
		// how large the window is drawn.
		const int windowWidth = c.wx > 480.f || c.wy > 320.f ? 960 : 480;
		const int windowHeight = windowWidth == 960 ? 640 : 320;
		float dx = 0.f, dy = 0.f;
		GLView::windowToDevice(gr::Context::ORIENTATION_270, c.wx, c.wy, windowWidth, windowHeight, 320, 480, &dx, &dy);
		EXPECT_FLOAT_EQ(c.dx, dx) << c.wx << "," << c.wy;
		EXPECT_FLOAT_EQ(c.dy, dy) << c.wx << "," << c.wy;
	}
}
