#ifndef AUDIO_AUDIOCLIP_H
#define AUDIO_AUDIOCLIP_H

#include <audio/AudioConfiguration.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace io { class InputStream; }

namespace audio
{

class AudioClipCursor;
class AudioOutput;
class AudioReader;

/**
 * One playable sound: a stream and the reader that reads it. A clip keeps no
 * playback state; every play reads through a cursor of its own, so one clip can
 * play any number of times at once.
 *
 * The sound data of a playing clip is read on the audio output thread.
 */
class AudioClip : public lang::Object
{
public:
	/**
	 * A clip that plays from its file (WAV or MP3, told by the name's ending).
	 * Throws io::IOException when the file cannot be opened or its kind is not a
	 * sound, lang::Exception for a damaged WAV header.
	 */
	AudioClip(AudioOutput* output, const lang::String& fileName);

	/** A clip of raw PCM in the given layout, copied out of data; the caller keeps data. */
	AudioClip(AudioOutput* output, const void* data, int size, const AudioConfiguration& config);

	~AudioClip() override;

	/**
	 * Reads up to len bytes of PCM from the cursor's position and advances it.
	 * @return Bytes written to dst; 0 when nothing is left at that position.
	 */
	virtual int getData(void* dst, int len, AudioClipCursor* cursor);

	virtual int audioFormat() const;
	virtual int channels() const;
	virtual int sampleRate() const;
	virtual int byteRate() const;
	virtual int blockAlign() const;
	virtual int bitsPerSample() const;
	/** Bytes of PCM data; -1 for MP3. */
	virtual int dataSize() const;

private:
	// The reader borrows the stream, so it is released first.
	lang::Ptr<io::InputStream>	m_stream;
	lang::Ptr<AudioReader>		m_reader;
	// An MP3 clip opens the file again for each play's own decoder.
	lang::String				m_fileName;

	AudioClip(const AudioClip&);
	AudioClip& operator=(const AudioClip&);
};

} // audio

#endif
