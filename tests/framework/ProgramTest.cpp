// The program end to end: the framework's entry point with the test application
// (app/TestApp.cpp), on SDL's offscreen video driver and Mesa's software renderer.
#include <framework/App.h>
#include <support/ConfinedStart.h>
#include <support/ProgramRun.h>
#include <support/TempFolder.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <vector>

extern char** environ;

namespace
{

struct Outcome
{
	int status = -1;
	std::string out;
	std::string err;
};

struct Picture
{
	int width = 0;
	int height = 0;
	std::vector<unsigned char> rgba;

	const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
	bool isRed(int x, int y) const { return at(x, y)[0] > 240 && at(x, y)[1] < 16 && at(x, y)[2] < 16; }
};

class ProgramTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	/** The program started. */
	std::string program = ZO_FRAMEWORK_TEST_APP;

	/** The program's environment: this one, offscreen, in the given mode. */
	static std::vector<std::string> environment(const std::string& mode)
	{
		// The program runs with the sanitizer settings built into it, leak check included,
		// as it does when started by hand.
		std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ZO_TEST_APP_MODE=" + mode};
		for (char** e = environ; *e; ++e)
		{
			if (strncmp(*e, "ASAN_OPTIONS=", 13) && strncmp(*e, "SDL_VIDEODRIVER=", 16) &&
				strncmp(*e, "ZO_TEST_APP_MODE=", 17) && strncmp(*e, "DISPLAY=", 8) && strncmp(*e, "WAYLAND_DISPLAY=", 16))
				env.push_back(*e);
		}
		return env;
	}

	/** Starts the program; the caller waits for it. */
	pid_t start(std::vector<std::string> args, const std::string& mode)
	{
		args.insert(args.begin(), program);
		std::vector<char*> argv;
		for (std::string& a : args)
			argv.push_back(&a[0]);
		argv.push_back(nullptr);

		std::vector<std::string> env = environment(mode);
		std::vector<char*> envp;
		for (std::string& e : env)
			envp.push_back(&e[0]);
		envp.push_back(nullptr);

		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 1, folder.file("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		posix_spawn_file_actions_addopen(&actions, 2, folder.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		pid_t pid = 0;
		const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
		posix_spawn_file_actions_destroy(&actions);
		EXPECT_EQ(0, rc) << "cannot start " << argv[0];
		return rc == 0 ? pid : -1;
	}

	/** Waits for the program to end; one still running after a minute is killed and fails the test. */
	Outcome finish(pid_t pid)
	{
		Outcome run;
		if (pid <= 0)
			return run;
		run.status = testsupport::waitForProgram(pid, 60);
		if (run.status == -1)
		{
			ADD_FAILURE() << "the program did not end";
			return run;
		}
		run.out = folder.read("stdout.txt");
		run.err = folder.read("stderr.txt");
		return run;
	}

	/**
	 * Waits until the events log holds line, looking again at each change in the
	 * documents folder; false when a minute passes without one.
	 */
	bool waitForEvent(const std::string& line)
	{
		const int watch = inotify_init1(IN_CLOEXEC);
		const bool watching = watch >= 0 && inotify_add_watch(watch, docs().c_str(), IN_CREATE | IN_MODIFY) >= 0;
		bool logged = false;
		while (watching && !(logged = events().find(line + "\n") != std::string::npos))
		{
			pollfd p = {watch, POLLIN, 0};
			char changes[4096];
			if (poll(&p, 1, 60 * 1000) != 1 || read(watch, changes, sizeof(changes)) <= 0)
				break;
		}
		if (watch >= 0)
			close(watch);
		return logged;
	}

	Outcome run(const std::vector<std::string>& args, const std::string& mode = "")
	{
		return finish(start(args, mode));
	}

	std::string docs() const { return folder.path() + "/docs"; }
	std::string events() const { return folder.exists("docs/events.log") ? folder.read("docs/events.log") : ""; }

	Picture readPng(const std::string& path)
	{
		Picture picture;
		png_image image;
		memset(&image, 0, sizeof(image));
		image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_file(&image, path.c_str()))
		{
			ADD_FAILURE() << "cannot read " << path;
			return picture;
		}
		image.format = PNG_FORMAT_RGBA;
		picture.width = static_cast<int>(image.width);
		picture.height = static_cast<int>(image.height);
		picture.rgba.resize(PNG_IMAGE_SIZE(image));
		if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr))
			ADD_FAILURE() << "cannot decode " << path;
		return picture;
	}
};

