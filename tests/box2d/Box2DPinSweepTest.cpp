// Pins from 4 units to 140,000, a sixteenth of an octave apart near the pin reaches of
// cmake/box2d/joint-anchors.patch: box2d-joint-reach --seen-pins --sweep built against the
// game's Box2D and against Box2D with the tunings alone, compared arm by arm. Within the
// reaches the patch is not engaged and must give Box2D alone's results bit for bit; beyond
// them no body may leap where Box2D alone keeps its bodies.
#include <support/ProgramRun.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** One arm of a scene: its name, arm and measures as printed, and the measures it failed. */
struct SweptArm
{
	std::string scene;
	float arm = 0.0f;
	std::string line;
	std::string failed;
};

std::vector<SweptArm> sweep(const char* program)
{
	testsupport::TempFolder folder;
	const testsupport::ProgramOutcome outcome = testsupport::runProgram({program, "--seen-pins", "--sweep"}, {}, folder, 300);
	EXPECT_EQ(0, outcome.status) << program << ": " << outcome.err;
	std::vector<SweptArm> arms;
	std::istringstream in(outcome.out);
	for (std::string line; std::getline(in, line);)
	{
		SweptArm swept;
		std::string arm, moved, stretched, passed, driven;
		std::istringstream(line) >> swept.scene >> arm >> moved >> stretched >> passed >> driven >> swept.failed;
		swept.arm = std::strtof(arm.c_str(), nullptr);
		swept.line = line;
		arms.push_back(swept);
	}
	return arms;
}

// The radius of gyration of a 2 x 2 box: the scenes' pins far from both of their bodies
// join such boxes, and each pin far from one body lies beyond b2_pinReach (3,000) radii.
const float BOX_GYRATION = 0.81649658f;
const float PIN_PAIR_REACH = 15.5f;

} // namespace

TEST(Box2DPinSweep, WithinTheReachesAsBox2DAloneAndBeyondThemNoBodyLeapsThatBox2DAloneKeeps)
{
	auto patched = std::async(std::launch::async, sweep, ZO_BOX2D_JOINT_REACH);
	const std::vector<SweptArm> alone = sweep(ZO_BOX2D_TUNINGS_JOINT_REACH);
	const std::vector<SweptArm> ours = patched.get();
	ASSERT_FALSE(alone.empty());
	ASSERT_EQ(alone.size(), ours.size());
	for (size_t i = 0; i < ours.size(); ++i)
	{
		SCOPED_TRACE(ours[i].line);
		ASSERT_EQ(alone[i].scene, ours[i].scene);
		if (ours[i].arm < PIN_PAIR_REACH * BOX_GYRATION)
			EXPECT_EQ(alone[i].line, ours[i].line) << "Box2D alone: " << alone[i].line;
		if (alone[i].failed.find('L') == std::string::npos)
			EXPECT_EQ(std::string::npos, ours[i].failed.find('L')) << "Box2D alone: " << alone[i].line;
	}
}
