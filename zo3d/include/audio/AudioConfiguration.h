#ifndef AUDIO_AUDIOCONFIGURATION_H
#define AUDIO_AUDIOCONFIGURATION_H

namespace audio
{

/** Sample layout of an output, an input or a raw PCM clip. */
struct AudioConfiguration
{
	int channels;
	int bitsPerSample;
	int samplesPerSecond;

	AudioConfiguration() : channels(0), bitsPerSample(0), samplesPerSecond(0) {}
	AudioConfiguration(int channels_, int bitsPerSample_, int samplesPerSecond_) :
		channels(channels_), bitsPerSample(bitsPerSample_), samplesPerSecond(samplesPerSecond_) {}

	/**
	 * Throws lang::Exception "Unsupported count of channels while creating {owner}"
	 * (then bits per sample, then samples per second) for the first field that the
	 * output and input devices cannot take. Only 1-2 channels, 8 or 16 bits and the
	 * usual rates from 8000 to 96000 are accepted.
	 */
	static void validate(const AudioConfiguration& config, const char* owner);
};

} // audio

#endif
