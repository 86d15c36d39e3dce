// Keeping a damaged file of the player's aside before anything is saved over it.
#include "KeepAside.h"

#include <GameLua.h>

#include <io/AppDataInputStream.h>
#include <io/DocumentsFolder.h>
#include <lang/Array.h>
#include <lang/Debug.h>
#include <lang/Format.h>

#include <errno.h>
#include <mutex>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace
{

int renameWithoutReplacing(const char* from, const char* to)
{
	return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

/** Renames the file onto a placeholder made for it alone; false when that failed. */
bool moveToFreshName(const lang::String& path, lang::String* aside)
{
	const lang::String pattern = path + ".damaged-XXXXXX";
	lang::Array<char> name(pattern.length() + 1, 0);
	memcpy(name.data(), pattern.c_str(), pattern.length());
	const int fd = mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0)
		return false;
	close(fd);
	if (keepAsideCalls.rename(path.c_str(), name.data()) != 0)
	{
		unlink(name.data());
		return false;
	}
	*aside = name.data();
	return true;
}

/** Moves the file to the first free numbered name, or past those to a fresh one. */
bool moveAside(const lang::String& path, lang::String* aside)
{
	bool links = true;
	for (int i = 1; i < 100; ++i)
	{
		*aside = path + ".damaged";
		if (i > 1)
			*aside += lang::Format("-{0}", i).format();
		if (links)
		{
			if (keepAsideCalls.link(path.c_str(), aside->c_str()) == 0)
			{
				// The bytes are safe under the new name even if the old one stays.
				unlink(path.c_str());
				return true;
			}
			if (errno == EEXIST)
				continue;
			// No hard links here (or none for this file): move the file instead.
			links = false;
		}
		if (keepAsideCalls.renameNoReplace(path.c_str(), aside->c_str()) == 0)
			return true;
		if (errno == EEXIST)
			continue;
		if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
			return false;
		// A file system that cannot rename without replacing.
		break;
	}
	return moveToFreshName(path, aside);
}

} // namespace

KeepAsideCalls keepAsideCalls = {&link, &renameWithoutReplacing, &rename};

bool keepAsidePath(const lang::String& path)
{
	lang::String aside;
	if (moveAside(path, &aside))
	{
		lang::Debug::printf("Kept unreadable %s as %s\n", path.c_str(), aside.c_str());
		return true;
	}
	lang::Debug::printf("Could not keep unreadable %s aside\n", path.c_str());
	return false;
}

bool keepAside(const lang::String& fileName)
{
	lang::String path;
	if (!io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), fileName, &path))
		return false;
	return keepAsidePath(path);
}

bool GameLua::keepAside(const lang::String& fileName)
{
	if (::keepAside(fileName))
		return true;
	lang::String path;
	io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), fileName, &path);
	std::lock_guard<lang::Mutex> lock(m_filesNotKeptAsideMutex);
	if (!isNotKeptAside(fileName))
		m_filesNotKeptAside.add(path);
	return false;
}

bool GameLua::isNotKeptAside(const lang::String& fileName) const
{
	lang::String path;
	io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), fileName, &path);
	std::lock_guard<lang::Mutex> lock(m_filesNotKeptAsideMutex);
	for (int i = 0; i < m_filesNotKeptAside.size(); ++i)
	{
		if (m_filesNotKeptAside[i] == path)
			return true;
	}
	return false;
}
