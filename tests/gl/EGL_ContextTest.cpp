/*
 * Checks a gr::EGL_Context from outside, both through the pixels it leaves and through the GL
 * state and calls it makes. Each test builds its own context with makeContext, since size and
 * orientation are fixed there first, then drives it and compares. Boxes and matrices are read back
 * from GL, drawn blocks come from devicePixel or readPixel, and GLCallLog is cleared just before
 * the calls whose number matters. Rectangles given to the context are logical, with y running
 * down, while GL boxes start at the bottom left of the unturned device.
 */
#include "GLTest.h"
#include "QuadDrawer.h"

#include <gr/GraphicsException.h>
#include <gr/RenderState2D.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_Texture.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <math/float4x4.h>
#include <GLES/glext.h>
#include <cmath>
#include <cstring>
#include <vector>

using gltest::GLCallLog;
using gltest::GLTest;
using gltest::Pixel;

namespace
{

class EGL_ContextTest : public GLTest
{
protected:
	// Takes the orientation as an int from 0 to 3, counting quarter turns, so that tests can keep
	// it in tables and loops; 3 is ORIENTATION_270.
	static lang::Ptr<gr::EGL_Context> makeContext(int width, int height, int orientation)
	{
		return static_cast<gr::EGL_Context*>(
			gr::EGL_createContext(width, height, static_cast<gr::Context::OrientationType>(orientation), nullptr));
	}

	// Reads a box as x, y, width, height, in a vector so that one EXPECT_EQ compares and prints
	// all of it. The parameter must be one for which GL writes four integers, such as GL_VIEWPORT
	// or GL_SCISSOR_BOX.
	static std::vector<int> glBox(GLenum which)
	{
		GLint box[4] = {0, 0, 0, 0};
		glGetIntegerv(which, box);
		return {box[0], box[1], box[2], box[3]};
	}
};

const Pixel BLACK{0, 0, 0, 255};
const Pixel RED{255, 0, 0, 255};
const Pixel GREEN{0, 255, 0, 255};
const Pixel MAGENTA{255, 0, 255, 255};

} // namespace

// The orientation reaches the screen by two separate ways, the projection matrix for drawing and
// the turned scissor box for clipping. Each is tried alone and both must light the same corner.
TEST_F(EGL_ContextTest, LogicalOriginLightsTheRightDeviceCornerInEveryOrientation)
{
	const int W = DEVICE_WIDTH;
	const int H = DEVICE_HEIGHT;
	const int size = 8;
	struct Case
	{
		int orientation;
		// Top-left pixel of the lit block in the device, not the corner pixel itself: at
		// orientation 1 the block touches the right border, so it begins at W - 8.
		int cornerX;
		int cornerY;
	};
	// Corners of the device surface, top-down, where logical (0, 0) lies.
	const Case cases[] = {{0, 0, 0}, {1, W - size, 0}, {2, W - size, H - size}, {3, 0, H - size}};
	const int allCorners[4][2] = {{0, 0}, {W - size, 0}, {W - size, H - size}, {0, H - size}};

	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.orientation);
		lang::Ptr<gr::EGL_Context> context = makeContext(W, H, c.orientation);
		lang::Ptr<gr::Shader> plain = context->createShader("sprite-plain", 0);

		// Through the projection's rotation: a red quad at logical (0, 0).
		context->clear(0xFF000000, true, true, false);
		gltest::Quad quad = gltest::logicalQuad(context, 0, 0, size, size);
		quad.colour[0] = 255;
		quad.colour[1] = 0;
		quad.colour[2] = 0;
		quad.colour[3] = 255;
		gltest::drawQuad(context, plain, quad);
		// All four corners are read, so a block turned the wrong way fails both where it is
		// missing and where it landed. The sample lies 4 pixels into the block, away from its
		// edges.
		for (const auto& corner : allCorners)
		{
			const bool lit = corner[0] == c.cornerX && corner[1] == c.cornerY;
			EXPECT_EQ(devicePixel(corner[0] + size / 2, corner[1] + size / 2), lit ? RED : BLACK)
				<< "device corner " << corner[0] << "," << corner[1];
		}

		// Through the scissor box: a green clear clipped to logical (0, 0, 8, 8).
		context->clear(0xFF000000, true, false, false);
		// clear takes its clip from the 2D render state, so no setClipRect is needed. The black
		// clear before it ran unclipped and removed the red quad.
		context->getRenderState2D().clip = gr::Rect(0, 0, size, size);
		context->clear(0xFF00FF00, true, false, false);
		context->getRenderState2D().clip = gr::Rect::unclipped();
		for (const auto& corner : allCorners)
		{
			const bool lit = corner[0] == c.cornerX && corner[1] == c.cornerY;
			EXPECT_EQ(devicePixel(corner[0] + size / 2, corner[1] + size / 2), lit ? GREEN : BLACK)
				<< "device corner " << corner[0] << "," << corner[1];
		}
		// The block is exactly size pixels wide: the pixel next to it stays dark.
		EXPECT_EQ(devicePixel(c.cornerX == 0 ? size : W - size - 1, c.cornerY + 1), BLACK);
	}
}

