// The game's Box2D and Box2D with the tunings alone run the same seeded scenes
// (scenes/Scenes.cpp, scenes/GameScenes.cpp), each in a scene runner of its own; where
// our patches claim to keep the library's results, every step must leave the same bits in
// both. Scenes that grow the tree by a level's batch are compared with Box2D without the
// patches about bodies heaped together instead.
#include "BothRunners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using box2dtest::BothRuns;

BothRuns runBoth(const std::vector<std::string>& arguments, const char* other = ZO_BOX2D_TUNINGS_SCENES)
{
	return box2dtest::runBoth(ZO_BOX2D_SCENES, other, arguments, 120);
}

/** The first line at which the two differ, or the shorter's length when one ends early. */
size_t firstDifference(const BothRuns& runs)
{
	size_t i = 0;
	while (i < runs.patched.size() && i < runs.tunings.size() && runs.patched[i] == runs.tunings[i])
		++i;
	return i;
}

/** Spells out both runs of the seed up to the step and names the first body, contact or event that differs. */
std::string explainDifference(const std::string& scene, const std::string& seed, const std::string& step,
	const char* other)
{
	const BothRuns detail = runBoth({scene, seed, "--detail", step}, other);
	const size_t i = firstDifference(detail);
	const auto lineOr = [i](const std::vector<std::string>& lines) {
		return i < lines.size() ? lines[i] : std::string("(nothing more)");
	};
	return "seed " + seed + ", first difference:\n  game's Box2D: " + lineOr(detail.patched) +
		"\n  tunings only: " + lineOr(detail.tunings);
}

struct SceneSeeds
{
	const char* scene;
	int seeds;
};

void PrintTo(const SceneSeeds& scene, std::ostream* out)
{
	*out << scene.scene << " (" << scene.seeds << " seeds)";
}

// Scenes that never add a tree-rebuild batch (cmake/box2d/tree-rebuild.patch), where the
// results must be the library's own. The listener scenes change, inside a step, what the
// time-of-impact pass looks at (cmake/box2d/toi-events.patch); "batches" makes, destroys,
// disables and enables thousands of proxies between steps without adding a batch.
const SceneSeeds kSameResults[] = {
	{"bullets", 12},
	{"pile", 6},
	{"churn", 12},
	{"sensors", 8},
	{"joints", 8},
	{"sleep", 6},
	{"teleports", 10},
	{"mixed", 4},
	{"bullet-listener", 32},
	{"sensor-listener", 32},
	{"contact-listener", 32},
	{"wake-listener", 32},
	{"batches", 2},
	{"heaps", 8},
	{"hubs", 8},
	{"crowds", 6},
	// The game's world: bodies side by side from 0.2 wide up, at sizes the sanitizers'
	// build runs in time (their "-full" kinds run the sizes checking found crowded, in a
	// release build: docs/testing.md); bodies made at one spot, as many as a world holds
	// whole; sixty bullets in a box; weld, soft weld, prismatic and revolute joints whose
	// anchors lie within reach of their bodies, and bodies that do not turn whose anchors
	// lie beyond it (cmake/box2d/joint-anchors.patch); limits, ropes, motors, pendulums,
	// welds and slides whose anchors lie far, up to the reaches where Box2D alone holds
	// them, and a soft weld beyond them; chains and motors on pins far from both of their
	// boxes, up to where Box2D alone first throws such a chain.
	{"tower", 1},
	{"falling-block", 1},
	{"pour-0.3", 1},
	{"pour-0.2", 1},
	{"pyramid", 1},
	{"stacks", 1},
	{"ragdolls", 1},
	{"funnel", 1},
	{"ball-pit", 1},
	{"wall", 1},
	{"chains", 1},
	{"spot-150", 2},
	{"spot-300", 1},
	{"fast-box", 12},
	{"joint-anchors", 8},
	{"far-limits", 8},
	{"far-rope", 8},
	{"far-motor", 8},
	{"far-reaches", 8},
	{"far-pairs", 8},
	// A level author's tiles, overlapping their neighbours, as floors, ramps and walls, made
	// in an order each seed shuffles.
	{"tiles-1.0", 3},
	{"tiles-0.8", 3},
	{"tiles-0.4", 4},
	{"tiles-0.1", 3},
};

// Scenes that grow the tree by a level's batch: their results are not the library's,
// but must be those of Box2D without the patches about bodies heaped together.
const SceneSeeds kSameResultsWithoutHeapPairs[] = {
	{"level", 3},
	{"rain", 1},
};

