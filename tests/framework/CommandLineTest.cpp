/*
 * Checks how the command line becomes launch options, how the data and documents folders are
 * readied, and the device profiles, key mapping and help text that go with them. parse judges the
 * options and a named data folder, and prepareFolders then finds the data folder if none was named
 * and makes the documents folder. Both refuse by throwing a lang::Exception whose formatted
 * message is compared in full, so rewording a message means changing the tables here.
 */
#include <framework/linux/CommandLine.h>
#include <framework/linux/KeyMap.h>
#include <lang/Exception.h>
#include <support/TempFolder.h>
#include <SDL.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using framework::CommandLine;
using framework::LaunchOptions;

namespace
{

// Puts a program path in front as argv[0], so that tests list only the options. The array has no
// null pointer at its end, so parse has to stop by the count.
LaunchOptions parse(std::vector<const char*> args)
{
	args.insert(args.begin(), "/opt/zo/bin/zo-demo");
	return CommandLine::parse(static_cast<int>(args.size()), args.data());
}

// Returns the refusal's message, or an empty string when the arguments are accepted. Bad input
// that slips through therefore fails as an empty text against the expected message.
std::string failure(std::vector<const char*> args)
{
	try
	{
		parse(args);
	}
	catch (lang::Exception& e)
	{
		return e.getMessage().format().c_str();
	}
	return "";
}

} // namespace

TEST(CommandLineTest, OptionsTakeTheirValues)
{
	// "/" serves as the data folder because parse refuses one that does not exist. The documents
	// folder and the key file are only recorded here.
	const LaunchOptions o = parse({"--data", "/", "--docs", "/docs", "--device", "iphone4", "--frames", "60",
		"--screenshot", "out.png", "--content-key", "/k/content.key"});
	EXPECT_EQ(lang::String("/"), o.dataPath);
	EXPECT_EQ(lang::String("/docs"), o.docsPath);
	EXPECT_EQ(lang::String("/k/content.key"), o.contentKeyPath);
	EXPECT_EQ(lang::String("iphone4"), o.device);
	EXPECT_EQ(60, o.frames);
	EXPECT_EQ(lang::String("out.png"), o.screenshot);
	// The program is the last part of the path that the helper puts in front,
	// "/opt/zo/bin/zo-demo".
	EXPECT_EQ(lang::String("zo-demo"), o.program);
	EXPECT_FALSE(o.help);

	const LaunchOptions defaults = parse({});
	EXPECT_EQ(lang::String("iphone"), defaults.device);
	// Zero can only mean that no count was given, since "--frames 0" is refused.
	EXPECT_EQ(0, defaults.frames);
	EXPECT_EQ(0, defaults.dataPath.length() + defaults.docsPath.length() + defaults.screenshot.length() +
		defaults.contentKeyPath.length());
	EXPECT_TRUE(parse({"--help"}).help);
}