bool inOrder(const std::string& text, const std::vector<std::string>& lines)
{
	size_t from = 0;
	for (const std::string& line : lines)
	{
		from = text.find(line + "\n", from);
		if (from == std::string::npos)
			return false;
		from += line.size();
	}
	return true;
}

} // namespace

TEST_F(ProgramTest, ScreenshotShowsTheMarkerDrawnAtScreenOriginTopLeft)
{
	const struct
	{
		const char* device;
		int width, height, marker;
	} cases[] = {{"iphone", 480, 320, 8}, {"iphone4", 960, 640, 16}};
	for (const auto& c : cases)
	{
		const std::string shot = folder.file(std::string(c.device) + ".png");
		const Outcome r = run({"--frames", "60", "--screenshot", shot, "--docs", docs(), "--device", c.device});
		ASSERT_EQ(0, r.status) << r.err;
		EXPECT_NE(std::string::npos, r.out.find("Screenshot written to " + shot)) << r.out;
		const Picture picture = readPng(shot);
		ASSERT_EQ(c.width, picture.width);
		ASSERT_EQ(c.height, picture.height);
		EXPECT_TRUE(picture.isRed(1, 1)) << c.device;
		EXPECT_TRUE(picture.isRed(c.marker - 2, c.marker - 2)) << c.device;
		const int corners[][2] = {{c.marker + 4, c.marker + 4}, {c.width - 2, 1}, {1, c.height - 2},
			{c.width - 2, c.height - 2}};
		for (const auto& p : corners)
			EXPECT_FALSE(picture.isRed(p[0], p[1])) << c.device << " at " << p[0] << "," << p[1];
		// The background reaches the window's edges undimmed: the last column and row show
		// the frame's own pixels, not a blend with the texture beyond it.
		const int edges[][4] = {{c.width - 1, c.height / 2, c.width - 2, c.height / 2},
			{c.width / 2, c.height - 1, c.width / 2, c.height - 2}, {c.width - 1, c.height - 1, c.width - 2, c.height - 2}};
		for (const auto& e : edges)
			EXPECT_EQ(0, memcmp(picture.at(e[0], e[1]), picture.at(e[2], e[3]), 3))
				<< c.device << " at " << e[0] << "," << e[1] << ": " << int(picture.at(e[0], e[1])[0]) << " against "
				<< int(picture.at(e[2], e[3])[0]);
		EXPECT_TRUE(inOrder(events(), {"frame 60", "activate 0", "destroyed frames=60 resourceManager=yes"}))
			<< events();
	}
}

TEST_F(ProgramTest, LeftClickArrivesAsFirstTouchMouseAndLeftButton)
{
	const Outcome r = run({"--frames", "30", "--docs", docs()}, "click");
	ASSERT_EQ(0, r.status) << r.err;
	EXPECT_TRUE(inOrder(events(), {"frame 5", "touchBegan 100 50", "mouseMove 100 50", "keyDown 57",
		"touchEnded 100 50", "mouseMove 100 50", "keyUp 57"})) << events();
}

// The mouse moved with no button down points: the application's mouse follows it,
// with no touch and no press; with the button down it is the first finger.
TEST_F(ProgramTest, AMouseMovedWithNoButtonDownMovesTheMouseAlone)
{
	const Outcome r = run({"--frames", "30", "--docs", docs()}, "point");
	ASSERT_EQ(0, r.status) << r.err;
	const std::string seen = events();
	EXPECT_TRUE(inOrder(seen, {"frame 5", "mouseMove 120 60", "touchBegan 100 50", "mouseMove 100 50", "keyDown 57",
		"mouseMove 110 55", "touchEnded 110 55", "mouseMove 110 55", "keyUp 57",
		"mouseMove 130 70"})) << seen;
	for (const char* never : {"touchBegan 120 60", "touchMoved 120 60", "touchMoved 130 70", "touchEnded 130 70"})
		EXPECT_EQ(std::string::npos, seen.find(never)) << never << "\n" << seen;
}

