#ifndef GR_IMAGE_H
#define GR_IMAGE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace math
{
struct float2;
}

namespace gr
{

class Context;
class Texture;
class Shader;

/** Abstract 2-D image: a rectangle of pixels drawn as screen-aligned quads. */
class Image : public ContextObject
{
public:
	Image();
	~Image() override;

	/** Draws the source rectangle at (x, y) scaled to dstWidth by dstHeight. */
	virtual void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
		float dstWidth, float dstHeight) = 0;

	/** Draws the whole image at (x, y) with the given size and four explicit texture coordinates. */
	virtual void draw(Context* context, float x, float y, float width, float height, const math::float2* uv) = 0;

	/** As Texture::blt. */
	virtual void blt(int x, int y, const void* src, int srcPitch, int level, int width, int height,
		const SurfaceFormat& srcFormat, const void* srcPalette, const SurfaceFormat& srcPaletteFormat) = 0;

	virtual void clear() = 0;
	virtual int width() const = 0;
	virtual int height() const = 0;
	virtual SurfaceFormat format() const = 0;
	virtual void getData(void** data, int* pitch) const = 0;

	/** The texture that holds the pixels; null in the base. */
	virtual Texture* getTexture() const;

	/** The shader the image is drawn with; null in the base. */
	virtual Shader* getShader() const;
};

} // gr

#endif
