#ifndef IO_REGULARFILE_H
#define IO_REGULARFILE_H

#include <stdio.h>

namespace io
{

/**
 * Opens a file for reading in binary mode, or returns null (errno set) when
 * it cannot be opened or is no regular file. A FIFO, a device or a socket in
 * a file's place is refused without waiting on it: opening one with fopen
 * would block until a writer appears, which may be never. extraFlags are
 * more open(2) flags, such as O_NOFOLLOW.
 */
FILE* openRegularFile(const char* path, int extraFlags = 0);

} // io

#endif // IO_REGULARFILE_H
