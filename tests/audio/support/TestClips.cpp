/*
 * Makes clips and playing instances for the audio tests, from plain bytes or from one repeated
 * sample value. Two clip classes override getData to make reads observable: one counts and throws,
 * the other signals and then reads as the base class does.
 */
#include "TestClips.h"
#include <io/IOException.h>
#include <lang/Format.h>

namespace audiotest
{

audio::AudioClip* memoryClip(const Bytes& bytes, int channels, int bits, int rate)
{
	return new audio::AudioClip(nullptr, bytes.data(), int(bytes.size()), audio::AudioConfiguration(channels, bits, rate));
}

Bytes constantSamples16(int16_t value, int samples)
{
	Bytes bytes;
	for (int i = 0; i < samples; ++i)
	{
		bytes.push_back(static_cast<unsigned char>(value & 0xff));
		bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
	}
	return bytes;
}

audio::AudioClip* constantClip16(int16_t value, int samples, int channels)
{
	// samples counts over all channels: 8 samples in stereo are 4 frames.
	return memoryClip(constantSamples16(value, samples), channels, 16);
}

audio::AudioClipInstance instanceOf(audio::AudioClip* clip, bool loop, float volume, int id, int track)
{
	audio::AudioClipInstance instance;
	instance.m_clip = clip;
	instance.m_cursor = new audio::AudioClipCursor;
	instance.setVolume(volume);
	instance.m_id = id;
	instance.m_track = track;
	instance.m_loop = loop;
	return instance;
}

FailingClip::FailingClip() :
	audio::AudioClip(nullptr, "\0\0\0\0", 4, audio::AudioConfiguration(1, 16, 44100)), m_reads(0)
{
}

int FailingClip::getData(void*, int len, audio::AudioClipCursor*)
{
	// Counted before the throw, so reads() includes failed reads.
	++m_reads;
	lang::throwError(io::IOException(lang::Format("Failed to read {1} bytes from {0}", "broken.wav", len)));
}

CountingClip::CountingClip(const Bytes& bytes, int channels, int bits) :
	audio::AudioClip(nullptr, bytes.data(), int(bytes.size()), audio::AudioConfiguration(channels, bits, 44100))
{
}

int CountingClip::getData(void* dst, int len, audio::AudioClipCursor* cursor)
{
	// Raised before the base class reads, so a woken waiter can't assume dst is filled yet.
	m_reads.raise();
	return audio::AudioClip::getData(dst, len, cursor);
}

int16_t sampleAt(const std::vector<unsigned char>& block, int i)
{
	// The cast brings back the sign: bytes fe ff join to 0xfffe, which is -2. The block must hold
	// at least 2 * i + 2 bytes.
	return static_cast<int16_t>(block[size_t(2 * i)] | (block[size_t(2 * i + 1)] << 8));
}

} // audiotest
