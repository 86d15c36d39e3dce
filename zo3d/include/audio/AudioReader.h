#ifndef AUDIO_AUDIOREADER_H
#define AUDIO_AUDIOREADER_H

#include <audio/AudioConfiguration.h>
#include <io/FileFormat.h>
#include <lang/Object.h>

struct mpg123_handle_struct;

namespace io { class InputStream; }

namespace audio
{

/**
 * Turns a sound held in a stream (WAV, MP3, or raw PCM described by a
 * configuration) into PCM bytes fetched by byte position. The header is read by
 * the constructor; the stream is borrowed and must outlive the reader.
 *
 * Bytes are handed out as stored or decoded: signed 16-bit little-endian or
 * unsigned 8-bit samples, channels interleaved. Nothing is converted.
 */
class AudioReader : public lang::Object
{
public:
	/** WAV (13) or MP3 (14); any other format throws io::IOException. */
	AudioReader(io::InputStream* in, io::FileFormat format);

	/** Raw PCM: every byte the stream has left is sample data in this layout. */
	AudioReader(io::InputStream* in, const AudioConfiguration& config);

	~AudioReader() override;

	/** Reads the header of a new sound; format 0 means raw PCM described by config. */
	void reset(io::InputStream* in, io::FileFormat format, const AudioConfiguration& config);

	/**
	 * Writes at most len bytes of PCM from byte pos of the sound to dst.
	 * @return Bytes written; 0 when nothing is left at pos.
	 */
	int readData(void* dst, int pos, int len);

	int fileFormat() const { return m_fileFormat; }
	int audioFormat() const { return m_audioFormat; }
	int channels() const { return m_channels; }
	int sampleRate() const { return m_sampleRate; }
	int byteRate() const { return m_byteRate; }
	int blockAlign() const { return m_blockAlign; }
	int bitsPerSample() const { return m_bitsPerSample; }
	/** Bytes of PCM data; -1 for MP3, whose length is known only once decoded. */
	int dataSize() const { return m_dataSize; }

	/** Exactly one read of n bytes; a shorter result throws io::IOException. */
	static void readFully(io::InputStream* in, void* dst, int n);

	static int getUInt16LE(const void* p, int offset);
	static int getUInt32LE(const void* p, int offset);

	/** Number of MP3 readers alive, each holding a share of the decoder library. */
	static int liveMp3ReaderCount();

private:
	io::InputStream*		m_stream;
	int						m_fileFormat;
	int						m_audioFormat;
	int						m_channels;
	int						m_sampleRate;
	int						m_byteRate;
	int						m_blockAlign;
	int						m_bitsPerSample;
	int						m_dataSize;
	int						m_dataOffset;
	mpg123_handle_struct*	m_decoder;
	bool					m_mp3Started;
	/** MP3: bytes the decoder has handed out since the start; -1 when it must start again. */
	int						m_mp3Position;

	static int				sm_refCount;

	void readHeader_wav();
	void readHeader_raw(const AudioConfiguration& config);
	void init_mp3();
	void readHeader_mp3();
	enum { OPEN_OK, OPEN_NO_DECODER, OPEN_NO_FEED };
	/** A fresh decoder, in place of any earlier one. */
	int openDecoder();
	bool feedUntilFormat();
	int readData_wav(void* dst, int pos, int len);
	int readData_mp3(void* dst, int pos, int len);
	/** Decodes at most len bytes on from the decoder's position into dst. */
	int decodeMp3(void* dst, int len);
	void deinit_mp3();

	AudioReader(const AudioReader&);
	AudioReader& operator=(const AudioReader&);
};

} // audio

#endif
