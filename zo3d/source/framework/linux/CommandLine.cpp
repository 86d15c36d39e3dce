/*
 * Turns the program's arguments into LaunchOptions and settles the folders the program works with.
 * parse goes through the arguments once and throws lang::Exception at the first one it can't
 * accept, so a returned result has passed its checks. prepareFolders then fills in the folder
 * paths still empty in that result, taking the data folder from the program folder it is handed.
 */
#include <framework/linux/CommandLine.h>
#include <io/DocumentsFolder.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <stdlib.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framework
{

static const DeviceProfile s_profiles[] = {
	{"iphone", 320, 480, 1},
	{"iphone4", 320, 480, 2},
};

DeviceProfile CommandLine::deviceProfile(const lang::String& name)
{
	for (const DeviceProfile& profile : s_profiles)
	{
		if (name == profile.name)
			return profile;
	}
	lang::throwError<lang::Exception>(lang::Format("Unknown device \"{0}\" (use iphone or iphone4)", name));
}

// Moves the caller's index onto the value, so the loop in parse steps past it and argv[i] is the
// value from then on.
static lang::String valueOf(int argc, const char* const* argv, int* i)
{
	if (*i + 1 >= argc)
		lang::throwError<lang::Exception>(lang::Format("Option {0} needs a value", argv[*i]));
	++*i;
	return argv[*i];
}

// A mistyped or missing folder would otherwise start the program with nothing to load.
static void checkDataFolder(const lang::String& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		lang::throwError<lang::Exception>(lang::Format("Data folder \"{0}\" does not exist", path));
	if (!S_ISDIR(info.st_mode))
		lang::throwError<lang::Exception>(lang::Format("Data folder \"{0}\" is not a folder", path));
}

LaunchOptions CommandLine::parse(int argc, const char* const* argv)
{
	LaunchOptions options;
	// "/opt/zo/game" gives "game"; with no name after the last slash, or no arguments at all, the
	// default program name stays.
	if (argc > 0 && argv[0][0] != 0)
	{
		const char* slash = strrchr(argv[0], '/');
		const char* name = slash ? slash + 1 : argv[0];
		if (*name)
			options.program = name;
	}
	for (int i = 1; i < argc; ++i)
	{
		const lang::String option = argv[i];
		if (option == "--help" || option == "-h")
		{
			options.help = true;
		}
		else if (option == "--data")
		{
			options.dataPath = valueOf(argc, argv, &i);
			if (options.dataPath.length() > 0)
				checkDataFolder(options.dataPath);
		}
		else if (option == "--docs")
		{
			options.docsPath = valueOf(argc, argv, &i);
		}
		else if (option == "--content-key")
		{
			options.contentKeyPath = valueOf(argc, argv, &i);
		}
		else if (option == "--device")
		{
			options.device = valueOf(argc, argv, &i);
			// Called only for its exception, so that an unknown device is refused here.
			deviceProfile(options.device);
		}
		else if (option == "--frames")
		{
			const lang::String text = valueOf(argc, argv, &i);
			char* end = nullptr;
			// strtol reports overflow through errno but never clears it, so an older error would
			// refuse a good number. In "12x" end stops at the x, and the upper limit keeps the
			// cast to int in range.
			errno = 0;
			const long frames = strtol(text.c_str(), &end, 10);
			if (text.length() == 0 || *end != 0 || errno != 0 || frames < 1 || frames > 100000000)
				lang::throwError<lang::Exception>(lang::Format("Bad frame count \"{0}\"", text));
			options.frames = static_cast<int>(frames);
		}
		else if (option == "--screenshot")
		{
			options.screenshot = valueOf(argc, argv, &i);
		}
		else
		{
			lang::throwError<lang::Exception>(lang::Format("Unknown option \"{0}\" (see --help)", option));
		}
		// An empty path is refused because prepareFolders takes it to mean that the option was not
		// given.
		if ((option == "--data" || option == "--docs" || option == "--content-key" || option == "--screenshot") &&
			argv[i][0] == 0)
			lang::throwError<lang::Exception>(lang::Format("Option {0} needs a value", option));
	}
	return options;
}

void CommandLine::prepareFolders(LaunchOptions* options, const lang::String& programFolder)
{
	// The data folder comes first: when the default one is missing, this throws before a documents
	// folder is made.
	if (options->dataPath.length() == 0)
	{
		options->dataPath = programFolder + "/data";
		checkDataFolder(options->dataPath);
	}
	// The default folder is made with the folders above it; one the player names is too.
	if (options->docsPath.length() == 0)
		options->docsPath = io::DocumentsFolder::getDefaultPath(options->program);
	else
		io::DocumentsFolder::make(options->docsPath);
}

lang::String CommandLine::programFolder()
{
	char path[4096];
	// readlink writes no terminating zero, so one byte is kept back for it.
	const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (n <= 0)
		return ".";
	path[n] = 0;
	char* slash = strrchr(path, '/');
	if (slash)
		*slash = 0;
	return path;
}

lang::String CommandLine::usage(const char* program)
{
	lang::String text = lang::String("Usage: ") + program + " [options]\n";
	text += "  --data DIR         read-only data folder holding data_iphone/ (default: data/ beside the program)\n";
	text += "  --docs DIR         documents folder for settings and saved files (default: $XDG_DATA_HOME/";
	text += lang::String(program) + "/, or ~/.local/share/" + program + "/ when XDG_DATA_HOME is unset or not absolute)\n";
	text += "  --content-key FILE the key of the game's data (default: content.key in the data folder)\n";
	// These sizes repeat s_profiles turned on its side: 320 by 480 at scale 2 is 960x640.
	text += "  --device NAME      iphone (a window of 480x320) or iphone4 (960x640); default iphone\n";
	text += "  --frames N         quit after N frames\n";
	text += "  --screenshot FILE  write the last frame as a PNG file before quitting\n";
	text += "  --help             show this list\n";
	return text;
}

} // framework
