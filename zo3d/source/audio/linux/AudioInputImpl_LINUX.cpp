/*
 * Copies the configuration, then validates it during construction.
 */
#include "AudioInputImpl_LINUX.h"

namespace audio
{

AudioInputImpl::AudioInputImpl(const AudioConfiguration& config) :
	m_config(config)
{
	AudioConfiguration::validate(config, "AudioInput");
}

AudioInputImpl::~AudioInputImpl()
{
}

} // audio
