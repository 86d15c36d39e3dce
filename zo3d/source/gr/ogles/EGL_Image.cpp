#include <gr/ogles/EGL_Image.h>
#include <gr/ogles/EGL_Context.h>

// Quad drawing (the two draw operations) and the sprite shader choice come with the 2-D
// batcher; this unit holds what the context needs to create and fill images.

namespace gr
{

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
}

EGL_Image::~EGL_Image()
{
	if (m_context && m_context->getBatcher().getImage() == this)
		m_context->getBatcher().flush();
}

void EGL_Image::draw(Context*, float, float, int, int, int, int, float, float)
{
}

void EGL_Image::draw(Context*, float, float, float, float, const math::float2*)
{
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
	return nullptr;
}

} // gr
