#ifndef IO_RENAMEWITHOUTREPLACING_H
#define IO_RENAMEWITHOUTREPLACING_H

namespace io
{

/**
 * rename(2) that fails with EEXIST instead of replacing a file at to: 0, or -1
 * with errno set.
 */
int renameWithoutReplacing(const char* from, const char* to);

/**
 * Whether error, the errno of renameWithoutReplacing, says the file system
 * cannot rename that way at all (rather than that this rename failed).
 */
bool isRenameWithoutReplacingUnsupported(int error);

} // io

#endif // IO_RENAMEWITHOUTREPLACING_H
