#include <gr/ogles/EGL_RenderBatcher.h>
#include <gr/Context.h>
#include <gr/ContextObject.h>
#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>
#include <math/float4x4.h>

namespace gr
{

/** Two triangles (0, 1, 2) and (2, 1, 3) over the corners TL, TR, BL, BR. */
static const int QUAD_ORDER[6] = {0, 1, 2, 2, 1, 3};

/**
 * True when a shape drawn under `current` cannot join a batch started under `batch`.
 * Rotation, translation, scale, pivot and angle are baked into the corners already;
 * the first two user words are not compared either.
 */
static bool stateSplitsBatch(const RenderState2D& batch, const RenderState2D& current)
{
	return batch.clip != current.clip || batch.userFlag0 != current.userFlag0 || batch.userInt0 != current.userInt0 ||
		batch.userInt1 != current.userInt1 || batch.userFlag1 != current.userFlag1 ||
		batch.userInt2 != current.userInt2 || batch.userFloat0 != current.userFloat0 ||
		batch.alphaFactor != current.alphaFactor;
}

/** Grows the array by count elements and returns the first new one. */
template <class T>
static T* append(lang::Array<T>& array, int count)
{
	const int first = array.size();
	array.resize(first + count);
	return array.begin() + first;
}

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

void EGL_RenderBatcher::render(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
	const math::float4* colours, Image* image, int lineWidth)
{
	if (type == TYPE_IMAGE_QUADS)
		m_context->statistics.renderedImages += 1;
	const RenderState2D& state = m_context->getRenderState2D();
	// The shader is compared too: joining a batch drawn with another shader would draw a
	// translucent rectangle with the opaque one's blending.
	if (!m_positions.empty() &&
		(type != m_type || (type == TYPE_LINES && lineWidth != m_lineWidth) || image != m_image ||
			shader != m_shader || stateSplitsBatch(m_state, state)))
		flush();
	add(type, shader, positions, uv, colours, image, lineWidth);
}

void EGL_RenderBatcher::add(Type type, Shader* shader, const math::float3* positions, const math::float2* uv,
	const math::float4* colours, Image* image, int lineWidth)
{
	if (m_positions.empty())
	{
		m_type = type;
		m_shader = shader;
		m_image = image;
		m_lineWidth = lineWidth;
		m_state = m_context->getRenderState2D();
	}

	if (type == TYPE_LINES)
	{
		math::float3* p = append(m_positions, 2);
		p[0] = positions[0];
		p[1] = positions[1];
		if (uv)
		{
			math::float2* t = append(m_uv, 2);
			t[0] = uv[0];
			t[1] = uv[1];
		}
		if (colours)
		{
			math::float4* c = append(m_colours, 2);
			c[0] = colours[0];
			c[1] = colours[1];
		}
		return;
	}

	math::float3* p = append(m_positions, 6);
	for (int i = 0; i < 6; ++i)
		p[i] = positions[QUAD_ORDER[i]];
	if (uv)
	{
		math::float2* t = append(m_uv, 6);
		for (int i = 0; i < 6; ++i)
			t[i] = uv[QUAD_ORDER[i]];
	}
	if (colours)
	{
		math::float4* c = append(m_colours, 6);
		for (int i = 0; i < 6; ++i)
			c[i] = colours[QUAD_ORDER[i]];
	}
}

void EGL_RenderBatcher::flush()
{
	if (!m_enabled || (!m_image && !m_shader))
		return;
	// Every caller passes a shader; a batch without one or without vertices has nothing to draw.
	if (!m_shader || m_positions.empty())
	{
		reset();
		return;
	}
	if (m_type == TYPE_IMAGE_QUADS)
		m_context->statistics.renderedImageFlushes += 1;
	// The shader's begin flushes this batcher again; that inner call must do nothing.
	m_enabled = false;

	const int count = m_positions.size();
	VertexFormat format;
	format.addPosition(VertexFormat::DF_V3_32);
	if (!m_uv.empty())
		format.addTextureCoordinate(VertexFormat::DF_V2_32);
	if (!m_colours.empty())
		format.addDiffuse(VertexFormat::DF_V4_8);

	Primitive* primitive = m_context->getDynamicPrimitive(
		m_type == TYPE_LINES ? Primitive::PRIM_LINE : Primitive::PRIM_TRI, format, count, 0);
	{
		ContextObject::Lock lock(primitive, ContextObject::LOCK_WRITE);
		primitive->setVertexData(VertexFormat::DT_POSITION, 0, m_positions.begin(), VertexFormat::DF_V3_32, count);
		if (!m_uv.empty())
			primitive->setVertexData(VertexFormat::DT_TEX0, 0, m_uv.begin(), VertexFormat::DF_V2_32, m_uv.size());
		if (!m_colours.empty())
			primitive->setVertexData(VertexFormat::DT_DIFFUSE, 0, m_colours.begin(), VertexFormat::DF_V4_32,
				m_colours.size());
		primitive->setVertexRangeBegin(0);
		primitive->setVertexRangeEnd(count);
	}

	m_context->setClipRect(m_state.clip);
	m_context->setOrthographicProjection();

	Shader* shader = m_shader;
	if (m_type == TYPE_LINES)
		shader->setFloat("LINE_WIDTH", static_cast<float>(m_lineWidth));
	shader->setFloat("ALPHA_FACTOR", m_state.alphaFactor);
	if (m_image)
		shader->setTexture("BASEMAP", m_image->getTexture());
	primitive->setShader(shader);

	const math::float4x4 identity(1.f);
	const int passes = shader->begin();
	shader->setMatrix(Shader::PARAM_WORLDTM, identity);
	shader->setMatrix(Shader::PARAM_VIEWTM, identity);
	for (int pass = 0; pass < passes; ++pass)
	{
		shader->beginPass(pass);
		primitive->render();
		shader->endPass();
	}
	shader->end();
	// The shader is shared by every image of its kind and outlives this image's texture:
	// it must not keep pointing at a texture that may be gone by its next use.
	if (m_image)
		shader->setTexture("BASEMAP", nullptr);

	reset();
}

void EGL_RenderBatcher::reset()
{
	m_positions.clear();
	m_uv.clear();
	m_colours.clear();
	// Taken out before release: the last reference to the image can go here, and the
	// image's destructor asks this batcher for its image, which must already be null.
	lang::Ptr<Image> image = static_cast<lang::Ptr<Image>&&>(m_image);
	lang::Ptr<Shader> shader = static_cast<lang::Ptr<Shader>&&>(m_shader);
	m_enabled = true;
}

} // gr
