#include <io/AppDataOutputStream.h>
#include <io/DocumentsFolder.h>
#include <io/IOException.h>
#include <lang/Format.h>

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

AppDataOutputStream::AppDataOutputStream(const lang::String& name)
{
	lang::String path;
	const bool inside = DocumentsFolder::resolve(m_rootPath, name, &path);
	// The documents folder reports a file it cannot create as a plain io::IOException,
	// where a file stream of its own would throw io::FileNotFoundException.
	if (!inside || !open(path))
		lang::throwError<IOException>(lang::Format("Failed to open {0} for writing", path));
}

} // io
