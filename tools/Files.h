#ifndef DATATOOL_FILES_H
#define DATATOOL_FILES_H

#include <string>

namespace datatool
{

/** Whole-file reads and writes of the data tool; failures throw lang::Exception naming the file. */
class Files
{
public:
	/** The bytes of the file; files beyond 256 MiB are refused. */
	static std::string read(const std::string& path);

	/**
	 * Writes the bytes to path. A regular file, or a path that names nothing
	 * yet, is replaced through a temporary file beside it and a rename, so an
	 * interrupted build never leaves a half-written data file; a link is
	 * followed and its target replaced there. What exists and is not a regular
	 * file (a FIFO, a device) is written in place. "-" is standard output.
	 */
	static void write(const std::string& path, const std::string& bytes);

	/** The folder part of a path ("." for a bare name). */
	static std::string folderOf(const std::string& path);

	/** folder + "/" + name, or name alone when it is absolute. */
	static std::string join(const std::string& folder, const std::string& name);
};

} // datatool

#endif
