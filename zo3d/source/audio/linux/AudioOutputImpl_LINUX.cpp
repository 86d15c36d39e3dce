/*
 * Plays the mixer's sound through one OpenAL source fed from a queue of buffers. Starting fills
 * and queues them all, then launches a thread that polls the source, takes back the buffers
 * already played, refills them from the mixer and queues them again. Stopping clears the started
 * flag, joins that thread and only then deletes the source and buffers. The device and context
 * last from construction to destruction, so one output can be started and stopped repeatedly.
 */
#include "AudioOutputImpl_LINUX.h"
#include <audio/linux/AudioSession.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Functor.h>
#include <lang/Thread.h>
#include <AL/alext.h>

namespace audio
{

namespace
{

typedef ALCboolean (ALC_APIENTRY *SetThreadContextFunc)(ALCcontext* context);
typedef ALCcontext* (ALC_APIENTRY *GetThreadContextFunc)(void);

// ALC_EXT_thread_local_context, looked up once for the process.
struct ThreadContextApi
{
	SetThreadContextFunc set;
	GetThreadContextFunc get;

	ThreadContextApi() :
		set(reinterpret_cast<SetThreadContextFunc>(alcGetProcAddress(nullptr, "alcSetThreadContext"))),
		get(reinterpret_cast<GetThreadContextFunc>(alcGetProcAddress(nullptr, "alcGetThreadContext")))
	{
	}
};

const ThreadContextApi& threadContextApi()
{
	// A local static is initialised once even if several threads make the first call together.
	static const ThreadContextApi api;
	return api;
}

// Uses the process-wide current context when the lookup found no per-thread function.
void setThreadContext(ALCcontext* context)
{
	const ThreadContextApi& api = threadContextApi();
	if (api.set)
		api.set(context);
	else
		alcMakeContextCurrent(context);
}

ALCcontext* threadContext()
{
	const ThreadContextApi& api = threadContextApi();
	return api.get ? api.get() : alcGetCurrentContext();
}

// Makes a context current for the calling thread for one scope, then puts back
// what the thread had, so the owner's calls on one output never leave it
// pointing at that output's context.
class ThreadContextScope
{
public:
	explicit ThreadContextScope(ALCcontext* context) : m_previous(threadContext()) { setThreadContext(context); }
	~ThreadContextScope() { setThreadContext(m_previous); }

private:
	ALCcontext* m_previous;

