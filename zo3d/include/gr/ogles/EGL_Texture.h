#ifndef GR_OGLES_EGL_TEXTURE_H
#define GR_OGLES_EGL_TEXTURE_H

#include <gr/Texture.h>
#include <lang/String.h>

namespace gr
{

class EGL_Context;
class Palette;

/**
 * One GL_TEXTURE_2D object, optionally the colour attachment of a framebuffer with a
 * 16-bit depth renderbuffer so that the context can render into it. Made only by the
 * context's createTexture, which first maps the format to one GL takes.
 */
class EGL_Texture : public Texture
{
public:
	enum Flags
	{
		/** Creates a framebuffer around the texture. */
		FLAG_RENDERTARGET = 8,
	};

	/** mipLevels counts the levels below level 0. The palette is not used: paletted pixels arrive converted. */
	EGL_Texture(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette, int flags);
	~EGL_Texture() override;

	/** Creates the GL objects, releasing any held before. */
	void allocate(EGL_Context* context, int width, int height, int mipLevels, const SurfaceFormat& format,
		Palette* palette, int flags);
	void deallocate();

	int width() const override;
	int height() const override;
	SurfaceFormat format() const override;

	/** Levels the texture was made with, level 0 included; blt takes levels 0 to levelCount()-1. */
	int levelCount() const { return m_levels; }

	/**
	 * Uploads one rectangle of one level. Pixels in another format than the texture's are
	 * converted to it first (palettes, DXT and ETC1 included); a compressed texture takes
	 * only its own format, one whole level per call.
	 */
	void blt(int x, int y, const void* src, int srcPitch, int level, int width, int height,
		const SurfaceFormat& srcFormat, const void* srcPalette, const SurfaceFormat& srcPaletteFormat) override;

	void clear() override;
	Rect rect() const override;
	void getData(void** data, int* pitch) const override;
	const lang::String& getName() const override;
	void setName(const lang::String& name) override;

	unsigned int textureName() const { return m_textureName; }
	unsigned int framebufferName() const { return m_framebuffer; }
	unsigned int depthRenderbufferName() const { return m_depthRenderbuffer; }

	/** Called by a context that goes away first: the texture no longer tells it of its end. */
	void forgetContext();

	/**
	 * GL format and type of a surface format; false for formats GL ES 1.1 cannot take.
	 * Compressed formats answer their internal format and type 0.
	 */
	static bool getGLFormat(const SurfaceFormat& format, unsigned int* glFormat, unsigned int* glType);

private:
	unsigned int m_textureName;
	unsigned int m_framebuffer;
	unsigned int m_depthRenderbuffer;
	int m_width;
	int m_height;
	int m_levels;
	SurfaceFormat m_format;
	lang::String m_name;
	EGL_Context* m_context;

	void createRenderTarget();
	void uploadLevel(int x, int y, const void* pixels, int level, int width, int height);

	EGL_Texture(const EGL_Texture&) = delete;
	EGL_Texture& operator=(const EGL_Texture&) = delete;
};

} // gr

#endif
