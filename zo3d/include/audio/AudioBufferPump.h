#ifndef AUDIO_AUDIOBUFFERPUMP_H
#define AUDIO_AUDIOBUFFERPUMP_H

#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace lang { class Thread; }

namespace audio
{

class AudioBuffer;

/**
 * A thread that keeps a list of read-ahead buffers filled, waking every 10 ms.
 * start() and stop() are called from one thread, which holds the run lock while
 * the pump runs: the pump thread ends as soon as it can take that lock.
 */
class AudioBufferPump : public lang::Object
{
public:
	AudioBufferPump();
	~AudioBufferPump() override;

	/** Starts the pump thread; nothing when it runs already. */
	void start();

	/** Stops the pump thread and waits until it has ended; nothing when stopped. */
	void stop();

	bool isRunning() const { return m_thread.ptr() != nullptr; }

	/** Adds a buffer to the list filled at every wake-up. */
	void addBuffer(AudioBuffer* buffer);

	/** Takes a buffer off the list; once this returns the pump no longer touches it. */
	void removeBuffer(AudioBuffer* buffer);

private:
	lang::Mutex							m_runLock;
	lang::Mutex							m_listLock;
	lang::Ptr<lang::Thread>				m_thread;
	lang::Array<lang::Ptr<AudioBuffer>>	m_buffers;

	void pumpThreadFunc();

	AudioBufferPump(const AudioBufferPump&);
	AudioBufferPump& operator=(const AudioBufferPump&);
};

} // audio

#endif
