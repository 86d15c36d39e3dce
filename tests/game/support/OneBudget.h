#ifndef GAMETEST_ONEBUDGET_H
#define GAMETEST_ONEBUDGET_H

#include <OutsideTableText.h>

#include <climits>

namespace gametest
{

/**
 * A check's budgets with one of the two that an endless text spends set far beyond
 * the other, so that the other is the one that stops it on any build and under any
 * load. Processor time is what a loaded machine or a sanitizer build stretches;
 * instructions are counted and come out the same everywhere.
 */

/**
 * limits with processor time beyond anything a test runs: more than ctest gives a
 * test (300 s), so a test is ended before this budget could be. What stops a text
 * is its instructions, its memory, or a cancel.
 */
inline OutsideTableText::Limits instructionsAlone(OutsideTableText::Limits limits = OutsideTableText::Limits())
{
	limits.maxCpuMillis = 600 * 1000;
	limits.bytesPerCpuMilli = 0;
	return limits;
}

/**
 * limits with an instruction budget no text reaches within cpuMillis of processor
 * time, however fast the machine (two billion instructions, tens of seconds of an
 * optimised interpreter), and cpuMillis for that time.
 */
inline OutsideTableText::Limits processorTimeAlone(int cpuMillis,
	OutsideTableText::Limits limits = OutsideTableText::Limits())
{
	limits.maxInstructions = INT_MAX;
	limits.instructionsPerByte = 0;
	limits.maxCpuMillis = cpuMillis;
	limits.bytesPerCpuMilli = 0;
	return limits;
}

} // namespace gametest

#endif
