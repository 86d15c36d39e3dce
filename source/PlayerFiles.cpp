// Reading the player's files, and keeping aside those that cannot be read.
#include <PlayerFiles.h>

#include <io/AppDataInputStream.h>
#include <io/DocumentsFolder.h>
#include <io/FileNotFoundException.h>
#include <lang/Debug.h>
#include <lang/Exception.h>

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
	catch (const lang::Exception& e)
	{
		// There but unreadable (no permission, a folder in its place, too large,
		// damaged): its bytes are not ours to destroy by saving over them.
		lang::Debug::printf("%s\n", e.getMessage().format().c_str());
	}
	keepAside(name);
	return false;
}

bool PlayerFiles::keepAside(const lang::String& name)
{
	lang::String path;
	if (resolve(name, &path) && m_keepAside.move(path))
		return true;
	Lock lock(m_mutex);
	if (!isRemembered(path))
		m_notKeptAside.add(path);
	return false;
}

bool PlayerFiles::mayReplace(const lang::String& name) const
{
	lang::String path;
	resolve(name, &path);
	Lock lock(m_mutex);
	return !isRemembered(path);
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
