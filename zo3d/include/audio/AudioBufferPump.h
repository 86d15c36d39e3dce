#ifndef AUDIO_AUDIOBUFFERPUMP_H
#define AUDIO_AUDIOBUFFERPUMP_H

#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <atomic>

namespace lang { class Thread; }

namespace audio
{

class AudioBuffer;

/**
 * A thread that keeps a list of read-ahead buffers filled, waking every 10 ms.
 * start() and stop() may be called from any thread, the destructor's stop with
 * the last reference included: the pump thread ends at its next turn after the
 * run flag was cleared.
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

	bool isRunning() const { return m_running; }

	/** Adds a buffer to the list filled at every wake-up. */
	void addBuffer(AudioBuffer* buffer);

	/** Takes a buffer off the list; once this returns the pump no longer touches it. */
	void removeBuffer(AudioBuffer* buffer);

private:
	/** Held through each start() and stop(), so one ends before the next begins. */
	lang::Mutex							m_runLock;
	/** The pump thread runs while this is set; read without a lock on every turn and by isRunning. */
	std::atomic<bool>					m_running;
	lang::Mutex							m_listLock;
	lang::Ptr<lang::Thread>				m_thread;
	lang::Array<lang::Ptr<AudioBuffer>>	m_buffers;

	void pumpThreadFunc();

	AudioBufferPump(const AudioBufferPump&);
	AudioBufferPump& operator=(const AudioBufferPump&);
};

} // audio

#endif
