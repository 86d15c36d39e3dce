#ifndef ZO_BENCHMARKS_GAME_PROGRAMRUN_H
#define ZO_BENCHMARKS_GAME_PROGRAMRUN_H

#include "FrameRecord.h"

#include <csignal>
#include <string>
#include <vector>

/**
 * One run of a program as a child process, watched from outside: its standard output
 * and error go to a file, which is searched for texts that mark moments (the game's
 * "Built level ..."), SIGTERM is sent at a planned moment, and a run that outlives its
 * timeout is killed. wait4 gives its peak resident size; the frame clock's record, when
 * the run preloads it, gives its frames.
 */
class ProgramRun
{
public:
	struct Plan
	{
		std::vector<std::string> arguments; // the program first
		std::vector<std::string> environment; // NAME=VALUE, added to this process's own
		std::string outputFile;
		// Preloaded to time the frames, writing its record to recordFile; empty: no record.
		std::string frameClock;
		std::string recordFile;
		// Texts whose first appearance in the output are moments of the run.
		std::vector<std::string> marks;
		// SIGTERM at the earlier of these moments: this long after the start, or this long
		// after mark termMark appeared; negative: not sent that way.
		double termAfterStart = -1.0;
		int termMark = -1;
		double termAfterMark = -1.0;
		double timeout = 150.0;
	};

	struct Result
	{
		bool started = false;
		bool exited = false; // otherwise signalled
		int status = 0; // the exit status, or the signal
		bool timedOut = false; // killed by the benchmark
		double seconds = 0.0; // from the start to the end
		double peakMB = 0.0; // the peak resident set, in MiB
		std::vector<double> marksAt; // seconds after the start, by mark; negative: never seen
		double termAt = -1.0; // seconds after the start; negative: never sent
		double termLatency = -1.0; // from SIGTERM to the end
		// From the end of the frame SIGTERM came in (from SIGTERM itself when it came
		// between frames, or the frame was too short to be recorded) to the end.
		double termAfterFrame = -1.0;
		// The frame clock's record: when it was loaded, and the time of every swap.
		bool hasRecord = false;
		int64_t loadedNs = 0;
		std::vector<int64_t> swapsNs;
		int64_t startNs = 0;
		int64_t endNs = 0;

		/** The longest frame in seconds; a frame still running at the end counts as far as it went. */
		double longestFrame() const;
		/**
		 * The frames after the one in which mark i was printed, in seconds, in order
		 * (none when it never appeared); a frame still running at the end counts as far
		 * as it went.
		 */
		std::vector<double> framesAfter(size_t i) const;
		/** The longest of framesAfter(i), 0 when there is none. */
		double longestFrameAfter(size_t i) const;
		/** Whether mark i appeared. */
		bool seen(size_t i) const { return i < marksAt.size() && marksAt[i] >= 0.0; }
		/** Whether the run ended as SIGTERM asks, by exiting (or by that signal) before the timeout. */
		bool answeredTerm() const { return termAt >= 0.0 && !timedOut && (exited || status == SIGTERM); }
		/** How the run ended, for a table: "exit 0", "SIGSEGV", "timed out after 150 s". */
		std::string ending() const;
	};

	/** Runs the plan to its end; throws std::runtime_error when the program cannot be started. */
	static Result run(const Plan& plan);

	/** CLOCK_MONOTONIC in nanoseconds, the frame clock's clock. */
	static int64_t now();
};

#endif
