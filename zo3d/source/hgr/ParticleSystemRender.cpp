#include <hgr/ParticleSystem.h>
#include <hgr/Camera.h>
#include <hgr/ParticleSystemDescription.h>
#include <gr/Context.h>
#include <gr/ContextObject.h>
#include <gr/GraphicsException.h>
#include <gr/Primitive.h>
#include <gr/Rect.h>
#include <gr/Shader.h>
#include <gr/VertexFormat.h>
#include <lang/Format.h>
#include <math/float2.h>
#include <math/float3.h>
#include <math/float3x3.h>
#include <math/float3x4.h>
#include <math/float4.h>
#include <math/float4x4.h>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace hgr
{

// A particle centred this little in front of the camera's front plane is still drawn.
static const float s_nearBias = 1e-5f;

// Below this w a particle's projected size is not a number worth drawing.
static const float s_minimumW = 1e-9f;

// The six corners of a screen quad as multiples of its half-axes A and B (B pointing to
// the quad's top), and the matching texture-coordinate offsets in frames: two triangles,
// upper-left first.
static const float s_cornerA[6] = {-1.f, 1.f, 1.f, -1.f, 1.f, -1.f};
static const float s_cornerB[6] = {1.f, 1.f, -1.f, 1.f, -1.f, -1.f};
static const float s_cornerU[6] = {0.f, 1.f, 1.f, 0.f, 1.f, 0.f};
static const float s_cornerV[6] = {0.f, 0.f, 1.f, 0.f, 1.f, 1.f};

// The four corners of a view-space quad, V - X + Y first, as frame offsets.
static const float s_quadU[4] = {0.f, 1.f, 1.f, 0.f};
static const float s_quadV[4] = {0.f, 0.f, 1.f, 1.f};

// 16-bit texture coordinates: 4096 stands for 1.0.
static const float s_fixedOne = 4096.f;

/**
 * The angle that turns a quad upright in the camera's frame so that its up side follows
 * the world's up axis as the camera sees it; 0 when quads stay upright in the camera.
 */
static float viewAngle(const ParticleSystem::Description& description, const Camera& camera)
{
	if (description.particleView != ParticleSystem::VIEW_WORLDUP)
		return 0.f;
	const math::float3x4& world = camera.worldTransform();
	const math::float3 x = world.getColumn(0);
	const math::float3 y = world.getColumn(1);
	const math::float3 z = world.getColumn(2);
	math::float3 up = math::normalize0(math::float3(0.f, 1.f, 0.f) - z * z.y);
	// Looking straight up or down, the world's up axis says nothing about the quad.
	if (math::dot(up, up) <= FLT_MIN)
		up = y;
	const float cosine = std::fmax(-1.f, std::fmin(1.f, math::dot(up, y)));
	const float angle = std::acos(cosine);
	return math::dot(up, x) < 0.f ? -angle : angle;
}

/** True when a primitive kept from an earlier frame has this layout and room enough. */
static bool fits(const gr::Primitive* primitive, const gr::VertexFormat& format, int vertices, int indices)
{
	return primitive && primitive->vertexFormat() == format && primitive->vertices() >= vertices &&
		primitive->indices() >= indices;
}

/** A primitive the context just made, refused unless it can hold what will be written. */
static gr::Primitive* checkMade(gr::Primitive* primitive, const gr::VertexFormat& format, int vertices, int indices)
{
	if (!fits(primitive, format, vertices, indices))
	{
		// A primitive nobody holds yet would be lost here.
		lang::Ptr<gr::Primitive> unused(primitive);
		lang::throwError<gr::GraphicsException>(lang::Format(
			"The context made no primitive of {0} vertices and {1} indices for particles", vertices, indices));
	}
	return primitive;
}

/** The first byte of one vertex attribute and its pitch; the format guarantees it is there. */
static unsigned char* vertexStream(gr::Primitive* primitive, gr::VertexFormat::DataType type, int* pitch)
{
	unsigned char* data = nullptr;
	primitive->getVertexDataPtr(type, &data, pitch);
	if (!data)
		lang::throwError<gr::GraphicsException>(lang::Format("Particle primitive lacks vertex attribute {0}", int(type)));
	return data;
}

/** One colour component as a byte: times 255, clamped, truncated (NaN gives 0). */
static uint32_t colourByte(float component)
{
	const float value = component * 255.f;
	if (!(value > 0.f))
		return 0;
	return value < 255.f ? static_cast<uint32_t>(value) : 255u;
}

/** Alpha, red, green, blue from the high byte down: bytes blue, green, red, alpha in memory. */
static uint32_t packColour(const ParticleSystem::Particle& particle)
{
	return colourByte(particle.alpha) << 24 | colourByte(particle.red) << 16 | colourByte(particle.green) << 8 |
		colourByte(particle.blue);
}

/** Truncated toward zero into 16 bits; values beyond the range stay at its ends, NaN gives 0. */
static int16_t toShort(float value)
{
	if (value != value)
		return 0;
	if (value >= 32767.f)
		return INT16_MAX;
	if (value <= -32768.f)
		return INT16_MIN;
	return static_cast<int16_t>(static_cast<int>(value));
}

/** Turns v by angle radians (counter-clockwise with y up). */
static math::float2 turn(const math::float2& v, float angle)
{
	const float c = std::cos(angle);
	const float s = std::sin(angle);
	return math::float2(v.x * c - v.y * s, v.x * s + v.y * c);
}

/** Draws the written range with every pass of the shader, after setting the given matrices to the identity. */
static void drawPasses(gr::Primitive* primitive, gr::Shader* shader, std::initializer_list<gr::Shader::ParamType> identities)
{
	if (primitive->vertexRangeEnd() <= 0)
		return;
	primitive->setShader(shader);
	const int passes = shader->begin();
	const math::float4x4 identity(1.f);
	for (gr::Shader::ParamType param : identities)
		shader->setMatrix(param, identity);
	for (int i = 0; i < passes; ++i)
	{
		shader->beginPass(i);
		primitive->render();
		shader->endPass();
	}
	shader->end();
}

void ParticleSystem::renderDX(gr::Context* context, Camera* camera)
{
	renderScreenQuads(context, camera, true);
}

void ParticleSystem::renderGLES2(gr::Context* context, Camera* camera)
{
	renderScreenQuads(context, camera, false);
}

void ParticleSystem::renderScreenQuads(gr::Context* context, Camera* camera, bool pixels)
{
	const Description& description = *m_description;
	const int capacity = description.systemMaxEmissions * description.emissionMaxParticles * 6;

	gr::VertexFormat format;
	if (pixels)
		format.addTransformedPosition(gr::VertexFormat::DF_V4_32);
	else
		format.addPosition(gr::VertexFormat::DF_V4_32);
	format.addDiffuse(gr::VertexFormat::DF_V4_8);
	format.addTextureCoordinate(gr::VertexFormat::DF_V2_32);
	if (!fits(m_primitive, format, capacity, 0))
	{
		gr::Primitive* made = pixels ?
			context->createPrimitive(gr::Primitive::PRIM_TRI, format, capacity, 0, gr::Context::USAGE_WRITEONLY) :
			context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, capacity, 0);
		m_primitive = checkMade(made, format, capacity, 0);
	}

	const gr::Rect viewport = context->viewport();
	float halfW = static_cast<float>((viewport.right() - viewport.left()) >> 1);
	float halfH = static_cast<float>((viewport.bottom() - viewport.top()) >> 1);
	const float cx = static_cast<float>((viewport.left() + viewport.right()) >> 1);
	const float cy = static_cast<float>((viewport.top() + viewport.bottom()) >> 1);
	const gr::Context::OrientationType orientation = context->orientation();
	if (!pixels && (orientation == gr::Context::ORIENTATION_90 || orientation == gr::Context::ORIENTATION_270))
		std::swap(halfW, halfH);
	const math::float4x4& projection = context->projectionTransform();
	const math::float3x4& view = camera->viewTransform();
	const float nearZ = camera->front() + s_nearBias;
	const float angle = viewAngle(description, *camera);
	const float frameSize = description.frameSize;
	// Pixels have y downward, so there the quad's top lies at -B.
	const float top = pixels ? -1.f : 1.f;

	// From normalised device coordinates to the renderer's screen space.
	auto toScreen = [&](float x, float y) {
		return pixels ? math::float2(cx + halfW * x, cy - halfH * y) : math::float2(x, y);
	};

	{
		gr::ContextObject::Lock lock(m_primitive, gr::ContextObject::LOCK_WRITE);
		int positionPitch = 0;
		int colourPitch = 0;
		int texCoordPitch = 0;
		unsigned char* positions = vertexStream(m_primitive,
			pixels ? gr::VertexFormat::DT_POSITIONT : gr::VertexFormat::DT_POSITION, &positionPitch);
		unsigned char* colours = vertexStream(m_primitive, gr::VertexFormat::DT_DIFFUSE, &colourPitch);
		unsigned char* texCoords = vertexStream(m_primitive, gr::VertexFormat::DT_TEX0, &texCoordPitch);

		int count = 0;
		for (const Emission& emission : m_emissions)
		{
			for (const Particle& particle : emission.particles)
			{
				if (count + 6 > capacity)
					break;
				const float h = particle.size * 0.5f;
				math::float3 v;
				view.transform(particle.position, &v);
				if (v.z < nearZ)
					continue;

				const math::float4 q = projection * math::float4(h, pixels ? 0.f : h, v.z, 1.f);
				if (q.w <= s_minimumW)
					continue;
				const float iw = 1.f / q.w;
				const float s = iw * q.x * halfW;
				const math::float4 r = projection * math::float4(v, 1.f);
				math::float2 c = toScreen(iw * r.x, iw * r.y);
				const float z = iw * r.z;
				math::float2 a(s, 0.f);
				math::float2 b(0.f, s);

				if (particle.elasticity == 0.f)
				{
					const float theta = angle + particle.rotation;
					if (theta != 0.f)
					{
						a = turn(a, theta);
						b = turn(b, theta);
					}
					if (!pixels)
					{
						a = math::float2(a.x / halfW, a.y / halfH);
						b = math::float2(b.x / halfW, b.y / halfH);
					}
				}
				else
				{
					// Stretched along the velocity: the parallelogram through three projected
					// corners; the fourth only has to pass the same tests.
					const math::float3 stretch = view.rotate(particle.velocity) * particle.elasticity;
					const math::float3 side = math::normalize0(math::float3(-stretch.y, stretch.x, 0.f)) * h;
					const math::float3 corners[4] = {v - stretch + side, v + stretch + side, v + stretch - side,
						v - stretch - side};
					math::float2 screen[4];
					bool visible = true;
					for (int i = 0; i < 4 && visible; ++i)
					{
						const math::float4 p = projection * math::float4(corners[i], 1.f);
						visible = corners[i].z >= nearZ && p.w > FLT_MIN;
						if (visible)
							screen[i] = toScreen(p.x / p.w, p.y / p.w);
					}
					if (!visible)
						continue;
					c = (screen[0] + screen[2]) * 0.5f;
					a = (screen[2] - screen[1]) * 0.5f;
					b = (screen[1] - screen[0]) * 0.5f;
				}

				const float frameU = description.frameOffsets[2 * particle.frame];
				const float frameV = description.frameOffsets[2 * particle.frame + 1];
				const uint32_t colour = packColour(particle);
				for (int k = 0; k < 6; ++k)
				{
					const math::float2 corner = c + a * s_cornerA[k] + b * (top * s_cornerB[k]);
					const float position[4] = {corner.x, corner.y, z, iw};
					const float texCoord[2] = {frameU + s_cornerU[k] * frameSize, frameV + s_cornerV[k] * frameSize};
					std::memcpy(positions + (count + k) * positionPitch, position, sizeof(position));
					std::memcpy(colours + (count + k) * colourPitch, &colour, sizeof(colour));
					std::memcpy(texCoords + (count + k) * texCoordPitch, texCoord, sizeof(texCoord));
				}
				count += 6;
			}
		}
		m_primitive->setVertexRangeEnd(count);
	}

	drawPasses(m_primitive, description.shader, pixels ? std::initializer_list<gr::Shader::ParamType>{} :
		std::initializer_list<gr::Shader::ParamType>{gr::Shader::PARAM_PROJTM});
}

