// Box2D's own testbed scenes (its tarball's testbed/tests, built unchanged against the
// stand-ins in tests/box2d/testbed) on the game's Box2D and on Box2D with the tunings
// alone, side by side in one process: each library, with the scenes built against it, is a
// module of its own (TestbedModule.h). Each run makes a scene (not timed), steps it 600
// times with the testbed's settings (60 Hz, 8 velocity and 3 position iterations, warm
// starting and continuous on, the bullet fired every 60 steps from the 30th) with its
// drawing off, and destroys it (not timed).
//
// Memory a run frees stays in the process for the next (glibc's mallopt), so that no run
// pays for fresh pages and none for the order the runs are shuffled in.
//
// main prints, for each scene, the least CPU time of the repetitions on each library and
// their ratio, and the geometric mean of the ratios. Goal: the geometric mean at most
// 1.02, and Benchmark/Add Pair and Benchmark/Tumbler each at most 1.05. Unless the command
// line says otherwise, each runs 5 times, the runs of both libraries shuffled together;
// run it on one core:
//
//   taskset -c 3 box2d_testbed_benchmark
//
// A machine shared with other work lets a scene's time wander by 10% and more over a run,
// which even the least of many repetitions does not undo. With --paired <rounds> it times
// each scene instead in rounds of four runs back to back (tunings, patched, patched,
// tunings), so that the two libraries meet the same machine, and prints the median of the
// rounds' ratios:
//
//   taskset -c 3 box2d_testbed_benchmark --paired 15
//
// With --run <patched|tunings> <scene> [<steps>] it makes and steps the one scene and does
// nothing else, for counting instructions where the time is too noisy to tell:
//
//   valgrind --tool=callgrind --toggle-collect='b2World::Step*' box2d_testbed_benchmark --run patched "Benchmark/Add Pair"
#include "TestbedModule.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

const int STEPS = 600;

const char* const LIBRARIES[] = {"tunings", "patched"};

const ZoBox2DTestbed* load(const char* path)
{
	// Local, so that each module's Box2D stays its own.
	void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (!module)
	{
		std::fprintf(stderr, "box2d_testbed_benchmark: %s\n", dlerror());
		return nullptr;
	}
	const auto entry = reinterpret_cast<ZoBox2DTestbedEntry>(dlsym(module, ZO_BOX2D_TESTBED_ENTRY));
	return entry ? entry() : nullptr;
}

void stepScene(const ZoBox2DTestbed* testbed, int scene, int steps)
{
	void* run = testbed->start(scene);
	for (int i = 0; i < steps; ++i)
		testbed->step(run);
	testbed->finish(run);
}

void runScene(benchmark::State& state, const ZoBox2DTestbed* testbed, int scene)
{
	for (auto _ : state)
	{
		state.PauseTiming();
		void* run = testbed->start(scene);
		state.ResumeTiming();
		for (int i = 0; i < STEPS; ++i)
			testbed->step(run);
		state.PauseTiming();
		testbed->finish(run);
		state.ResumeTiming();
	}
}

/** This thread's CPU time, in seconds. */
double cpuSeconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/** The CPU time of the scene's steps, made and destroyed times over (none of which is timed). */
double timeScene(const ZoBox2DTestbed* testbed, int scene, int times)
{
	double total = 0.0;
	for (int i = 0; i < times; ++i)
	{
		void* run = testbed->start(scene);
		const double start = cpuSeconds();
		for (int step = 0; step < STEPS; ++step)
			testbed->step(run);
		total += cpuSeconds() - start;
		testbed->finish(run);
	}
	return total;
}

/** For each scene, the median over the rounds of patched / tunings, each round four runs back to back. */
void printPaired(const ZoBox2DTestbed* const libraries[2], const std::vector<std::string>& scenes, int rounds)
{
	std::printf("Median of %d rounds, %d steps        tunings ms patched ms patched/tunings\n", rounds, STEPS);
	double logSum = 0.0;
	for (int scene = 0; scene < static_cast<int>(scenes.size()); ++scene)
	{
		// Each run at least 20 ms, so that the clock's grain is nothing beside it.
		const double once = timeScene(libraries[0], scene, 1);
		const int times = std::max(1, static_cast<int>(0.02 / std::max(once, 1e-6)));
		std::vector<double> ratios, tunings, patched;
		for (int round = 0; round < rounds; ++round)
		{
			const double t1 = timeScene(libraries[0], scene, times);
			const double p1 = timeScene(libraries[1], scene, times);
			const double p2 = timeScene(libraries[1], scene, times);
			const double t2 = timeScene(libraries[0], scene, times);
			ratios.push_back((p1 + p2) / (t1 + t2));
			tunings.push_back((t1 + t2) / (2 * times));
			patched.push_back((p1 + p2) / (2 * times));
		}
		const auto median = [](std::vector<double> values) {
			std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
			return values[values.size() / 2];
		};
		const double ratio = median(ratios);
		std::printf("%-34s %10.3f %10.3f   %.3f\n", scenes[scene].c_str(), 1e3 * median(tunings), 1e3 * median(patched),
			ratio);
		logSum += std::log(ratio);
	}
	std::printf("Geometric mean over %zu scenes: %.3f (goal: at most 1.02; Add Pair and Tumbler at most 1.05)\n",
		scenes.size(), std::exp(logSum / static_cast<double>(scenes.size())));
}

