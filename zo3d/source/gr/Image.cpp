/*
 * Tags images with CLASSID_IMAGE; the default texture and shader are null.
 */
#include <gr/Image.h>

namespace gr
{

Image::Image() : ContextObject(CLASSID_IMAGE)
{
}

Image::~Image()
{
}

Texture* Image::getTexture() const
{
	return nullptr;
}

Shader* Image::getShader() const
{
	return nullptr;
}

} // gr