TEST(CommandLineTest, BadInputIsRefusedWithItsReason)
{
	// A frame count has to be a positive number through its whole text: "12x" fails on its last
	// letter, and the twenty nines exceed even 64 bits. An empty value counts as a missing one,
	// and /dev/null stands for a path that exists without being a folder.
	const struct
	{
		std::vector<const char*> args;
		const char* message;
	} cases[] = {
		{{"--frames"}, "Option --frames needs a value"},
		{{"--frames", "0"}, "Bad frame count \"0\""},
		{{"--frames", "12x"}, "Bad frame count \"12x\""},
		{{"--frames", "-5"}, "Bad frame count \"-5\""},
		{{"--frames", "99999999999999999999"}, "Bad frame count \"99999999999999999999\""},
		{{"--device", "ipad"}, "Unknown device \"ipad\" (use iphone or iphone4)"},
		{{"--fullscreen"}, "Unknown option \"--fullscreen\" (see --help)"},
		{{"--docs", ""}, "Option --docs needs a value"},
		{{"--content-key"}, "Option --content-key needs a value"},
		{{"--content-key", ""}, "Option --content-key needs a value"},
		{{"--data", "/no/such/folder"}, "Data folder \"/no/such/folder\" does not exist"},
		{{"--data", "/dev/null"}, "Data folder \"/dev/null\" is not a folder"},
		{{"--data", ""}, "Option --data needs a value"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.message, failure(c.args));
}

// The data folder beside the program is named as a missing --data is, not by a file
// the game would fail to read in it; the documents folder is made with its parents.
TEST(CommandLineTest, TheFoldersAreReadiedBeforeTheStart)
{
	testsupport::TempFolder dir;
	// The first file makes "with-data/data" a folder, while the second makes "with-file/data"
	// itself a plain file.
	dir.write("with-data/data/content.key", "");
	dir.write("with-file/data", "");
	// An empty dataOption stands for no --data, and the folder "data" under programFolder is then
	// used. With "/" named, the temporary folder is accepted as the program's although it holds no
	// "data".
	const struct
	{
		const char* name;
		const char* dataOption;
		std::string programFolder;
		std::string dataPath;
		std::string failure;
	} cases[] = {
		{"data beside the program", "", dir.file("with-data"), dir.file("with-data/data"), ""},
		{"no data beside the program", "", dir.path(), "",
			"Data folder \"" + dir.file("data") + "\" does not exist"},
		{"a file beside the program", "", dir.file("with-file"), "",
			"Data folder \"" + dir.file("with-file/data") + "\" is not a folder"},
		{"data named", "/", dir.path(), "/", ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		LaunchOptions options;
		options.dataPath = c.dataOption;
		// The rows share one documents folder, so a start that finds it already there has to
		// succeed as well.
		options.docsPath = dir.file("saves/alice").c_str();
		std::string failure;
		try
		{
			CommandLine::prepareFolders(&options, c.programFolder.c_str());
		}
		catch (lang::Exception& e)
		{
			failure = e.getMessage().format().c_str();
		}
		EXPECT_EQ(c.failure, failure);
		// After a refusal the resulting path is left out: the actual side becomes "", which is
		// what the failing rows hold.
		EXPECT_EQ(c.dataPath, c.failure.empty() ? options.dataPath.c_str() : "");
	}
	struct stat st;
	EXPECT_TRUE(stat(dir.file("saves/alice").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

TEST(CommandLineTest, DeviceProfilesAreThePhonesPortraitScreens)
{
	const framework::DeviceProfile iphone = CommandLine::deviceProfile("iphone");
	const framework::DeviceProfile iphone4 = CommandLine::deviceProfile("iphone4");
	EXPECT_EQ(320, iphone.pointsWidth);
	EXPECT_EQ(480, iphone.pointsHeight);
	EXPECT_EQ(1, iphone.scale);
	// For this device only the products are pinned, 640 by 960 pixels, whatever share the points
	// and the scale have in them.
	EXPECT_EQ(640, iphone4.pointsWidth * iphone4.scale);
	EXPECT_EQ(960, iphone4.pointsHeight * iphone4.scale);
}

TEST(KeyMapTest, KeyboardKeysArriveAsTheMatchingKeyCodes)
{
	// Several keys may fold into one code: Return and the keypad's Enter both give KEY_RETURN. F13
	// has no code of its own and must give KEY_NONE, not a neighbour of F12.
	const struct
	{
		int sdl;
		framework::App::KeyType key;
	} cases[] = {
		{SDLK_a, framework::App::KEY_A}, {SDLK_z, framework::App::KEY_Z}, {SDLK_0, framework::App::KEY_0},
		{SDLK_9, framework::App::KEY_9}, {SDLK_F1, framework::App::KEY_F1}, {SDLK_F12, framework::App::KEY_F12},
		{SDLK_LEFT, framework::App::KEY_LEFT}, {SDLK_ESCAPE, framework::App::KEY_ESCAPE},
		{SDLK_RETURN, framework::App::KEY_RETURN}, {SDLK_KP_ENTER, framework::App::KEY_RETURN},
		{SDLK_SPACE, framework::App::KEY_SPACE}, {SDLK_RSHIFT, framework::App::KEY_SHIFT},
		{SDLK_LALT, framework::App::KEY_ALT}, {SDLK_KP_PLUS, framework::App::KEY_ADD},
		{SDLK_VOLUMEUP, framework::App::KEY_VOLUME_UP}, {SDLK_F13, framework::App::KEY_NONE},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.key, framework::KeyMap::fromSDL(c.sdl)) << SDL_GetKeyName(c.sdl);
}

TEST(CommandLineTest, HelpGivesTheWindowSizesAndTheDocumentsFolder)
{
	const std::string help = CommandLine::usage("zo").c_str();
	// The help gives the window sizes turned to landscape, 480x320 for the profile of 320 by 480
	// points, so the portrait form must not appear in it.
	for (const char* part : {"Usage: zo [options]", "iphone (a window of 480x320)", "iphone4 (960x640)",
			 "default: $XDG_DATA_HOME/zo/, or ~/.local/share/zo/ when XDG_DATA_HOME is unset or not absolute"})
		EXPECT_NE(std::string::npos, help.find(part)) << part << "\n" << help;
	EXPECT_EQ(std::string::npos, help.find("320x480")) << help;
}
