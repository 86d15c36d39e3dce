/*
 * Lets shaders take flat and cube textures through one type that answers size and pixel format.
 */
#ifndef GR_BASETEXTURE_H
#define GR_BASETEXTURE_H

#include <gr/ContextObject.h>
#include <gr/SurfaceFormat.h>

namespace gr
{

/** Common base of the texture kinds. */
class BaseTexture : public ContextObject
{
public:
	// Derived classes supply the kind code; ClassId has no separate one for cubes.
	explicit BaseTexture(ClassId classId);
	~BaseTexture() override;

	virtual int width() const = 0;
	virtual int height() const = 0;
	virtual SurfaceFormat format() const = 0;
};

} // gr

#endif