// A quarter turn swaps the logical size only: 320 x 480 at orientation 3 is 480 x 320 to the
// caller, while the native size and the GL viewport stay 320 x 480.
TEST_F(EGL_ContextTest, ConstructionAppliesSizeAndOrientation)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(320, 480, 3);
	EXPECT_EQ(context->width(), 480);
	EXPECT_EQ(context->height(), 320);
	EXPECT_EQ(context->nativeWidth(), 320);
	EXPECT_EQ(context->nativeHeight(), 480);
	EXPECT_EQ(context->viewport(), gr::Rect(0, 0, 480, 320));
	EXPECT_EQ(glBox(GL_VIEWPORT), (std::vector<int>{0, 0, 320, 480}));
	// Zero is neither GL_CW nor GL_CCW, so a query that writes nothing cannot pass.
	GLint frontFace = 0;
	glGetIntegerv(GL_FRONT_FACE, &frontFace);
	EXPECT_EQ(frontFace, GL_CW);
	EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

	// Without a size there is no rectangle to report, and the viewport reads as unclipped instead
	// of empty.
	lang::Ptr<gr::EGL_Context> empty = makeContext(0, 0, 0);
	EXPECT_EQ(empty->viewport(), gr::Rect::unclipped());
}

TEST_F(EGL_ContextTest, ViewportAndClipMapToTheDeviceInEachOrientation)
{
	struct Case
	{
		int orientation;
		gr::Rect rect;
		std::vector<int> glBox;
	};
	// The rectangle is left, top, right, bottom, so 100 x 50. On a 320 x 480 device, orientation 0
	// gives y = 480 - 70 = 410. Orientation 1 gives x = 320 - 70 = 250 and y = 480 - 110 = 370,
	// with the sides swapped. Orientation 2 gives x = 320 - 110 = 210 and y = top = 20, and
	// orientation 3 takes top and left as they are.
	const Case cases[] = {
		{0, gr::Rect(10, 20, 110, 70), {10, 410, 100, 50}},
		{1, gr::Rect(10, 20, 110, 70), {250, 370, 50, 100}},
		{2, gr::Rect(10, 20, 110, 70), {210, 20, 100, 50}},
		{3, gr::Rect(10, 20, 110, 70), {20, 10, 50, 100}},
		// Sizes below zero become empty boxes instead of GL errors.
		{0, gr::Rect(50, 50, 40, 40), {50, 440, 0, 0}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.orientation);
		lang::Ptr<gr::EGL_Context> context = makeContext(320, 480, c.orientation);
		context->setViewport(c.rect);
		EXPECT_EQ(glBox(GL_VIEWPORT), c.glBox);
		// The context reports the rectangle as it was given, even the inverted one; only the box
		// sent to GL is held at zero size.
		EXPECT_EQ(context->viewport(), c.rect);
		context->setClipRect(c.rect);
		EXPECT_EQ(glBox(GL_SCISSOR_BOX), c.glBox);
		EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
	}
}

