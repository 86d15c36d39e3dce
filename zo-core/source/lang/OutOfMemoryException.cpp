#include <lang/OutOfMemoryException.h>

namespace lang
{

void throw_OutOfMemoryException()
{
	// The empty message is not formatted and allocates nothing.
	throwError(OutOfMemoryException());
}

} // lang
