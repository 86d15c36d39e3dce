/*
 * Holds a checked audio input configuration and hands back a copy of it; starting and stopping do
 * no recording work.
 */
#include <audio/common/AudioInput.h>
#include "../linux/AudioInputImpl_LINUX.h"

namespace audio
{

AudioInput::AudioInput(const AudioConfiguration& config) :
	m_impl(new AudioInputImpl(config))
{
}

AudioInput::~AudioInput()
{
}

bool AudioInput::startInput()
{
	return true;
}

void AudioInput::stopInput()
{
}

AudioConfiguration AudioInput::configuration() const
{
	return m_impl->configuration();
}

} // audio