// A key held down is one press: the keyboard's repeats of its key-down press nothing,
// whichever key it is: Space taps, Escape saves the level, F10 opens the menu.
TEST_F(ProgramTest, AKeyHeldDownArrivesAsOnePress)
{
	const Outcome r = run({"--frames", "30", "--docs", docs()}, "repeat");
	ASSERT_EQ(0, r.status) << r.err;
	const std::string seen = events();
	const struct
	{
		const char* name;
		framework::App::KeyType key;
		const char* frame;
	} cases[] = {
		{"Space", framework::App::KEY_SPACE, "frame 5"},
		{"Escape", framework::App::KEY_ESCAPE, "frame 6"},
		{"F10", framework::App::KEY_F10, "frame 7"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string down = "keyDown " + std::to_string(c.key);
		const std::string up = "keyUp " + std::to_string(c.key);
		EXPECT_TRUE(inOrder(seen, {c.frame, down, up})) << seen;
		EXPECT_EQ(seen.find(down + "\n"), seen.rfind(down + "\n")) << "a repeat pressed again\n" << seen;
	}
}

TEST_F(ProgramTest, WheelNotchesArriveAsWheelStepsAwayFromTheUser)
{
	const Outcome r = run({"--frames", "30", "--docs", docs()}, "wheel");
	ASSERT_EQ(0, r.status) << r.err;
	EXPECT_TRUE(inOrder(events(), {"frame 5", "mouseWheel 2", "mouseWheel -1"})) << events();
}

TEST_F(ProgramTest, QuitTearsDownBeforeTheProcessEnds)
{
	const Outcome r = run({"--docs", docs()}, "quit");
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_TRUE(inOrder(events(), {"frame 3", "activate 0", "destroyed frames=3 resourceManager=yes"})) << events();
	EXPECT_EQ(std::string::npos, events().find("frame 4"));
}

TEST_F(ProgramTest, FramesHeldByTheGameStayHeldAcrossActivationsUntilItStartsThem)
{
	const Outcome r = run({"--docs", docs()}, "hold");
	ASSERT_EQ(0, r.status) << r.err;
	const std::string log = events();
	// Stopping deactivates; activations while held start nothing; the game's start while
	// inactive only clears the hold, and the next activation starts the frames.
	EXPECT_TRUE(inOrder(log, {"frame 3", "activate 0", "active while held", "started while inactive", "activate 1",
		"active", "frame 4", "frame 5"})) << log;
	const size_t held = log.find("frame 3\n"), resumed = log.find("started while inactive\n");
	ASSERT_NE(std::string::npos, resumed) << log;
	EXPECT_EQ(std::string::npos, log.substr(held, resumed - held).find("activate 1")) << log;
}

TEST_F(ProgramTest, OrientationAndResolutionChangesReachContextAndApplication)
{
	const Outcome r = run({"--docs", docs()}, "os");
	ASSERT_EQ(0, r.status) << r.err;
	const std::string log = events();
	// Asking for the orientation the context already has changes nothing.
	EXPECT_TRUE(inOrder(log, {"frame 3", "same orientation asked", "orientationChanged 1", "resolutionChanged 960x640",
		"frame 4"})) << log;
	const size_t first = log.find("orientationChanged");
	EXPECT_EQ(std::string::npos, log.find("orientationChanged", first + 1)) << "one change only: " << log;
}

TEST_F(ProgramTest, ExceptionFromTheGameIsReportedAndShutsDownBeforeFailingTheProgram)
{
	struct Case { const char* mode; const char* alsoReported; };
	const Case cases[] = {
		{"throw", ""},
		{"throw-pause", "Exception from game: the pause is broken too\n"},
		{"throw-posted", ""},
		{"throw-hidden", ""},
		{"throw-focus", ""},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.mode);
		const Outcome r = run({"--docs", docs()}, c.mode);
		EXPECT_EQ(1, r.status) << r.err;
		EXPECT_NE(std::string::npos, r.err.find("Exception from game: level 7 is broken\n")) << r.err;
		EXPECT_NE(std::string::npos, r.err.find(c.alsoReported)) << r.err;
		// The game hears of the failure, whichever call it ended, and is paused and deleted as
		// at a quit, while the resources it may use are there.
		EXPECT_TRUE(inOrder(events(), {"frame 3", "failed call", "activate 0", "destroyed frames=3 resourceManager=yes"}))
			<< events();
		EXPECT_EQ(std::string::npos, events().find("frame 4")) << events();
	}
}

