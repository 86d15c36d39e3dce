#ifndef TESTS_AUDIO_SUPPORT_THREADCOUNT_H
#define TESTS_AUDIO_SUPPORT_THREADCOUNT_H

#include <dirent.h>
#include <unistd.h>

namespace audiotest
{

/** Threads of this process, as the kernel lists them. */
inline int threadCount()
{
	int n = 0;
	if (DIR* d = opendir("/proc/self/task"))
	{
		while (dirent* e = readdir(d))
			if (e->d_name[0] != '.')
				++n;
		closedir(d);
	}
	return n;
}

/**
 * The thread count once it has settled at expected, or what it is after a
 * second. A joined thread can stay listed for a moment after its join returns,
 * while the kernel finishes taking it down; a leaked one never goes.
 */
inline int settledThreadCount(int expected)
{
	int n = threadCount();
	for (int i = 0; i < 100 && n != expected; ++i)
	{
		usleep(10000);
		n = threadCount();
	}
	return n;
}

} // audiotest

#endif
