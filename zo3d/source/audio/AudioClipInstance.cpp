/*
 * Plays one clip for the mixer, fetching through the read-ahead buffer if there is one and
 * straight from the clip otherwise. Copies share the cursor and buffer, but each has its own
 * volume and ended flag.
 */
#include <audio/AudioClipInstance.h>
#include <audio/AudioBuffer.h>
#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>

namespace audio
{

AudioClipInstance::AudioClipInstance() :
	m_id(0), m_track(0), m_loop(false), m_volume(0.0f), m_ended(false)
{
}

AudioClipInstance::AudioClipInstance(const AudioClipInstance& other) :
	m_clip(other.m_clip), m_cursor(other.m_cursor), m_buffer(other.m_buffer),
	m_id(other.m_id), m_track(other.m_track), m_loop(other.m_loop),
	m_volume(other.volume()), m_ended(other.isEnded())
{
}

AudioClipInstance& AudioClipInstance::operator=(const AudioClipInstance& other)
{
	m_clip = other.m_clip;
	m_cursor = other.m_cursor;
	m_buffer = other.m_buffer;
	m_id = other.m_id;
	m_track = other.m_track;
	m_loop = other.m_loop;
	m_volume.store(other.volume(), std::memory_order_relaxed);
	m_ended.store(other.isEnded(), std::memory_order_release);
	return *this;
}

AudioClipInstance::~AudioClipInstance()
{
}

int AudioClipInstance::fetchData(void* dst, int len)
{
	if (len <= 0)
		return 0;
	unsigned char* out = static_cast<unsigned char*>(dst);
	int got = 0;
	for (;;)
	{
		const int from = m_cursor->m_position;
		const int n = m_buffer ? m_buffer->getData(out + got, len - got) :
			m_clip->getData(out + got, len - got, m_cursor.ptr());
		got += n;
		// Only an empty read ends or rewinds a clip: an unlooped one returns its short tail first
		// and ends on the next call. A looped clip of 100 bytes asked for 250 without a buffer
		// reads 100, 0, 100, 0, 50.
		if (n == 0)
		{
			// Rewinding a clip that holds no data at all would never end.
			if (!m_loop || from == 0)
			{
				setEnded();
				return got;
			}
			m_cursor->m_position = 0;
		}
		else if (!m_loop)
		{
			return got;
		}
		if (got >= len)
			return got;
	}
}

} // audio
