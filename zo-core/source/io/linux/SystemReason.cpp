#include <io/SystemReason.h>
#include <string.h>

namespace io
{

lang::String systemReason(int error)
{
	// The GNU strerror_r: the text may be a constant of the library's rather than the buffer.
	char text[256];
	return strerror_r(error, text, sizeof(text));
}

} // io
