/*
 * Checks a sound format's channels, then sample size, then rate, and reports the first unsupported
 * one in an exception naming the owner.
 */
#include <audio/AudioConfiguration.h>
#include <lang/Exception.h>
#include <lang/Format.h>

namespace audio
{

void AudioConfiguration::validate(const AudioConfiguration& config, const char* owner)
{
	static const int RATES[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000 };

	if (config.channels != 1 && config.channels != 2)
		lang::throwError(lang::Exception(lang::Format("Unsupported count of channels while creating {0}", owner)));
	if (config.bitsPerSample != 8 && config.bitsPerSample != 16)
		lang::throwError(lang::Exception(lang::Format("Unsupported bits per sample while creating {0}", owner)));
	// Only an exact match passes: 44100 returns here, while 44000 runs through the table to the
	// error below.
	for (int rate : RATES)
		if (config.samplesPerSecond == rate)
			return;
	lang::throwError(lang::Exception(lang::Format("Unsupported samples per second while creating {0}", owner)));
}

} // audio
