#include <io/AppDataOutputStream.h>
#include <io/DocumentsFolder.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <exception>

namespace io
{

lang::String AppDataOutputStream::m_rootPath;

void AppDataOutputStream::setRootPath(const lang::String& path)
{
	m_rootPath = path;
}

const lang::String& AppDataOutputStream::getRootPath()
{
	return m_rootPath;
}

AppDataOutputStream::AppDataOutputStream(const lang::String& name) :
	m_exceptionsAtOpen(std::uncaught_exceptions()),
	m_failed(false)
{
	lang::String path;
	const bool inside = DocumentsFolder::resolve(m_rootPath, name, &path);
	m_name = path;
	if (!inside || !m_file.open(path))
		lang::throwError<IOException>(lang::Format("Failed to open {0} for writing", path));
}

AppDataOutputStream::~AppDataOutputStream()
{
	if (!m_file.isOpen())
		return;

	// Destroyed by an exception unwinding through the saver: the new
	// contents are incomplete, so the old file stays.
	if (m_failed || std::uncaught_exceptions() > m_exceptionsAtOpen)
		m_file.discard();
	else
		m_file.commit();
}

void AppDataOutputStream::write(const void* data, int count)
{
	if (count <= 0)
		return;
	if (m_failed || !m_file.isOpen() || !m_file.write(data, count))
	{
		m_failed = true;
		lang::throwError<IOException>(lang::Format("Failed to write {1} bytes to {0}", toString(), count));
	}
}

void AppDataOutputStream::close()
{
	if (!m_file.isOpen())
		return;
	if (m_failed)
		m_file.discard();
	if (m_failed || !m_file.commit())
		lang::throwError<IOException>(lang::Format("Failed to save {0}", toString()));
}

lang::String AppDataOutputStream::toString() const
{
	return m_name;
}

} // io
