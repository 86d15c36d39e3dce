#ifndef ZO_TESTS_GAME_THROWINGCALLS_H
#define ZO_TESTS_GAME_THROWINGCALLS_H

#include <new>
#include <stdexcept>

namespace gametest
{

/**
 * Stand-ins for the file system's calls of KeepAside (two paths in, a result
 * out) that fail the way nothing but a bug or an exhausted machine does: with
 * an exception, of the standard library's kinds or of none.
 */
inline int throwBadAlloc(const char*, const char*)
{
	throw std::bad_alloc();
}

inline int throwRuntimeError(const char*, const char*)
{
	throw std::runtime_error("no room for the name");
}

inline int throwNumber(const char*, const char*)
{
	throw 7;
}

} // namespace gametest

#endif
