// Reading the player's files, keeping aside those whose bytes are at fault, and
// leaving the others where they are.
#include <PlayerFiles.h>

#include "PrintFailure.h"

#include <io/AppDataInputStream.h>
#include <io/DataCorruptedException.h>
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
	m_keepAside(keepAside),
	m_replacesNothing(false)
{
}

PlayerFiles::~PlayerFiles()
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
	catch (const io::DataCorruptedException&)
	{
		// What the file holds is at fault: its bytes go aside, where the next save
		// cannot destroy them.
		printFailure(name.c_str(), std::current_exception());
	}
	catch (...)
	{
		// The machine or the host failed (memory, the game's interpreter, no
		// permission, a folder in its place, a read error), not the file, which
		// may well be sound: it stays for the next start to read, and nothing
		// saves over it in this run. Nor does this stop the start.
		printFailure(name.c_str(), std::current_exception());
		lang::Debug::printf("%s is left where it is and not saved over\n", name.c_str());
		remember(name);
		return false;
	}
	try
	{
		keepAside(name, KeepAside::UNREADABLE);
	}
	catch (...)
	{
		// Remembered as not kept aside all the same (see keepAside).
		lang::Debug::printf("Could not keep unreadable %s aside\n", name.c_str());
		printFailure(name.c_str(), std::current_exception());
	}
	return false;
}

bool PlayerFiles::keepAside(const lang::String& name, KeepAside::Reason reason)
{
	bool moved = false;
	try
	{
		lang::String path;
		moved = resolve(name, &path) && m_keepAside.move(path, reason);
	}
	catch (...)
	{
		// The file may still be where it was: saving over it stays refused.
		remember(name);
		throw;
	}
	if (!moved)
		remember(name);
	return moved;
}

bool PlayerFiles::mayReplace(const lang::String& name) const
{
	if (m_replacesNothing)
		return false;
	lang::String path;
	resolve(name, &path);
	Lock lock(m_mutex);
	return !isRemembered(path);
}

void PlayerFiles::addNeverReplaced(const lang::String& path)
{
	m_neverReplaced.add(path);
}

void PlayerFiles::remember(const lang::String& name) noexcept
{
	try
	{
		lang::String path;
		resolve(name, &path);
		Lock lock(m_mutex);
		if (!isRemembered(path))
			addNeverReplaced(path);
	}
	catch (...)
	{
		// Remembering allocates, and fails where memory is short. Which file it
		// was is then lost, so no file is saved over from now on: a flag needs no
		// memory.
		m_replacesNothing = true;
		lang::Debug::printf("Could not remember %s: no file of the player's is saved over from now on\n",
			name.c_str());
	}
}

bool PlayerFiles::isRemembered(const lang::String& path) const
{
	for (int i = 0; i < m_neverReplaced.size(); ++i)
	{
		if (m_neverReplaced[i] == path)
			return true;
	}
	return false;
}
