#ifndef IO_FILEREPLACER_H
#define IO_FILEREPLACER_H

#include <lang/String.h>
#include <stdio.h>

namespace io
{

/**
 * Writes a file so that saving never loses the old one: the bytes go to a
 * temporary file beside the target, which replaces the target only when
 * everything was written, flushed and synced. Until then, or when anything
 * fails, the old file stays whole. Used by the file output streams.
 *
 * The temporary file is named <target>.tmp-XXXXXX and stays locked (flock)
 * until it replaces the target. A save cut off by a crash leaves its file
 * behind unlocked; the next save of the same target removes it.
 */
class FileReplacer
{
public:
	FileReplacer();

	/** Discards the temporary file when neither commit() nor discard() ran. */
	~FileReplacer();

	/**
	 * Removes the unlocked temporary files of earlier saves of target, then
	 * creates and locks a new one beside it. @return false on failure.
	 */
	bool open(const lang::String& target);

	/** @return false when the bytes could not all be written. */
	bool write(const void* data, int count);

	/**
	 * Flushes, syncs and closes the temporary file and renames it over the
	 * target. On failure the temporary file is removed and the target is
	 * left as it was. @return false on failure.
	 */
	bool commit();

	/** Closes and removes the temporary file; the target is untouched. */
	void discard();

	/** True between a successful open() and commit()/discard(). */
	bool isOpen() const;

private:
	FILE*			m_fh;
	lang::String	m_target;
	lang::String	m_temp;

	FileReplacer(const FileReplacer&);
	FileReplacer& operator=(const FileReplacer&);
};

} // io

#endif // IO_FILEREPLACER_H
