#ifndef TESTSUPPORT_TEMPFOLDER_H
#define TESTSUPPORT_TEMPFOLDER_H

#include <string>

namespace testsupport
{

/** A fresh folder under the system's temporary folder, removed with its contents on destruction. */
class TempFolder
{
public:
	TempFolder();
	/** A fresh folder under parent (for example "/dev/shm", memory only, where syncs cost nothing). */
	explicit TempFolder(const std::string& parent);
	~TempFolder();

	/** The folder's path, without a trailing '/'. */
	const std::string& path() const { return m_path; }

	/** path() + "/" + name. */
	std::string file(const std::string& name) const;

	/** Writes bytes to the named file (creating its folders); returns its full path. */
	std::string write(const std::string& name, const std::string& bytes) const;

	/** The bytes of the named file; throws std::runtime_error when it cannot be read. */
	std::string read(const std::string& name) const;

	/** True when the named file exists. */
	bool exists(const std::string& name) const;

	/** Number of entries directly in the folder (finds left-over temporary files). */
	int entryCount() const;

private:
	std::string m_path;

	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;
};

} // testsupport

#endif
