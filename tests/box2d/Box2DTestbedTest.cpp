// The scenes of Box2D's own testbed (its tarball's testbed/tests, built unchanged against
// stand-ins for the window, the UI and the drawing: testbed/) run by the game's Box2D and
// by Box2D with the tunings alone, each in a runner of its own: no scene someone here
// wrote, and none of them builds a heap, a far joint or a level's batch, so every step must
// leave every body's position and angle the same, bit for bit.
#include "BothRunners.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// With the testbed's bullet fired five times (before steps 30, 90, 150, 210 and 270), in
// a few seconds of the sanitizers' build.
const int STEPS = 300;

using box2dtest::BothRuns;

std::vector<std::string> runLines(const char* program, const std::vector<std::string>& arguments)
{
	return box2dtest::runLines(program, arguments, 240);
}

/** What each runner printed for the same arguments: the game's Box2D's, and the tunings alone's. */
BothRuns runBoth(const std::vector<std::string>& arguments)
{
	return box2dtest::runBoth(ZO_BOX2D_TESTBED, ZO_BOX2D_TUNINGS_TESTBED, arguments, 240);
}

std::vector<std::string> splitList(const std::string& list)
{
	std::vector<std::string> items;
	std::istringstream in(list);
	for (std::string item; std::getline(in, item, ',');)
	{
		if (!item.empty())
			items.push_back(item);
	}
	return items;
}

/** A step's line: "<category>/<name> <step> <hash>"; the name may hold spaces. */
struct StepLine
{
	std::string scene;
	int step = 0;
};

StepLine stepLineOf(const std::string& line)
{
	const size_t hash = line.rfind(' ');
	const size_t step = line.rfind(' ', hash - 1);
	return StepLine{line.substr(0, step), std::stoi(line.substr(step + 1, hash - step - 1))};
}

/** The first body whose bits differ after the step, by its place in the world's body list. */
std::string firstBodyApart(const StepLine& where)
{
	const BothRuns bodies = runBoth({std::to_string(where.step), where.scene, "--bodies"});
	for (size_t i = 0; i < bodies.patched.size() && i < bodies.tunings.size(); ++i)
	{
		if (bodies.patched[i] != bodies.tunings[i])
			return "body, x, y, angle:\n  game's Box2D: " + bodies.patched[i] + "\n  tunings only: " + bodies.tunings[i];
	}
	return "the body counts: " + std::to_string(bodies.patched.size()) + " against " +
		std::to_string(bodies.tunings.size());
}

} // namespace

TEST(Box2DTestbed, EverySceneOfTheTarballIsBuiltOrNamed)
{
	size_t files = 0;
	for (const auto& entry : std::filesystem::directory_iterator(ZO_BOX2D_TESTBED_SCENES))
		files += entry.path().extension() == ".cpp" ? 1 : 0;
	const std::vector<std::string> leftOut = splitList(ZO_BOX2D_TESTBED_LEFT_OUT);
	std::string named = leftOut.empty() ? "none" : "";
	for (const std::string& file : leftOut)
		named += (named.empty() ? "" : ", ") + file;
	const BothRuns scenes = runBoth({"--list"});
	std::cout << "Box2D's testbed: " << scenes.patched.size() << " of " << files
			  << " scenes built headless; left out: " << named << "\n";

	// Each file of the testbed's registers one scene.
	ASSERT_GE(files, 58u);
	EXPECT_EQ(files - leftOut.size(), scenes.patched.size());
	EXPECT_EQ(scenes.patched, scenes.tunings);
}

TEST(Box2DTestbed, EveryStepOfEverySceneLeavesTheSameBits)
{
	const BothRuns runs = runBoth({std::to_string(STEPS)});
	const size_t scenes = runLines(ZO_BOX2D_TESTBED, {"--list"}).size();
	ASSERT_EQ(scenes * STEPS, runs.patched.size());
	ASSERT_EQ(runs.patched.size(), runs.tunings.size());

	// Each scene that differs, named with the first step and body where it does.
	std::string lastApart;
	for (size_t i = 0; i < runs.patched.size(); ++i)
	{
		if (runs.patched[i] == runs.tunings[i])
			continue;
		const StepLine where = stepLineOf(runs.patched[i]);
		if (where.scene == lastApart)
			continue;
		lastApart = where.scene;
		ADD_FAILURE() << where.scene << " parts from the tunings alone at step " << where.step << ", "
					  << firstBodyApart(where);
	}
}
