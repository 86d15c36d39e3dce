/*
 * Renames a file so that an existing target makes the call fail, either in one system call or by
 * claiming the target name with an empty file first and renaming over it.
 */
#include <io/RenameWithoutReplacing.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io
{

int renameWithoutReplacing(const char* from, const char* to)
{
	return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

bool isRenameWithoutReplacingUnsupported(int error)
{
	return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

int renameOntoPlaceholder(const char* from, const char* to, int (*rename)(const char* from, const char* to))
{
	// Made with O_EXCL, the placeholder is this call's alone.
	const int fd = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
	if (fd < 0)
		return -1;
	close(fd);
	if (rename(from, to) != 0)
	{
		// unlink may change errno, and the caller needs the reason of the failed rename.
		const int error = errno;
		unlink(to);
		errno = error;
		return -1;
	}
	return 0;
}

} // io
