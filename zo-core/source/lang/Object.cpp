/*
 * Defines Object's destructor out of line, with an empty body.
 */
#include <lang/Object.h>

namespace lang
{

Object::~Object()
{
}

} // lang
