#ifndef PLAYERFILES_H
#define PLAYERFILES_H

#include <KeepAside.h>
#include <lang/Array.h>
#include <lang/String.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace io
{
class InputStream;
}

/**
 * The player's files in the documents folder, read as outside input. Only a
 * file that is not there starts afresh. One whose bytes are at fault is kept
 * aside (see KeepAside), so that the next save does not destroy it; one that
 * cannot be kept aside, or that could not be read for a failure of the machine
 * or the host, stays where it is, and saving over it is refused for as long as
 * this lives. Any thread may use it.
 */
class PlayerFiles
{
public:
	/**
	 * Reads an open file. Returns false, or throws io::DataCorruptedException,
	 * when what the file holds is at fault (it does not decrypt, it is larger
	 * than anything the game saves, it is no table or the check refuses it).
	 * Anything else it throws is taken for a failure of the machine or the host
	 * (memory, the game's interpreter, a read error), not of the file.
	 */
	typedef std::function<bool(io::InputStream& in)> Reader;

	explicit PlayerFiles(const KeepAside& keepAside = KeepAside());
	virtual ~PlayerFiles();

	/**
	 * Opens the named file of the documents folder and hands it to reader.
	 * @return true when reader took it; false when there is no such file, when
	 * what it holds is at fault (see Reader), in which case it is kept aside,
	 * and when anything else failed (opening it: no permission, a folder in its
	 * place; reading it; memory; an empty reader), in which case it stays where
	 * it is, for the next start to read, and is never saved over while this
	 * lives. Never throws: each failure is logged as a debug line that names
	 * the file, and never stops the start.
	 */
	bool read(const lang::String& name, const Reader& reader);

	/**
	 * Moves the named file aside, for the reason the debug line gives; false,
	 * and remembered, when it stays where it was. What moving it throws goes on
	 * to the caller, the file remembered.
	 */
	bool keepAside(const lang::String& name, KeepAside::Reason reason);

	/**
	 * False when saving the named file would destroy a file that was left where
	 * it was; false for every name once such a file could not be remembered.
	 */
	bool mayReplace(const lang::String& name) const;

protected:
	/**
	 * Adds path to the files never saved over; the caller holds the lock. It
	 * allocates, so it may throw: a test makes it throw as a machine out of
	 * memory would.
	 */
	virtual void addNeverReplaced(const lang::String& path);

private:
	const KeepAside m_keepAside;
	/** Full paths of the files left where they were, never to be saved over. */
	lang::Array<lang::String> m_neverReplaced;
	/** Set when a file to leave alone could not be added to m_neverReplaced: no file is then saved over. */
	std::atomic<bool> m_replacesNothing;
	mutable std::mutex m_mutex;

	PlayerFiles(const PlayerFiles&) = delete;
	PlayerFiles& operator=(const PlayerFiles&) = delete;

	/** Never saves over the named file from now on, whatever fails on the way. */
	void remember(const lang::String& name) noexcept;
	/** True when path is one of m_neverReplaced; the caller holds m_mutex. */
	bool isRemembered(const lang::String& path) const;
};

#endif
