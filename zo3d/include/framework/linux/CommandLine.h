#ifndef FRAMEWORK_LINUX_COMMANDLINE_H
#define FRAMEWORK_LINUX_COMMANDLINE_H

#include <lang/String.h>

namespace framework
{

/** What the program's command line asks for; it takes the place of the phone's launch. */
struct LaunchOptions
{
	/** The program's name (its file name), which names its documents folder. */
	lang::String program = "zo";
	/** The read-only data folder (holding data_iphone/); empty for the folder beside the program. */
	lang::String dataPath;
	/** The documents folder; empty for $XDG_DATA_HOME/<program>/. */
	lang::String docsPath;
	/** The game's content key file; empty for content.key in the data folder. */
	lang::String contentKeyPath;
	/** "iphone" or "iphone4". */
	lang::String device = "iphone";
	/** Quit after this many frames; 0 runs until the program is closed. */
	int frames = 0;
	/** Where to write the last frame as a PNG before quitting; empty for none. */
	lang::String screenshot;
	bool help = false;
};

/** The phone profiles the program can show: the screen in points and pixels per point. */
struct DeviceProfile
{
	const char* name;
	int pointsWidth;
	int pointsHeight;
	int scale;
};

class CommandLine
{
public:
	/** Throws lang::Exception naming the fault for an unknown option or a bad value. */
	static LaunchOptions parse(int argc, const char* const* argv);

	/** The option list that --help prints. */
	static lang::String usage(const char* program);

	/**
	 * Readies the folders of the run before it starts: the data folder, data/ in
	 * programFolder unless --data named one, must be there, and the documents
	 * folder is made with every missing folder above it. Fills in the folders
	 * the options left empty. Throws lang::Exception naming the folder and why
	 * when one cannot serve.
	 */
	static void prepareFolders(LaunchOptions* options, const lang::String& programFolder);

	/** The folder that holds the running program's file. */
	static lang::String programFolder();

	/** The profile of a device name; throws lang::Exception for an unknown one. */
	static DeviceProfile deviceProfile(const lang::String& name);
};

} // framework

#endif
