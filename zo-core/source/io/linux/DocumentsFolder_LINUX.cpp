#include <io/DocumentsFolder.h>
#include <io/IOException.h>
#include <io/SystemReason.h>
#include <lang/Array.h>
#include <lang/Format.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/stat.h>

namespace io
{

// A folder that is there may still refuse the game's files: a read-only mount, another
// user's folder, a mode without write. Only a file really made there tells every case
// (root writes anywhere but on a read-only mount), and it tells it before the start,
// not at the first save halfway through it.
static void checkWritable(const lang::String& path)
{
	lang::String pattern = path;
	if (pattern.length() > 0 && pattern.charAt(pattern.length()-1) != '/')
		pattern += '/';
	pattern += ".write-check-XXXXXX";
	lang::Array<char> name(pattern.length() + 1, 0);
	memcpy(name.data(), pattern.c_str(), pattern.length());
	const int fd = mkostemp(name.data(), O_CLOEXEC);
	if (fd < 0)
	{
		const int error = errno;
		lang::throwError<IOException>(
			lang::Format("Documents folder \"{0}\" cannot be written: {1}", path, systemReason(error)));
	}
	close(fd);
	unlink(name.data());
}

void DocumentsFolder::make(const lang::String& path)
{
	// Each part from the top in turn, as mkdir -p: only the part that fails can say
	// why, and a file in the way is named rather than a file inside the folder.
	const char* p = path.c_str();
	int last = path.length() - 1;
	while (last > 0 && p[last] == '/')
		--last;
	for (int i = 0; p[i]; ++i)
	{
		if (p[i] == '/' || (p[i+1] != '/' && p[i+1] != 0))
			continue;
		const lang::String part(p, i + 1);
		// Folders of our own are private to the user, as the XDG base directory
		// rules ask for data folders.
		if (mkdir(part.c_str(), 0700) == 0)
			continue;
		int error = errno;
		struct stat st;
		// A folder that is there may still refuse mkdir with another reason (a
		// read-only file system, a parent the user cannot write to).
		if (stat(part.c_str(), &st) == 0)
		{
			if (S_ISDIR(st.st_mode))
				continue;
			if (i == last)
				lang::throwError<IOException>(lang::Format("Documents folder \"{0}\" is not a folder", path));
			lang::throwError<IOException>(
				lang::Format("Documents folder \"{0}\" cannot be made: \"{1}\" is not a folder", path, part));
		}
		// A name that is there but leads nowhere (a link to nothing) says so itself.
		if (error == EEXIST)
			error = errno;
		lang::throwError<IOException>(
			lang::Format("Documents folder \"{0}\" cannot be made: {1}", path, systemReason(error)));
	}
	checkWritable(path);
}

lang::String DocumentsFolder::getDefaultPath(const lang::String& program)
{
	if (program.length() == 0 || program.indexOf('/') >= 0 || program == "." || program == "..")
		lang::throwError<IOException>(lang::Format("Invalid program name \"{0}\"", program));

	lang::String base;
	const char* xdg = getenv("XDG_DATA_HOME");
	if (xdg && xdg[0] == '/')
	{
		base = xdg;
	}
	else
	{
		// Relative values of XDG_DATA_HOME are invalid and must be ignored.
		const char* home = getenv("HOME");
		if (!home || home[0] != '/')
		{
			const struct passwd* pw = getpwuid(getuid());
			home = pw ? pw->pw_dir : 0;
		}
		if (!home || home[0] != '/')
			lang::throwError<IOException>(lang::Format("Failed to find the home folder for {0}", program));
		base = lang::String(home) + "/.local/share";
	}

	if (base.charAt(base.length()-1) != '/')
		base += '/';
	const lang::String folder = base + program + "/";
	make(folder);
	return folder;
}

} // io
