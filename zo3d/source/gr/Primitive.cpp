/*
 * Registers the object under the primitive class id; the three setters accept a value and ignore
 * it.
 */
#include <gr/Primitive.h>

namespace gr
{

Primitive::Primitive() : ContextObject(CLASSID_PRIMITIVE)
{
}

Primitive::~Primitive()
{
}

void Primitive::setPerspectiveCorrection(int)
{
}

void Primitive::setOpacity(int)
{
}

void Primitive::setWireframeColor(int)
{
}

} // gr
