#include <io/FileReplacer.h>
#include <lang/Array.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <memory>

namespace io
{

namespace
{

// A temporary file is named after its target plus this and mkstemp's six characters.
const char s_tempInfix[] = ".tmp-";
const int s_tempInfixLength = sizeof(s_tempInfix) - 1;
const int s_tempSuffixLength = 6;
// Tries of mkstemp when a stale-file sweep of another saver removed the new file first.
const int s_openTries = 4;

/** Whether name is one of target's temporary files: <target>.tmp-XXXXXX. */
bool isTempName(const char* name, const char* target, size_t targetLength)
{
	if (strncmp(name, target, targetLength) != 0 || strncmp(name + targetLength, s_tempInfix, s_tempInfixLength) != 0)
		return false;
	const char* suffix = name + targetLength + s_tempInfixLength;
	if (strlen(suffix) != s_tempSuffixLength)
		return false;
	for (const char* c = suffix; *c; ++c)
	{
		const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
		if (!alnum)
			return false;
	}
	return true;
}

/** Whether path still names the file open as fd. */
bool namesFile(const char* path, int fd)
{
	struct stat byName, byHandle;
	return lstat(path, &byName) == 0 && fstat(fd, &byHandle) == 0 &&
		byName.st_dev == byHandle.st_dev && byName.st_ino == byHandle.st_ino;
}

/**
 * Removes the temporary files of saves of target that were cut off (the
 * process killed or the power lost before the rename). A save in progress
 * holds a lock on its temporary file until the rename, and the lock dies
 * with its process, so a file that can be locked belongs to nobody.
 */
void removeStaleTempFiles(const lang::String& target)
{
	const char* path = target.c_str();
	const char* slash = strrchr(path, '/');
	const lang::String folder = slash ? lang::String(path, static_cast<int>(slash - path + 1)) : lang::String("./");
	const char* base = slash ? slash + 1 : path;
	const size_t baseLength = strlen(base);
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return;
	// A name that cannot be made (memory ran out) leaves the folder closed all the same.
	const std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, closedir);
	while (const dirent* entry = readdir(dir))
	{
		if (!isTempName(entry->d_name, base, baseLength))
			continue;
		const lang::String stale = folder + entry->d_name;
		const int fd = ::open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
		if (fd < 0)
			continue;
		if (flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(stale.c_str(), fd))
			unlink(stale.c_str());
		::close(fd);
	}
}

} // namespace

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

	// Left-overs of earlier saves go first, so a run of saves cut off by
	// crashes leaves at most one temporary file behind, never a pile.
	removeStaleTempFiles(target);

	// The temporary file lives beside the target so that the final
	// rename stays within one file system and is atomic. It stays locked
	// until the rename, which tells other savers it is not stale.
	const lang::String pattern = target + s_tempInfix + "XXXXXX";
	lang::Array<char> name(pattern.length() + 1, 0);
	int fd = -1;
	for (int attempt = 0; attempt < s_openTries && fd < 0; ++attempt)
	{
		memcpy(name.data(), pattern.c_str(), pattern.length() + 1);
		fd = mkostemp(name.data(), O_CLOEXEC);
		if (fd < 0)
			return false;
		// Between mkstemp and the lock another saver's sweep may have taken
		// the unlocked file for stale and removed it: then make another.
		if (flock(fd, LOCK_EX) != 0 || !namesFile(name.data(), fd))
		{
			::close(fd);
			fd = -1;
		}
	}
	if (fd < 0)
		return false;
	try
	{
		m_temp = name.data();
	}
	catch (...)
	{
		// Memory ran out for the name: the file, made and locked, would stay behind with
		// its descriptor, and no sweep could remove it while the program runs.
		::close(fd);
		unlink(name.data());
		throw;
	}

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
	// the old contents or all of the new ones. The rename comes before the
	// close, which drops the lock that keeps other savers from removing the
	// file; a close error after it loses nothing, the bytes being synced.
	bool ok = fflush(m_fh) == 0 && !ferror(m_fh) && fsync(fileno(m_fh)) == 0;
	if (ok)
		ok = rename(m_temp.c_str(), m_target.c_str()) == 0;
	if (!ok)
		unlink(m_temp.c_str());
	fclose(m_fh);
	m_fh = 0;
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
