#ifndef AUDIO_AUDIOCLIPCURSOR_H
#define AUDIO_AUDIOCLIPCURSOR_H

#include <lang/Object.h>
#include <lang/Ptr.h>

namespace io { class InputStream; }

namespace audio
{

class AudioReader;

/**
 * Read position of one playing instance in its clip's PCM data.
 *
 * A clip that is decoded while it plays (MP3) gives every cursor a decoder of
 * its own, so overlapping plays of one clip never share decoder state; the
 * clip creates it at the cursor's first read.
 */
class AudioClipCursor : public lang::Object
{
public:
	/** Byte position in the clip's PCM data. */
	int m_position;

	AudioClipCursor();
	~AudioClipCursor() override;

private:
	friend class AudioClip;

	// The reader borrows the stream, so it is released first.
	lang::Ptr<io::InputStream>	m_stream;
	lang::Ptr<AudioReader>		m_reader;

	AudioClipCursor(const AudioClipCursor&);
	AudioClipCursor& operator=(const AudioClipCursor&);
};

} // audio

#endif
