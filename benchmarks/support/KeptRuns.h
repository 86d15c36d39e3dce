#ifndef ZO_BENCHMARKS_SUPPORT_KEPTRUNS_H
#define ZO_BENCHMARKS_SUPPORT_KEPTRUNS_H

#include <benchmark/benchmark.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchsupport
{

/**
 * Prints the usual console table and keeps, for each benchmark function, its real time
 * per iteration (in the benchmark's own time unit) and its counters, so that main can
 * print the comparison the benchmark is there for. With repetitions the median stands for
 * the function; a run that did no iteration is not kept.
 */
class KeptRuns : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		ConsoleReporter::ReportRuns(runs);
		for (const Run& run : runs)
		{
			const std::string& name = run.run_name.function_name;
			if (run.run_type == Run::RT_Aggregate)
			{
				// The median: one run slowed by the machine's other work does not move it.
				if (run.aggregate_name != "median")
					continue;
				m_fromMedian.insert(name);
			}
			else if (run.iterations == 0 || m_fromMedian.count(name))
			{
				continue;
			}
			Kept& kept = m_kept[name];
			kept.time = run.GetAdjustedRealTime();
			for (const auto& counter : run.counters)
				kept.counters[counter.first] = counter.second.value;
		}
	}

	/** Real time per iteration of the function; 0 when it did not run. */
	double time(const std::string& function) const
	{
		const auto found = m_kept.find(function);
		return found != m_kept.end() ? found->second.time : 0.0;
	}

	/** The function's counter (a rate such as "bytes_per_second" included); 0 when it has none. */
	double counter(const std::string& function, const std::string& name) const
	{
		const auto found = m_kept.find(function);
		if (found == m_kept.end())
			return 0.0;
		const auto value = found->second.counters.find(name);
		return value != found->second.counters.end() ? value->second : 0.0;
	}

private:
	struct Kept
	{
		double time = 0.0;
		std::map<std::string, double> counters;
	};

	std::map<std::string, Kept> m_kept;
	std::set<std::string> m_fromMedian;
};

/**
 * Runs the benchmarks the command line picks, reporting through runs. False, with a
 * message, when the command line holds an argument the library does not know.
 */
inline bool runBenchmarks(int argc, char** argv, KeptRuns& runs)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return false;
	benchmark::RunSpecifiedBenchmarks(&runs);
	benchmark::Shutdown();
	return true;
}

} // benchsupport

#endif