std::string benchmarkName(const std::string& scene, const char* library)
{
	std::string name = scene;
	std::replace(name.begin(), name.end(), ' ', '_');
	return name + "/" + library;
}

/** The console's table, keeping the least CPU time of each benchmark's repetitions. */
class LeastTimes : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs)
		{
			if (run.run_type != Run::RT_Iteration || run.iterations == 0)
				continue;
			const double time = run.GetAdjustedCPUTime();
			const auto kept = m_least.find(run.benchmark_name());
			if (kept == m_least.end() || time < kept->second)
				m_least[run.benchmark_name()] = time;
		}
	}

	/** 0 when it did not run. */
	double least(const std::string& name) const
	{
		const auto kept = m_least.find(name);
		return kept != m_least.end() ? kept->second : 0.0;
	}

private:
	std::map<std::string, double> m_least;
};

void printTable(const std::vector<std::string>& scenes, const LeastTimes& times)
{
	std::printf("\nLeast CPU time of %d steps, ms       tunings    patched   patched/tunings\n", STEPS);
	double logSum = 0.0;
	int count = 0;
	for (const std::string& scene : scenes)
	{
		const double tunings = times.least(benchmarkName(scene, "tunings"));
		const double patched = times.least(benchmarkName(scene, "patched"));
		if (tunings <= 0.0 || patched <= 0.0)
			continue;
		const double ratio = patched / tunings;
		std::printf("%-34s %10.3f %10.3f   %.3f\n", scene.c_str(), tunings, patched, ratio);
		logSum += std::log(ratio);
		++count;
	}
	if (count > 0)
	{
		std::printf("Geometric mean over %d scenes: %.3f (goal: at most 1.02; Add Pair and Tumbler at most 1.05)\n",
			count, std::exp(logSum / count));
	}
}

} // namespace

int main(int argc, char** argv)
{
	const int kept = 1 << 30;
	mallopt(M_MMAP_THRESHOLD, kept);
	mallopt(M_TRIM_THRESHOLD, kept);
	const ZoBox2DTestbed* libraries[] = {load(ZO_BOX2D_TUNINGS_TESTBED_MODULE), load(ZO_BOX2D_TESTBED_MODULE)};
	if (!libraries[0] || !libraries[1])
		return 1;
	std::vector<std::string> scenes;
	for (int i = 0; i < libraries[0]->sceneCount(); ++i)
	{
		scenes.push_back(libraries[0]->sceneName(i));
		if (i >= libraries[1]->sceneCount() || scenes.back() != libraries[1]->sceneName(i))
		{
			std::fprintf(stderr, "box2d_testbed_benchmark: the two modules hold other scenes\n");
			return 1;
		}
	}

	if (argc >= 4 && std::strcmp(argv[1], "--run") == 0)
	{
		const auto scene = std::find(scenes.begin(), scenes.end(), argv[3]);
		const int library = std::strcmp(argv[2], "patched") == 0 ? 1 : std::strcmp(argv[2], "tunings") == 0 ? 0 : -1;
		if (scene == scenes.end() || library < 0)
		{
			std::fprintf(stderr, "usage: box2d_testbed_benchmark --run <patched|tunings> <scene> [<steps>]\n");
			return 2;
		}
		stepScene(libraries[library], static_cast<int>(scene - scenes.begin()), argc >= 5 ? std::atoi(argv[4]) : STEPS);
		return 0;
	}

	if (argc == 3 && std::strcmp(argv[1], "--paired") == 0)
	{
		printPaired(libraries, scenes, std::max(1, std::atoi(argv[2])));
		return 0;
	}

	for (int i = 0; i < static_cast<int>(scenes.size()); ++i)
	{
		for (int library = 0; library < 2; ++library)
		{
			benchmark::RegisterBenchmark(benchmarkName(scenes[i], LIBRARIES[library]).c_str(), runScene,
				libraries[library], i)
				->Unit(benchmark::kMillisecond);
		}
	}

	// Five runs each, shuffled together, unless the command line says otherwise.
	std::vector<char*> arguments(argv, argv + argc);
	std::string repetitions = "--benchmark_repetitions=5";
	std::string interleaving = "--benchmark_enable_random_interleaving=true";
	const auto given = [&](const char* flag) {
		return std::any_of(arguments.begin(), arguments.end(),
			[flag](const char* argument) { return std::strncmp(argument, flag, std::strlen(flag)) == 0; });
	};
	if (!given("--benchmark_repetitions"))
		arguments.insert(arguments.begin() + 1, &repetitions[0]);
	if (!given("--benchmark_enable_random_interleaving"))
		arguments.insert(arguments.begin() + 1, &interleaving[0]);
	int count = static_cast<int>(arguments.size());
	benchmark::Initialize(&count, arguments.data());
	if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
		return 1;
	LeastTimes times;
	benchmark::RunSpecifiedBenchmarks(&times);
	benchmark::Shutdown();
	printTable(scenes, times);
	return 0;
}
