/*
 * Hands the class id to ContextObject and adds no behaviour itself.
 */
#include <gr/BaseTexture.h>

namespace gr
{

BaseTexture::BaseTexture(ClassId classId) : ContextObject(classId)
{
}

BaseTexture::~BaseTexture()
{
}

} // gr
