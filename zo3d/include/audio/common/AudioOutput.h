#ifndef AUDIO_AUDIOOUTPUT_H
#define AUDIO_AUDIOOUTPUT_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace audio
{

class AudioClip;
class AudioOutputImpl;

/**
 * The system's sound output: the eight-track mixer played through one device
 * source fed from six queued buffers, refilled by an output thread of its own.
 *
 * Clip operations work whether the output is started or not, except playClip,
 * which is refused (-1) while stopped.
 */
class AudioOutput : public lang::Object
{
public:
	/**
	 * Opens the default device. Throws lang::Exception for a configuration the
	 * device cannot take ("Unsupported count of channels while creating
	 * AudioOutput", then bits per sample, then samples per second), and when no
	 * device or context can be opened.
	 */
	explicit AudioOutput(const AudioConfiguration& config);
	~AudioOutput() override;

	/** Starts playing; true, also when already started. */
	bool startOutput();
	/** Stops playing and waits for the output thread; nothing when stopped. */
	void stopOutput();
	bool isStarted() const;

	/** @return Play id (0, 1, 2, ... per output), or -1 when refused. */
	int playClip(AudioClip* clip, float volume, bool loop, int track);
	void stopClip(AudioClip* clip);
	void stopClips();
	bool isClipPlaying(int id);
	bool isClipPlaying(AudioClip* clip);
	void setClipVolume(int id, float volume);
	void setClipCountLimit(int track, int count);
	void setTrackVolume(float volume, int track);
	float getTrackVolume(int track) const;

	/** Gain of the source, clamped to [0, the device's maximum]; applied at once while started. */
	void setMasterVolume(float gain);
	/** -1 before the first start unless a gain was set; then the device's maximum. */
	float getMasterVolume() const;

	/** Bytes in each queued buffer: a power of two of about 25 ms of sound. */
	int getBufferSize() const;

	/** Number of plays that a reader error ended, and the message of the last one. */
	int getFailedClipCount() const;
	lang::String getLastError() const;

	/** Outputs currently started in this process. */
	static int getStartedOutputCount();

private:
	lang::Ptr<AudioOutputImpl> m_impl;

	AudioOutput(const AudioOutput&);
	AudioOutput& operator=(const AudioOutput&);
};

} // audio

#endif
