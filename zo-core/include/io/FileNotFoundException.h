#ifndef IO_FILENOTFOUNDEXCEPTION_H
#define IO_FILENOTFOUNDEXCEPTION_H

#include <io/IOException.h>

namespace io
{

/** A file that cannot be opened or created. */
class FileNotFoundException : public IOException
{
public:
	FileNotFoundException() {}
	FileNotFoundException(const lang::Format& msg) : IOException(msg) {}
};

} // io

#endif
