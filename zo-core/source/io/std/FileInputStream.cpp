/*
 * Reads bytes either from a regular file or from a member stored inside a bundle file. The
 * constructor asks the shared bundle for the name first and, if it is listed, opens the container
 * at the member's offset; otherwise it opens the path itself. After that m_left tells the two
 * cases apart: -1 for a plain file, the unread byte count for a member. Reading, skipping and
 * seeking must therefore move the FILE position and m_left together.
 */
#include <io/FileInputStream.h>
#include <io/FileBundle.h>
#include <io/IOException.h>
#include <io/RegularFile.h>
#include <io/DataCorruptedException.h>
#include <lang/Format.h>
#include <errno.h>
#include <limits.h>
#include <sys/stat.h>

namespace io
{

FileBundle* FileInputStream::sm_fileBundle = 0;

FileInputStream::FileInputStream(const lang::String& name) :
	m_fh(0),
	m_name(name),
	m_offset(0),
	m_size(0),
	m_left(-1)
{
	lang::String path = name;
	if (sm_fileBundle != 0 && sm_fileBundle->containsFile(name))
	{
		path = sm_fileBundle->getBundle(name);
		m_offset = sm_fileBundle->getOffset(name);
		m_size = sm_fileBundle->getSize(name);
		m_left = m_size;
	}

	m_fh = openRegularFile(path.c_str());
	if (!m_fh)
		throwOpenFailure(name, errno);
	struct stat st;
	if (fstat(fileno(m_fh), &st) != 0)
	{
		// fclose may change errno, so the cause is saved first. The handle is closed by hand
		// because a throwing constructor does not run the destructor.
		const int error = errno;
		fclose(m_fh);
		m_fh = 0;
		throwOpenFailure(name, error);
	}

	// A member must lie inside its container, or reads would hand out
	// bytes of whatever follows.
	if (isMember() && (m_offset < 0 || m_size < 0 || (long long)m_offset + m_size > (long long)st.st_size))
	{
		fclose(m_fh);
		m_fh = 0;
		lang::throwError<DataCorruptedException>(lang::Format("FileBundle corrupted"));
	}

	if (m_offset > 0 && fseek(m_fh, m_offset, SEEK_SET) != 0)
	{
		fclose(m_fh);
		m_fh = 0;
		lang::throwError<IOException>(lang::Format("Failed to seek {0}", name));
	}
}

FileInputStream::~FileInputStream()
{
	if (m_fh)
		fclose(m_fh);
}

bool FileInputStream::isMember() const
{
	return m_left >= 0;
}

int FileInputStream::read(void* buffer, int count)
{
	// The FILE runs on past the member, so the count is cut here: with 10 bytes left, a request
	// for 64 asks fread for 10, and once m_left is 0 the result is 0.
	if (isMember() && count > m_left)
		count = m_left;
	if (count <= 0)
		return 0;

	const int n = (int)fread(buffer, 1, count, m_fh);
	if (n < count && ferror(m_fh))
		lang::throwError<IOException>(lang::Format("Failed to read {1,#} bytes from {0}", toString(), count));
	if (isMember())
		m_left -= n;
	return n;
}

int FileInputStream::skip(int count)
{
	int n = available();
	if (count < n)
		n = count;
	if (n <= 0)
		return 0;

	if (fseek(m_fh, n, SEEK_CUR) != 0)
		lang::throwError<IOException>(lang::Format("Failed to skip {1,#} bytes from {0}", toString(), n));
	if (isMember())
		m_left -= n;
	return n;
}

bool FileInputStream::seek(int offset, SeekMode mode)
{
	// Positions are taken relative to the member (or the whole file) and
	// must stay within it.
	long long size;
	long long pos;
	if (isMember())
	{
		size = m_size;
		// A member of 100 bytes with 30 left stands at position 70.
		pos = m_size - m_left;
	}
	else
	{
		struct stat st;
		const long cur = ftell(m_fh);
		if (cur < 0 || fstat(fileno(m_fh), &st) != 0)
			return false;
		size = st.st_size;
		pos = cur;
	}

	long long target;
	switch (mode)
	{
	case SEEKMODE_BEGIN:	target = offset; break;
	case SEEKMODE_CURRENT:	target = pos + offset; break;
	case SEEKMODE_END:		target = size + offset; break;
	default:				return false;
	}
	if (target < 0 || target > size || (long long)m_offset + target > LONG_MAX)
		return false;

	if (fseek(m_fh, (long)(m_offset + target), SEEK_SET) != 0)
		return false;
	if (isMember())
		m_left = (int)(size - target);
	return true;
}

int FileInputStream::available() const
{
	if (isMember())
		return m_left;

	// A plain file is measured by going to its end and back, so the old position must be restored
	// before returning.
	const long pos = ftell(m_fh);
	if (pos < 0 || fseek(m_fh, 0, SEEK_END) != 0)
		lang::throwError<IOException>(lang::Format("Failed to seek {0}", toString()));
	const long end = ftell(m_fh);
	if (end < 0 || fseek(m_fh, pos, SEEK_SET) != 0)
		lang::throwError<IOException>(lang::Format("Failed to seek {0}", toString()));

	const long left = end - pos;
	if (left < 0)
		return 0;
	return left > INT_MAX ? INT_MAX : (int)left;
}

lang::String FileInputStream::toString() const
{
	return m_name;
}

} // io
