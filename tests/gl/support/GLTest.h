#ifndef ZO_TESTS_GL_GLTEST_H
#define ZO_TESTS_GL_GLTEST_H

#include "EglSurface.h"
#include "GLCallLog.h"

#include <gr/ogles/EGL_CompatibleFormat.h>
#include <gr/ogles/EGL_State.h>
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <array>
#include <memory>

namespace gltest
{

/** RGBA bytes of one pixel. */
typedef std::array<int, 4> Pixel;

/**
 * A fresh GL ES 1.1 context on a DEVICE_WIDTH x DEVICE_HEIGHT pbuffer for every test, with
 * the process-wide state record reset to match it. Every GL test must leave GL without
 * an error.
 */
class GLTest : public ::testing::Test
{
protected:
	static const int DEVICE_WIDTH = 32;
	static const int DEVICE_HEIGHT = 48;

	void SetUp() override
	{
		m_surface.reset(new EglSurface(DEVICE_WIDTH, DEVICE_HEIGHT));
		EGL_State::sm_current = EGL_State();
		gr::setGLExtensionsOverride(nullptr);
		GLCallLog::clear();
	}

	void TearDown() override
	{
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		gr::setGLExtensionsOverride(nullptr);
		m_surface.reset();
	}

	/** The pixel at (x, y) of the bound framebuffer, y counted upward from the bottom as GL does. */
	static Pixel readPixel(int x, int y)
	{
		unsigned char rgba[4] = {0, 0, 0, 0};
		glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
		return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
	}

	/** The pixel at (x, y) of the device surface, y counted downward from the top. */
	static Pixel devicePixel(int x, int y)
	{
		return readPixel(x, DEVICE_HEIGHT - 1 - y);
	}

private:
	std::unique_ptr<EglSurface> m_surface;
};

/** True when every channel differs by at most tolerance. */
inline bool near(const Pixel& a, const Pixel& b, int tolerance)
{
	for (int i = 0; i < 4; ++i)
		if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance)
			return false;
	return true;
}

} // gltest

#endif
