#include <gr/ogles/EGL_Context.h>
#include <gr/Image.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <io/PathName.h>
#include <math/float2.h>
#include <math/float3.h>
#include <cmath>

// The 2-D face of the context. Shapes become clip-space vertices here, are dropped when
// wholly off screen, and go to the batcher; nothing in this unit calls GL. The operations
// that this back end does not implement stay empty by design. setClipRect lives with the
// viewport in EGL_Context.cpp, since clear needs it.

namespace gr
{

namespace
{

/** A point in screen pixels, or an offset from the pivot, in double: see Placement. */
struct Point2D
{
	double x;
	double y;
};

/**
 * Places shape corners by the 2-D state; corners are offsets from the pivot. It works
 * in double: a shape's position and size may each be near the end of the int range,
 * and in float their sum would lose the pixels that are on the screen.
 */
class Placement
{
public:
	Placement(const RenderState2D& state, int screenWidth, int screenHeight, int x, int y) :
		m_state(state),
		m_originX(static_cast<double>(x) + state.translation.x + state.pivot.x),
		m_originY(static_cast<double>(y) + state.translation.y + state.pivot.y),
		m_kx(2.0 * state.scale.x / screenWidth),
		m_ky(2.0 * state.scale.y / screenHeight)
	{
	}

	/** The corner in screen pixels before the scale. */
	Point2D screen(const Point2D& offset) const
	{
		const float(&r)[2][2] = m_state.rotation;
		return Point2D{m_originX + r[0][0] * offset.x + r[1][0] * offset.y,
			m_originY + r[0][1] * offset.x + r[1][1] * offset.y};
	}

	math::float3 clip(const Point2D& p) const
	{
		return math::float3(static_cast<float>(p.x * m_kx - 1.0), static_cast<float>(1.0 - p.y * m_ky), 0.001f);
	}

private:
	const RenderState2D& m_state;
	double m_originX;
	double m_originY;
	double m_kx;
	double m_ky;
};

/** The four corner offsets of a w x h rectangle from the pivot: TL, TR, BL, BR. */
void rectangleOffsets(const RenderState2D& state, int w, int h, Point2D* offsets)
{
	const double px = state.pivot.x;
	const double py = state.pivot.y;
	offsets[0] = Point2D{-px, -py};
	offsets[1] = Point2D{w - px, -py};
	offsets[2] = Point2D{-px, h - py};
	offsets[3] = Point2D{w - px, h - py};
}

/** True when the shape lies wholly outside the clip-space square. */
bool offScreen(const math::float3* positions, int count)
{
	float minX = positions[0].x, maxX = positions[0].x, minY = positions[0].y, maxY = positions[0].y;
	for (int i = 1; i < count; ++i)
	{
		minX = std::fmin(minX, positions[i].x);
		maxX = std::fmax(maxX, positions[i].x);
		minY = std::fmin(minY, positions[i].y);
		maxY = std::fmax(maxY, positions[i].y);
	}
	return maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f;
}

// Clip space reaches from -1 to 1 across the screen; a line is cut to this many
// screens about it, since drivers draw nothing or garbage for an end millions of
// screens away.
const double GUARD_BAND = 8.0;

/**
 * Cuts the line from a to b to the guard band (Liang-Barsky, in double so that a far
 * end costs the near one no precision); false when no part of it lies in the band.
 */
bool cutToGuardBand(math::float3& a, math::float3& b)
{
	const double start[2] = {a.x, a.y};
	const double delta[2] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y};
	double t0 = 0.0;
	double t1 = 1.0;
	for (int axis = 0; axis < 2; ++axis)
	{
		// The two sides of the band across this axis: p t <= q on each.
		const double p[2] = {-delta[axis], delta[axis]};
		const double q[2] = {start[axis] + GUARD_BAND, GUARD_BAND - start[axis]};
		for (int side = 0; side < 2; ++side)
		{
			if (p[side] == 0.0)
			{
				if (q[side] < 0.0)
					return false;
				continue;
			}
			const double t = q[side] / p[side];
			if (p[side] < 0.0)
				t0 = t > t0 ? t : t0;
			else
				t1 = t < t1 ? t : t1;
		}
	}
	if (t0 > t1)
		return false;
	a.x = static_cast<float>(start[0] + t0 * delta[0]);
	a.y = static_cast<float>(start[1] + t0 * delta[1]);
	b.x = static_cast<float>(start[0] + t1 * delta[0]);
	b.y = static_cast<float>(start[1] + t1 * delta[1]);
	return true;
}

/** A packed colour as vertex colour components 0 to 255; returns the alpha in 0 to 1. */
float vertexColour(unsigned colour, math::float4* out)
{
	float rgba[4];
	EGL_Context::getColorF(colour, rgba);
	*out = math::float4(rgba[0] * 255.f, rgba[1] * 255.f, rgba[2] * 255.f, rgba[3] * 255.f);
	return rgba[3];
}

} // namespace

