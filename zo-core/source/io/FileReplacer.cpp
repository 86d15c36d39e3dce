#include <io/FileReplacer.h>
#include <lang/Array.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/stat.h>

namespace io
{

FileReplacer::FileReplacer() :
	m_fh(0)
{
}

FileReplacer::~FileReplacer()
{
	discard();
}

bool FileReplacer::open(const lang::String& target)
{
	discard();
	m_target = target;

	// The temporary file lives beside the target so that the final
	// rename stays within one file system and is atomic.
	const lang::String pattern = target + ".XXXXXX";
	lang::Array<char> name(pattern.length() + 1, 0);
	memcpy(name.data(), pattern.c_str(), pattern.length());
	const int fd = mkstemp(name.data());
	if (fd < 0)
		return false;
	m_temp = name.data();

	// mkstemp makes the file private; give it the old file's mode, or the
	// usual mode of a new file.
	struct stat st;
	const mode_t mode = (stat(target.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
	fchmod(fd, mode);

	m_fh = fdopen(fd, "wb");
	if (!m_fh)
	{
		::close(fd);
		unlink(m_temp.c_str());
		return false;
	}
	return true;
}

bool FileReplacer::write(const void* data, int count)
{
	if (!m_fh)
		return false;
	if (count <= 0)
		return true;
	return fwrite(data, 1, count, m_fh) == (size_t)count && !ferror(m_fh);
}

bool FileReplacer::commit()
{
	if (!m_fh)
		return false;

	// Synced before the rename: after a crash the target holds either
	// the old contents or all of the new ones.
	bool ok = fflush(m_fh) == 0 && !ferror(m_fh) && fsync(fileno(m_fh)) == 0;
	ok = (fclose(m_fh) == 0) && ok;
	m_fh = 0;
	if (ok)
		ok = rename(m_temp.c_str(), m_target.c_str()) == 0;
	if (!ok)
		unlink(m_temp.c_str());
	return ok;
}

void FileReplacer::discard()
{
	if (!m_fh)
		return;
	fclose(m_fh);
	m_fh = 0;
	unlink(m_temp.c_str());
}

bool FileReplacer::isOpen() const
{
	return m_fh != 0;
}

} // io
