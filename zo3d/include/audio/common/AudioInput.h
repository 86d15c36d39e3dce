#ifndef AUDIO_AUDIOINPUT_H
#define AUDIO_AUDIOINPUT_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace audio
{

class AudioInputImpl;

/**
 * The sound input. Recording is not offered on this platform: the input checks
 * and keeps its configuration, and starting and stopping it do nothing.
 */
class AudioInput : public lang::Object
{
public:
	/**
	 * Throws lang::Exception "Unsupported count of channels while creating
	 * AudioInput" (then bits per sample, then samples per second).
	 */
	explicit AudioInput(const AudioConfiguration& config);
	~AudioInput() override;

	/** Always true. */
	bool startInput();
	void stopInput();

	AudioConfiguration configuration() const;

private:
	lang::Ptr<AudioInputImpl> m_impl;

	AudioInput(const AudioInput&);
	AudioInput& operator=(const AudioInput&);
};

} // audio

#endif
