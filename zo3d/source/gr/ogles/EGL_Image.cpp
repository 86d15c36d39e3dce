/*
 * Draws a picture that sits at the origin of a power-of-two texture, which may be larger than the
 * picture. Both draw forms end in drawQuad, which places four corners by the context's 2-D state,
 * drops quads wholly off screen and queues the rest in the context's batcher. The image registers
 * with its context on creation; a context that goes first calls forgetContext, after which drawing
 * does nothing.
 */
#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Context.h>
#include <gr/RenderState2D.h>
#include <gr/Shader.h>
#include <io/PathName.h>
#include <lang/String.h>
#include <math/float2.h>
#include <math/float3.h>

namespace gr
{

// Copies the highest set bit of n - 1 into all lower bits and adds 1: 100 gives 99, then 127, then
// 128. The subtraction keeps 64 at 64. Zero wraps round to 0, and n must not exceed 2^30 for the
// result to fit an int.
int EGL_Image::powerOfTwo(int n)
{
	unsigned int v = static_cast<unsigned int>(n) - 1u;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	return static_cast<int>(v + 1u);
}

EGL_Image::EGL_Image(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
	Palette* palette) :
	m_context(context),
	m_width(width),
	m_height(height)
{
	m_texture = context->createTexture(powerOfTwo(width), powerOfTwo(height), mipLevels, format, palette, 0);
	// Registered so that the context can call forgetContext; the destructor takes the entry out
	// again.
	context->addImage(this);
}

EGL_Image::~EGL_Image()
{
	if (!m_context)
		return;
	// Quads already queued with this image must be drawn while its texture exists.
	if (m_context->getBatcher().getImage() == this)
		m_context->getBatcher().flush();
	m_context->removeImage(this);
}

void EGL_Image::forgetContext()
{
	m_context = nullptr;
}

void EGL_Image::draw(Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float dstWidth,
	float dstHeight)
{
	// Divided by the texture's size, not the image's: an image 100 pixels wide in a texture 128
	// wide ends at u = 0.78125.
	const float iu = 1.f / static_cast<float>(m_texture->width());
	const float iv = 1.f / static_cast<float>(m_texture->height());
	const float uLeft = static_cast<float>(srcX) * iu;
	const float uRight = static_cast<float>(srcX + srcWidth) * iu;
	const float vTop = static_cast<float>(srcY) * iv;
	const float vBottom = static_cast<float>(srcY + srcHeight) * iv;
	const math::float2 uv[4] = {math::float2(uLeft, vTop), math::float2(uRight, vTop), math::float2(uLeft, vBottom),
		math::float2(uRight, vBottom)};
	drawQuad(x, y, dstWidth, dstHeight, uv);
}

void EGL_Image::draw(Context*, float x, float y, float width, float height, const math::float2* uv)
{
	drawQuad(x, y, width, height, uv);
}

void EGL_Image::drawQuad(float x, float y, float w, float h, const math::float2* uv)
{
	// An image always draws through the context that made it, and not at all once it is gone.
	if (!m_context)
		return;
	const RenderState2D& rs = m_context->getRenderState2D();
	// Pixels to clip space: on a screen 480 wide at scale 1, x = 120 gives 120 * 2 / 480 - 1 =
	// -0.5. ky is negative because clip y points up.
	const float kx = (rs.scale.x + rs.scale.x) / static_cast<float>(m_context->width());
	const float ky = (-2.f * rs.scale.y) / static_cast<float>(m_context->height());
	const float local[4][2] = {{0.f, 0.f}, {w, 0.f}, {0.f, h}, {w, h}};
	const float ox = x + rs.translation.x;
	const float oy = y + rs.translation.y;

	math::float3 corners[4];
	// Without rotation the pivot cancels out and is skipped. This tests angle while the other
	// branch turns by the rotation matrix, so the two must be kept in step.
	if (rs.angle == 0.f)
	{
		for (int i = 0; i < 4; ++i)
			corners[i] = math::float3(kx * (ox + local[i][0]) - 1.f, ky * (oy + local[i][1]) + 1.f, 0.001f);
		// Unrotated, the left, right, top and bottom edges are known corners; a negative
		// scale mirrors which of them lies on which side.
		const float left = rs.scale.x >= 0.f ? corners[0].x : corners[1].x;
		const float right = rs.scale.x >= 0.f ? corners[1].x : corners[0].x;
		const float top = rs.scale.y >= 0.f ? corners[0].y : corners[2].y;
		const float bottom = rs.scale.y >= 0.f ? corners[2].y : corners[0].y;
		if (right < -1.f || left >= 1.f || bottom > 1.f || top <= -1.f)
			return;
	}
	else
	{
		// Each corner is turned about the pivot as a row vector. With rotation {{0, 1}, {-1, 0}}
		// and pivot (8, 8), the top left of a 16x16 quad moves to (16, 0), where its top right
		// was.
		const float px = rs.pivot.x;
		const float py = rs.pivot.y;
		const float(&r)[2][2] = rs.rotation;
		float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
		for (int i = 0; i < 4; ++i)
		{
			const float a = local[i][0] - px;
			const float b = local[i][1] - py;
			const float X = ox + px + a * r[0][0] + b * r[1][0];
			const float Y = oy + py + a * r[0][1] + b * r[1][1];
			corners[i] = math::float3(kx * X - 1.f, ky * Y + 1.f, 0.001f);
			if (i == 0 || corners[i].x < minX)
				minX = corners[i].x;
			if (i == 0 || corners[i].x > maxX)
				maxX = corners[i].x;
			if (i == 0 || corners[i].y < minY)
				minY = corners[i].y;
			if (i == 0 || corners[i].y > maxY)
				maxY = corners[i].y;
		}
		if (maxX < -1.f || maxY < -1.f || minX >= 1.f || minY >= 1.f)
			return;
	}

	// Passing this lets the destructor recognise quads of this image that are still queued.
	m_context->getBatcher().render(EGL_RenderBatcher::TYPE_IMAGE_QUADS, getShader(), corners, uv, nullptr, this, 1);
}

void EGL_Image::blt(int x, int y, const void* src, int srcPitch, int level, int width, int height,
	const SurfaceFormat& srcFormat, const void* srcPalette, const SurfaceFormat& srcPaletteFormat)
{
	m_texture->blt(x, y, src, srcPitch, level, width, height, srcFormat, srcPalette, srcPaletteFormat);
}

void EGL_Image::clear()
{
}

int EGL_Image::width() const
{
	return m_width;
}

int EGL_Image::height() const
{
	return m_height;
}

SurfaceFormat EGL_Image::format() const
{
	return m_texture->format();
}

void EGL_Image::getData(void**, int*) const
{
}

Texture* EGL_Image::getTexture() const
{
	return m_texture;
}

Shader* EGL_Image::getShader() const
{
	if (!m_context)
		return nullptr;
	const bool alpha = m_texture->format().hasAlpha();
	// A reference into the context, so the first image of either kind fills the slot and later
	// ones share that shader. Its template must have been added by then, as createShader throws
	// for an unknown name.
	lang::Ptr<Shader>& cached = alpha ? m_context->m_spriteAlphaShader : m_context->m_spriteShader;
	if (!cached)
	{
		const io::PathName path(m_context->shaderPath(), lang::String(alpha ? "sprite-alpha" : "sprite"));
		cached = m_context->createShader(path.toString(), 0);
	}
	return cached;
}

} // gr