TEST_F(EGL_ContextTest, RepeatedSizeOrientationAndClipMakeNoCalls)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(320, 480, 3);
	context->setClipRect(gr::Rect(1, 2, 3, 4));
	// Construction and the first clip do call GL, so the log starts empty only from here.
	GLCallLog::clear();
	// reset takes the native size, whereas setViewport below takes the logical one; both repeat
	// what is already in force.
	context->reset(320, 480);
	context->setOrientation(gr::Context::ORIENTATION_270);
	context->setClipRect(gr::Rect(1, 2, 3, 4));
	context->setViewport(gr::Rect(0, 0, 480, 320));
	EXPECT_TRUE(GLCallLog::calls().empty()) << GLCallLog::dump();

	// Both 270 and 90 degrees swap the sides, so the width stays 480. The new native size 480 x
	// 320 then makes the logical width 320.
	context->setOrientation(gr::Context::ORIENTATION_90);
	EXPECT_EQ(context->width(), 480);
	context->reset(480, 320);
	EXPECT_EQ(context->width(), 320);
	EXPECT_EQ(glBox(GL_VIEWPORT), (std::vector<int>{0, 0, 480, 320}));
}

// The orthographic projection is nothing but the turn for the orientation, checked both in GL and
// in the context's own copy.
TEST_F(EGL_ContextTest, OrthographicProjectionCarriesTheOrientation)
{
	const math::float4x4 identity(1.f);
	const math::float4x4* expected[] = {&identity, &gr::rot90, &gr::rot180, &gr::rot270};
	for (int orientation = 0; orientation < 4; ++orientation)
	{
		SCOPED_TRACE(orientation);
		lang::Ptr<gr::EGL_Context> context = makeContext(32, 48, orientation);
		context->setOrthographicProjection();
		GLfloat gl[16];
		glGetFloatv(GL_PROJECTION_MATRIX, gl);
		// GL stores matrices by columns, so row r of column c is at c * 4 + r.
		for (int r = 0; r < 4; ++r)
			for (int c = 0; c < 4; ++c)
				EXPECT_NEAR(gl[c * 4 + r], (*expected[orientation])(r, c), 1e-6f) << r << "," << c;
		// 64 bytes are the 16 floats: the context's copy must match bit for bit, while GL's may
		// differ by rounding.
		EXPECT_EQ(std::memcmp(context->projectionTransform().data(), expected[orientation]->data(), 64), 0);
	}
	// rot90's upper-left block, by rows: (0, 1 / -1, 0).
	EXPECT_NEAR(gr::rot90(0, 1), 1.f, 1e-6f);
	EXPECT_NEAR(gr::rot90(1, 0), -1.f, 1e-6f);

	lang::Ptr<gr::EGL_Context> context = makeContext(32, 48, 1);
	// Sets a matrix first so that the second, equal one is a true repeat, which must not be loaded
	// again.
	context->setProjection(gr::rot180);
	GLCallLog::clear();
	context->setProjection(gr::rot180);
	EXPECT_EQ(GLCallLog::count("glLoadMatrixf"), 0);
}

TEST_F(EGL_ContextTest, ClearAppliesTheClipAndLeavesDepthWritesOff)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(DEVICE_WIDTH, DEVICE_HEIGHT, 0);
	GLCallLog::clear();
	// With no buffer asked for there is no glClear, yet the clip is still sent to GL once.
	context->clear(0xFF102030, false, false, false);
	EXPECT_EQ(GLCallLog::count("glClear"), 0);
	EXPECT_EQ(GLCallLog::count("glScissor"), 1);

	context->clear(0x80FF0000, true, true, true);
	// Starts as the opposite of the expected value, so the query has to write it. GL clears depth
	// only while depth writes are on, so this checks that they are off again afterwards.
	GLboolean depthWrites = GL_TRUE;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
	EXPECT_EQ(depthWrites, GL_FALSE);
	GLfloat clearColour[4];
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
	EXPECT_FLOAT_EQ(clearColour[0], 1.f);
	EXPECT_FLOAT_EQ(clearColour[1], 0.f);
	EXPECT_NEAR(clearColour[3], 128.f / 255.f, 1e-6f);
	EXPECT_EQ(devicePixel(5, 5), (Pixel{255, 0, 0, 128}));
}

