// What scripts/run.sh --help prints: the program's options first, at once, with nothing
// installed or built before them, wherever among the arguments the option stands and
// whether or not there is a display.
#include <framework/linux/CommandLine.h>
#include <support/ProgramRun.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

TEST(RunScriptTest, HelpPrintsTheProgramsOptionsFirstWithNoBuild)
{
	testsupport::TempFolder folder;
	// A build would start with cmake: this one only says it was asked.
	const std::string asked = folder.file("cmake-was-run");
	const std::string cmake = folder.write("bin/cmake", "#!/bin/sh\ntouch '" + asked + "'\nexit 1\n");
	chmod(cmake.c_str(), 0755);
	const std::string path = "PATH=" + folder.file("bin") + ":" + std::getenv("PATH");
	const std::string build = "ZO_RUN_BUILD_DIR=" + folder.file("build");

	// The program's list, without its first line, which names the program.
	const std::string usage = framework::CommandLine::usage("zo").c_str();
	const std::string options = usage.substr(usage.find('\n') + 1);
	ASSERT_NE(std::string::npos, options.find("--screenshot FILE"));

	struct Case
	{
		std::vector<std::string> args;
		const char* display;
	};
	const Case cases[] = {
		{{"--help"}, "DISPLAY"},
		{{"-h"}, "DISPLAY=:0"},
		{{"--frames", "10", "--help"}, "DISPLAY=:0"},
		{{"--screenshot", "-h", "--device", "iphone4", "-h"}, "DISPLAY"},
	};
	for (const Case& c : cases)
	{
		std::vector<std::string> argv = {"/bin/bash", ZO_SOURCE_DIR "/scripts/run.sh"};
		argv.insert(argv.end(), c.args.begin(), c.args.end());
		std::string given;
		for (const std::string& arg : c.args)
			given += arg + " ";
		SCOPED_TRACE(given + "with " + c.display);
		const testsupport::ProgramOutcome r =
			testsupport::runProgram(argv, {path, build, c.display, "WAYLAND_DISPLAY"}, folder);
		EXPECT_EQ(0, r.status) << r.err;
		EXPECT_EQ("", r.err);
		EXPECT_EQ(0u, r.out.rfind("Usage: bash scripts/run.sh [options]\n", 0)) << r.out;
		// The options follow the line that says what the script does with them.
		const size_t third = r.out.find('\n', r.out.find('\n') + 1) + 1;
		EXPECT_EQ(options, r.out.substr(third, options.size())) << r.out;
		EXPECT_FALSE(folder.exists("cmake-was-run"));
		EXPECT_FALSE(folder.exists("build"));
	}
}
