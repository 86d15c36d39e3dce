#ifndef GR_TEXTURE_H
#define GR_TEXTURE_H

#include <gr/BaseTexture.h>
#include <gr/Rect.h>

namespace lang
{
class String;
}

namespace gr
{

/** Abstract 2-D texture with mip levels. */
class Texture : public BaseTexture
{
public:
	Texture();
	~Texture() override;

	int width() const override = 0;
	int height() const override = 0;
	SurfaceFormat format() const override = 0;

	/**
	 * Writes a block of pixels given in srcFormat into mip level `level` at (x, y).
	 * srcPalette (in srcPaletteFormat) is used for paletted sources.
	 */
	virtual void blt(int x, int y, const void* src, int srcPitch, int level, int width, int height,
		const SurfaceFormat& srcFormat, const void* srcPalette, const SurfaceFormat& srcPaletteFormat) = 0;

	virtual void clear() = 0;

	/** The texture's own rectangle, width() by height() at the origin. */
	virtual Rect rect() const = 0;

	virtual void getData(void** data, int* pitch) const = 0;

	virtual const lang::String& getName() const = 0;
	virtual void setName(const lang::String& name) = 0;
};

} // gr

#endif
