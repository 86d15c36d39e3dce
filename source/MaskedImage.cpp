// The masked sprite batch: quads placed on the CPU exactly as the context places
// its own images, with a second set of texture coordinates fixed in the world.
#include <MaskedImage.h>

#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Context.h>
#include <gr/ContextObject.h>
#include <gr/Image.h>
#include <gr/Primitive.h>
#include <gr/RenderState2D.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <gr/VertexFormat.h>
#include <io/PathName.h>
#include <lang/String.h>
#include <math/float4x4.h>

#include <algorithm>

namespace
{

// Platforms whose shader is the fixed-function template, and those with a GL ES 2
// shader of their own; the OpenGL ES 1.1 back end reports PLATFORM_OGLES (1).
const char* shaderNameOf(int platform)
{
	switch (platform)
	{
	case 1:
	case 6:
		return "sprite-straightalpha";
	case 5:
	case 7:
		return "2d-sprite-alpha-masked";
	default:
		return nullptr;
	}
}

// Masked quads lie just in front of the far plane, as the context's own images do.
const float QUAD_DEPTH = 0.001f;

} // namespace

MaskedImage::MaskedImage(gr::Context* context) : m_context(context)
{
	const char* name = shaderNameOf(context->platform());
	if (name)
		m_shader = context->createShader(io::PathName(context->shaderPath(), name).toString(), 0);
}

MaskedImage::~MaskedImage()
{
}

void MaskedImage::add(float x, float y, gr::Image* mask, game::Sprite* sprite)
{
	if (!mask || !sprite || !sprite->getSheet())
		return;
	gr::Image* sheetImage = sprite->getSheet()->getImage();
	gr::Texture* maskTexture = mask->getTexture();
	gr::Texture* sheetTexture = sheetImage ? sheetImage->getTexture() : nullptr;
	if (!maskTexture || !sheetTexture || mask->width() <= 0 || mask->height() <= 0 || sheetTexture->width() <= 0 ||
		sheetTexture->height() <= 0)
		return;

	const gr::RenderState2D& state = m_context->getRenderState2D();
	const float m00 = state.rotation[0][0], m01 = state.rotation[0][1];
	const float m10 = state.rotation[1][0], m11 = state.rotation[1][1];
	const float tx = state.translation.x, ty = state.translation.y;
	const float sx = state.scale.x, sy = state.scale.y;
	const float rx = state.pivot.x, ry = state.pivot.y;
	const float w = static_cast<float>(sprite->getWidth());
	const float h = static_cast<float>(sprite->getHeight());
	const float px = static_cast<float>(sprite->getPivotX());
	const float py = static_cast<float>(sprite->getPivotY());
	const float screenWidth = static_cast<float>(m_context->width());
	const float screenHeight = static_cast<float>(m_context->height());

	// Corners top-left, top-right, bottom-left, bottom-right.
	const float dx[4] = {0.f, w, 0.f, w};
	const float dy[4] = {0.f, 0.f, h, h};
	float layerX[4], layerY[4];
	math::float4 position[4];
	for (int i = 0; i < 4; ++i)
	{
		layerX[i] = (x - px) + rx + tx + (dx[i] - rx) * m00 + (dy[i] - ry) * m10;
		layerY[i] = (y - py) + ry + ty + (dx[i] - rx) * m01 + (dy[i] - ry) * m11;
		position[i] = math::float4((2.f * sx / screenWidth) * layerX[i] - 1.f,
			1.f - (2.f * sy / screenHeight) * layerY[i], QUAD_DEPTH, 1.f);
	}
	const float minX = std::min(std::min(position[0].x, position[1].x), std::min(position[2].x, position[3].x));
	const float maxX = std::max(std::max(position[0].x, position[1].x), std::max(position[2].x, position[3].x));
	const float minY = std::min(std::min(position[0].y, position[1].y), std::min(position[2].y, position[3].y));
	const float maxY = std::max(std::max(position[0].y, position[1].y), std::max(position[2].y, position[3].y));
	if (maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f)
		return;

	// The mask is anchored to the world: its coordinates come from the corner's
	// position before the view's translation, so scrolling does not move it.
	const float maskWidth = static_cast<float>(mask->width());
	const float maskHeight = static_cast<float>(mask->height());
	const float maskRepeatX = maskWidth / static_cast<float>(maskTexture->width()) * maskWidth;
	const float maskRepeatY = maskHeight / static_cast<float>(maskTexture->height()) * maskHeight;
	math::float4 maskCoord[4];
	for (int i = 0; i < 4; ++i)
		maskCoord[i] = math::float4((layerX[i] - tx - rx + px) / maskRepeatX, (layerY[i] - ty - ry + py) / maskRepeatY, 0.f, 0.f);

	const float sheetWidth = static_cast<float>(sheetTexture->width());
	const float sheetHeight = static_cast<float>(sheetTexture->height());
	const float u0 = static_cast<float>(sprite->getPositionInSheetX()) / sheetWidth;
	const float v0 = static_cast<float>(sprite->getPositionInSheetY()) / sheetHeight;
	const float u1 = static_cast<float>(sprite->getPositionInSheetX() + sprite->getWidth()) / sheetWidth;
	const float v1 = static_cast<float>(sprite->getPositionInSheetY() + sprite->getHeight()) / sheetHeight;
	const math::float4 sheetCoord[4] = {math::float4(u0, v0, 0.f, 0.f), math::float4(u1, v0, 0.f, 0.f),
		math::float4(u0, v1, 0.f, 0.f), math::float4(u1, v1, 0.f, 0.f)};

	if (m_runs.empty() || m_runs.last().mask != mask || m_runs.last().sheetImage != sheetImage)
		m_runs.add(Run{mask, sheetImage, m_positions.size()});

	// Two triangles: top-left, top-right, bottom-left; bottom-left, top-right, bottom-right.
	static const int s_corners[VERTICES_PER_QUAD] = {0, 1, 2, 2, 1, 3};
	for (int corner : s_corners)
	{
		m_positions.add(position[corner]);
		m_maskCoords.add(maskCoord[corner]);
		m_sheetCoords.add(sheetCoord[corner]);
	}
}

