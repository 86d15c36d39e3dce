/*
 * Preloaded into the game program by its tests: the program's own calls of
 * getrandom fail as a sandbox that refuses the call makes them fail. The C
 * library's own uses of the system call (its arc4random, which Mesa's
 * configuration parser calls before the game starts) are left alone: without
 * any random source at all they end the process before the game could say a
 * word.
 */
#include <errno.h>
#include <sys/types.h>

ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
	(void)buffer;
	(void)length;
	(void)flags;
	errno = EPERM;
	return -1;
}
