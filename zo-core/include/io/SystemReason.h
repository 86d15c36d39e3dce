#ifndef IO_SYSTEMREASON_H
#define IO_SYSTEMREASON_H

#include <lang/String.h>

namespace io
{

/**
 * The system's own words for an errno value ("Permission denied", "Read-only
 * file system"), for the end of a message that names what failed.
 */
lang::String systemReason(int error);

} // io

#endif // IO_SYSTEMREASON_H
