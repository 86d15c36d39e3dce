#ifndef BOX2DTEST_BOTHRUNNERS_H
#define BOX2DTEST_BOTHRUNNERS_H

// Two runners of the same scenes, each built against a Box2D library of its own, run with
// the same arguments side by side: what each printed, line by line.
#include <support/ProgramRun.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace box2dtest
{

inline std::vector<std::string> linesOf(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

/** What the runner ended with status 0 printed; a failure of the test otherwise. */
inline std::vector<std::string> runLines(const char* program, const std::vector<std::string>& arguments,
	int timeoutSeconds)
{
	testsupport::TempFolder folder;
	std::vector<std::string> argv = {program};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	const testsupport::ProgramOutcome outcome = testsupport::runProgram(argv, {}, folder, timeoutSeconds);
	EXPECT_EQ(0, outcome.status) << program << ": " << outcome.err;
	return linesOf(outcome.out);
}

/** What the runner built against each library printed for the same arguments: the
 * game's, and the one it is compared with (with the tunings alone, unless said). */
struct BothRuns
{
	std::vector<std::string> patched;
	std::vector<std::string> tunings;
};

/** Both runners at once, the game's on a thread of its own. */
inline BothRuns runBoth(const char* patched, const char* other, const std::vector<std::string>& arguments,
	int timeoutSeconds)
{
	auto first = std::async(std::launch::async, runLines, patched, arguments, timeoutSeconds);
	std::vector<std::string> second = runLines(other, arguments, timeoutSeconds);
	return BothRuns{first.get(), std::move(second)};
}

} // box2dtest

#endif
