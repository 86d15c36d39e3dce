#ifndef IO_OUTPUTSTREAM_H
#define IO_OUTPUTSTREAM_H

#include <lang/Object.h>
#include <lang/String.h>

namespace io
{

/** Abstract byte sink. */
class OutputStream : public lang::Object
{
public:
	/** Writes count bytes. Throws io::IOException on failure. */
	virtual void write(const void* data, int count) = 0;

	/** Short text naming the stream, used in messages. */
	virtual lang::String toString() const = 0;
};

} // io

#endif // IO_OUTPUTSTREAM_H
