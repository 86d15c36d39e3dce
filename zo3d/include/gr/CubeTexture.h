#ifndef GR_CUBETEXTURE_H
#define GR_CUBETEXTURE_H

#include <gr/BaseTexture.h>

namespace gr
{

/**
 * Texture of six square faces, as made by Context::createCubeTexture. The GL ES
 * back end cannot make one; the type exists so that caches can hold references.
 */
class CubeTexture : public BaseTexture
{
protected:
	explicit CubeTexture(ClassId classId) : BaseTexture(classId) {}
};

} // gr

#endif