TEST_F(ProgramTest, ShutDownThatFailsHalfwayIsFinishedByTheErrorPath)
{
	const Outcome r = run({"--docs", docs()}, "throw-teardown");
	EXPECT_EQ(1, r.status) << r.err;
	EXPECT_NE(std::string::npos, r.err.find("Exception from game: the resources would not go\n")) << r.err;
	// The steps after the one that failed still run: the leak check at exit finds nothing.
	EXPECT_EQ(std::string::npos, r.err.find("LeakSanitizer")) << r.err;
	EXPECT_TRUE(inOrder(events(), {"frame 3", "activate 0", "destroyed frames=3 resourceManager=yes"})) << events();
}

TEST_F(ProgramTest, TerminationSignalEndsTheProgramThroughTeardown)
{
	// The folder is made first, so that its changes can be watched from the start.
	ASSERT_EQ(0, mkdir(docs().c_str(), 0700));
	const pid_t pid = start({"--docs", docs()}, "");
	EXPECT_TRUE(waitForEvent("frame 3")) << events();
	kill(pid, SIGTERM);
	const Outcome r = finish(pid);
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_NE(std::string::npos, events().find("resourceManager=yes")) << events();
}

TEST_F(ProgramTest, ATerminationSignalDuringAFrameEndsTheProgramBeforeAnotherFrame)
{
	// However long a frame runs, the program answers at its end.
	const Outcome r = run({"--docs", docs()}, "term");
	EXPECT_EQ(0, r.status) << r.err;
	EXPECT_NE(std::string::npos, events().find("frame 3")) << events();
	EXPECT_EQ(std::string::npos, events().find("frame 4")) << events();
	EXPECT_NE(std::string::npos, events().find("resourceManager=yes")) << events();
}

TEST_F(ProgramTest, HelpListsTheOptionsAndBadOptionsAreRefused)
{
	const Outcome help = run({"--help"});
	EXPECT_EQ(0, help.status);
	for (const char* option : {"--data DIR", "--docs DIR", "--device NAME", "--frames N", "--screenshot FILE"})
		EXPECT_NE(std::string::npos, help.out.find(option)) << option;

	const Outcome bad = run({"--frames", "ten"});
	EXPECT_EQ(2, bad.status);
	EXPECT_EQ("Bad frame count \"ten\"\n", bad.err);

	const Outcome noData = run({"--data", folder.path() + "/missing", "--frames", "1"});
	EXPECT_EQ(2, noData.status);
	EXPECT_EQ("Data folder \"" + folder.path() + "/missing\" does not exist\n", noData.err);
}

