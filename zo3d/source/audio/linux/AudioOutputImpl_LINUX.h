#ifndef AUDIO_LINUX_AUDIOOUTPUTIMPL_LINUX_H
#define AUDIO_LINUX_AUDIOOUTPUTIMPL_LINUX_H

#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <AL/al.h>
#include <AL/alc.h>
#include <atomic>

namespace lang { class Thread; }

namespace audio
{

/**
 * OpenAL output: one source fed from a ring of six queued buffers, refilled
 * from the mixer by an output thread.
 *
 * Every thread that calls OpenAL for this output makes the output's own
 * context current for that thread alone, so outputs never act on each other's
 * context, and the process-wide current context is never touched.
 */
class AudioOutputImpl : public lang::Object
{
public:
	enum { BUFFER_COUNT = 6 };

	explicit AudioOutputImpl(const AudioConfiguration& config);
	~AudioOutputImpl() override;

	bool startOutput();
	void stopOutput();
	bool isStarted() const { return m_started.load(std::memory_order_acquire); }

	void setMasterVolume(float gain);
	float getMasterVolume() const { return m_masterGain; }

	AudioMixer& mixer() { return m_mixer; }
	const AudioMixer& mixer() const { return m_mixer; }

	int bufferSize() const { return m_bufferSize; }

	/** Bytes of one buffer: 1/40 s of whole frames, raised to a power of two. */
	static int computeBufferSize(const AudioConfiguration& config);

	static int startedOutputCount() { return s_outputStartedCount.load(); }

private:
	AudioConfiguration			m_config;
	AudioMixer					m_mixer;
	lang::Ptr<lang::Thread>		m_thread;
	lang::Mutex					m_mutex;
	ALCdevice*					m_device;
	ALCcontext*					m_context;
	ALuint						m_buffers[BUFFER_COUNT];
	ALuint						m_source;
	ALenum						m_format;
	float						m_masterGain;
	float						m_maxGain;
	int							m_bufferSize;
	lang::Array<unsigned char>	m_mixBuffer;
	// Cleared under m_mutex and read by the output thread at every poll.
	std::atomic<bool>			m_started;

	static std::atomic<int>		s_outputStartedCount;

	void threadFunc();
	void refill(ALuint buffer);

	AudioOutputImpl(const AudioOutputImpl&);
	AudioOutputImpl& operator=(const AudioOutputImpl&);
};

} // audio

#endif
