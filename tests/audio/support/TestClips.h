#ifndef TESTS_AUDIO_SUPPORT_TESTCLIPS_H
#define TESTS_AUDIO_SUPPORT_TESTCLIPS_H

#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioClipInstance.h>
#include "SoundFiles.h"
#include <support/Signal.h>
#include <atomic>
#include <cstdint>
#include <vector>

namespace audiotest
{

/** A memory clip of the given bytes. */
audio::AudioClip* memoryClip(const Bytes& bytes, int channels, int bits, int rate = 44100);

/** 16-bit little-endian samples, all of one value. */
Bytes constantSamples16(int16_t value, int samples);

/** A memory clip of 16-bit samples all of one value. */
audio::AudioClip* constantClip16(int16_t value, int samples, int channels);

/** An instance as the mixer makes it: a new cursor at 0, not ended. */
audio::AudioClipInstance instanceOf(audio::AudioClip* clip, bool loop, float volume = 1.0f, int id = 0, int track = 0);

/** A clip whose reads fail, as a file that vanished or broke under a playing sound would. */
class FailingClip : public audio::AudioClip
{
public:
	FailingClip();
	int getData(void* dst, int len, audio::AudioClipCursor* cursor) override;
	int reads() const { return m_reads.load(); }

private:
	std::atomic<int> m_reads;
};

/**
 * A memory clip that counts its reads, raising a signal at each: a test waits
 * on it for the thread that reads the clip to have come that far.
 */
class CountingClip : public audio::AudioClip
{
public:
	CountingClip(const Bytes& bytes, int channels, int bits);
	int getData(void* dst, int len, audio::AudioClipCursor* cursor) override;
	int reads() const { return m_reads.count(); }
	/** Raised as each read begins. */
	const testsupport::Signal& readSignal() const { return m_reads; }

private:
	testsupport::Signal m_reads;
};

/** Reads the 16-bit little-endian sample at index i of a block. */
int16_t sampleAt(const std::vector<unsigned char>& block, int i);

} // audiotest

#endif
