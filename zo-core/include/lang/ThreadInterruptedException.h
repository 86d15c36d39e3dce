#ifndef LANG_THREADINTERRUPTEDEXCEPTION_H
#define LANG_THREADINTERRUPTEDEXCEPTION_H

#include <lang/Exception.h>

namespace lang
{

/**
 * A thread's wait was interrupted. Declared for code that catches it; threads here
 * cannot be interrupted, so nothing throws it.
 */
class ThreadInterruptedException : public Exception
{
public:
	ThreadInterruptedException() {}
	ThreadInterruptedException(const Format& msg) : Exception(msg) {}
};

} // lang

#endif
