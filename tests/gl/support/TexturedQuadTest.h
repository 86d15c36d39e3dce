#ifndef ZO_TESTS_GL_TEXTUREDQUADTEST_H
#define ZO_TESTS_GL_TEXTUREDQUADTEST_H

#include "GLTest.h"
#include "QuadDrawer.h"

#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/ogles/EGL_createContext.h>
#include <lang/Ptr.h>
#include <math/float4.h>

namespace gltest
{

/**
 * A GL test with an engine context on the device surface and a "sprite" shader of white
 * diffuse colour, so a texture drawn through it shows its own texels.
 */
class TexturedQuadTest : public GLTest
{
protected:
	void SetUp() override
	{
		GLTest::SetUp();
		m_context = static_cast<gr::EGL_Context*>(gr::EGL_createContext(DEVICE_WIDTH, DEVICE_HEIGHT, gr::Context::ORIENTATION_0, nullptr));
		m_sprite = m_context->createShader("sprite", 0);
		m_sprite->setVector("DIFFUSEC", math::float4(1, 1, 1, 1));
	}

	void TearDown() override
	{
		m_sprite = nullptr;
		m_context = nullptr;
		GLTest::TearDown();
	}

	/**
	 * Clears the screen to opaque black, then draws the texture into the width x height
	 * pixels at the top-left corner, its first row at the top.
	 */
	void drawTexture(gr::Texture* texture, int width, int height)
	{
		m_context->clear(0xFF000000, true, true, false);
		m_sprite->setTexture("BASEMAP", texture);
		Quad quad = logicalQuad(m_context, 0, 0, width, height);
		quad.textured = true;
		drawQuad(m_context, m_sprite, quad);
		m_sprite->setTexture("BASEMAP", nullptr);
	}

	lang::Ptr<gr::EGL_Context> m_context;
	lang::Ptr<gr::Shader> m_sprite;
};

} // gltest

#endif
