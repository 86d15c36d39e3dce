#ifndef TESTSUPPORT_FIFO_H
#define TESTSUPPORT_FIFO_H

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{

/** Makes a FIFO at path; false when the system refuses. */
inline bool makeFifo(const std::string& path)
{
	return mkfifo(path.c_str(), 0600) == 0;
}

/**
 * Runs f on a thread of its own and reports whether it returned within the
 * given (generous) time without anyone writing to the FIFO at path. When it
 * did not, the FIFO is opened for writing and closed until f returns, which
 * releases a reader blocked in open or read, so a failing test ends rather
 * than hangs. An exception of f reaches the caller.
 */
inline bool returnsWithoutAWriter(const std::string& fifo, const std::function<void()>& f, int seconds = 20)
{
	std::future<void> done = std::async(std::launch::async, f);
	const bool inTime = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
	while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
	{
		const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
		if (fd >= 0)
			close(fd);
	}
	done.get();
	return inTime;
}

} // testsupport

#endif
