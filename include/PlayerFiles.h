#ifndef PLAYERFILES_H
#define PLAYERFILES_H

#include <KeepAside.h>
#include <lang/Array.h>
#include <lang/String.h>

#include <functional>
#include <mutex>

namespace io
{
class InputStream;
}

/**
 * The player's files in the documents folder, read as outside input. Only a
 * file that is not there starts afresh. One that is there but cannot be read
 * or used is kept aside (see KeepAside), so that the next save does not
 * destroy it; one that cannot be kept aside is remembered, and saving over it
 * is refused for as long as this lives. Any thread may use it.
 */
class PlayerFiles
{
public:
	/**
	 * Reads an open file: false, or any exception, when what it holds is no
	 * usable file.
	 */
	typedef std::function<bool(io::InputStream& in)> Reader;

	explicit PlayerFiles(const KeepAside& keepAside = KeepAside());

	/**
	 * Opens the named file of the documents folder and hands it to reader.
	 * @return true when reader took it; false when there is no such file, and
	 * when it could not be opened (no permission, a folder in its place) or
	 * read (whatever was thrown), in which case it is kept aside. Never throws:
	 * a failure is this file's alone, logged as a debug line that names it.
	 */
	bool read(const lang::String& name, const Reader& reader);

	/**
	 * Moves the named file aside; false, and remembered, when it stays where it
	 * was. What moving it throws goes on to the caller, the file remembered.
	 */
	bool keepAside(const lang::String& name);

	/** False when saving the named file would destroy a file that could not be kept aside. */
	bool mayReplace(const lang::String& name) const;

private:
	const KeepAside m_keepAside;
	/** Full paths of the files that could not be kept aside. */
	lang::Array<lang::String> m_notKeptAside;
	mutable std::mutex m_mutex;

	PlayerFiles(const PlayerFiles&) = delete;
	PlayerFiles& operator=(const PlayerFiles&) = delete;

	/** Adds path to m_notKeptAside once. */
	void remember(const lang::String& path);
	/** True when path is one of m_notKeptAside; the caller holds m_mutex. */
	bool isRemembered(const lang::String& path) const;
};

#endif
