/*
 * Registers the object under the texture class id; neither constructor nor destructor does more.
 */
#include <gr/Texture.h>

namespace gr
{

Texture::Texture() : BaseTexture(CLASSID_TEXTURE)
{
}

Texture::~Texture()
{
}

} // gr
