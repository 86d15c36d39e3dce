#ifndef AUDIO_AUDIOBUFFER_H
#define AUDIO_AUDIOBUFFER_H

#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <atomic>

namespace audio
{

class AudioClip;
class AudioClipCursor;

/**
 * Read-ahead ring of PCM bytes taken from a clip at a cursor. A pump thread may
 * fill it while a playing instance takes bytes out; both sides read the clip
 * only under the ring's lock, so the clip's reader never runs on two threads.
 */
class AudioBuffer : public lang::Object
{
public:
	/** A ring of capacity bytes (at least 1) over the clip, read from the cursor's position. */
	AudioBuffer(AudioClip* clip, AudioClipCursor* cursor, int capacity);
	~AudioBuffer() override;

	/** Fills the free room of the ring from the clip (at most two reads). */
	void fillBuffer();

	/** Hands out at most len bytes (and at most the capacity), filling first when fewer are held. */
	int get(void* dst, int len);

	/**
	 * Hands out up to len bytes in pieces of at most the capacity, then lets the
	 * next call try the clip again (a looping instance may have rewound it).
	 */
	int getData(void* dst, int len);

	int capacity() const { return m_capacity; }
	int fill() const { return m_fill.load(std::memory_order_acquire); }
	/** Offset of the next byte to fill, from the start of the storage. */
	int writeOffset() const { return m_writePos; }

private:
	int							m_capacity;
	std::atomic<int>			m_fill;
	lang::Array<unsigned char>	m_data;
	int							m_readPos;
	int							m_writePos;
	std::atomic<bool>			m_endReached;
	lang::Ptr<AudioClipCursor>	m_cursor;
	lang::Ptr<AudioClip>		m_clip;
	lang::Mutex					m_mutex;

	AudioBuffer(const AudioBuffer&);
	AudioBuffer& operator=(const AudioBuffer&);
};

} // audio

#endif