void MaskedImage::render()
{
	const int n = m_positions.size();
	if (n == 0)
		return;
	if (!m_shader)
	{
		clear();
		return;
	}

	gr::VertexFormat format;
	format.addPosition(gr::VertexFormat::DF_V3_32);
	format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
	format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
	gr::Primitive* primitive = m_context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, n, 0);
	{
		gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
		primitive->setVertexPositions(0, m_positions.data(), n);
		primitive->setVertexTextureCoordinates(0, 0, m_maskCoords.data(), n);
		primitive->setVertexTextureCoordinates(0, 1, m_sheetCoords.data(), n);
	}
	primitive->setShader(m_shader);

	// The shader's first pass flushes the 2-D drawing queued so far, so the masked
	// quads lie over everything drawn before them.
	const math::float4x4 identity(1.f);
	for (int r = 0; r < m_runs.size(); ++r)
	{
		const Run& run = m_runs[r];
		const int end = r + 1 < m_runs.size() ? m_runs[r + 1].first : n;
		primitive->setVertexRangeBegin(run.first);
		primitive->setVertexRangeEnd(end);
		const int passes = m_shader->begin();
		m_context->setOrthographicProjection();
		m_shader->setTexture("BASEMAP", run.mask->getTexture());
		m_shader->setTexture("BASEMAP1", run.sheetImage->getTexture());
		m_shader->setFloat("ALPHA_FACTOR", m_context->getRenderState2D().alphaFactor);
		m_shader->setMatrix("PROJTM", m_context->projectionTransform());
		m_shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
		m_shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
		for (int pass = 0; pass < passes; ++pass)
		{
			m_shader->beginPass(pass);
			primitive->render();
			m_shader->endPass();
		}
		m_shader->end();
	}
	// The images may go before the shader's next use: it must not keep pointing at them.
	m_shader->setTexture("BASEMAP", nullptr);
	m_shader->setTexture("BASEMAP1", nullptr);
	clear();
}

void MaskedImage::clear()
{
	// The storage stays for the next frame.
	m_positions.resize(0);
	m_maskCoords.resize(0);
	m_sheetCoords.resize(0);
	m_runs.resize(0);
}