/** A step's record: "<seed> <step> <bodies> <contacts> <contact set> <events> <event set>". */
struct StepRecord
{
	int step = -1;
	std::string bodies, contacts, contactSet, events, eventSet;
};

StepRecord recordOf(const std::string& line)
{
	StepRecord record;
	std::string seed;
	std::istringstream(line) >> seed >> record.step >> record.bodies >> record.contacts >> record.contactSet >>
		record.events >> record.eventSet;
	return record;
}

class Box2DSameResults : public testing::TestWithParam<SceneSeeds>
{
};

/** Fails with the first step and body that differ, unless every step is the same in both. */
void expectSameSteps(const SceneSeeds& scene, const char* other)
{
	const BothRuns runs = runBoth({scene.scene, "1", std::to_string(scene.seeds)}, other);
	ASSERT_FALSE(runs.patched.empty());
	const size_t i = firstDifference(runs);
	if (i == runs.patched.size() && i == runs.tunings.size())
		return;
	// "<seed> <step> <hashes...>": spell out that seed up to that step.
	std::istringstream where(i < runs.patched.size() ? runs.patched[i] : runs.tunings[i]);
	std::string seed, step;
	where >> seed >> step;
	std::set<std::string> differing;
	for (size_t j = i; j < std::min(runs.patched.size(), runs.tunings.size()); ++j)
	{
		if (runs.patched[j] != runs.tunings[j])
			differing.insert(runs.patched[j].substr(0, runs.patched[j].find(' ')));
	}
	ADD_FAILURE() << scene.scene << ": " << differing.size() << " of " << scene.seeds << " seeds differ; first at step "
				  << step << ", " << explainDifference(scene.scene, seed, step, other);
}

class Box2DSameResultsWithoutHeapPairs : public testing::TestWithParam<SceneSeeds>
{
};

std::string sceneName(const testing::TestParamInfo<SceneSeeds>& info)
{
	std::string name = info.param.scene;
	std::replace(name.begin(), name.end(), '-', '_');
	std::replace(name.begin(), name.end(), '.', '_');
	return name;
}

} // namespace

TEST_P(Box2DSameResults, EveryStepLeavesTheSameBits)
{
	expectSameSteps(GetParam(), ZO_BOX2D_TUNINGS_SCENES);
}

TEST_P(Box2DSameResultsWithoutHeapPairs, EveryStepLeavesTheSameBits)
{
	expectSameSteps(GetParam(), ZO_BOX2D_NO_HEAP_PAIRS_SCENES);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Box2DSameResultsWithoutHeapPairs, testing::ValuesIn(kSameResultsWithoutHeapPairs), sceneName);

INSTANTIATE_TEST_SUITE_P(Scenes, Box2DSameResults, testing::ValuesIn(kSameResults), sceneName);

TEST(Box2DSideBySide, ALevelsBatchKeepsTheBodiesButNotTheOrderOfPairs)
{
	// The "level" scene makes 4,200 static cells at once, most of the tree: the game's
	// Box2D builds its tree again at the first step, and keeps that tree. Each dynamic body
	// rests alone on a cell of its own, with a sensor over the cells around it: every
	// island is one body and one contact, whose solution does not depend on the order of
	// the contacts. So the bodies, the contacts and the events must be the same, bit for
	// bit, as sets; but the order of the contacts differs at every step, and the begin
	// events of the pairs found at the first step, and of the second wave's at step 30
	// (found in the rebuilt tree), come in another order.
	const BothRuns runs = runBoth({"level", "1", "3"});
	ASSERT_EQ(runs.patched.size(), runs.tunings.size());
	ASSERT_EQ(3u * 60u, runs.patched.size());
	for (size_t i = 0; i < runs.patched.size(); ++i)
	{
		const StepRecord ours = recordOf(runs.patched[i]);
		const StepRecord theirs = recordOf(runs.tunings[i]);
		SCOPED_TRACE(runs.patched[i]);
		EXPECT_EQ(ours.bodies, theirs.bodies);
		EXPECT_EQ(ours.contactSet, theirs.contactSet);
		EXPECT_EQ(ours.eventSet, theirs.eventSet);
		EXPECT_NE(ours.contacts, theirs.contacts);
		if (ours.step == 0 || ours.step == 30)
		{
			EXPECT_NE(ours.events, theirs.events);
		}
	}
}
