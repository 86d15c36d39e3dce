// Pins from 4 units to 140,000, a sixteenth of an octave apart near the pin reach of
// cmake/box2d/joint-anchors.patch and the game's reach for pins far from both of their
// bodies: box2d-joint-reach --seen-pins --sweep built against the game's Box2D and against
// Box2D with the tunings alone, compared arm by arm. Within the patch's reach it is not
// engaged and must give Box2D alone's results bit for bit, pins far from both of their
// bodies included; beyond it no body may leap where Box2D alone keeps its bodies.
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

// b2_pinReach (3,000 radii of gyration) from the smallest body the scenes pin, a ball of
// radius 0.25 (0.177 units of gyration): nearer arms are Box2D's own in every scene.
const float PIN_REACH = 3000.0f * 0.1767767f;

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
		if (ours[i].arm < PIN_REACH)
		{
			EXPECT_EQ(alone[i].line, ours[i].line) << "Box2D alone: " << alone[i].line;
		}
		if (alone[i].failed.find('L') == std::string::npos)
		{
			EXPECT_EQ(std::string::npos, ours[i].failed.find('L')) << "Box2D alone: " << alone[i].line;
		}
	}
}
