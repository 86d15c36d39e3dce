#ifndef IO_DOCUMENTSFOLDER_H
#define IO_DOCUMENTSFOLDER_H

#include <lang/String.h>

namespace io
{

/**
 * The user's documents folder: where it is by default on this platform,
 * and how names below it are resolved without leaving it.
 */
class DocumentsFolder
{
public:
	/**
	 * Default folder of a program's own files, ending in '/':
	 * $XDG_DATA_HOME/<program>/, or ~/.local/share/<program>/ when
	 * XDG_DATA_HOME is unset or not absolute. Created when missing.
	 * Throws io::IOException when it cannot be created or written, as make does.
	 */
	static lang::String getDefaultPath(const lang::String& program);

	/**
	 * Makes the folder at path with every missing folder above it, private to
	 * the user; a folder already there is kept as it is. Throws io::IOException
	 * naming the folder and why when it cannot be made, when a part of the path
	 * is something other than a folder, or when no file can be made in it (a
	 * file made and removed again tells).
	 */
	static void make(const lang::String& path);

	/**
	 * Joins root and name into *path. Returns false when the name does not
	 * stay inside root: an empty or absolute name, a ".." segment, or a
	 * result outside root after normalisation; *path then holds the
	 * unnormalised join for messages. Throws io::IOException for paths too
	 * long for io::PathName.
	 */
	static bool resolve(const lang::String& root, const lang::String& name, lang::String* path);
};

} // io

#endif // IO_DOCUMENTSFOLDER_H
