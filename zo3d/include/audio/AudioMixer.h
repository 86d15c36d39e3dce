#ifndef AUDIO_AUDIOMIXER_H
#define AUDIO_AUDIOMIXER_H

#include <audio/AudioClipInstance.h>
#include <lang/Array.h>
#include <lang/Mutex.h>
#include <lang/Object.h>
#include <lang/String.h>
#include <atomic>
#include <cstdint>

namespace audio
{

class AudioClip;
struct AudioConfiguration;

/**
 * Sums the playing clip instances on eight tracks into blocks of PCM.
 *
 * The owning thread queues, stops and asks about instances; the output thread
 * calls a mixing operation per block, which takes the queued instances in and
 * drops the ended ones under the lock, then mixes without it. Sums are kept in
 * 32 bits held well inside their range and saturate on output, so no number of
 * instances can wrap a sample.
 */
class AudioMixer : public lang::Object
{
public:
	enum { TRACK_COUNT = 8 };

	AudioMixer();
	~AudioMixer() override;

	/** While stopped, playClip refuses. Lists, track settings and ids survive a stop. */
	void start();
	void stop();
	bool isStarted() const { return m_started.load(std::memory_order_acquire); }

	/**
	 * Queues a new instance of clip at volume (clamped to [0, 1], NaN as 0).
	 * @return The instance id (0, 1, 2, ... never reused), or -1 when the mixer
	 * is stopped or the track's clip-count limit is reached.
	 */
	int playClip(AudioClip* clip, float volume, bool loop, int track);

	void stopClip(AudioClip* clip);
	void stopClips();
	bool isClipPlaying(int id);
	bool isClipPlaying(AudioClip* clip);
	/** Volume clamped to [0, 1]; NaN counts as 0. */
	void setClipVolume(int id, float volume);
	/** Instances on the track that have not ended, queued ones included. */
	int getPlayingClipCount(int track);
	/** At most count instances at once on the track; negative means unlimited. */
	void setClipCountLimit(int track, int count);
	int getClipCountLimit(int track) const;
	/** Volume factor of the track, clamped to [0, 1]; NaN counts as 0. */
	void setTrackVolume(float volume, int track);
	float getTrackVolume(int track) const;

	/** Takes the queued instances into the playing list and drops the ended ones. */
	void flushQueueAndRemoveEndedClips();

	/** Fills out with bytes of unsigned 8-bit samples (128 is silence). */
	void mixUnlimited8(const AudioConfiguration& config, void* out, int bytes);

	/** Fills out with bytes of signed 16-bit little-endian samples. */
	void mixUnlimited16(const AudioConfiguration& config, void* out, int bytes);

	/**
	 * A clip whose reader fails while mixing ends alone; the others play on.
	 * These report how many ended that way and the message of the last one.
	 */
	int getFailedClipCount() const;
	lang::String getLastError() const;

private:
	mutable lang::Mutex				m_mutex;
	std::atomic<float>				m_trackVolumes[TRACK_COUNT];
	std::atomic<int>				m_clipCountLimits[TRACK_COUNT];
	lang::Array<unsigned char>		m_fetchBuffer;
	lang::Array<int32_t>			m_accumulators;
	lang::Array<AudioClipInstance>	m_playing;
	lang::Array<AudioClipInstance>	m_queued;
	int								m_nextId;
	std::atomic<bool>				m_started;
	int								m_failedClips;
	lang::String					m_lastError;

	void checkTrack(int track) const;
	/** Fetches the instance's next bytes; a reader error ends it and returns 0. */
	int fetch(AudioClipInstance& instance, int len);
	void prepareScratch(int bytes, int sums);
	void keepSumsInRange(int mixed, int sums);
	/** Sums the playing instances' next bytes, in samples of 1 or 2 bytes, into the accumulators. */
	void mixPlaying(const AudioConfiguration& config, int bytes, int bytesPerSample);

	enum { MIXES_BEFORE_CLAMP = 32768, SUM_LIMIT = 1 << 30 };

	AudioMixer(const AudioMixer&);
	AudioMixer& operator=(const AudioMixer&);
};

} // audio

#endif
