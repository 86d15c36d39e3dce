// Keeping a damaged file of the player's aside before anything is saved over it.
#include <KeepAside.h>

#include <io/RenameWithoutReplacing.h>
#include <lang/Array.h>
#include <lang/Debug.h>
#include <lang/Format.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

const KeepAside::Calls KeepAside::SYSTEM_CALLS = {&link, &io::renameWithoutReplacing, &rename, &unlink};

KeepAside::KeepAside(const Calls& calls) :
	m_calls(calls)
{
}

bool KeepAside::move(const lang::String& path, Reason reason) const
{
	// A copy that ended the program reads well enough: its lines say what it did instead.
	const bool ended = reason == ENDED_THE_PROGRAM;
	lang::String aside;
	if (moveAside(path, &aside))
	{
		lang::Debug::printf(ended ? "Kept %s, which ended the program while it was being built, as %s\n"
			: "Kept unreadable %s as %s\n", path.c_str(), aside.c_str());
		return true;
	}
	lang::Debug::printf(ended ? "Could not keep %s, which ended the program while it was being built, aside\n"
		: "Could not keep unreadable %s aside\n", path.c_str());
	return false;
}

bool KeepAside::moveToFreshName(const lang::String& path, lang::String* aside) const
{
	const lang::String pattern = path + ".damaged-XXXXXX";
	lang::Array<char> name(pattern.length() + 1, 0);
	memcpy(name.data(), pattern.c_str(), pattern.length());
	const int fd = mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0)
		return false;
	close(fd);
	if (m_calls.rename(path.c_str(), name.data()) != 0)
	{
		unlink(name.data());
		return false;
	}
	*aside = name.data();
	return true;
}

bool KeepAside::moveAside(const lang::String& path, lang::String* aside) const
{
	bool links = true;
	bool renames = true;
	for (int i = 1; i < 100; ++i)
	{
		*aside = path + ".damaged";
		if (i > 1)
			*aside += lang::Format("-{0}", i).format();
		if (links)
		{
			if (m_calls.link(path.c_str(), aside->c_str()) == 0)
			{
				if (m_calls.unlink(path.c_str()) == 0)
					return true;
				// The file stays where it was, so it is not kept aside: saving would
				// still destroy it. The new name goes again, or every start would
				// add one more.
				::unlink(aside->c_str());
				return false;
			}
			if (errno == EEXIST)
				continue;
			// No hard links here (or none for this file): move the file instead.
			links = false;
		}
		if (renames)
		{
			if (m_calls.renameNoReplace(path.c_str(), aside->c_str()) == 0)
				return true;
			if (errno == EEXIST)
				continue;
			if (!io::isRenameWithoutReplacingUnsupported(errno))
				return false;
			// A file system that can neither link nor rename without replacing, such as a
			// FAT one through FUSE: each name is taken with a placeholder of its own.
			renames = false;
		}
		if (io::renameOntoPlaceholder(path.c_str(), aside->c_str(), m_calls.rename) == 0)
			return true;
		if (errno != EEXIST)
			return false;
	}
	return moveToFreshName(path, aside);
}
