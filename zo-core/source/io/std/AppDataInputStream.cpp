/*
 * Reads files below a root folder shared by all streams of this class, which has to be set before
 * a stream is opened. The constructor resolves the name against that root and opens the result;
 * reading, seeking and measuring then work on the one C file handle.
 */
#include <io/AppDataInputStream.h>
#include <io/DocumentsFolder.h>
#include <io/IOException.h>
#include <io/RegularFile.h>
#include <lang/Format.h>
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>

namespace io
{

lang::String AppDataInputStream::m_rootPath;

void AppDataInputStream::setRootPath(const lang::String& path)
{
	m_rootPath = path;
}

const lang::String& AppDataInputStream::getRootPath()
{
	return m_rootPath;
}

AppDataInputStream::AppDataInputStream(const lang::String& name) :
	m_fh(0)
{
	lang::String path;
	const bool inside = DocumentsFolder::resolve(m_rootPath, name, &path);
	// resolve() fills in the path even for a refused name, so messages can show it.
	m_name = path;
	if (!inside)
		throwOpenFailure(path, EACCES);
	m_fh = openRegularFile(path.c_str());
	if (!m_fh)
		throwOpenFailure(path, errno);
}

AppDataInputStream::~AppDataInputStream()
{
	if (m_fh)
		fclose(m_fh);
}

int AppDataInputStream::read(void* buffer, int count)
{
	if (count <= 0)
		return 0;
	const int n = (int)fread(buffer, 1, count, m_fh);
	// A short count at the end of the file is a normal result; only a stream error throws.
	if (n < count && ferror(m_fh))
		lang::throwError<IOException>(lang::Format("Failed to read {1,#} bytes from {0}", toString(), count));
	return n;
}

bool AppDataInputStream::seek(int offset, SeekMode mode)
{
	// Positions outside the file are refused so that available() never
	// turns negative.
	struct stat st;
	const long cur = ftell(m_fh);
	if (cur < 0 || fstat(fileno(m_fh), &st) != 0)
		return false;

	long long target;
	switch (mode)
	{
	case SEEKMODE_BEGIN:	target = offset; break;
	case SEEKMODE_CURRENT:	target = (long long)cur + offset; break;
	case SEEKMODE_END:		target = (long long)st.st_size + offset; break;
	default:				return false;
	}
	// The end itself is allowed: in a file of 100 bytes, SEEKMODE_END takes offsets from -100 to
	// 0.
	if (target < 0 || target > (long long)st.st_size)
		return false;
	return fseek(m_fh, (long)target, SEEK_SET) == 0;
}

int AppDataInputStream::available() const
{
	// The size is found by moving to the end, so the old position must be restored before
	// returning.
	const long pos = ftell(m_fh);
	bool ok = pos >= 0 && fseek(m_fh, 0, SEEK_END) == 0;
	const long end = ok ? ftell(m_fh) : -1;
	ok = ok && end >= 0 && fseek(m_fh, pos, SEEK_SET) == 0;
	if (!ok || ferror(m_fh))
		lang::throwError<IOException>(lang::Format("Failed to seek {0}", toString()));

	const long left = end - pos;
	if (left < 0)
		return 0;
	return left > INT_MAX ? INT_MAX : (int)left;
}

lang::String AppDataInputStream::toString() const
{
	return m_name;
}

} // io
