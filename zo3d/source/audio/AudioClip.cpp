/*
 * Hands out a clip's sound data from a file or from a copy of memory. The play position lives in
 * the caller's cursor, so several plays can read one clip, each at its own place. MP3 plays also
 * get a reader of their own, kept in the cursor; other formats share the clip's reader.
 */
#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <cstring>

namespace audio
{

AudioClip::AudioClip(AudioOutput*, const lang::String& fileName) :
	m_fileName(fileName)
{
	m_stream = new io::FileInputStream(fileName);
	m_reader = new AudioReader(m_stream.ptr(), io::guessFileFormat(fileName));
}

AudioClip::AudioClip(AudioOutput*, const void* data, int size, const AudioConfiguration& config)
{
	// A null pointer or a negative size makes an empty clip.
	if (size < 0 || !data)
		size = 0;
	io::ByteArrayInputStream* bytes = new io::ByteArrayInputStream(nullptr, size);
	m_stream = bytes;
	if (size > 0)
		memcpy(bytes->data(), data, size_t(size));
	m_reader = new AudioReader(m_stream.ptr(), config);
}

AudioClip::~AudioClip()
{
	// The reader was built on the stream, so it is dropped first.
	m_reader = nullptr;
	m_stream = nullptr;
}

int AudioClip::getData(void* dst, int len, AudioClipCursor* cursor)
{
	AudioReader* reader = m_reader.ptr();
	if (m_reader->fileFormat() == io::FILEFORMAT_MP3)
	{
		// A decoder carries the state of the frames it has seen; two plays of one
		// clip that shared it would each seek it away from under the other.
		if (!cursor->m_reader)
		{
			lang::Ptr<io::InputStream> stream = new io::FileInputStream(m_fileName);
			// The cursor takes the reader only once it is built, so an exception here leaves it
			// without one and the next call tries again.
			cursor->m_reader = new AudioReader(stream.ptr(), io::FILEFORMAT_MP3);
			cursor->m_stream = stream;
		}
		reader = cursor->m_reader.ptr();
	}
	const int n = reader->readData(dst, cursor->m_position, len);
	cursor->m_position += n;
	return n;
}

int AudioClip::audioFormat() const { return m_reader->audioFormat(); }
int AudioClip::channels() const { return m_reader->channels(); }
int AudioClip::sampleRate() const { return m_reader->sampleRate(); }
int AudioClip::byteRate() const { return m_reader->byteRate(); }
int AudioClip::blockAlign() const { return m_reader->blockAlign(); }
int AudioClip::bitsPerSample() const { return m_reader->bitsPerSample(); }
int AudioClip::dataSize() const { return m_reader->dataSize(); }

} // audio
