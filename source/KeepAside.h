#ifndef KEEPASIDE_H
#define KEEPASIDE_H

#include <lang/String.h>

/**
 * Moves a documents-folder file that cannot be read out of the way, so that
 * the next save does not destroy what may still be recovered: "name.damaged",
 * or "name.damaged-2" up to "name.damaged-99" when that exists, and past those
 * a fresh "name.damaged-" followed by six letters and digits. Never replaces
 * a file, and works on file systems without hard links. Returns false when
 * the file is still where it was.
 */
bool keepAside(const lang::String& fileName);

/** keepAside of a file given by its full path. */
bool keepAsidePath(const lang::String& path);

/**
 * The calls keepAside moves files with. A test puts in calls that fail as
 * they do on a file system without hard links (or where nothing can be
 * moved); everything else leaves them alone.
 */
struct KeepAsideCalls
{
	/** link(2): the first choice, as it never replaces a name. */
	int (*link)(const char* from, const char* to);
	/** A rename that fails with EEXIST instead of replacing a name. */
	int (*renameNoReplace)(const char* from, const char* to);
	/** rename(2), used only onto a placeholder just made for the purpose. */
	int (*rename)(const char* from, const char* to);
};

extern KeepAsideCalls keepAsideCalls;

#endif
