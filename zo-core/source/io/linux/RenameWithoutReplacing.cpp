#include <io/RenameWithoutReplacing.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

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

} // io
