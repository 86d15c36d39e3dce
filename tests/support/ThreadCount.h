#ifndef TESTSUPPORT_THREADCOUNT_H
#define TESTSUPPORT_THREADCOUNT_H

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testsupport
{

/**
 * The threads of this process that are alive, as the kernel lists them. A
 * thread that has begun to exit is left out: a joined thread can stay listed
 * for a moment after its join returns, while the kernel takes it down, but it
 * was marked exiting before the join could return, so a count taken right
 * after a join is already exact.
 */
inline int liveThreadCount()
{
	// The kernel's flag of a task in its exit path (PF_EXITING).
	const unsigned long exiting = 0x4;
	int n = 0;
	if (DIR* d = opendir("/proc/self/task"))
	{
		while (dirent* e = readdir(d))
		{
			if (e->d_name[0] == '.')
				continue;
			std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
			const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			// The name in parentheses may hold spaces; the fields after it are plain.
			// After ") " come state, ppid, pgrp, session, tty_nr, tpgid and then flags.
			const size_t close = stat.rfind(')');
			if (close == std::string::npos)
				continue; // gone between the listing and the read
			std::istringstream fields(stat.substr(close + 1));
			std::string skipped;
			for (int i = 0; i < 6; ++i)
				fields >> skipped;
			unsigned long flags = 0;
			if (fields >> flags && !(flags & exiting))
				++n;
		}
		closedir(d);
	}
	return n;
}

} // testsupport

#endif
