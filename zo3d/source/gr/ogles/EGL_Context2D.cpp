#include <gr/ogles/EGL_Context.h>

// The 2-D face of the context. The shape-drawing operations that this back end implements
// (fillRect2D, the two-point drawLine2D, texturizeRect2D) come with the 2-D batcher; the
// rest are empty here by design. setClipRect lives with the viewport in EGL_Context.cpp,
// since clear needs it.

namespace gr
{

RenderState2D& EGL_Context::getRenderState2D()
{
	return m_renderState2D;
}

void EGL_Context::setRenderState2D(const RenderState2D& state)
{
	m_renderState2D = state;
}

void EGL_Context::begin2D()
{
}

void EGL_Context::end2D()
{
}

void EGL_Context::drawLine2D(unsigned, int, int, int, int, int)
{
}

void EGL_Context::drawLine2D(unsigned, int*, int, int)
{
}

void EGL_Context::drawCircle2D(unsigned, int, int, int, int)
{
}

void EGL_Context::fillTriangle2D(unsigned, int, int, int, int, int, int)
{
}

void EGL_Context::fillRect2D(unsigned, int, int, int, int)
{
}

void EGL_Context::fillCircle2D(unsigned, int, int, int)
{
}

void EGL_Context::texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int)
{
}

void EGL_Context::texturizeRect2D(Image*, const math::float4&, int, int, int, int)
{
}

void EGL_Context::texturizeCircle2D(Image*, const math::float4&, int, int, int)
{
}

} // gr
