/*
 * Plays 16-bit stereo samples through SDL's audio queue. Without an audio subsystem or a device,
 * m_device stays 0: queue() then drops its samples and queuedSeconds() gives 0, so the movie runs
 * silently.
 */
#include <pf/linux/VideoSound.h>
#include <lang/Debug.h>
#include <SDL.h>

namespace pf
{

VideoSound::VideoSound(int rate) : m_device(0), m_rate(rate), m_initialised(false)
{
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
	{
		lang::Debug::printf("VideoSound: no sound output: %s\n", SDL_GetError());
		return;
	}
	m_initialised = true;
	SDL_AudioSpec wanted;
	SDL_zero(wanted);
	wanted.freq = rate;
	wanted.format = AUDIO_S16SYS;
	wanted.channels = 2;
	wanted.samples = 1024;
	// No callback: samples go in through the device's queue.
	m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
	if (m_device == 0)
	{
		lang::Debug::printf("VideoSound: no sound device: %s\n", SDL_GetError());
		return;
	}
	// SDL opens a device paused, and nothing would be heard without this.
	SDL_PauseAudioDevice(m_device, 0);
}

VideoSound::~VideoSound()
{
	if (m_device != 0)
		SDL_CloseAudioDevice(m_device);
	if (m_initialised)
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void VideoSound::queue(const int16_t* samples, int count)
{
	if (m_device != 0 && count > 0)
		SDL_QueueAudio(m_device, samples, static_cast<Uint32>(count) * sizeof(int16_t));
}

double VideoSound::queuedSeconds() const
{
	if (m_device == 0)
		return 0;
	// A stereo pair takes 4 bytes: at a rate of 44100, 88200 queued bytes are 0.5 s.
	return static_cast<double>(SDL_GetQueuedAudioSize(m_device)) / (2.0 * sizeof(int16_t) * m_rate);
}

} // pf
