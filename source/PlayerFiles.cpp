// Reading the player's files, and keeping aside those that cannot be read.
#include <PlayerFiles.h>

#include "PrintFailure.h"

#include <io/AppDataInputStream.h>
#include <io/DocumentsFolder.h>
#include <io/FileNotFoundException.h>
#include <lang/Debug.h>

#include <exception>

namespace
{

typedef std::lock_guard<std::mutex> Lock;

/** The full path of a name in the documents folder; false when the name leads outside it. */
bool resolve(const lang::String& name, lang::String* path)
{
	return io::DocumentsFolder::resolve(io::AppDataInputStream::getRootPath(), name, path);
}

} // namespace

PlayerFiles::PlayerFiles(const KeepAside& keepAside) :
	m_keepAside(keepAside)
{
}

bool PlayerFiles::read(const lang::String& name, const Reader& reader)
{
	try
	{
		io::AppDataInputStream in(name);
		if (reader(in))
			return true;
		lang::Debug::printf("%s holds no usable file\n", name.c_str());
	}
	catch (const io::FileNotFoundException&)
	{
		// Not there yet: the player starts afresh.
		return false;
	}
	catch (...)
	{
		// There but unreadable (no permission, a folder in its place, too large,
		// damaged), or the reading itself failed (out of memory, anything a reader
		// throws): its bytes are not ours to destroy by saving over them. It is
		// this file's failure, never one that stops the start.
		printFailure(name.c_str(), std::current_exception());
	}
	try
	{
		keepAside(name);
	}
	catch (...)
	{
		// Remembered as not kept aside all the same (see keepAside).
		lang::Debug::printf("Could not keep %s aside\n", name.c_str());
		printFailure(name.c_str(), std::current_exception());
	}
	return false;
}

bool PlayerFiles::keepAside(const lang::String& name)
{
	lang::String path;
	const bool inside = resolve(name, &path);
	bool moved = false;
	try
	{
		moved = inside && m_keepAside.move(path);
	}
	catch (...)
	{
		// The file may still be where it was: saving over it stays refused.
		remember(path);
		throw;
	}
	if (!moved)
		remember(path);
	return moved;
}

bool PlayerFiles::mayReplace(const lang::String& name) const
{
	lang::String path;
	resolve(name, &path);
	Lock lock(m_mutex);
	return !isRemembered(path);
}

void PlayerFiles::remember(const lang::String& path)
{
	Lock lock(m_mutex);
	if (!isRemembered(path))
		m_notKeptAside.add(path);
}

bool PlayerFiles::isRemembered(const lang::String& path) const
{
	for (int i = 0; i < m_notKeptAside.size(); ++i)
	{
		if (m_notKeptAside[i] == path)
			return true;
	}
	return false;
}
