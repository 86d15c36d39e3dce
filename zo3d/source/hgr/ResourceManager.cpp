/*
 * Defines the manager's destructor out of line, with an empty body.
 */
#include <hgr/ResourceManager.h>

namespace hgr
{

ResourceManager::~ResourceManager()
{
}

} // hgr
