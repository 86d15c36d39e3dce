#ifndef LANG_OUTOFMEMORYEXCEPTION_H
#define LANG_OUTOFMEMORYEXCEPTION_H

#include <lang/Exception.h>

namespace lang
{

/** An allocation returned null. Carries an empty message. */
class OutOfMemoryException : public Exception
{
public:
	OutOfMemoryException() {}
	OutOfMemoryException(const Format& msg) : Exception(msg) {}
};

/**
 * Throws OutOfMemoryException without formatting or allocating a message,
 * so it is safe to call when memory has run out.
 */
[[noreturn]] void throw_OutOfMemoryException();

} // lang

#endif