// The x translation of 10 also proves the order: world × view would scale the view's shift to 3 ·
// 10 = 30.
TEST_F(EGL_ContextTest, ModelViewCombinesViewWorldAndScaleBias)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(32, 48, 0);
	math::float4x4 view(1.f);
	view(0, 3) = 10.f;
	math::float4x4 world(1.f);
	world(0, 0) = 3.f;
	world(1, 3) = 5.f;
	context->setViewMatrix(view);
	context->setWorldMatrix(world);

	struct Case
	{
		// x scales and y shifts along the x axis before the world matrix applies, so (2, 1, 0, 0)
		// gives 3 · 2 = 6 and 10 + 3 · 1 = 13. z shifts along y: 5 + 2 = 7.
		math::float4 scaleBias;
		float column0x, translateX, translateY;
	};
	// view × world has first column (3, 0, 0, 0) and translation (10, 5, 0).
	const Case cases[] = {
		{math::float4(1, 0, 0, 0), 3.f, 10.f, 5.f},
		{math::float4(2, 1, 0, 0), 6.f, 13.f, 5.f},
		{math::float4(1, 0, 2, 0), 3.f, 10.f, 7.f},
	};
	for (const Case& c : cases)
	{
		context->applyModelViewMatrix(c.scaleBias);
		GLfloat gl[16];
		glGetFloatv(GL_MODELVIEW_MATRIX, gl);
		EXPECT_FLOAT_EQ(gl[0], c.column0x);
		// Elements 12 and 13 are the x and y of the fourth column, the translation.
		EXPECT_FLOAT_EQ(gl[12], c.translateX);
		EXPECT_FLOAT_EQ(gl[13], c.translateY);
	}
}

TEST_F(EGL_ContextTest, FlippingTheWindingTwiceRestoresClockwise)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(32, 48, 0);
	GLint frontFace = 0;
	context->flipWindingOrder();
	glGetIntegerv(GL_FRONT_FACE, &frontFace);
	EXPECT_EQ(frontFace, GL_CCW);
	context->flipWindingOrder();
	glGetIntegerv(GL_FRONT_FACE, &frontFace);
	EXPECT_EQ(frontFace, GL_CW);
}

TEST_F(EGL_ContextTest, NewRenderTargetIsOpaqueMagentaAndDrawsUnrotated)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(DEVICE_WIDTH, DEVICE_HEIGHT, 1);
	lang::Ptr<gr::Texture> target = context->createTexture(16, 8, 0, gr::SurfaceFormat::A8B8G8R8, nullptr,
		gr::EGL_Texture::FLAG_RENDERTARGET);

	// Making a target must leave the screen bound, with depth writes off; -1 is no framebuffer
	// name, so the query has to answer.
	GLint framebuffer = -1;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
	EXPECT_EQ(framebuffer, 0);
	GLboolean depthWrites = GL_TRUE;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
	EXPECT_EQ(depthWrites, GL_FALSE);
	EXPECT_EQ(EGL_State::sm_current.m_clearColor[0], 1.f);
	EXPECT_EQ(EGL_State::sm_current.m_boundTexture[0], 0u);

	context->setRenderTarget(target);
	EXPECT_EQ(glBox(GL_VIEWPORT), (std::vector<int>{0, 0, 16, 8}));
	EXPECT_EQ(readPixel(0, 0), MAGENTA);
	EXPECT_EQ(readPixel(15, 7), MAGENTA);

	// No orientation turn inside a target: logical (0, 0) is the target's top-left texel.
	lang::Ptr<gr::Shader> plain = context->createShader("sprite-plain", 0);
	// Covers 4 x 4 texels of the 16 x 8 target: right = -1 + 8/16 = -0.5 and bottom = 1 - 8/8 = 0.
	// readPixel counts y from the bottom, so rows 4 to 7 are lit and (1, 6) is inside.
	gltest::Quad quad;
	quad.right = -1.f + 2.f * 4 / 16;
	quad.bottom = 1.f - 2.f * 4 / 8;
	quad.colour[0] = 0;
	quad.colour[1] = 0;
	quad.colour[2] = 255;
	quad.colour[3] = 255;
	gltest::drawQuad(context, plain, quad);
	EXPECT_EQ(readPixel(1, 6), (Pixel{0, 0, 255, 255}));
	EXPECT_EQ(readPixel(14, 1), MAGENTA);

	context->setRenderTarget(nullptr);
	glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
	EXPECT_EQ(framebuffer, 0);
	EXPECT_EQ(glBox(GL_VIEWPORT), (std::vector<int>{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT}));
}

