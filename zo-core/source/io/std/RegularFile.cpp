#include <io/RegularFile.h>
#include <io/FileNotFoundException.h>
#include <lang/Format.h>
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

void throwOpenFailure(const lang::String& name, int error)
{
	// Long names are cut to their tail, which names the file best.
	const lang::String shown = name.length() <= 128 ? name : lang::String("... ") + name.substring(name.length() - 124);
	const lang::Format message("Failed to open {0}", shown);
	if (error == ENOENT)
		lang::throwError<FileNotFoundException>(message);
	lang::throwError<IOException>(message);
}

} // io
