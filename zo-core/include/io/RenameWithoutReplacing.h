#ifndef IO_RENAMEWITHOUTREPLACING_H
#define IO_RENAMEWITHOUTREPLACING_H

#include <stdio.h>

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

/**
 * The same for a file system that can neither rename that way nor link (FAT,
 * directly or through FUSE): a placeholder is made at to, which fails with EEXIST
 * when a file is there, and the file is renamed onto it with rename, which then
 * replaces nothing but the placeholder. A reader in between finds an empty file.
 * 0, or -1 with errno set; a failed rename takes the placeholder away again.
 */
int renameOntoPlaceholder(const char* from, const char* to, int (*rename)(const char* from, const char* to) = &::rename);

} // io

#endif // IO_RENAMEWITHOUTREPLACING_H
