#include <io/RegularFile.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io
{

FILE* openRegularFile(const char* path, int extraFlags)
{
	// Without O_NONBLOCK the open itself waits for a FIFO's writer.
	const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
	if (fd < 0)
		return nullptr;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
	{
		close(fd);
		errno = EINVAL;
		return nullptr;
	}
	const int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
	{
		close(fd);
		return nullptr;
	}
	FILE* file = fdopen(fd, "rb");
	if (!file)
		close(fd);
	return file;
}

} // io
