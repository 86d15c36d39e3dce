/*
 * Forwards each call to the implementation object made in the constructor. Starting, stopping,
 * master volume and buffer size go to the output itself, while clips, tracks and error reports go
 * to the mixer it owns.
 */
#include <audio/common/AudioOutput.h>
#include "../linux/AudioOutputImpl_LINUX.h"

namespace audio
{

AudioOutput::AudioOutput(const AudioConfiguration& config) :
	m_impl(new AudioOutputImpl(config))
{
}

AudioOutput::~AudioOutput()
{
}

bool AudioOutput::startOutput() { return m_impl->startOutput(); }
void AudioOutput::stopOutput() { m_impl->stopOutput(); }
bool AudioOutput::isStarted() const { return m_impl->isStarted(); }

int AudioOutput::playClip(AudioClip* clip, float volume, bool loop, int track)
{
	return m_impl->mixer().playClip(clip, volume, loop, track);
}

void AudioOutput::stopClip(AudioClip* clip) { m_impl->mixer().stopClip(clip); }
void AudioOutput::stopClips() { m_impl->mixer().stopClips(); }
bool AudioOutput::isClipPlaying(int id) { return m_impl->mixer().isClipPlaying(id); }
bool AudioOutput::isClipPlaying(AudioClip* clip) { return m_impl->mixer().isClipPlaying(clip); }
void AudioOutput::setClipVolume(int id, float volume) { m_impl->mixer().setClipVolume(id, volume); }
// The track comes first here but second in setTrackVolume; int and float convert silently, so
// swapped arguments still compile.
void AudioOutput::setClipCountLimit(int track, int count) { m_impl->mixer().setClipCountLimit(track, count); }
void AudioOutput::setTrackVolume(float volume, int track) { m_impl->mixer().setTrackVolume(volume, track); }
float AudioOutput::getTrackVolume(int track) const { return m_impl->mixer().getTrackVolume(track); }
// The gain is clamped between 0 and the source's maximum, so getMasterVolume may return a
// different value from the one passed in.
void AudioOutput::setMasterVolume(float gain) { m_impl->setMasterVolume(gain); }
float AudioOutput::getMasterVolume() const { return m_impl->getMasterVolume(); }
// Bytes in one queued buffer, not in the whole queue.
int AudioOutput::getBufferSize() const { return m_impl->bufferSize(); }
int AudioOutput::getFailedClipCount() const { return m_impl->mixer().getFailedClipCount(); }
lang::String AudioOutput::getLastError() const { return m_impl->mixer().getLastError(); }
int AudioOutput::getStartedOutputCount() { return AudioOutputImpl::startedOutputCount(); }

} // audio
