/*
 * Pairs beginScene() with endScene() through a scope object that accepts a null context, and maps
 * points to the screen's orientation.
 */
#include <gr/Context.h>

namespace gr
{

void Context::Statistics::reset()
{
	*this = Statistics();
}

Context::RenderScene::RenderScene(Context* context) : m_context(context)
{
	if (m_context)
		m_context->beginScene();
}

Context::RenderScene::~RenderScene()
{
	if (m_context)
		m_context->endScene();
}

Context::Context() : m_textureShadowing(false)
{
}

Context::~Context()
{
}

void Context::hibernateContext()
{
}

void Context::resumeContext()
{
}

void Context::transformPointToScreen(int& x, int& y) const
{
	// Both inputs are saved because two cases swap axes: at ORIENTATION_90 with height 480, (10,
	// 20) becomes (20, 470).
	const int px = x;
	const int py = y;
	switch (orientation())
	{
	case ORIENTATION_0:
		break;
	case ORIENTATION_90:
		x = py;
		y = height() - px;
		break;
	case ORIENTATION_180:
		x = width() - px;
		y = height() - py;
		break;
	case ORIENTATION_270:
		x = width() - py;
		y = px;
		break;
	default:
		break;
	}
}

} // gr
