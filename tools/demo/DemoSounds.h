#ifndef DATATOOL_DEMOSOUNDS_H
#define DATATOOL_DEMOSOUNDS_H

#include <string>

namespace datatool
{

/**
 * Synthesises the demo game's sounds as 16-bit mono WAV files at 44100 Hz:
 * a wooden knock, a stone hit and the whoosh of a launch. The same input
 * always gives the same samples.
 */
class DemoSounds
{
public:
	enum
	{
		SAMPLE_RATE = 44100
	};

	static void writeAll(const std::string& folder);
};

} // datatool

#endif
