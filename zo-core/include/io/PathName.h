#ifndef IO_PATHNAME_H
#define IO_PATHNAME_H

#include <lang/String.h>

namespace io
{

/**
 * Joins a directory and a file name, normalises the result ('\' becomes
 * '/', "." and ".." segments are resolved) and splits it into drive,
 * directory, base name and suffix. No heap memory: all texts live in a
 * fixed store inside the object, which is why lengths are limited.
 * Over-long input throws io::IOException.
 */
class PathName
{
public:
	enum
	{
		/**
		 * Bytes of the text store: the whole path (at most 252 bytes, its
		 * zero and a spare byte) plus its parts (at most 252 bytes and four
		 * zeros) plus the shared empty text, so that every path within the
		 * length limits fits.
		 */
		BUFFER_SIZE = 512,
		/** Longest single path (or directory of a join). */
		MAX_PATH_LENGTH = 249,
		/** Longest directory and name together. */
		MAX_JOINED_LENGTH = 252
	};

	/** The whole normalised path. */
	char*	m_path;
	/** Everything up to and including the first ':', or empty. */
	char*	m_drv;
	/** After the drive, everything up to and including the last '/', or empty. */
	char*	m_dir;
	/** File name without its suffix. */
	char*	m_basename;
	/** From the last '.' of the file name to the end, or empty. */
	char*	m_suffix;

	/** All five texts empty. */
	PathName();

	/** Normalises and splits one path of at most 249 bytes. */
	explicit PathName(const lang::String& path);

	/**
	 * Joins dir and name with one '/' (one leading separator of name is
	 * dropped when dir is not empty). dir may have at most 249 bytes and
	 * both together at most 252.
	 */
	PathName(const lang::String& dir, const lang::String& name);

	PathName(const PathName& other);
	PathName& operator=(const PathName& other);

	/** The folder that holds this path. */
	PathName parent() const;

	/** Base name followed by suffix. */
	lang::String filename() const;

	/** The whole path as a string. */
	lang::String toString() const;

private:
	int		m_alloc;
	char	m_buf[BUFFER_SIZE];

	void build(const char* dir, int dirlen, const char* name, int namelen, bool hasName);
	char* store(const char* text, int len);
	void rebase(const PathName& other);
};

} // io

#endif // IO_PATHNAME_H
