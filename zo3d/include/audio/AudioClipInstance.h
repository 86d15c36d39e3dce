#ifndef AUDIO_AUDIOCLIPINSTANCE_H
#define AUDIO_AUDIOCLIPINSTANCE_H

#include <lang/Ptr.h>
#include <atomic>

namespace audio
{

class AudioBuffer;
class AudioClip;
class AudioClipCursor;

/**
 * One queued or playing use of a clip inside the mixer. A plain value: copies
 * share the clip, cursor and buffer they refer to.
 *
 * The volume and the ended flag are written by the owning thread while the
 * output thread reads them, so each is one atomic value; ended only ever turns
 * from false to true.
 */
class AudioClipInstance
{
public:
	lang::Ptr<AudioClip>		m_clip;
	lang::Ptr<AudioClipCursor>	m_cursor;
	/** When set, the bytes come from this read-ahead buffer instead of the clip. */
	lang::Ptr<AudioBuffer>		m_buffer;
	int							m_id;
	int							m_track;
	bool						m_loop;

	AudioClipInstance();
	AudioClipInstance(const AudioClipInstance& other);
	AudioClipInstance& operator=(const AudioClipInstance& other);
	~AudioClipInstance();

	float volume() const { return m_volume.load(std::memory_order_relaxed); }
	void setVolume(float volume) { m_volume.store(volume, std::memory_order_relaxed); }

	bool isEnded() const { return m_ended.load(std::memory_order_acquire); }
	void setEnded() { m_ended.store(true, std::memory_order_release); }

	/**
	 * Writes up to len bytes of this use's PCM to dst and advances its position.
	 * A looping use fills the whole request, wrapping to the start; a
	 * non-looping use reads once and ends when that read brings nothing.
	 * @return Bytes written.
	 */
	int fetchData(void* dst, int len);

private:
	std::atomic<float>	m_volume;
	std::atomic<bool>	m_ended;
};

} // audio

#endif