void ParticleSystem::renderN3D(gr::Context* context, Camera* camera)
{
	const Description& description = *m_description;
	const int particles = description.systemMaxEmissions * description.emissionMaxParticles;
	const int vertexCapacity = particles * 4;
	const int indexCapacity = particles * 6;

	gr::VertexFormat format;
	format.addPosition(gr::VertexFormat::DF_V3_16);
	format.addTextureCoordinate(gr::VertexFormat::DF_V2_16);
	if (!fits(m_primitive, format, vertexCapacity, indexCapacity))
	{
		gr::Primitive* made = context->createPrimitive(gr::Primitive::PRIM_TRI, format, vertexCapacity, indexCapacity,
			gr::Context::USAGE_WRITEONLY);
		m_primitive = checkMade(made, format, vertexCapacity, indexCapacity);
	}

	const math::float3x4& view = camera->viewTransform();
	const float nearZ = camera->front() + s_nearBias;
	const float angle = viewAngle(description, *camera);
	const float frameSize = description.frameSize;

	{
		gr::ContextObject::Lock lock(m_primitive, gr::ContextObject::LOCK_WRITE);
		int positionPitch = 0;
		int texCoordPitch = 0;
		int indexPitch = 0;
		unsigned char* positions = vertexStream(m_primitive, gr::VertexFormat::DT_POSITION, &positionPitch);
		unsigned char* texCoords = vertexStream(m_primitive, gr::VertexFormat::DT_TEX0, &texCoordPitch);
		unsigned short* indexData = nullptr;
		m_primitive->getIndexDataPtr(&indexData, &indexPitch);
		if (!indexData)
			lang::throwError<gr::GraphicsException>(lang::Format("Particle primitive holds no indices"));
		unsigned char* indices = reinterpret_cast<unsigned char*>(indexData);

		int vertexCount = 0;
		int indexCount = 0;
		for (const Emission& emission : m_emissions)
		{
			for (const Particle& particle : emission.particles)
			{
				if (vertexCount + 4 > vertexCapacity)
					break;
				math::float3 v;
				view.transform(particle.position, &v);
				if (v.z < nearZ)
					continue;

				const float h = particle.size * 0.5f;
				const float theta = angle + particle.rotation;
				math::float3 x;
				math::float3 y;
				if (particle.elasticity != 0.f)
				{
					x = view.rotate(particle.velocity) * particle.elasticity;
					y = math::normalize0(math::float3(-x.y, x.x, 0.f)) * h;
				}
				else if (description.particleAlignedToUserNormal)
				{
					math::float3x3 basis = particle.basis;
					if (theta != 0.f)
						basis = math::float3x3(basis.getColumn(2), theta) * basis;
					x = view.rotate(basis.getColumn(0)) * h;
					y = view.rotate(basis.getColumn(1)) * h;
				}
				else
				{
					const float c = std::cos(theta);
					const float s = std::sin(theta);
					x = math::float3(h * c, h * s, 0.f);
					y = math::float3(-h * s, h * c, 0.f);
				}

				const math::float3 corners[4] = {v - x + y, v + x + y, v + x - y, v - x - y};
				const float frameU = description.frameOffsets[2 * particle.frame];
				const float frameV = description.frameOffsets[2 * particle.frame + 1];
				for (int k = 0; k < 4; ++k)
				{
					const int16_t position[3] = {toShort(corners[k].x), toShort(corners[k].y), toShort(corners[k].z)};
					const int16_t texCoord[2] = {toShort((frameU + s_quadU[k] * frameSize) * s_fixedOne),
						toShort((frameV + s_quadV[k] * frameSize) * s_fixedOne)};
					std::memcpy(positions + (vertexCount + k) * positionPitch, position, sizeof(position));
					std::memcpy(texCoords + (vertexCount + k) * texCoordPitch, texCoord, sizeof(texCoord));
				}
				const int base = vertexCount;
				const unsigned short quad[6] = {static_cast<unsigned short>(base), static_cast<unsigned short>(base + 2),
					static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base),
					static_cast<unsigned short>(base + 3), static_cast<unsigned short>(base + 2)};
				for (int k = 0; k < 6; ++k)
					std::memcpy(indices + (indexCount + k) * indexPitch, &quad[k], sizeof(quad[k]));
				vertexCount += 4;
				indexCount += 6;
			}
		}
		m_primitive->setIndexRangeEnd(indexCount);
		m_primitive->setVertexRangeEnd(vertexCount);
	}

	drawPasses(m_primitive, description.shader, {gr::Shader::PARAM_WORLDTM, gr::Shader::PARAM_VIEWTM});
}

} // hgr
