#include <gr/ogles/EGL_RenderBatcher.h>
#include <gr/Image.h>
#include <gr/Shader.h>

// The collecting and drawing half of the batcher (render, add and the drawing in flush)
// comes with the 2-D drawing operations; until then no shape is ever collected and a
// flush has nothing to draw.

namespace gr
{

EGL_RenderBatcher::EGL_RenderBatcher(Context* context) :
	m_type(TYPE_IMAGE_QUADS),
	m_context(context),
	m_lineWidth(1),
	m_enabled(true)
{
}

EGL_RenderBatcher::~EGL_RenderBatcher()
{
}

void EGL_RenderBatcher::flush()
{
	if (!m_enabled || (!m_image && !m_shader))
		return;
	reset();
}

void EGL_RenderBatcher::reset()
{
	m_positions.clear();
	m_uv.clear();
	m_colours.clear();
	// Taken out before release: releasing an image can flush this batcher again.
	lang::Ptr<Image> image = static_cast<lang::Ptr<Image>&&>(m_image);
	lang::Ptr<Shader> shader = static_cast<lang::Ptr<Shader>&&>(m_shader);
	m_enabled = true;
}

} // gr
