// cmake/box2d/joint-anchors.patch decides for each joint, at each step, whether its anchor
// lies far from a body that turns: not once for every joint alike, nor once for a joint's
// life. A pin within the pin's reach beside one beyond it, made in either order, each keep
// what they get alone: Box2D alone's results for the near one, the far solution for the
// far one. A weld made far, then brought within reach by a change of its box's inertia,
// rotation or type, or of its stiffness, is Box2D alone's from that step on; so is a far
// pin whose box's inertia is changed likewise. The scenes are
// scenes/JointDecisionScenes.cpp, run through the game's Box2D and through Box2D with the
// tunings alone, each in a runner of its own.
#include "BothRunners.h"
#include "JointDecisionScenes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using box2dtest::BothRuns;

const int TIMEOUT_SECONDS = 120;
const int STEPS = 90;
const std::string LAST_STEP = std::to_string(STEPS - 1);

/**
 * What each step left, bit for bit, from the runner's --detail lines: the body's line
 * without its number, or with no body given every line of the step (bodies, contacts and
 * events).
 */
std::vector<std::string> stepsOf(const std::vector<std::string>& detail, int body = -1)
{
	const std::string tag = " body " + std::to_string(body) + " ";
	std::vector<std::string> steps;
	for (const std::string& line : detail)
	{
		std::string word;
		size_t step = 0;
		std::istringstream(line) >> word >> step;
		const size_t at = line.find(tag);
		if (body >= 0 && at == std::string::npos)
			continue;
		if (steps.size() <= step)
			steps.resize(step + 1);
		steps[step] += (body >= 0 ? line.substr(at + tag.size()) : line) + "\n";
	}
	return steps;
}

/**
 * Whether every float of the lines is finite. Where Box2D alone throws a joint's bodies
 * apart they end in NaNs, whose bits differ between two builds of the same code.
 */
bool finite(const std::string& lines)
{
	std::istringstream in(lines);
	for (std::string word, value; in >> word;)
	{
		if (word != "x" && word != "y" && word != "angle" && word != "vx" && word != "vy" && word != "w")
			continue;
		in >> value;
		const uint32_t bits = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
		if ((bits & 0x7f800000u) == 0x7f800000u)
			return false;
	}
	return true;
}

/** Nothing where the two are the same from the step on; else the first step at which they differ, and how. */
std::string difference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, size_t from = 0)
{
	for (size_t step = from; step < ours.size() || step < theirs.size(); ++step)
	{
		const std::string a = step < ours.size() ? ours[step] : "(nothing)\n";
		const std::string b = step < theirs.size() ? theirs[step] : "(nothing)\n";
		if (a != b)
			return "step " + std::to_string(step) + ":\n" + a + "against\n" + b;
	}
	return "";
}

/** Whether the two differ, before the step, where both are finite: the far solution, not a NaN's bits. */
bool solvedOtherwise(const std::vector<std::string>& ours, const std::vector<std::string>& theirs, size_t before)
{
	for (size_t step = 0; step < before && step < ours.size() && step < theirs.size(); ++step)
	{
		if (ours[step] != theirs[step] && finite(ours[step]) && finite(theirs[step]))
			return true;
	}
	return false;
}

struct PinsCase
{
	const char* name;
	const char* scene;
	int nearBox;
	int farBox;
};

void PrintTo(const PinsCase& c, std::ostream* out)
{
	*out << c.scene;
}

std::string pinsName(const testing::TestParamInfo<PinsCase>& info)
{
	return info.param.name;
}

// The runners solve the island of the last body made first, so each order has the other
// pin meet the patch's decision first.
const PinsCase kPins[] = {
	{"NearMadeFirst", "pins-near-first", box2dscenes::NEAR_FIRST_NEAR_BOX, box2dscenes::NEAR_FIRST_FAR_BOX},
	{"FarMadeFirst", "pins-far-first", box2dscenes::FAR_FIRST_NEAR_BOX, box2dscenes::FAR_FIRST_FAR_BOX},
};

const int PIN_SEEDS = 4;

class Box2DPinsNearAndFar : public testing::TestWithParam<PinsCase>
{
};

} // namespace

