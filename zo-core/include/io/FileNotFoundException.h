#ifndef IO_FILENOTFOUNDEXCEPTION_H
#define IO_FILENOTFOUNDEXCEPTION_H

#include <io/IOException.h>

namespace io
{

/**
 * A file that cannot be opened or created. The input streams throw it only
 * for a file that does not exist, never for one that exists but cannot be read.
 */
class FileNotFoundException : public IOException
{
public:
	FileNotFoundException() {}
	FileNotFoundException(const lang::Format& msg) : IOException(msg) {}
};

} // io

#endif
