// Bodies heaped where a level can put them at no cost to itself, against the same bodies
// spread out: the longest of the first steps of the game's world (1/30 s, 10 velocity
// and 10 position iterations, gravity 20), a frame as the level starts to play. Making
// and destroying the world are left out.
//
//   stack:       N boxes 0.5 wide at one spot, on M static beams 4 x 0.5 at one spot:
//                Box2D pairs each box with each beam, and the game lets a level stack
//                no more than 16 (source/StaticDepth.h), so M is 1 or 16.
//   stack-apart: the same boxes side by side on a ground, the beams side by side apart.
//   heaps:       H heaps of N boxes at one spot each, on a ground, 5 units apart.
//   heaps-apart: the same boxes side by side on the ground.
//
// main prints each layout's longest step against the one spread out (goal: at most 3
// times, plus 0.1 s) and the stack of twice the boxes against the stack (goal: at most
// 2.3 times).

#include "BoxBody.h"

#include <box2d/box2d.h>
#include <support/KeptRuns.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Boxes 0.5 wide side by side, their skins apart.
const float PITCH = 0.8f;

const int STEPS = 60;

using box2dbench::box;

void stack(b2World& world, int boxes, int beams, bool apart)
{
	for (int i = 0; i < beams; ++i)
		box(world, b2_staticBody, apart ? 5.0f * static_cast<float>(i) : 0.0f, 0.25f, 2.0f, 0.25f);
	if (apart)
		box(world, b2_staticBody, 0.0f, 0.5f, PITCH * static_cast<float>(boxes), 0.5f);
	for (int i = 0; i < boxes; ++i)
		box(world, b2_dynamicBody, apart ? PITCH * static_cast<float>(i) - 0.5f * PITCH * static_cast<float>(boxes) : 0.0f,
			-0.45f, 0.25f, 0.25f);
}

void heaps(b2World& world, int heapCount, int boxes, bool apart)
{
	const int total = heapCount * boxes;
	const float halfWidth = apart ? 0.5f * PITCH * static_cast<float>(total) + 5.0f : 2.5f * static_cast<float>(heapCount) + 5.0f;
	box(world, b2_staticBody, 0.0f, 0.5f, halfWidth, 0.5f);
	for (int i = 0; i < total; ++i)
	{
		const float x = apart ? PITCH * static_cast<float>(i) - 0.5f * PITCH * static_cast<float>(total)
							  : 5.0f * static_cast<float>(i / boxes - heapCount / 2);
		box(world, b2_dynamicBody, x, -0.45f, 0.25f, 0.25f);
	}
}

typedef void (*Build)(b2World&, int, int, bool);

void longestStep(benchmark::State& state, Build build, int a, int b, bool apart)
{
	for (auto _ : state)
	{
		std::unique_ptr<b2World> world(new b2World(b2Vec2(0.0f, 20.0f)));
		build(*world, a, b, apart);
		double longest = 0.0;
		for (int step = 0; step < STEPS; ++step)
		{
			const auto start = std::chrono::steady_clock::now();
			world->Step(1.0f / 30.0f, 10, 10);
			longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		}
		state.SetIterationTime(longest);
		state.counters["contacts"] = world->GetContactCount();
		world.reset();
	}
}

struct Layout
{
	const char* name;
	Build build;
	int a;
	int b;
};

const Layout LAYOUTS[] = {
	{"stack/400x1", stack, 400, 1},
	{"stack/800x1", stack, 800, 1},
	{"stack/400x16", stack, 400, 16},
	{"stack/800x16", stack, 800, 16},
	{"heaps/100x360", heaps, 100, 360},
	{"heaps/100x400", heaps, 100, 400},
};

} // namespace

int main(int argc, char** argv)
{
	for (const Layout& layout : LAYOUTS)
	{
		for (const bool apart : {false, true})
		{
			const std::string name = std::string(layout.name) + (apart ? "/apart" : "");
			benchmark::RegisterBenchmark(name.c_str(), longestStep, layout.build, layout.a, layout.b, apart)
				->UseManualTime()
				->Iterations(1)
				->Unit(benchmark::kMillisecond);
		}
	}
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	std::printf("\nLongest step at one spot against spread out (goal: at most 3 times + 100 ms):\n");
	for (const Layout& layout : LAYOUTS)
	{
		const double heaped = runs.time(layout.name);
		const double apart = runs.time(std::string(layout.name) + "/apart");
		if (heaped > 0.0 && apart > 0.0)
			std::printf("  %-16s %8.1f ms against %8.1f ms, %.2f (limit %.1f ms)\n", layout.name, heaped, apart, heaped / apart,
				3.0 * apart + 100.0);
	}
	std::printf("\nTwice the boxes on the stack (goal: at most 2.3 times):\n");
	for (const char* beams : {"1", "16"})
	{
		const double fewer = runs.time(std::string("stack/400x") + beams);
		const double more = runs.time(std::string("stack/800x") + beams);
		if (fewer > 0.0 && more > 0.0)
			std::printf("  %s beams: %8.1f ms against %8.1f ms, %.2f\n", beams, more, fewer, more / fewer);
	}
	return 0;
}
