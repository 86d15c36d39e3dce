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
	static const uint64_t MAGIC = 0x7a6f2d6672616d65ull;
	// Frames longer than this are kept one by one, the first MOST_LONG of them.
	static const int64_t LONG_NS = 50 * 1000 * 1000;
	static const int MOST_LONG = 512;

	struct Span
	{
		int64_t start;
		int64_t end;
	};

	uint64_t magic;
	int64_t loadedNs;
	uint64_t swaps;
	int64_t firstSwapNs;
	int64_t lastSwapNs;
	Span longest;
	uint32_t longCount;
	uint32_t padding;
	Span longFrames[MOST_LONG];
};

#endif