Shader* EGL_Context::plainShader(float alpha)
{
	const bool blended = alpha != 1.f || m_renderState2D.alphaFactor != 1.f;
	lang::Ptr<Shader>& shader = blended ? m_alphaPlainShader : m_plainShader;
	if (!shader)
	{
		const io::PathName path(shaderPath(), lang::String(blended ? "sprite-alphaplain" : "sprite-plain"));
		shader = createShader(path.toString(), 0);
	}
	return shader;
}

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

void EGL_Context::drawLine2D(unsigned colour, int x0, int y0, int x1, int y1, int width)
{
	// The ends may lie the whole int range apart: the difference is taken in double.
	const double dx = static_cast<double>(x1) - x0;
	const double dy = static_cast<double>(y1) - y0;
	if (dx == 0.0 && dy == 0.0)
		return;
	const RenderState2D& state = m_renderState2D;
	const Placement place(state, this->width(), this->height(), x0, y0);
	math::float3 positions[2] = {place.clip(place.screen(Point2D{-state.pivot.x, -state.pivot.y})),
		place.clip(place.screen(Point2D{dx - state.pivot.x, dy - state.pivot.y}))};
	if (offScreen(positions, 2) || !cutToGuardBand(positions[0], positions[1]))
		return;

	math::float4 colours[2];
	const float alpha = vertexColour(colour, &colours[0]);
	colours[1] = colours[0];

	// A horizontal line thickens with the vertical scale, a vertical one with the horizontal.
	const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
	const float nx = static_cast<float>(dx / length);
	const float ny = static_cast<float>(dy / length);
	const float scaledWidth = nx * nx * state.scale.y * static_cast<float>(width) +
		ny * ny * state.scale.x * static_cast<float>(width);
	// Truncated toward zero and at least 1; the cap keeps a wild scale from overflowing the int.
	const float capped = std::fmin(scaledWidth, 65536.f);
	const int lineWidth = capped >= 1.f ? static_cast<int>(capped) : 1;

	m_batcher.render(EGL_RenderBatcher::TYPE_LINES, plainShader(alpha), positions, nullptr, colours, nullptr,
		lineWidth);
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

void EGL_Context::fillRect2D(unsigned colour, int x, int y, int width, int height)
{
	const RenderState2D& state = m_renderState2D;
	const Placement place(state, this->width(), this->height(), x, y);
	Point2D offsets[4];
	rectangleOffsets(state, width, height, offsets);
	math::float3 positions[4];
	for (int i = 0; i < 4; ++i)
		positions[i] = place.clip(place.screen(offsets[i]));
	if (offScreen(positions, 4))
		return;

	math::float4 colours[4];
	const float alpha = vertexColour(colour, &colours[0]);
	colours[1] = colours[2] = colours[3] = colours[0];
	m_batcher.render(EGL_RenderBatcher::TYPE_QUADS, plainShader(alpha), positions, nullptr, colours, nullptr, 1);
}

void EGL_Context::fillCircle2D(unsigned, int, int, int)
{
}

void EGL_Context::texturizeTriangle2D(Image*, const math::float4&, int, int, int, int, int, int)
{
}

void EGL_Context::texturizeRect2D(Image* image, const math::float4& uv, int x, int y, int width, int height)
{
	Texture* texture = image ? image->getTexture() : nullptr;
	// Without a texture or with a zero repeat length there is no pattern to tile.
	if (!texture || uv.x == 0.f || uv.y == 0.f || image->width() == 0 || image->height() == 0)
		return;
	const RenderState2D& state = m_renderState2D;
	const Placement place(state, this->width(), this->height(), x, y);
	Point2D offsets[4];
	rectangleOffsets(state, width, height, offsets);
	Point2D screen[4];
	math::float3 positions[4];
	for (int i = 0; i < 4; ++i)
	{
		screen[i] = place.screen(offsets[i]);
		positions[i] = place.clip(screen[i]);
	}
	if (offScreen(positions, 4))
		return;

	// One copy of the image spans uv.x by uv.y screen pixels; the image may fill only part of its texture.
	const float su = 1.f / (uv.x * static_cast<float>(image->width()) / static_cast<float>(texture->width()));
	const float sv = 1.f / (uv.y * static_cast<float>(image->height()) / static_cast<float>(texture->height()));
	math::float2 texCoords[4];
	for (int i = 0; i < 4; ++i)
		texCoords[i] = math::float2(static_cast<float>(su * (screen[i].x + uv.z)), static_cast<float>(sv * (screen[i].y + uv.w)));
	m_batcher.render(EGL_RenderBatcher::TYPE_IMAGE_QUADS, image->getShader(), positions, texCoords, nullptr, image, 1);
}

void EGL_Context::texturizeCircle2D(Image*, const math::float4&, int, int, int)
{
}

} // gr
