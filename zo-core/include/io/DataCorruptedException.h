#ifndef IO_DATACORRUPTEDEXCEPTION_H
#define IO_DATACORRUPTEDEXCEPTION_H

#include <io/IOException.h>

namespace io
{

/** Malformed data in a file or a reply. */
class DataCorruptedException : public IOException
{
public:
	DataCorruptedException() {}
	DataCorruptedException(const lang::Format& msg) : IOException(msg) {}
};

} // io

#endif
