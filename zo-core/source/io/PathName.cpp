/*
 * Builds a normalised path and splits it into drive, directory, base name and suffix, all kept as
 * zero-terminated strings in one fixed-size buffer. The constructors check the lengths, then
 * build() joins the text, unifies the slashes, folds dot segments and stores the parts behind the
 * path. Absent parts point at the empty string in the buffer's first byte.
 */
#include <io/PathName.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <string.h>

namespace io
{

PathName::PathName()
{
	build("", 0, "", 0, false);
}

PathName::PathName(const lang::String& path)
{
	const char* p = path.c_str();
	const int len = (int)strlen(p);
	if (len > MAX_PATH_LENGTH)
		lang::throwError<IOException>(lang::Format("Too long path name: \"{0}\"", path));
	build(p, len, "", 0, false);
}

PathName::PathName(const lang::String& dir, const lang::String& name)
{
	const char* d = dir.c_str();
	const char* n = name.c_str();
	const int dirlen = (int)strlen(d);
	const int namelen = (int)strlen(n);
	if (dirlen > MAX_PATH_LENGTH || dirlen + namelen > MAX_JOINED_LENGTH)
		lang::throwError<IOException>(lang::Format("Too long path name: \"{0}\" and \"{1}\"", dir, name));
	build(d, dirlen, n, namelen, true);
}

PathName::PathName(const PathName& other)
{
	rebase(other);
}

PathName& PathName::operator=(const PathName& other)
{
	if (this != &other)
		rebase(other);
	return *this;
}

// The part pointers lead into the object's own buffer, so they are carried over as offsets; copied
// as they are, they would point into the other object.
void PathName::rebase(const PathName& other)
{
	m_alloc = other.m_alloc;
	memcpy(m_buf, other.m_buf, m_alloc);
	m_path = m_buf + (other.m_path - other.m_buf);
	m_drv = m_buf + (other.m_drv - other.m_buf);
	m_dir = m_buf + (other.m_dir - other.m_buf);
	m_basename = m_buf + (other.m_basename - other.m_buf);
	m_suffix = m_buf + (other.m_suffix - other.m_buf);
}

// Appends a terminated copy at m_alloc, the first free byte, and returns its place in the buffer.
char* PathName::store(const char* text, int len)
{
	if (m_alloc + len + 1 > BUFFER_SIZE)
		lang::throwError<IOException>(lang::Format("Path name buffer overflow, {0,#} bytes. Initial path name was \"{1}\".", m_alloc + len + 1, m_path));
	char* s = m_buf + m_alloc;
	memcpy(s, text, len);
	s[len] = 0;
	m_alloc += len + 1;
	return s;
}

// Removes "./" segments and folds "x/../" segments in place.
// A leading "../" has nothing to fold and ends the work; a ".." right
// after the root '/' is dropped so that the path stays absolute.
static void removeDotSegments(char* s)
{
	int len = (int)strlen(s);
	int p = 0;
	while (len - p >= 2)
	{
		const bool segmentStart = (p == 0 || s[p-1] == '/');
		if (segmentStart && s[p] == '.' && s[p+1] == '/')
		{
			memmove(s+p, s+p+2, len-p-2+1);
			len -= 2;
			continue;
		}
		if (segmentStart && len - p >= 3 && s[p] == '.' && s[p+1] == '.' && s[p+2] == '/')
		{
			if (p == 0)
				break;

			// s[p-1] ends the segment before; look for the '/' that starts it
			int q = p - 2;
			while (q >= 0 && s[q] != '/')
				--q;
			// In "a/b/../c" p is 4 and q stops at 1, so start is 2 and the tail "c" moves there,
			// giving "a/c".
			int start;
			if (q >= 0)
				start = q + 1;
			else if (p == 1)
				start = 1;
			else
				start = 0;

			memmove(s+start, s+p+3, len-(p+3)+1);
			len -= p + 3 - start;
			p = start;
			continue;
		}
		++p;
	}
}

void PathName::build(const char* dir, int dirlen, const char* name, int namelen, bool hasName)
{
	// One leading slash is dropped so that the name is joined below the directory; with an empty
	// directory it stays and the path is absolute.
	if (hasName && dirlen > 0 && namelen > 0 && (name[0] == '/' || name[0] == '\\'))
	{
		++name;
		--namelen;
	}

	m_alloc = 0;
	m_buf[0] = 0;
	m_alloc = 1;
	m_path = m_drv = m_dir = m_basename = m_suffix = m_buf;

	// Whole path: directory, separator when needed, name. The length limits
	// checked by the constructors keep this well inside the store.
	char* path = m_buf + m_alloc;
	int len = 0;
	memcpy(path, dir, dirlen);
	len += dirlen;
	if (hasName)
	{
		if (dirlen > 0 && dir[dirlen-1] != '/' && dir[dirlen-1] != '\\')
			path[len++] = '/';
		memcpy(path+len, name, namelen);
		len += namelen;
	}
	path[len] = 0;
	// Reserves a byte for the separator, used or not, and one for the terminator. Folding only
	// shortens the path, so the parts stored later never overlap it.
	m_alloc += dirlen + namelen + 2;
	m_path = path;

	// Must come before the folding and splitting, which look for '/' alone.
	for (char* c = path; *c; ++c)
		if (*c == '\\')
			*c = '/';

	removeDotSegments(path);

	const char* rest = path;
	const char* colon = strchr(rest, ':');
	// "c:/data/a.tar.gz" splits into "c:", "/data/", "a.tar" and ".gz": the first colon, the last
	// slash and the last dot decide.
	if (colon)
	{
		m_drv = store(rest, (int)(colon - rest) + 1);
		rest = colon + 1;
	}

	const char* slash = strrchr(rest, '/');
	if (slash)
	{
		m_dir = store(rest, (int)(slash - rest) + 1);
		rest = slash + 1;
	}

	const char* dot = strrchr(rest, '.');
	if (dot)
	{
		m_basename = store(rest, (int)(dot - rest));
		m_suffix = store(dot, (int)strlen(dot));
	}
	else if (*rest)
	{
		m_basename = store(rest, (int)strlen(rest));
	}
}

PathName PathName::parent() const
{
	char buf[BUFFER_SIZE];
	int len = (int)strlen(m_path);
	memcpy(buf, m_path, len+1);
	// A trailing slash goes first, so "a/b/" and "a/b" both give "a"; a path without a slash left
	// gives an empty one.
	if (len > 0 && buf[len-1] == '/')
		buf[--len] = 0;
	char* slash = strrchr(buf, '/');
	if (slash)
		*slash = 0;
	else
		buf[0] = 0;
	return PathName(lang::String(buf));
}

lang::String PathName::filename() const
{
	return lang::String(m_basename) + m_suffix;
}

lang::String PathName::toString() const
{
	return lang::String(m_path);
}

} // io
