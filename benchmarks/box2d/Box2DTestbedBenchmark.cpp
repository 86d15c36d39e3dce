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
// With --run <patched|tunings|module path> <scene> [<steps>] it makes and steps the one
// scene and does nothing else, for counting instructions where the time is too noisy to
// tell:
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

double median(std::vector<double> values)
{
	std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
	return values[values.size() / 2];
}

/** A scene's times on two libraries: the medians over the rounds, each round four runs back to back. */
struct PairedTimes
{
	double before;
	double after;
	/** The median of the rounds' after / before. */
	double ratio;
};

PairedTimes timePaired(const ZoBox2DTestbed* before, const ZoBox2DTestbed* after, int scene, int rounds)
{
	// Each run at least 20 ms, so that the clock's grain is nothing beside it.
	const double once = timeScene(before, scene, 1);
	const int times = std::max(1, static_cast<int>(0.02 / std::max(once, 1e-6)));
	std::vector<double> ratios, befores, afters;
	for (int round = 0; round < rounds; ++round)
	{
		const double b1 = timeScene(before, scene, times);
		const double a1 = timeScene(after, scene, times);
		const double a2 = timeScene(after, scene, times);
		const double b2 = timeScene(before, scene, times);
		ratios.push_back((a1 + a2) / (b1 + b2));
		befores.push_back((b1 + b2) / (2 * times));
		afters.push_back((a1 + a2) / (2 * times));
	}
	return {median(befores), median(afters), median(ratios)};
}

/** For each scene, the median over the rounds of patched / tunings. */
void printPaired(const ZoBox2DTestbed* const libraries[2], const std::vector<std::string>& scenes, int rounds)
{
	std::printf("Median of %d rounds, %d steps        tunings ms patched ms patched/tunings\n", rounds, STEPS);
	double logSum = 0.0;
	for (int scene = 0; scene < static_cast<int>(scenes.size()); ++scene)
	{
		const PairedTimes times = timePaired(libraries[0], libraries[1], scene, rounds);
		std::printf("%-34s %10.3f %10.3f   %.3f\n", scenes[scene].c_str(), 1e3 * times.before, 1e3 * times.after,
			times.ratio);
		logSum += std::log(times.ratio);
	}
	std::printf("Geometric mean over %zu scenes: %.3f (goal: at most 1.02; Add Pair and Tumbler at most 1.05)\n",
		scenes.size(), std::exp(logSum / static_cast<double>(scenes.size())));
}

#ifdef ZO_BOX2D_PATCH_COUNT
/**
 * What each patch from the second on costs: Box2D with the patches up to it against Box2D
 * with those before it, paired as above. One line a patch: the geometric mean of the
 * scenes' ratios, the scenes of the testbed's benchmarks, and the scene it costs most.
 */
void printEachPatch(const std::vector<std::string>& scenes, int rounds, int first, int last)
{
	const std::vector<std::string> patches = [] {
		std::vector<std::string> names;
		std::string all = ZO_BOX2D_PATCH_NAMES;
		for (size_t at = 0; at <= all.size();)
		{
			const size_t end = std::min(all.find(',', at), all.size());
			names.push_back(all.substr(at, end - at));
			at = end + 1;
		}
		return names;
	}();
	const auto module = [](int patches) {
		const std::string name = patches == 1 ? "box2d-tunings"
			: patches == ZO_BOX2D_PATCH_COUNT ? "box2d"
			: "box2d-patches-" + std::to_string(patches);
		return load((std::string(ZO_BOX2D_TESTBED_MODULE_DIR) + "/libbox2d-testbed-module-" + name + ".so").c_str());
	};
	const std::vector<std::string> shown = {"Benchmark/Add Pair", "Benchmark/Tiles", "Benchmark/Tumbler"};
	std::printf("Median of %d rounds, %d steps, each patch against the patches before it\n", rounds, STEPS);
	std::printf("%-22s %8s", "patch", "geomean");
	for (const std::string& scene : shown)
		std::printf(" %10s", scene.substr(scene.find('/') + 1).c_str());
	std::printf("   most\n");
	for (int patch = std::max(first, 2); patch <= std::min(last, ZO_BOX2D_PATCH_COUNT); ++patch)
	{
		const ZoBox2DTestbed* before = module(patch - 1);
		const ZoBox2DTestbed* after = module(patch);
		if (!before || !after)
			return;
		double logSum = 0.0;
		std::map<std::string, double> ratios;
		for (int scene = 0; scene < static_cast<int>(scenes.size()); ++scene)
		{
			ratios[scenes[scene]] = timePaired(before, after, scene, rounds).ratio;
			logSum += std::log(ratios[scenes[scene]]);
		}
		const auto most = std::max_element(ratios.begin(), ratios.end(),
			[](const auto& a, const auto& b) { return a.second < b.second; });
		std::printf("%-22s %8.3f", patches.at(static_cast<size_t>(patch - 1)).c_str(),
			std::exp(logSum / static_cast<double>(scenes.size())));
		for (const std::string& scene : shown)
			std::printf(" %10.3f", ratios[scene]);
		std::printf("   %s %.3f\n", most->first.c_str(), most->second);
		std::fflush(stdout);
	}
}
#endif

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
		// A module of another build of the scenes (a leading run of the patches) by its path.
		const std::string named = argv[2];
		const bool path = named.find('/') != std::string::npos;
		const ZoBox2DTestbed* testbed = named == "patched" ? libraries[1]
			: named == "tunings"                           ? libraries[0]
			: path                                         ? load(named.c_str())
														   : nullptr;
		const auto scene = std::find(scenes.begin(), scenes.end(), argv[3]);
		if (scene == scenes.end() || !testbed)
		{
			std::fprintf(stderr, "usage: box2d_testbed_benchmark --run <patched|tunings|module path> <scene> [<steps>]\n");
			return 2;
		}
		stepScene(testbed, static_cast<int>(scene - scenes.begin()), argc >= 5 ? std::atoi(argv[4]) : STEPS);
		return 0;
	}

#ifdef ZO_BOX2D_PATCH_COUNT
	if (argc >= 3 && std::strcmp(argv[1], "--each-patch") == 0)
	{
		printEachPatch(scenes, std::max(1, std::atoi(argv[2])), argc >= 4 ? std::atoi(argv[3]) : 2,
			argc >= 5 ? std::atoi(argv[4]) : ZO_BOX2D_PATCH_COUNT);
		return 0;
	}
#endif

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
