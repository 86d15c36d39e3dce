#ifndef AUDIO_LINUX_AUDIOINPUTIMPL_LINUX_H
#define AUDIO_LINUX_AUDIOINPUTIMPL_LINUX_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>

namespace audio
{

/** Recording is not offered here: the input only checks and keeps its configuration. */
class AudioInputImpl : public lang::Object
{
public:
	explicit AudioInputImpl(const AudioConfiguration& config);
	~AudioInputImpl() override;

	const AudioConfiguration& configuration() const { return m_config; }

private:
	AudioConfiguration m_config;
};

} // audio

#endif
