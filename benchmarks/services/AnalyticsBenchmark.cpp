// An event of N parameters (1,000 to 60,000) through the analytics client, as a
// script's table of that many logs, beside its control: the same N parameters in
// events of CONTROL_PARAMETERS each. Both write the same keys and values to the log
// once an iteration; the control's events are small enough that placing a parameter
// among those of its own event costs about the same however it is done, so it
// measures the work that grows as N: making each text loggable, the line, the write.
// The whole event may cost no more than BOUND times its control at any N (a
// parameter placed by a walk over those placed before it costs N/2 comparisons on
// average, and the ratio grows with N); main prints the ratios and fails past it.
//
// The log goes to a folder in memory (/dev/shm), so the disk's own pace is no part
// of either figure; past the client's size limit it is moved aside and begun anew,
// in both alike.
#include <linux/AnalyticsClient.h>

#include <io/AppDataOutputStream.h>
#include <lang/Array.h>
#include <lang/String.h>

#include <support/KeptRuns.h>
#include <support/TempFolder.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const int SIZES[] = {1000, 4000, 16000, 60000};
const int CONTROL_PARAMETERS = 100;
// With the index the ratio was 1.0 to 1.2 at every size (a release build); placed by a
// walk, over 3 at 1,000 and over 150 at 60,000 (docs/testing.md).
const double BOUND = 2.0;

/** The parameters first to first + count - 1, as a script's table of "key<i>" = "<2 i>" gives them. */
lang::Array<AnalyticsParameter> parameters(int first, int count)
{
	lang::Array<AnalyticsParameter> list;
	for (int i = first; i < first + count; ++i)
		list.add(AnalyticsParameter{("key" + std::to_string(i)).c_str(), std::to_string(2 * i).c_str()});
	return list;
}

/** The log's folder, made for the run and removed after it; the client writes into it. */
class LogFolder
{
public:
	LogFolder() : m_folder("/dev/shm"), m_outer(io::AppDataOutputStream::getRootPath())
	{
		io::AppDataOutputStream::setRootPath((m_folder.path() + "/").c_str());
	}

	~LogFolder() { io::AppDataOutputStream::setRootPath(m_outer); }

	LogFolder(const LogFolder&) = delete;
	LogFolder& operator=(const LogFolder&) = delete;

private:
	testsupport::TempFolder m_folder;
	lang::String m_outer;
};

void wholeEvent(benchmark::State& state, int n)
{
	const LogFolder folder;
	const lang::Array<AnalyticsParameter> list = parameters(1, n);
	for (auto _ : state)
		AnalyticsClient::logEvent("Many", list);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void smallEvents(benchmark::State& state, int n)
{
	const LogFolder folder;
	std::vector<lang::Array<AnalyticsParameter>> lists;
	for (int first = 1; first <= n; first += CONTROL_PARAMETERS)
		lists.push_back(parameters(first, std::min(CONTROL_PARAMETERS, n + 1 - first)));
	for (auto _ : state)
	{
		for (const lang::Array<AnalyticsParameter>& list : lists)
			AnalyticsClient::logEvent("Many", list);
	}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

std::string nameOf(const char* what, int n)
{
	return std::string("Analytics/") + what + "/" + std::to_string(n);
}

void registerAll()
{
	for (const int n : SIZES)
	{
		// The size in the name, not as an argument: the kept runs are found by name.
		benchmark::RegisterBenchmark(nameOf("whole", n).c_str(), wholeEvent, n)->Unit(benchmark::kMillisecond);
		benchmark::RegisterBenchmark(nameOf("control", n).c_str(), smallEvents, n)->Unit(benchmark::kMillisecond);
	}
}

} // namespace

int main(int argc, char** argv)
{
	registerAll();
	benchsupport::KeptRuns runs;
	if (!benchsupport::runBenchmarks(argc, argv, runs))
		return 1;
	std::printf("\nms an iteration, one event of N parameters beside events of %d (bound: ratio at most %.1f)\n",
		CONTROL_PARAMETERS, BOUND);
	std::printf("%8s %10s %10s %7s\n", "N", "whole", "control", "ratio");
	bool within = true;
	for (const int n : SIZES)
	{
		const double whole = runs.time(nameOf("whole", n));
		const double control = runs.time(nameOf("control", n));
		if (whole <= 0.0 || control <= 0.0)
			continue;
		const double ratio = whole / control;
		std::printf("%8d %10.3f %10.3f %7.2f%s\n", n, whole, control, ratio, ratio > BOUND ? "  over the bound" : "");
		within = within && ratio <= BOUND;
	}
	if (!within)
		std::printf("An event of many parameters costs more than %.1f times its control\n", BOUND);
	return within ? 0 : 1;
}
