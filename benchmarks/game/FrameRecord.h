#ifndef ZO_BENCHMARKS_GAME_FRAMERECORD_H
#define ZO_BENCHMARKS_GAME_FRAMERECORD_H

#include <cstdint>

/**
 * What the frame clock (FrameClock.cpp, preloaded into the game) keeps of the frames:
 * a file of this size that it maps shared, so that the figures survive the process
 * however it ends (a kill or a crash included). Times are CLOCK_MONOTONIC nanoseconds,
 * the clock the benchmark reads too. A frame is the interval between two buffer swaps.
 */
struct FrameRecord
{
	static const uint64_t MAGIC = 0x7a6f2d7377617073ull;
	// Every swap's time is kept, the first MOST_SWAPS of them: over an hour of frames
	// at the few hundred a second the game draws when idle.
	static const uint32_t MOST_SWAPS = 1u << 20;

	struct Header
	{
		uint64_t magic;
		int64_t loadedNs;
		// Swaps made, which may be more than swapNs holds.
		uint64_t swaps;
	};

	Header header;
	int64_t swapNs[MOST_SWAPS];
};

#endif
