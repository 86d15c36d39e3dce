#include <io/DocumentsFolder.h>
#include <io/IOException.h>
#include <lang/Format.h>
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/stat.h>

namespace io
{

// Creates every missing folder of path; folders of our own are private
// to the user, as the XDG base directory rules ask for data folders.
static bool makeFolders(const lang::String& path)
{
	lang::String part;
	const char* p = path.c_str();
	for (int i = 0; p[i]; ++i)
	{
		part += p[i];
		if ((p[i] == '/' && i > 0) || p[i+1] == 0)
		{
			if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
				return false;
		}
	}
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
	if (!makeFolders(folder))
		lang::throwError<IOException>(lang::Format("Failed to create folder {0}", folder));
	return folder;
}

} // io
