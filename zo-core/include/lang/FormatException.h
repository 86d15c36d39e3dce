#ifndef LANG_FORMATEXCEPTION_H
#define LANG_FORMATEXCEPTION_H

#include <lang/Exception.h>

namespace lang
{

/** A malformed message pattern or an unparsable number. */
class FormatException : public Exception
{
public:
	FormatException() {}
	FormatException(const Format& msg) : Exception(msg) {}
};

} // lang

#endif