TEST_F(EGL_ContextTest, ReleasingTheCurrentRenderTargetReturnsToTheScreen)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(DEVICE_WIDTH, DEVICE_HEIGHT, 0);
	lang::Ptr<gr::Texture> target = context->createTexture(16, 8, 0, gr::SurfaceFormat::A8B8G8R8, nullptr,
		gr::EGL_Texture::FLAG_RENDERTARGET);
	context->setRenderTarget(target);
	// Drops the last reference while the target is still set. The context must not keep it alive,
	// nor go on pointing at it.
	target = nullptr;

	EXPECT_EQ(context->renderTarget(), nullptr);
	GLint framebuffer = -1;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
	EXPECT_EQ(framebuffer, 0);
	EXPECT_EQ(glBox(GL_VIEWPORT), (std::vector<int>{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT}));
	// Boxes are sized by the screen again, not by the texture that went away.
	context->setClipRect(gr::Rect(0, 0, 4, 4));
	EXPECT_EQ(glBox(GL_SCISSOR_BOX), (std::vector<int>{0, DEVICE_HEIGHT - 4, 4, 4}));
}

TEST_F(EGL_ContextTest, RefusesTexturesItCannotMake)
{
	lang::Ptr<gr::EGL_Context> context = makeContext(32, 48, 0);
	struct Case
	{
		int width, height, mipLevels;
		gr::SurfaceFormat::SurfaceFormatType format;
		int flags;
		// The exact message expected, or null where it is enough that the text contains
		// "incomplete".
		const char* message;
	};
	// A 4 x 4 texture halves to 2 x 2 and 1 x 1, two levels below the first, so three are refused.
	const Case cases[] = {
		{16385, 1, 0, gr::SurfaceFormat::A8B8G8R8, 0, "Texture is too large: 16385x1, maximum supported size: 16384x16384"},
		{1, 16385, 0, gr::SurfaceFormat::R5G6B5, 0, "Texture is too large: 1x16385, maximum supported size: 16384x16384"},
		{4, 4, 3, gr::SurfaceFormat::A8B8G8R8, 0, "Texture 4x4 cannot have 3 mip levels below the first, at most 2"},
		{4, 4, 0, gr::SurfaceFormat::D16, 0, "Trying to create texture with undefined color format: D16"},
		{4, 4, 0, gr::SurfaceFormat::UNKNOWN, 0, "Trying to create texture with undefined color format: UNKNOWN"},
		// Luminance is not colour-renderable in GL ES: the framebuffer cannot be complete.
		{4, 4, 0, gr::SurfaceFormat::L8, gr::EGL_Texture::FLAG_RENDERTARGET, nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.width * 100000 + c.height);
		try
		{
			lang::Ptr<gr::Texture> texture = context->createTexture(c.width, c.height, c.mipLevels, c.format, nullptr, c.flags);
			ADD_FAILURE() << "no exception";
		}
		catch (const gr::GraphicsException& e)
		{
			if (c.message)
				EXPECT_EQ(gltest::messageOf(e), c.message);
			else
				EXPECT_NE(gltest::messageOf(e).find("incomplete"), std::string::npos) << gltest::messageOf(e);
		}
	}
	// A refused texture leaves nothing behind, neither in the count nor in the context's list.
	EXPECT_EQ(context->statistics.allocatedTextures, 0);
	EXPECT_TRUE(context->textures().empty());

	// The limits themselves are allowed: 16384 is 2^14, so 14 levels lead down to one texel.
	lang::Ptr<gr::Texture> largest = context->createTexture(16384, 1, 14, gr::SurfaceFormat::L8, nullptr, 0);
	EXPECT_EQ(largest->width(), 16384);
	GLint framebuffer = -1;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
	EXPECT_EQ(framebuffer, 0);
}