// A folder that cannot serve stops the start as a wrong option does, by its name and
// its reason; a new documents folder inside a new folder is made whole.
TEST_F(ProgramTest, FoldersAreMadeOrRefusedByNameBeforeTheStart)
{
	folder.write("file", "x");
	// The program alone, away from the data folder its build keeps beside it.
	const std::string alone = folder.file("bin/framework_test_app");
	std::filesystem::create_directory(folder.file("bin"));
	std::filesystem::copy_file(ZO_FRAMEWORK_TEST_APP, alone);
	ASSERT_EQ(0, chmod(alone.c_str(), 0755));
	struct Case
	{
		const char* name;
		std::string program;
		std::vector<std::string> args;
		int status;
		std::string err;
	};
	const Case cases[] = {
		{"a new folder in a new folder", ZO_FRAMEWORK_TEST_APP, {"--docs", docs() + "/saves/alice", "--frames", "3"}, 0, ""},
		{"a file in the way", ZO_FRAMEWORK_TEST_APP, {"--docs", folder.file("file/alice"), "--frames", "3"}, 2,
			"Documents folder \"" + folder.file("file/alice") + "\" cannot be made: \"" + folder.file("file") +
				"\" is not a folder\n"},
		{"no data folder beside the program", alone, {"--docs", docs(), "--frames", "3"}, 2,
			"Data folder \"" + folder.file("bin/data") + "\" does not exist\n"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		program = c.program;
		const Outcome r = run(c.args);
		EXPECT_EQ(c.status, r.status) << r.err;
		EXPECT_EQ(c.err, r.err);
	}
	// The game ran in the folder made for it, and nothing was made where it was refused.
	EXPECT_TRUE(folder.exists("docs/saves/alice/events.log"));
	EXPECT_FALSE(folder.exists("docs/events.log"));
}

// A documents folder that is there but takes no file stops the start as one that cannot
// be made does: status 2, the folder named with the system's reason, and nothing
// written in it.
TEST_F(ProgramTest, ADocumentsFolderThatCannotBeWrittenIsRefusedByNameBeforeTheStart)
{
	// Nobody passes through the test's folder to the folders in it.
	ASSERT_EQ(0, chmod(folder.path().c_str(), 0755));
	const struct
	{
		const char* name;
		testsupport::Confinement how;
		mode_t mode;
		const char* reason;
	} cases[] = {
		{"a folder whose mode forbids writing", testsupport::Confinement::AS_NOBODY_WHEN_ROOT, 0555,
			"Permission denied"},
		{"a read-only mount", testsupport::Confinement::READ_ONLY_FOLDER, 0700, "Read-only file system"},
	};
	std::string skipped;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string docs = folder.file(std::string("docs-") + (c.mode == 0555 ? "by-mode" : "mounted"));
		ASSERT_EQ(0, mkdir(docs.c_str(), c.mode));
		const testsupport::ConfinedStart started = testsupport::startConfined({program, "--docs", docs, "--frames", "3"},
			environment(""), c.how, docs, folder.file("stdout.txt"), folder.file("stderr.txt"));
		if (!started.refused.empty())
		{
			skipped += std::string(c.name) + " (" + started.refused + "); ";
			continue;
		}
		ASSERT_EQ("", started.failed);
		const Outcome r = finish(started.pid);
		EXPECT_EQ(2, r.status) << r.err;
		EXPECT_EQ("Documents folder \"" + docs + "\" cannot be written: " + c.reason + "\n", r.err);
		EXPECT_TRUE(std::filesystem::is_empty(docs));
	}
	if (!skipped.empty())
		GTEST_SKIP() << "the system refused: " << skipped;
}

// What the application could not keep for the next run fails the program, after a quit
// as after a failure, and so does an end that throws. It ends once, after its pause and
// before it is deleted, while the resources it may use are there.
TEST_F(ProgramTest, AnApplicationThatCannotKeepItsStateAtTheEndFailsTheProgram)
{
	const struct
	{
		const char* mode;
		int status;
		std::vector<std::string> said;
	} cases[] = {
		{"quit", 0, {}},
		{"unkept", 1, {"The test application's state could not be kept"}},
		{"throw-unkept", 1, {"Exception from game: level 7 is broken", "The test application's state could not be kept"}},
		{"throw-end", 1, {"Exception from game: the end is broken"}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.mode);
		const Outcome r = run({"--docs", docs()}, c.mode);
		EXPECT_EQ(c.status, r.status) << r.err;
		EXPECT_TRUE(inOrder(r.err, c.said)) << r.err;
		EXPECT_TRUE(inOrder(events(), {"frame 3", "activate 0", "end resourceManager=yes",
			"destroyed frames=3 resourceManager=yes"})) << events();
		const std::string log = events();
		EXPECT_EQ(log.find("end "), log.rfind("end ")) << "ended twice: " << log;
	}
}
