/*
 * Keeps a ring of clip data read ahead of playback. fillBuffer pulls from the clip through the
 * shared cursor into the free room, and get copies out of it, calling fillBuffer itself when too
 * little is waiting. A mutex guards the ring positions, while the fill count and end flag are
 * atomics that get also polls without it.
 */
#include <audio/AudioBuffer.h>
#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <cstring>

namespace audio
{

AudioBuffer::AudioBuffer(AudioClip* clip, AudioClipCursor* cursor, int capacity) :
	m_capacity(capacity > 0 ? capacity : 1), m_fill(0), m_data(m_capacity),
	m_readPos(0), m_writePos(0), m_endReached(false), m_cursor(cursor), m_clip(clip)
{
}

AudioBuffer::~AudioBuffer()
{
}

void AudioBuffer::fillBuffer()
{
	m_mutex.lock();
	const int fill = m_fill.load(std::memory_order_relaxed);
	const int room = m_capacity - fill;
	if (room > 0 && !m_endReached.load(std::memory_order_relaxed))
	{
		unsigned char* data = m_data.data();
		// With capacity 10, fill 4 and write position 7, the room of 6 splits into 3 bytes at 7 to
		// 9 and 3 at 0 to 2, leaving the write position at 3.
		const int toEnd = m_capacity - m_writePos;
		const int first = room < toEnd ? room : toEnd;
		int got;
		try
		{
			got = m_clip->getData(data + m_writePos, first, m_cursor.ptr());
			// The free room wraps to the start of the storage.
			if (got == first && room > first)
				got += m_clip->getData(data, room - first, m_cursor.ptr());
		}
		catch (...)
		{
			m_mutex.unlock();
			throw;
		}
		m_writePos += got;
		if (m_writePos >= m_capacity)
			m_writePos -= m_capacity;
		m_fill.store(fill + got, std::memory_order_release);
		// A short read is taken as the clip's end, which stops further filling and lets get return
		// less than asked.
		if (got < room)
			m_endReached.store(true, std::memory_order_release);
	}
	m_mutex.unlock();
}

int AudioBuffer::get(void* dst, int len)
{
	if (len <= 0)
		return 0;
	// The ring never holds more than its capacity: waiting for more would never end.
	const int wanted = len < m_capacity ? len : m_capacity;
	while (m_fill.load(std::memory_order_acquire) < wanted && !m_endReached.load(std::memory_order_acquire))
		fillBuffer();

	m_mutex.lock();
	const int fill = m_fill.load(std::memory_order_relaxed);
	const int n = len < fill ? len : fill;
	const unsigned char* data = m_data.data();
	unsigned char* out = static_cast<unsigned char*>(dst);
	const int toEnd = m_capacity - m_readPos;
	if (n <= toEnd)
	{
		memcpy(out, data + m_readPos, size_t(n));
	}
	else
	{
		memcpy(out, data + m_readPos, size_t(toEnd));
		memcpy(out + toEnd, data, size_t(n - toEnd));
	}
	m_readPos += n;
	if (m_readPos >= m_capacity)
		m_readPos -= m_capacity;
	m_fill.store(fill - n, std::memory_order_release);
	m_mutex.unlock();
	return n;
}

int AudioBuffer::getData(void* dst, int len)
{
	unsigned char* out = static_cast<unsigned char*>(dst);
	int got = 0;
	while (got < len)
	{
		const int n = len - got < m_capacity ? len - got : m_capacity;
		const int r = get(out + got, n);
		got += r;
		if (r < n)
			break;
	}
	// Lets filling resume after the end, so a looping instance that has set the cursor back to 0
	// gets data again.
	m_endReached.store(false, std::memory_order_release);
	return got;
}

} // audio
