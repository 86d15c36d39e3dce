// Welds and slides whose points lie from 4 units to 140,000 from their boxes, each played
// by the game's Box2D and by Box2D with the tunings alone (box2d-joint-reach --seen), and
// measured by what a player sees against the joint's near twin, the same joint with its
// point on the body: how far a slide passes its limits, how fast it slides, how far a body
// slips off its weld or its slide's axis or turns, and how far a body leaps in a step.
// At each arm the game's Box2D either plays as Box2D alone bit for bit, and then Box2D
// alone fails no measure there (cmake/box2d/joint-anchors.patch leaves no fault of its own
// to the library), or it plays no worse than Box2D alone on every measure.
// Slides struck by the demo's ball play beyond the slides' reach as their twins, and so
// give up what Box2D alone's long lever holds tighter there, as docs/physics.md says.
#include <support/ProgramRun.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

using testsupport::ProgramOutcome;
using testsupport::TempFolder;

namespace
{

/** What box2d-joint-reach --seen prints for an arm: the measures, in its order. */
struct Seen
{
	std::string line;
	float values[5] = {};
};

enum Measure
{
	PASSED,
	SLID,
	SLIPPED,
	TURNED,
	LEAPT
};

const char* const MEASURES[5] = {"passed its limit", "slid at its speed", "slipped", "turned", "leapt"};

std::vector<Seen> seen(const char* program, const std::string& scene, const std::vector<float>& arms)
{
	TempFolder folder;
	std::vector<std::string> argv = {program, scene, "--seen"};
	for (float arm : arms)
		argv.push_back(std::to_string(arm));
	const ProgramOutcome outcome = testsupport::runProgram(argv, {}, folder, 300);
	EXPECT_EQ(0, outcome.status) << program << ": " << outcome.err;
	std::vector<Seen> lines;
	std::istringstream in(outcome.out);
	std::string line;
	while (std::getline(in, line))
	{
		Seen s;
		s.line = line;
		std::istringstream fields(line);
		std::string name, arm, value;
		fields >> name >> arm;
		for (float& v : s.values)
		{
			fields >> value;
			v = std::strtof(value.c_str(), nullptr);
		}
		lines.push_back(s);
	}
	return lines;
}

/** How far each measure lies from the twin's, and how far it may lie for a player not to see it. */
void deviations(const Seen& play, const Seen& twin, float* off, float* allowed)
{
	off[0] = play.values[0] - twin.values[0];
	off[1] = std::abs(play.values[1] - twin.values[1]);
	off[2] = play.values[2] - twin.values[2];
	off[3] = play.values[3] - twin.values[3];
	off[4] = play.values[4];
	const float more = 0.05f;
	allowed[0] = more;
	allowed[1] = std::max(0.25f * twin.values[1], more);
	allowed[2] = more;
	allowed[3] = more;
	// A step moves a body 2 units at most, and its corrections a little more.
	allowed[4] = 4.0f;
}

/** A sixteenth of an octave at a time from 3 to 14 units and from 26 to 110 (about the
 * reaches of the slides, 9.5 radii of gyration, and of the welds, 64), half an octave
 * elsewhere, to 140,000. */
std::vector<float> sweptArms()
{
	std::vector<float> arms;
	for (float arm = 4.0f; arm <= 140000.0f;)
	{
		arms.push_back(arm);
		const bool near = (arm >= 3.0f && arm < 14.0f) || (arm >= 26.0f && arm < 110.0f);
		arm *= near ? 1.04427378f : 1.41421356f;
	}
	return arms;
}

class Box2DAnchorSweep : public testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(Box2DAnchorSweep, PlaysAsBox2DAloneWhereItHoldsAndNoWorseWhereItFails)
{
	const std::vector<float> arms = sweptArms();
	std::vector<float> withTwin = {0.0f};
	withTwin.insert(withTwin.end(), arms.begin(), arms.end());
	auto patched = std::async(std::launch::async, seen, ZO_BOX2D_REACH, GetParam(), withTwin);
	const std::vector<Seen> alone = seen(ZO_BOX2D_TUNINGS_REACH, GetParam(), withTwin);
	const std::vector<Seen> game = patched.get();
	ASSERT_EQ(withTwin.size(), alone.size());
	ASSERT_EQ(withTwin.size(), game.size());
	const Seen& twin = alone[0];
	EXPECT_EQ(twin.line, game[0].line) << "the near twin plays as Box2D alone's";
	for (size_t i = 1; i < withTwin.size(); ++i)
	{
		SCOPED_TRACE(testing::Message() << "arm " << withTwin[i] << ": " << game[i].line << " against Box2D alone's "
			<< alone[i].line << " and the twin's " << twin.line);
		float offAlone[5], offGame[5], allowed[5];
		deviations(alone[i], twin, offAlone, allowed);
		deviations(game[i], twin, offGame, allowed);
		for (int m = 0; m < 5; ++m)
		{
			if (game[i].line == alone[i].line)
				EXPECT_LE(offAlone[m], allowed[m]) << "Box2D alone, left alone, " << MEASURES[m] << " unlike the twin";
			else
				EXPECT_TRUE(offGame[m] <= std::max(allowed[m], offAlone[m]) || std::isnan(offAlone[m]))
					<< "the game's Box2D " << MEASURES[m] << " worse than Box2D alone";
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Joints, Box2DAnchorSweep,
	testing::Values("weld-free", "weld-two-bodies", "prismatic-free", "prismatic-limit", "prismatic-motor",
		"prismatic-limit-and-motor", "prismatic-two-bodies", "prismatic-level-lift"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = info.param;
		name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
		return name;
	});

namespace
{

/**
 * A slide struck by the demo's ball (box2d-joint-reach's struck scenes), where Box2D alone's
 * long lever holds one measure tighter than the joint's near twin at every arm from 10 to
 * 20 radii of gyration, and lets another go. The game plays the twin there.
 */
struct Struck
{
	const char* scene;
	float gyration;
	Measure held;
	float heldByBox2DAlone; // Box2D alone's most on that measure at every arm
	float heldByTheGame;    // the game's least
	Measure letGo;
	float letGoByBox2DAlone; // Box2D alone's least on that measure at every arm
	float letGoByTheGame;    // the game's most
};

const Struck STRUCK[] = {
	// Box2D alone keeps the stone box within its limit (0.001 at most), where the game
	// passes it by 0.18 at the second strike; but its box leaves the limit after the first
	// and slides 0.37 to 0.99 units over the last second, where the game's rests.
	{"prismatic-stone-struck", 0.81649658f, PASSED, 0.03f, 0.1f, SLID, 0.25f, 0.05f},
	// Box2D alone turns the locked plank 0.02 to 0.08, the game 0.18; Box2D alone shoves
	// it 1.9 to 2.3 units along its locked slide, the game 1.15.
	{"prismatic-plank-locked", 1.1637866f, TURNED, 0.12f, 0.15f, PASSED, 1.6f, 1.4f},
};

} // namespace

TEST(Box2DStruckSlides, PlayAsTheirNearTwinsAndGiveUpWhatBox2DAlonesLongLeverHolds)
{
	const float radii[] = {10.0f, 12.5f, 15.0f, 17.5f, 20.0f};
	for (const Struck& struck : STRUCK)
	{
		SCOPED_TRACE(struck.scene);
		std::vector<float> arms = {0.0f};
		for (float k : radii)
			arms.push_back(k * struck.gyration);
		auto patched = std::async(std::launch::async, seen, ZO_BOX2D_REACH, struck.scene, arms);
		const std::vector<Seen> alone = seen(ZO_BOX2D_TUNINGS_REACH, struck.scene, arms);
		const std::vector<Seen> game = patched.get();
		ASSERT_EQ(arms.size(), alone.size());
		ASSERT_EQ(arms.size(), game.size());
		const Seen& twin = alone[0];
		EXPECT_EQ(twin.line, game[0].line) << "the near twin plays as Box2D alone's";
		for (size_t i = 1; i < arms.size(); ++i)
		{
			SCOPED_TRACE(testing::Message() << radii[i - 1] << " radii of gyration: " << game[i].line
				<< " against Box2D alone's " << alone[i].line << " and the twin's " << twin.line);
			float off[5], allowed[5];
			deviations(game[i], twin, off, allowed);
			for (int m = 0; m < LEAPT; ++m)
				EXPECT_LE(std::abs(game[i].values[m] - twin.values[m]), allowed[m])
					<< "the game's Box2D " << MEASURES[m] << " unlike the twin";
			EXPECT_LE(game[i].values[LEAPT], allowed[LEAPT]) << "a body leapt";
			EXPECT_LE(alone[i].values[struck.held], struck.heldByBox2DAlone) << "Box2D alone " << MEASURES[struck.held];
			EXPECT_GE(game[i].values[struck.held], struck.heldByTheGame) << "the game's Box2D " << MEASURES[struck.held];
			EXPECT_GE(alone[i].values[struck.letGo], struck.letGoByBox2DAlone) << "Box2D alone " << MEASURES[struck.letGo];
			EXPECT_LE(game[i].values[struck.letGo], struck.letGoByTheGame) << "the game's Box2D " << MEASURES[struck.letGo];
		}
	}
}
