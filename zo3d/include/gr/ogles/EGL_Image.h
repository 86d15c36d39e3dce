#ifndef GR_OGLES_EGL_IMAGE_H
#define GR_OGLES_EGL_IMAGE_H

#include <gr/Image.h>
#include <gr/Texture.h>
#include <lang/Ptr.h>

namespace gr
{

class EGL_Context;
class Palette;

/**
 * A 2-D picture of any size kept in a texture whose sides are enlarged to powers of two,
 * drawn as textured quads through the context's 2-D batcher.
 */
class EGL_Image : public Image
{
public:
	EGL_Image(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette);
	~EGL_Image() override;

	void draw(Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
		float dstWidth, float dstHeight) override;
	void draw(Context* context, float x, float y, float width, float height, const math::float2* uv) override;

	void blt(int x, int y, const void* src, int srcPitch, int level, int width, int height,
		const SurfaceFormat& srcFormat, const void* srcPalette, const SurfaceFormat& srcPaletteFormat) override;

	void clear() override;
	int width() const override;
	int height() const override;
	SurfaceFormat format() const override;
	void getData(void** data, int* pitch) const override;
	Texture* getTexture() const override;
	Shader* getShader() const override;

	/** Called by a context that goes away first: the image no longer draws or reports its end. */
	void forgetContext();

	/** The smallest power of two not below n (1 for 1, 0 for 0). */
	static int powerOfTwo(int n);

private:
	EGL_Context* m_context;
	lang::Ptr<Texture> m_texture;
	int m_width;
	int m_height;

	/** Places the quad by the context's 2-D state, drops it when off screen, and queues it. */
	void drawQuad(float x, float y, float width, float height, const math::float2* uv);

	EGL_Image(const EGL_Image&) = delete;
	EGL_Image& operator=(const EGL_Image&) = delete;
};

} // gr

#endif