	ThreadContextScope(const ThreadContextScope&) = delete;
	ThreadContextScope& operator=(const ThreadContextScope&) = delete;
};

// Holds the mutex for one scope, so early returns and exceptions in start and stop still unlock
// it.
class OutputLock
{
public:
	explicit OutputLock(lang::Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
	~OutputLock() { m_mutex.unlock(); }

private:
	lang::Mutex& m_mutex;

	OutputLock(const OutputLock&) = delete;
	OutputLock& operator=(const OutputLock&) = delete;
};

// Any channel count other than 1 is taken as stereo and any depth other than 8 as 16 bits.
ALenum chooseFormat(const AudioConfiguration& config)
{
	if (config.channels == 1)
		return config.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
	return config.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

} // namespace

std::atomic<int> AudioOutputImpl::s_outputStartedCount(0);

// For 44100 Hz 16-bit stereo a frame is 4 bytes: 176400 / 40 gives 4410, rounded up to 4412 for
// whole frames, then to 8192, about 46 ms of sound. Frames of 1, 2 or 4 bytes still divide that
// power of two evenly. A layout without a whole frame or a positive rate gives 0.
int AudioOutputImpl::computeBufferSize(const AudioConfiguration& config)
{
	const int frameBytes = config.channels * (config.bitsPerSample / 8);
	if (frameBytes <= 0 || config.samplesPerSecond <= 0)
		return 0;
	int size = (config.samplesPerSecond * frameBytes) / 40;
	if (size % frameBytes != 0)
		size += frameBytes - size % frameBytes;
	int power = 1;
	while (power < size)
		power <<= 1;
	return power;
}

AudioOutputImpl::AudioOutputImpl(const AudioConfiguration& config) :
	m_config(config), m_device(nullptr), m_context(nullptr), m_buffers(), m_source(0), m_format(0),
	m_masterGain(-1.0f), m_maxGain(1.0f), m_bufferSize(0), m_started(false)
{
	AudioConfiguration::validate(config, "AudioOutput");

	m_device = alcOpenDevice(nullptr);
	if (!m_device)
		lang::throwError(lang::Exception(lang::Format("Failed to open audio device while creating AudioOutput")));
	m_context = alcCreateContext(m_device, nullptr);
	if (!m_context)
	{
		// The destructor does not run when a constructor throws, so the device is closed here.
		alcCloseDevice(m_device);
		m_device = nullptr;
		lang::throwError(lang::Exception(lang::Format("Failed to create audio context while creating AudioOutput")));
	}

	m_format = chooseFormat(config);
	m_bufferSize = computeBufferSize(config);
	m_mixBuffer.resize(m_bufferSize, 0);
}

AudioOutputImpl::~AudioOutputImpl()
{
	// The thread, source and buffers all need the context, and a device can be closed only after
	// its contexts are destroyed.
	stopOutput();
	alcDestroyContext(m_context);
	alcCloseDevice(m_device);
}

// alBufferData copies the samples, so one mix buffer serves the whole queue. It needs no lock:
// startOutput calls this before the thread exists, and afterwards only the thread does.
void AudioOutputImpl::refill(ALuint buffer)
{
	if (m_config.bitsPerSample == 8)
		m_mixer.mixUnlimited8(m_config, m_mixBuffer.data(), m_bufferSize);
	else
		m_mixer.mixUnlimited16(m_config, m_mixBuffer.data(), m_bufferSize);
	alBufferData(buffer, m_format, m_mixBuffer.data(), m_bufferSize, m_config.samplesPerSecond);
}

bool AudioOutputImpl::startOutput()
{
	OutputLock lock(m_mutex);
	if (m_started.load())
		return true;

	// Set before the thread is created, because threadFunc leaves its loop as soon as it reads
	// false.
	m_started.store(true);
	++s_outputStartedCount;
	m_mixer.start();

	AudioSession::initialize();
	AudioSession::setCategory(AudioSession::CATEGORY_AMBIENT_SOUND);
	AudioSession::setActive(true);

	ThreadContextScope scope(m_context);
	alcProcessContext(m_context);

	alGenBuffers(BUFFER_COUNT, m_buffers);
	alGenSources(1, &m_source);

	// Without a current context OpenAL leaves the value untouched: start from the default.
	ALfloat maxGain = 1.0f;
	alGetSourcef(m_source, AL_MAX_GAIN, &maxGain);
	m_maxGain = maxGain;
	// -1 means no volume has been chosen yet. setMasterVolume never stores a negative gain, so a
	// volume set before the first start, or kept from an earlier run, survives.
	if (m_masterGain == -1.0f)
		m_masterGain = m_maxGain;

	// Sitting at the listener's own position with no rolloff, the mix keeps its level wherever the
	// listener moves.
	alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
	alSource3f(m_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
	alSource3f(m_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
	alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
	alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
	alSourcef(m_source, AL_GAIN, m_masterGain);

	// Every playing clip advances by six buffers before the source starts.
	for (int i = 0; i < BUFFER_COUNT; ++i)
		refill(m_buffers[i]);
	alSourceQueueBuffers(m_source, BUFFER_COUNT, m_buffers);
	alSourcePlay(m_source);

	m_thread = new lang::Thread(lang::Functor(this, &AudioOutputImpl::threadFunc), true);
	// Refills must keep ahead of playback.
	m_thread->setPriority(m_thread->priority() + 5);
	return true;
}

void AudioOutputImpl::stopOutput()
{
	OutputLock lock(m_mutex);
	if (!m_started.load())
		return;

	// Must come before the join, since the thread runs until it reads false. threadFunc does not
	// take m_mutex, so holding it here cannot block the join.
	m_started.store(false);
	const int stillStarted = --s_outputStartedCount;

	// Joins the output thread, which ends at its next poll.
	m_thread = nullptr;

	{
		ThreadContextScope scope(m_context);
		alSourceStop(m_source);
		for (;;)
		{
			// A query that yields nothing must not read as playing, or this would never end.
			ALint state = 0;
			alGetSourcei(m_source, AL_SOURCE_STATE, &state);
			if (state != AL_PLAYING)
				break;
		}
		// Detaches the queue, which OpenAL refuses on a playing source; buffers still attached to
		// a source cannot be deleted.
		alSourcei(m_source, AL_BUFFER, 0);
		alDeleteSources(1, &m_source);
		alDeleteBuffers(BUFFER_COUNT, m_buffers);
		m_source = 0;
		m_mixer.stop();
	}
	alcSuspendContext(m_context);

	// The session is shared, so only the last output to stop deactivates it.
	if (stillStarted == 0)
		AudioSession::setActive(false);
}

void AudioOutputImpl::setMasterVolume(float gain)
{
	// Written as a negated test so that NaN also becomes 0.
	if (!(gain > 0.0f))
		gain = 0.0f;
	else if (gain > m_maxGain)
		gain = m_maxGain;
	if (m_started.load())
	{
		ThreadContextScope scope(m_context);
		alSourcef(m_source, AL_GAIN, gain);
	}
	m_masterGain = gain;
}

void AudioOutputImpl::threadFunc()
{
	ThreadContextScope scope(m_context);
	while (m_started.load(std::memory_order_acquire))
	{
		lang::Thread::sleep(10);

		ALint processed = 0;
		alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
		// Refills at least two buffers at a time. A source that ran dry reports its whole queue as
		// processed, so the restart below is still reached.
		if (processed < 2)
			continue;
		if (processed > BUFFER_COUNT)
			processed = BUFFER_COUNT;

		ALuint buffers[BUFFER_COUNT] = {};
		alSourceUnqueueBuffers(m_source, processed, buffers);
		for (int i = 0; i < processed; ++i)
			refill(buffers[i]);
		alSourceQueueBuffers(m_source, processed, buffers);

		// The source ran dry before the refill: start it again.
		ALint state = 0;
		alGetSourcei(m_source, AL_SOURCE_STATE, &state);
		if (state == AL_STOPPED)
			alSourcePlay(m_source);
	}
}

} // audio