TEST_P(Box2DPinsNearAndFar, EachIsSolvedAsItsOwnReachSays)
{
	const PinsCase& c = GetParam();
	for (int seed = 1; seed <= PIN_SEEDS; ++seed)
	{
		SCOPED_TRACE("seed " + std::to_string(seed));
		const std::string seedText = std::to_string(seed);
		auto alone = std::async(std::launch::async, box2dtest::runLines, ZO_BOX2D_SCENES,
			std::vector<std::string>{"pin-far-alone", seedText, "--detail", LAST_STEP}, TIMEOUT_SECONDS);
		const BothRuns runs = box2dtest::runBoth(ZO_BOX2D_SCENES, ZO_BOX2D_TUNINGS_SCENES,
			{c.scene, seedText, "--detail", LAST_STEP}, TIMEOUT_SECONDS);
		const std::vector<std::string> farAlone = stepsOf(alone.get(), box2dscenes::ALONE_FAR_BOX);
		ASSERT_EQ(static_cast<size_t>(STEPS), farAlone.size());

		EXPECT_EQ("", difference(stepsOf(runs.patched, c.nearBox), stepsOf(runs.tunings, c.nearBox)))
			<< "the near pin's box, against Box2D alone's";
		const std::vector<std::string> far = stepsOf(runs.patched, c.farBox);
		EXPECT_EQ("", difference(far, farAlone)) << "the far pin's box, against the same pin alone";
		EXPECT_TRUE(solvedOtherwise(far, stepsOf(runs.tunings, c.farBox), STEPS))
			<< "the far pin is solved as Box2D alone solves it";
	}
}

INSTANTIATE_TEST_SUITE_P(JointDecisions, Box2DPinsNearAndFar, testing::ValuesIn(kPins), pinsName);

namespace
{

struct ChangeCase
{
	const char* name;
	const char* scene;
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
	*out << c.scene;
}

std::string changeName(const testing::TestParamInfo<ChangeCase>& info)
{
	return info.param.name;
}

// Where each change leaves the joint Box2D alone holds it: the box welded to its post sways
// on the spring or is held where it was made, the welded boxes fall together or the
// kinematic one carries the other, the pendulum swings; no body moves more than 1.5 units
// a step, and the welded boxes keep their distance to 0.6 units.
const ChangeCase kChanges[] = {
	{"WeldToAPostMadeSoft", "weld-far-then-soft"},
	{"WeldToAPostItsBoxTurningHarder", "weld-far-then-inertia"},
	{"WeldToAPostItsBoxsRotationFixed", "weld-far-then-fixed-rotation"},
	{"WeldOfTwoBoxesMadeSoft", "welded-boxes-far-then-soft"},
	{"WeldOfTwoBoxesOneMadeKinematic", "welded-boxes-far-then-kinematic"},
	{"PinItsBoxTurningHarder", "pin-far-then-inertia"},
};

const int CHANGE_SEEDS = 3;

class Box2DJointMadeFarThenNear : public testing::TestWithParam<ChangeCase>
{
};

} // namespace

TEST_P(Box2DJointMadeFarThenNear, IsBox2DAlonesFromTheChangeOn)
{
	const ChangeCase& c = GetParam();
	const size_t change = static_cast<size_t>(box2dscenes::CHANGE_STEP);
	for (int seed = 1; seed <= CHANGE_SEEDS; ++seed)
	{
		SCOPED_TRACE("seed " + std::to_string(seed));
		const BothRuns runs = box2dtest::runBoth(ZO_BOX2D_SCENES, ZO_BOX2D_TUNINGS_SCENES,
			{c.scene, std::to_string(seed), "--detail", LAST_STEP}, TIMEOUT_SECONDS);
		const std::vector<std::string> ours = stepsOf(runs.patched);
		const std::vector<std::string> theirs = stepsOf(runs.tunings);
		ASSERT_EQ(static_cast<size_t>(STEPS), ours.size());
		EXPECT_TRUE(solvedOtherwise(ours, theirs, change))
			<< "before the change, the joint was solved as Box2D alone solves it";
		EXPECT_EQ("", difference(ours, theirs, change)) << "after the change, against Box2D alone's";
	}
}

INSTANTIATE_TEST_SUITE_P(JointDecisions, Box2DJointMadeFarThenNear, testing::ValuesIn(kChanges), changeName);
