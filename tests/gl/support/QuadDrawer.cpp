/*
 * Draws a Quad as six unindexed vertices through a dynamic primitive of the context. logicalQuad
 * turns a pixel rectangle into clip-space edges; drawQuad chooses the vertex format from the
 * quad's settings, fills the primitive and runs the shader's passes over it. The vertices are
 * written inside a lock scope that closes before the first render.
 */
#include "QuadDrawer.h"

#include <gr/ContextObject.h>
#include <gr/Primitive.h>
#include <gr/VertexFormat.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gltest
{

void drawQuad(gr::EGL_Context* context, gr::Shader* shader, const Quad& quad)
{
	gr::VertexFormat format;
	format.addPosition(gr::VertexFormat::DF_V3_32);
	if (quad.textured)
		format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
	// Decides both the format and the later write, so colours go only to a primitive that has a
	// diffuse attribute. Alpha 0 still counts as coloured.
	const bool coloured = quad.colour[3] >= 0.f;
	if (coloured)
		format.addDiffuse(gr::VertexFormat::DF_V4_8);

	// Two triangles (0, 1, 2) and (2, 1, 3) over the corners TL, TR, BL, BR.
	const int order[6] = {0, 1, 2, 2, 1, 3};
	const math::float4 corners[4] = {
		math::float4(quad.left, quad.top, 0.001f, 1.f), math::float4(quad.right, quad.top, 0.001f, 1.f),
		math::float4(quad.left, quad.bottom, 0.001f, 1.f), math::float4(quad.right, quad.bottom, 0.001f, 1.f)};
	// Same corner order as above, so one index from order picks a matching position and texture
	// coordinate.
	const math::float4 uv[4] = {
		math::float4(quad.u0, quad.v0, 0.f, 0.f), math::float4(quad.u1, quad.v0, 0.f, 0.f),
		math::float4(quad.u0, quad.v1, 0.f, 0.f), math::float4(quad.u1, quad.v1, 0.f, 0.f)};
	math::float4 positions[6], texCoords[6], colours[6];
	for (int i = 0; i < 6; ++i)
	{
		positions[i] = corners[order[i]];
		texCoords[i] = uv[order[i]];
		colours[i] = math::float4(quad.colour[0], quad.colour[1], quad.colour[2], quad.colour[3]);
	}

	gr::Primitive* primitive = context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0);
	{
		gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
		primitive->setVertexPositions(0, positions, 6);
		if (quad.textured)
			primitive->setVertexTextureCoordinates(0, 0, texCoords, 6);
		if (coloured)
			primitive->setVertexDiffuseColors(0, colours, 6);
		primitive->setVertexRangeBegin(0);
		primitive->setVertexRangeEnd(6);
	}
	primitive->setShader(shader);
	context->setOrthographicProjection();
	const int passes = shader->begin();
	// World and view are identity because the corners are already in clip space.
	shader->setMatrix(gr::Shader::PARAM_WORLDTM, math::float4x4(1.f));
	shader->setMatrix(gr::Shader::PARAM_VIEWTM, math::float4x4(1.f));
	for (int pass = 0; pass < passes; ++pass)
	{
		shader->beginPass(pass);
		primitive->render();
		shader->endPass();
	}
	shader->end();
}

Quad logicalQuad(const gr::Context* context, int x, int y, int width, int height)
{
	const float w = static_cast<float>(context->width());
	const float h = static_cast<float>(context->height());
	Quad quad;
	// With a context 320 wide, x = 80 and width = 160 give left -0.5 and right 0.5.
	quad.left = 2.f * x / w - 1.f;
	quad.right = 2.f * (x + width) / w - 1.f;
	// Pixel y grows downwards and clip y upwards, hence the subtraction: y = 0 gives top 1.
	quad.top = 1.f - 2.f * y / h;
	quad.bottom = 1.f - 2.f * (y + height) / h;
	return quad;
}

} // gltest
