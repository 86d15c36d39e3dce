// The first step of a world whose one large body is made before the bodies that touch
// it or are tied to it, or after them. A new pair calls the body made later its body B,
// and Box2D used to walk B's contacts (and B's joints) for every pair it found: a ground
// or a hub made last cost the square of the bodies on it. The game makes a level's
// objects in the order of a table walk, which changes with every start's hash key, so
// both orders are a level's. main prints each case's made-last time against its
// made-first time (goal: at most 1.5).
//
//   ground: N boxes 1 x 1 in a row, apart, on one static ground.
//   hub:    N boxes apart in a square within one large dynamic box, the hub, each tied
//           to it by a distance joint that keeps the two from touching.
//   heap:   N boxes at one spot, on a ground: heaped, each keeps a few contacts.
//
// The time is that of the first step of 1/30 s (10 velocity and 10 position
// iterations); making and destroying the world are left out. With
// --benchmark_repetitions main compares the medians.
//
// And a hub on the ground with N boxes heaped on it, each tied to it by a revolute
// joint: its first step, and the ten after it (a frame of the level as it plays), at
// 4,000 and 8,000 joints; main prints the second against the first (goal: at most 2.3).

#include "BoxBody.h"

#include <box2d/box2d.h>
#include <support/KeptRuns.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Boxes a unit wide this far apart touch the ground or the hub, not each other.
const float SPACING = 1.5f;

using box2dbench::box;

void ground(b2World& world, int count, bool groundLast)
{
	const float length = SPACING * static_cast<float>(count);
	if (!groundLast)
		box(world, b2_staticBody, 0.5f * length, 1.0f, 0.5f * length + 1.0f, 1.0f);
	for (int i = 0; i < count; ++i)
		box(world, b2_dynamicBody, SPACING * static_cast<float>(i) + 0.5f, -0.5f, 0.5f, 0.5f);
	if (groundLast)
		box(world, b2_staticBody, 0.5f * length, 1.0f, 0.5f * length + 1.0f, 1.0f);
}

void hub(b2World& world, int count, bool hubLast)
{
	const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
	const float half = 0.5f * SPACING * static_cast<float>(side) + 1.0f;
	b2Body* centre = hubLast ? nullptr : box(world, b2_dynamicBody, 0.0f, 0.0f, half, half);
	std::vector<b2Body*> spokes;
	for (int i = 0; i < count; ++i)
	{
		const float x = SPACING * static_cast<float>(i % side) - 0.5f * SPACING * static_cast<float>(side);
		const float y = SPACING * static_cast<float>(i / side) - 0.5f * SPACING * static_cast<float>(side);
		spokes.push_back(box(world, b2_dynamicBody, x, y, 0.5f, 0.5f));
	}
	if (hubLast)
		centre = box(world, b2_dynamicBody, 0.0f, 0.0f, half, half);
	for (b2Body* spoke : spokes)
	{
		b2DistanceJointDef tie;
		tie.Initialize(centre, spoke, centre->GetPosition(), spoke->GetPosition());
		world.CreateJoint(&tie);
	}
}

void heap(b2World& world, int count, bool)
{
	box(world, b2_staticBody, 0.0f, 1.0f, 50.0f, 1.0f);
	for (int i = 0; i < count; ++i)
		box(world, b2_dynamicBody, 0.0f, -1.0f, 1.0f, 1.0f);
}

// A hub on the ground with as many boxes heaped on it, at one spot, each tied to it by a
// revolute joint that keeps the two from touching.
void hubOverHeap(b2World& world, int count, bool)
{
	box(world, b2_staticBody, 0.0f, 1.0f, 50.0f, 1.0f);
	b2Body* centre = box(world, b2_dynamicBody, 0.0f, -2.0f, 2.0f, 2.0f);
	for (int i = 0; i < count; ++i)
	{
		b2Body* heaped = box(world, b2_dynamicBody, 0.0f, -4.5f, 0.5f, 0.5f);
		b2RevoluteJointDef tie;
		tie.Initialize(centre, heaped, heaped->GetPosition());
		world.CreateJoint(&tie);
	}
}

