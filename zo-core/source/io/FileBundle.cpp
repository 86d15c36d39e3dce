#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <io/DataCorruptedException.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Array.h>
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>

namespace io
{

[[noreturn]] static void throwCorrupted()
{
	lang::throwError<DataCorruptedException>(lang::Format("FileBundle corrupted"));
}

// Next token of the index text: separators are runs of ',' and '\n'.
// The token is terminated in place; null when the text is used up.
static char* nextToken(char*& p)
{
	while (*p == ',' || *p == '\n')
		++p;
	if (*p == 0)
		return 0;
	char* token = p;
	while (*p != 0 && *p != ',' && *p != '\n')
		++p;
	if (*p != 0)
		*p++ = 0;
	return token;
}

// Decimal number as strtol reads it (white space, sign, digits, anything
// after ignored, no digits reading as 0) but negative and out-of-range
// values are refused: they would place a member outside its container.
static int parseNumber(const char* text)
{
	while (isspace((unsigned char)*text))
		++text;
	errno = 0;
	const long long v = strtoll(text, 0, 10);
	if (errno == ERANGE || v < 0 || v > INT_MAX)
		throwCorrupted();
	return (int)v;
}

FileBundle::FileBundle()
{
}

FileBundle::~FileBundle()
{
	if (FileInputStream::sm_fileBundle == this)
		FileInputStream::sm_fileBundle = 0;
}

void FileBundle::parseIndex(const lang::String& indexfile, const lang::String& basedir)
{
	FileInputStream in(indexfile);
	int n = in.available();
	if (n < 0)
		n = 0;
	if (n == INT_MAX)
		throwCorrupted();

	lang::Array<char> text(n + 1, 0);
	const int got = in.read(text.data(), n);
	text[got] = 0;

	char* p = text.data();
	char* token = nextToken(p);
	if (!token)
		throwCorrupted();

	while (token)
	{
		const lang::String bundle = PathName(basedir, token).toString();

		token = nextToken(p);
		if (!token)
			throwCorrupted();
		const lang::String member = PathName(basedir, token).toString();

		token = nextToken(p);
		if (!token)
			throwCorrupted();
		const int offset = parseNumber(token);

		token = nextToken(p);
		if (!token)
			throwCorrupted();
		const int size = parseNumber(token);

		if ((long long)offset + size > INT_MAX)
			throwCorrupted();

		addFile(member, bundle, offset, size);
		token = nextToken(p);
	}
}

void FileBundle::addFile(const lang::String& filename, const lang::String& bundle, int offset, int size)
{
	FileDescriptor& fd = m_files[filename];
	fd.bundle = bundle;
	fd.offset = offset;
	fd.size = size;
}

bool FileBundle::containsFile(const lang::String& filename) const
{
	return m_files.size() > 0 && m_files.containsKey(filename);
}

const FileDescriptor& FileBundle::getDescriptor(const lang::String& filename) const
{
	const FileDescriptor* fd = m_files.find(filename);
	if (!fd)
		lang::throwError<lang::Exception>(lang::Format("File not found in bundle"));
	return *fd;
}

lang::String FileBundle::getBundle(const lang::String& filename) const
{
	return getDescriptor(filename).bundle;
}

int FileBundle::getOffset(const lang::String& filename) const
{
	return getDescriptor(filename).offset;
}

int FileBundle::getSize(const lang::String& filename) const
{
	return getDescriptor(filename).size;
}

} // io
