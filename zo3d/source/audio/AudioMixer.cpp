#include <audio/AudioMixer.h>
#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioConfiguration.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <cstring>
#include <exception>

namespace audio
{

namespace
{

// lang::Mutex has no scope guard of its own; every early return and exception must unlock.
class MixerLock
{
public:
	explicit MixerLock(lang::Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
	~MixerLock() { m_mutex.unlock(); }

private:
	lang::Mutex& m_mutex;

	MixerLock(const MixerLock&) = delete;
	MixerLock& operator=(const MixerLock&) = delete;
};

// A volume is a factor from silence to unity; anything else (NaN, a negative
// value, a huge one that would overflow the fixed-point gain) is brought into range.
float clampVolume(float volume)
{
	if (!(volume > 0.0f))
		return 0.0f;
	return volume < 1.0f ? volume : 1.0f;
}

// Samples are stored little-endian whatever the machine's order.
inline int32_t readSample16(const unsigned char* p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	int16_t s;
	memcpy(&s, p, 2);
	return s;
#else
	return static_cast<int16_t>(p[0] | (p[1] << 8));
#endif
}

} // namespace

AudioMixer::AudioMixer() :
	m_nextId(0), m_started(false), m_failedClips(0)
{
	for (int i = 0; i < TRACK_COUNT; ++i)
	{
		m_trackVolumes[i].store(1.0f);
		m_clipCountLimits[i].store(-1);
	}
}

AudioMixer::~AudioMixer()
{
	MixerLock lock(m_mutex);
	m_started.store(false);
}

void AudioMixer::start()
{
	m_started.store(true, std::memory_order_release);
}

void AudioMixer::stop()
{
	m_started.store(false, std::memory_order_release);
}

void AudioMixer::checkTrack(int track) const
{
	if (track < 0 || track >= TRACK_COUNT)
		lang::throwError(lang::Exception(lang::Format("Track {0} out of bounds! Range [0-{1}]", track, TRACK_COUNT - 1)));
}

int AudioMixer::playClip(AudioClip* clip, float volume, bool loop, int track)
{
	if (!m_started.load(std::memory_order_acquire) || !clip)
		return -1;
	const int count = getPlayingClipCount(track);
	// Compared unsigned: every negative limit means unlimited.
	if (static_cast<unsigned>(count) >= static_cast<unsigned>(m_clipCountLimits[track].load()))
		return -1;

	AudioClipInstance instance;
	instance.m_clip = clip;
	instance.m_cursor = new AudioClipCursor;
	instance.setVolume(clampVolume(volume));
	instance.m_id = m_nextId++;
	instance.m_track = track;
	instance.m_loop = loop;

	MixerLock lock(m_mutex);
	m_queued.add(instance);
	return instance.m_id;
}

void AudioMixer::stopClip(AudioClip* clip)
{
	MixerLock lock(m_mutex);
	for (AudioClipInstance& instance : m_playing)
		if (instance.m_clip.ptr() == clip)
			instance.setEnded();
	for (AudioClipInstance& instance : m_queued)
		if (instance.m_clip.ptr() == clip)
			instance.setEnded();
}

void AudioMixer::stopClips()
{
	MixerLock lock(m_mutex);
	for (AudioClipInstance& instance : m_playing)
		instance.setEnded();
	for (AudioClipInstance& instance : m_queued)
		instance.setEnded();
}

bool AudioMixer::isClipPlaying(int id)
{
	MixerLock lock(m_mutex);
	for (const AudioClipInstance& instance : m_playing)
		if (instance.m_id == id && !instance.isEnded())
			return true;
	for (const AudioClipInstance& instance : m_queued)
		if (instance.m_id == id && !instance.isEnded())
			return true;
	return false;
}

bool AudioMixer::isClipPlaying(AudioClip* clip)
{
	MixerLock lock(m_mutex);
	for (const AudioClipInstance& instance : m_playing)
		if (instance.m_clip.ptr() == clip && !instance.isEnded())
			return true;
	for (const AudioClipInstance& instance : m_queued)
		if (instance.m_clip.ptr() == clip && !instance.isEnded())
			return true;
	return false;
}

void AudioMixer::setClipVolume(int id, float volume)
{
	const float v = clampVolume(volume);
	MixerLock lock(m_mutex);
	for (AudioClipInstance& instance : m_playing)
		if (instance.m_id == id)
			instance.setVolume(v);
	for (AudioClipInstance& instance : m_queued)
		if (instance.m_id == id)
			instance.setVolume(v);
}

int AudioMixer::getPlayingClipCount(int track)
{
	checkTrack(track);
	MixerLock lock(m_mutex);
	int count = 0;
	for (const AudioClipInstance& instance : m_playing)
		if (instance.m_track == track && !instance.isEnded())
			++count;
	for (const AudioClipInstance& instance : m_queued)
		if (instance.m_track == track && !instance.isEnded())
			++count;
	return count;
}

void AudioMixer::setClipCountLimit(int track, int count)
{
	checkTrack(track);
	m_clipCountLimits[track].store(count);
}

int AudioMixer::getClipCountLimit(int track) const
{
	checkTrack(track);
	return m_clipCountLimits[track].load();
}

void AudioMixer::setTrackVolume(float volume, int track)
{
	checkTrack(track);
	m_trackVolumes[track].store(clampVolume(volume));
}

float AudioMixer::getTrackVolume(int track) const
{
	checkTrack(track);
	return m_trackVolumes[track].load();
}

void AudioMixer::flushQueueAndRemoveEndedClips()
{
	// Ended instances leave the lists under the lock but are released after it,
	// so closing a file or a decoder never holds up the owning thread's queries.
	lang::Array<AudioClipInstance> dropped;
	{
		MixerLock lock(m_mutex);
		for (const AudioClipInstance& instance : m_queued)
			m_playing.add(instance);
		for (int i = m_playing.size() - 1; i >= 0; --i)
		{
			if (m_playing[i].isEnded())
			{
				dropped.add(m_playing[i]);
				m_playing.remove(i);
			}
		}
		m_queued.clear();
	}
}

int AudioMixer::fetch(AudioClipInstance& instance, int len)
{
	lang::String message;
	try
	{
		return instance.fetchData(m_fetchBuffer.data(), len);
	}
	catch (const lang::Throwable& e)
	{
		message = e.getMessage().format();
	}
	catch (const std::exception& e)
	{
		message = e.what();
	}
	catch (...)
	{
		message = "Unknown error while reading a playing clip";
	}
	// One broken sound must not silence the rest: it ends alone.
	instance.setEnded();
	lang::Debug::printf("AudioMixer: clip %d ended by error: %s\n", instance.m_id, message.c_str());
	MixerLock lock(m_mutex);
	++m_failedClips;
	m_lastError = message;
	return 0;
}

int AudioMixer::getFailedClipCount() const
{
	MixerLock lock(m_mutex);
	return m_failedClips;
}

lang::String AudioMixer::getLastError() const
{
	MixerLock lock(m_mutex);
	return m_lastError;
}

void AudioMixer::prepareScratch(int bytes, int sums)
{
	if (m_fetchBuffer.size() < bytes)
		m_fetchBuffer.resize(bytes);
	if (m_accumulators.size() < sums)
		m_accumulators.resize(sums);
	int32_t* acc = m_accumulators.data();
	for (int i = 0; i < sums; ++i)
		acc[i] = 0;
}

void AudioMixer::keepSumsInRange(int mixed, int sums)
{
	// Each instance adds at most 32768 in magnitude to a sum, so 32768 of them
	// stay within 2^30. Past that the sums are pulled back to +-2^30, far beyond
	// what any output sample can show, so a 32-bit sum can never wrap.
	if (mixed % MIXES_BEFORE_CLAMP != 0)
		return;
	int32_t* acc = m_accumulators.data();
	for (int i = 0; i < sums; ++i)
		acc[i] = acc[i] > SUM_LIMIT ? SUM_LIMIT : (acc[i] < -SUM_LIMIT ? -SUM_LIMIT : acc[i]);
}

void AudioMixer::mixPlaying(const AudioConfiguration& config, int bytes, int bytesPerSample)
{
	const int sums = bytes / bytesPerSample;
	prepareScratch(bytes, sums);
	flushQueueAndRemoveEndedClips();

	// Gains are fixed point with unity at 1 << shift: Q12 for 16-bit samples, Q8 for
	// 8-bit ones. Both factors are at most 1, so the gain is too.
	const int shift = bytesPerSample == 2 ? 12 : 8;
	int32_t* acc = m_accumulators.data();
	int mixed = 0;
	for (int i = 0; i < m_playing.size(); ++i)
	{
		AudioClipInstance& instance = m_playing[i];
		if (instance.isEnded())
			continue;
		const int gain = static_cast<int>(instance.volume() * static_cast<float>(1 << shift) *
			m_trackVolumes[instance.m_track].load());
		// A mono clip on a stereo output goes to both channels.
		const bool widen = config.channels == 2 && instance.m_clip->channels() == 1;
		// A silent instance still advances, so raising its volume resumes it further on.
		const int got = fetch(instance, widen ? bytes / 2 : bytes);
		if (gain <= 0)
			continue;
		const unsigned char* src = m_fetchBuffer.data();
		const int n = got / bytesPerSample;
		for (int k = 0; k < n; ++k)
		{
			const int32_t sample = bytesPerSample == 2 ? readSample16(src + 2 * k) : src[k] - 128;
			const int32_t c = (sample * gain) >> shift;
			if (widen)
			{
				acc[2 * k] += c;
				acc[2 * k + 1] += c;
			}
			else
			{
				acc[k] += c;
			}
		}
		keepSumsInRange(++mixed, sums);
	}
}

void AudioMixer::mixUnlimited16(const AudioConfiguration& config, void* out, int bytes)
{
	if (bytes <= 0)
		return;
	mixPlaying(config, bytes, 2);

	const int32_t* acc = m_accumulators.data();
	unsigned char* dst = static_cast<unsigned char*>(out);
	for (int k = 0; k < bytes / 2; ++k)
	{
		const int32_t v = acc[k] < -32768 ? -32768 : (acc[k] > 32767 ? 32767 : acc[k]);
		dst[2 * k] = static_cast<unsigned char>(v & 0xff);
		dst[2 * k + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
	}
	if (bytes & 1)
		dst[bytes - 1] = 0;
}

void AudioMixer::mixUnlimited8(const AudioConfiguration& config, void* out, int bytes)
{
	if (bytes <= 0)
		return;
	mixPlaying(config, bytes, 1);

	const int32_t* acc = m_accumulators.data();
	unsigned char* dst = static_cast<unsigned char*>(out);
	for (int k = 0; k < bytes; ++k)
	{
		const int32_t v = acc[k] + 128;
		dst[k] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
	}
}

} // audio
