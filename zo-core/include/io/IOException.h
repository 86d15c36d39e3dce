#ifndef IO_IOEXCEPTION_H
#define IO_IOEXCEPTION_H

#include <lang/Exception.h>

namespace io
{

/** Stream, file, path and data-reader failures. */
class IOException : public lang::Exception
{
public:
	IOException() {}
	IOException(const lang::Format& msg) : lang::Exception(msg) {}
};

} // io

#endif
