#ifndef PRINTFAILURE_H
#define PRINTFAILURE_H

#include <exception>

/**
 * Prints the debug line "what: text", where text is the failure's message (a
 * lang::Throwable's, a std::exception's what()) or "unknown exception". Never
 * throws: the text may need memory that is not there, and whoever reports the
 * failure must go on all the same, so a line that cannot be made is left out.
 */
void printFailure(const char* what, const std::exception_ptr& failure) noexcept;

#endif
