/*
 * Checks that laying out a GLView gives it a framebuffer measured in pixels: its first width and
 * height times the content scale factor. Each test builds a view while the fixture keeps SDL's
 * video running, calls layoutSubviews, and only then reads the name and backing size.
 */
#include <framework/linux/GLView.h>
#include <gr/GraphicsException.h>
#include <gr/ogles/linux/OESFramebuffer.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

using framework::GLView;

namespace
{

/** SDL's video on the offscreen driver, for as long as a test runs. */
class GLViewFramebufferTest : public ::testing::Test
{
protected:
	// A fatal failure here makes gtest skip the test body, so no view is built without video.
	void SetUp() override { ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
	void TearDown() override { SDL_Quit(); }
};

} // namespace

TEST_F(GLViewFramebufferTest, FramebufferIsMadeForEveryColourDepthWithAndWithoutDepthBuffer)
{
	const struct
	{
		int bits;
		bool depth;
	} cases[] = {{16, false}, {24, false}, {32, false}, {16, true}, {32, true}};
	for (const auto& c : cases)
	{
		GLView view("test", 320, 480, 480, 320, c.bits, c.depth);
		view.layoutSubviews();
		EXPECT_NE(0u, view.framebufferName()) << c.bits << " bits";
		EXPECT_EQ(view.framebufferName(), EAGLBackbufferFrameBuffer) << "the context returns to this framebuffer";
		EXPECT_EQ(320, view.backingWidth());
		EXPECT_EQ(480, view.backingHeight());
	}
}

TEST_F(GLViewFramebufferTest, ScaleFactorSizesTheFramebufferInPixels)
{
	GLView view("test", 320, 480, 960, 640, 16, false);
	view.layoutSubviews();
	// The new factor is checked after a second layout: 320 × 2 = 640 by 480 × 2 = 960.
	view.setContentScaleFactor(2.f);
	view.layoutSubviews();
	EXPECT_EQ(640, view.backingWidth());
	EXPECT_EQ(960, view.backingHeight());
}

TEST_F(GLViewFramebufferTest, FramebufferThatCannotBeCompletedIsAnError)
{
	// Far beyond any texture size the GL offers.
	GLView view("test", 320, 480, 480, 320, 32, false);
	view.setContentScaleFactor(1000.f);
	try
	{
		view.layoutSubviews();
		ADD_FAILURE() << "no error";
	}
	catch (gr::GraphicsException& e)
	{
		const std::string message = e.getMessage().format().c_str();
		// Position 0 means the message must begin with this text; what follows is left open. The
		// size is 320 × 1000 by 480 × 1000.
		EXPECT_EQ(0u, message.find("Failed to make complete framebuffer object (320000 by 480000 pixels")) << message;
	}
}
