#include <audio/linux/AudioSession.h>
#include <atomic>

namespace audio
{

namespace
{

// Outputs start and stop under their own locks, so two outputs may reach the session at once.
std::atomic<bool>			s_initialized(false);
std::atomic<unsigned int>	s_category(0);
std::atomic<bool>			s_active(false);

} // namespace

void AudioSession::initialize()
{
	s_initialized.store(true);
}

void AudioSession::setCategory(unsigned int category)
{
	s_category.store(category);
}

void AudioSession::setActive(bool active)
{
	s_active.store(active);
}

bool AudioSession::isInitialized()
{
	return s_initialized.load();
}

unsigned int AudioSession::category()
{
	return s_category.load();
}

bool AudioSession::isActive()
{
	return s_active.load();
}

} // audio
