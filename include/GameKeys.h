#ifndef GAMEKEYS_H
#define GAMEKEYS_H

#include <lang/Array.h>
#include <lang/String.h>

#include <sys/types.h>

namespace framework
{
class OSInterface;
}

/**
 * The game's two AES keys. Both are settings, never constants of the program:
 * the content key is the key the shipped data was encrypted under and comes
 * from a key file beside the data folder; the save key is made at random the
 * first time the program runs and kept in the documents folder, so saves stay
 * readable across rebuilds. Neither is ever printed or logged; messages name
 * the key file, never its contents.
 */
class GameKeys
{
public:
	enum
	{
		KEY_SIZE = 32
	};

	/** Name of the content key file beside the data folder. */
	static const char* const CONTENT_KEY_FILE;
	/** Name of the save key file in the documents folder. */
	static const char* const SAVE_KEY_FILE;

	lang::Array<unsigned char> contentKey;
	lang::Array<unsigned char> saveKey;

	/**
	 * The keys of this run: the content key from the file the platform names
	 * (see contentKeyPath), the save key from the documents folder.
	 * Throws io::IOException naming the file that is missing or damaged.
	 */
	static GameKeys load(framework::OSInterface* os);

	/**
	 * Where the content key is read from: the platform's override when one was
	 * given (the command line's --content-key on Linux), else CONTENT_KEY_FILE
	 * in the default data path.
	 */
	static lang::String contentKeyPath(framework::OSInterface* os);

	/**
	 * Reads a key file: 64 hexadecimal digits, optionally followed by one
	 * newline. Throws io::IOException "Failed to open {0}" (also for anything
	 * but a regular file, refused without waiting on it) or "Damaged key file {0}".
	 */
	static lang::Array<unsigned char> readKeyFile(const lang::String& path);

	/**
	 * The calls a new key file is written with. A test hands in calls that fail
	 * as they do on a file system that keeps no modes, has no hard links or
	 * cannot rename without replacing (a FAT one, directly or through FUSE).
	 */
	struct Calls
	{
		/** fchmod(2) of the new key's file. */
		int (*changeMode)(int fd, mode_t mode);
		/** A rename that fails with EEXIST instead of replacing a name. */
		int (*renameNoReplace)(const char* from, const char* to);
		/** link(2), where a rename cannot refuse to replace. */
		int (*link)(const char* from, const char* to);
	};

	/** The system's own calls. */
	static const Calls SYSTEM_CALLS;

	/**
	 * Writes a new key file readable by its owner alone, where the file system
	 * keeps modes. Never replaces a file: returns false when one exists already.
	 * Throws io::IOException "Failed to open {0} for writing: {1}" when it
	 * cannot write, {1} the system's reason.
	 */
	static bool createKeyFile(
		const lang::String& path, const lang::Array<unsigned char>& key, const Calls& calls = SYSTEM_CALLS);

	/**
	 * The save key in the documents folder under name: read when the name leads
	 * to a file, otherwise made from the system's random source and written.
	 * The key is read from the regular file the name leads to, whatever it is:
	 * a symbolic link, a file with a second name (a hard link) or another
	 * user's file. Only a file that is plainly the game's own (the name itself,
	 * no other name, this user's) is made readable by its owner alone; any
	 * other keeps its mode. Throws io::IOException when the file is damaged or
	 * cannot be written, when the name is a link to nothing (no key is made
	 * through a link), and for anything but a regular file (a FIFO, a device),
	 * refused without waiting on it.
	 */
	static lang::Array<unsigned char> loadOrCreateSaveKey(const lang::String& name);
};

#endif
