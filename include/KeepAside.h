#ifndef KEEPASIDE_H
#define KEEPASIDE_H

#include <lang/String.h>

/**
 * Moves a file of the player's that cannot be read, or a level's saved copy
 * that ended the program, out of the way, so that the next save does not
 * destroy what may still be recovered nor the next start read it again:
 * "name.damaged", or "name.damaged-2" up to "name.damaged-99" when that
 * exists, and past those a fresh "name.damaged-" followed by six letters and
 * digits. Never replaces a file, and works on file systems without hard links.
 */
class KeepAside
{
public:
	/**
	 * The calls files are moved with. A test hands in calls that fail as they
	 * do on a file system without hard links, or where nothing can be moved.
	 */
	struct Calls
	{
		/** link(2): the first choice, as it never replaces a name. */
		int (*link)(const char* from, const char* to);
		/** A rename that fails with EEXIST instead of replacing a name. */
		int (*renameNoReplace)(const char* from, const char* to);
		/** rename(2), used only onto a placeholder just made for the purpose. */
		int (*rename)(const char* from, const char* to);
		/** unlink(2) of the file's old name once it has its new one. */
		int (*unlink)(const char* path);
	};

	/** The system's own calls. */
	static const Calls SYSTEM_CALLS;

	/** Why a file goes aside, for the debug line that tells it. */
	enum Reason
	{
		/** What it holds is at fault: it does not decrypt, it is too large, its check refuses it. */
		UNREADABLE,
		/** A level's saved copy that ended the program while the level was built: it reads well enough. */
		ENDED_THE_PROGRAM
	};

	explicit KeepAside(const Calls& calls = SYSTEM_CALLS);

	/**
	 * Moves the file at path aside, and says so, and why, in a debug line;
	 * false when it is still where it was.
	 */
	bool move(const lang::String& path, Reason reason) const;

private:
	Calls m_calls;

	/** Moves the file to the first free numbered name, or past those to a fresh one. */
	bool moveAside(const lang::String& path, lang::String* aside) const;
	/** Renames the file onto a placeholder made for it alone; false when that failed. */
	bool moveToFreshName(const lang::String& path, lang::String* aside) const;
};

#endif