typedef void (*Build)(b2World&, int, bool);

// The steps after the first: what a frame of the level costs as it plays.
const int LATER_STEPS = 10;

void laterSteps(benchmark::State& state, Build build, int count, bool last)
{
	for (auto _ : state)
	{
		state.PauseTiming();
		std::unique_ptr<b2World> world(new b2World(b2Vec2(0.0f, 20.0f)));
		build(*world, count, last);
		world->Step(1.0f / 30.0f, 10, 10);
		state.ResumeTiming();
		for (int step = 0; step < LATER_STEPS; ++step)
			world->Step(1.0f / 30.0f, 10, 10);
		state.PauseTiming();
		state.counters["contacts"] = world->GetContactCount();
		world.reset();
		state.ResumeTiming();
	}
}

void firstStep(benchmark::State& state, Build build, int count, bool last)
{
	for (auto _ : state)
	{
		state.PauseTiming();
		std::unique_ptr<b2World> world(new b2World(b2Vec2(0.0f, 20.0f)));
		build(*world, count, last);
		state.ResumeTiming();
		world->Step(1.0f / 30.0f, 10, 10);
		state.PauseTiming();
		state.counters["contacts"] = world->GetContactCount();
		world.reset();
		state.ResumeTiming();
	}
}

// The hub over heaped boxes, at twice the joints (goal: at most 2.3 times the time).
const int HUB_JOINTS[] = {4000, 8000};

struct Kind
{
	const char* name;
	Build build;
	std::vector<int> counts;
	bool ordered;
};

const Kind KINDS[] = {
	{"ground", ground, {16000, 64000}, true},
	{"hub", hub, {16000, 64000}, true},
	{"heap", heap, {1000, 4000, 16000, 64000}, false},
};

} // namespace

int main(int argc, char** argv)
{
	for (const Kind& kind : KINDS)
	{
		for (const int count : kind.counts)
		{
			for (const bool last : {false, true})
			{
				if (last && !kind.ordered)
					continue;
				const std::string name = std::string(kind.name) + (kind.ordered ? (last ? "/last/" : "/first/") : "/") +
					std::to_string(count);
				benchmark::RegisterBenchmark(name.c_str(), firstStep, kind.build, count, last)
					->Unit(benchmark::kMillisecond);
			}
		}
	}
	for (const int joints : HUB_JOINTS)
	{
		for (const bool first : {true, false})
		{
			const std::string name = std::string("hub-over-heap/") + (first ? "first/" : "later/") + std::to_string(joints);
			benchmark::RegisterBenchmark(name.c_str(), first ? firstStep : laterSteps, hubOverHeap, joints, false)
				->Unit(benchmark::kMillisecond);
		}
	}
	benchmark::Initialize(&argc, argv);
	benchsupport::KeptRuns runs;
	benchmark::RunSpecifiedBenchmarks(&runs);
	std::printf("\nMade last against made first (goal: at most 1.5):\n");
	for (const Kind& kind : KINDS)
	{
		for (const int count : kind.counts)
		{
			const std::string prefix = std::string(kind.name);
			const double first = runs.time(prefix + "/first/" + std::to_string(count));
			const double last = runs.time(prefix + "/last/" + std::to_string(count));
			if (kind.ordered && first > 0.0 && last > 0.0)
				std::printf("  %-6s %6d: %8.1f ms against %8.1f ms, %.2f\n", kind.name, count, last, first, last / first);
		}
	}
	std::printf("\nA hub over heaped boxes, twice the joints against the joints (goal: at most 2.3):\n");
	for (const char* which : {"first", "later"})
	{
		const std::string prefix = std::string("hub-over-heap/") + which + "/";
		const double fewer = runs.time(prefix + std::to_string(HUB_JOINTS[0]));
		const double more = runs.time(prefix + std::to_string(HUB_JOINTS[1]));
		if (fewer > 0.0 && more > 0.0)
			std::printf("  %-5s step%s: %8.2f ms against %8.2f ms, %.2f\n", which, std::strcmp(which, "later") == 0 ? "s" : "",
				more, fewer, more / fewer);
	}
	benchmark::Shutdown();
	return 0;
}
