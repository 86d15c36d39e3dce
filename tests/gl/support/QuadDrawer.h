#ifndef ZO_TESTS_GL_QUADDRAWER_H
#define ZO_TESTS_GL_QUADDRAWER_H

#include <gr/Shader.h>
#include <gr/ogles/EGL_Context.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <string>

namespace gltest
{

/**
 * Draws one axis-aligned quad through the engine's own path: a dynamic primitive of the
 * context, the shader protocol (begin, pass, render, end) and the current projection.
 * Corners are in clip space; texture coordinates (u0, v0) go with the top-left corner.
 */
struct Quad
{
	float left = -1.f;
	float top = 1.f;
	float right = 1.f;
	float bottom = -1.f;
	bool textured = false;
	float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;
	/** Vertex colour as red, green, blue, alpha 0 to 255; none when alpha is negative. */
	float colour[4] = {0.f, 0.f, 0.f, -1.f};
};

void drawQuad(gr::EGL_Context* context, gr::Shader* shader, const Quad& quad);

/** The clip-space quad covering logical screen pixels (x, y, width, height) of the context. */
Quad logicalQuad(const gr::Context* context, int x, int y, int width, int height);

/** The text of an exception's message. */
inline std::string messageOf(const lang::Throwable& e)
{
	return e.getMessage().format().c_str();
}

} // gltest

#endif
