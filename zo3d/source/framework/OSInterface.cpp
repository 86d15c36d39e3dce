/*
 * Gives OSInterface its destructor, whose body has nothing to release.
 */
#include <framework/OSInterface.h>

namespace framework
{

OSInterface::~OSInterface()
{
}

} // framework
