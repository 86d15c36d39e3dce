#ifndef IO_REGULARFILE_H
#define IO_REGULARFILE_H

#include <lang/String.h>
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

/**
 * Throws "Failed to open {0}" for a file that could not be opened for reading,
 * with a name over 128 bytes cut to "... " and its last 124 bytes. error is
 * the errno of the failure: ENOENT, a file that does not exist, gives
 * io::FileNotFoundException, so that a caller can start afresh then and only
 * then; anything else (no permission, a folder in the file's place, an I/O
 * error) gives io::IOException.
 */
[[noreturn]] void throwOpenFailure(const lang::String& name, int error);

} // io

#endif // IO_REGULARFILE_H
