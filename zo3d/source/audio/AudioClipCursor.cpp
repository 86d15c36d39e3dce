/*
 * Starts a cursor at position 0 and releases its reader before the stream beneath.
 */
#include <audio/AudioClipCursor.h>
#include <audio/AudioReader.h>
#include <io/InputStream.h>

namespace audio
{

AudioClipCursor::AudioClipCursor() : m_position(0)
{
}

AudioClipCursor::~AudioClipCursor()
{
	m_reader = nullptr;
	m_stream = nullptr;
}

} // audio
