#ifndef ZO_TESTS_GAME_FAILINGCALLS_H
#define ZO_TESTS_GAME_FAILINGCALLS_H

#include <errno.h>
#include <sys/types.h>

namespace gametest
{

// Stand-ins for the system's calls that the game is handed, failing as the system fails
// them: -1, with error in errno. &pathsFail<EPERM> is a link or a rename refused.

/** A call on two paths: a link or a rename. */
template <int error>
int pathsFail(const char*, const char*)
{
	errno = error;
	return -1;
}

/** A call on one path: an unlink. */
template <int error>
int pathFails(const char*)
{
	errno = error;
	return -1;
}

/** A change of an open file's mode. */
template <int error>
int modeFails(int, mode_t)
{
	errno = error;
	return -1;
}

} // namespace gametest

#endif
