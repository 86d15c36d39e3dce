#include <audio/AudioReader.h>
#include <io/InputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <mpg123.h>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace audio
{

namespace
{

// MP3 input moves through the decoder in blocks of this size.
const int MP3_INPUT_BLOCK = 2048;

// A "fmt " body beyond its first 16 bytes is a format extension that PCM does not need.
const int WAV_FMT_BYTES = 16;

// Readers can be made on the main thread while the output thread drops the
// last reference to another, so the library's start and end are counted under one lock.
std::mutex s_mp3Lock;

bool sameId(const unsigned char* p, const char* id)
{
	return memcmp(p, id, 4) == 0;
}

[[noreturn]] void throwUnsupported(const io::InputStream* in)
{
	lang::throwError(io::IOException(lang::Format("Unsupported audio file format while reading {0}", in->toString())));
}

} // namespace

int AudioReader::sm_refCount = 0;

AudioReader::AudioReader(io::InputStream* in, io::FileFormat format) :
	m_stream(in), m_fileFormat(0), m_audioFormat(0), m_channels(0), m_sampleRate(0), m_byteRate(0),
	m_blockAlign(0), m_bitsPerSample(0), m_dataSize(0), m_dataOffset(0), m_decoder(nullptr), m_mp3Started(false),
	m_mp3Position(0)
{
	if (format != io::FILEFORMAT_WAV && format != io::FILEFORMAT_MP3)
		throwUnsupported(in);
	reset(in, format, AudioConfiguration());
}

AudioReader::AudioReader(io::InputStream* in, const AudioConfiguration& config) :
	m_stream(in), m_fileFormat(0), m_audioFormat(0), m_channels(0), m_sampleRate(0), m_byteRate(0),
	m_blockAlign(0), m_bitsPerSample(0), m_dataSize(0), m_dataOffset(0), m_decoder(nullptr), m_mp3Started(false),
	m_mp3Position(0)
{
	reset(in, io::FILEFORMAT_UNKNOWN, config);
}

AudioReader::~AudioReader()
{
	deinit_mp3();
}

void AudioReader::reset(io::InputStream* in, io::FileFormat format, const AudioConfiguration& config)
{
	deinit_mp3();
	m_stream = in;
	m_fileFormat = format;
	m_audioFormat = 0;
	m_channels = 0;
	m_sampleRate = 0;
	m_byteRate = 0;
	m_blockAlign = 0;
	m_bitsPerSample = 0;
	m_dataSize = 0;
	m_dataOffset = 0;
	m_mp3Position = 0;

	switch (format)
	{
	case io::FILEFORMAT_WAV:
		readHeader_wav();
		break;
	case io::FILEFORMAT_MP3:
		try
		{
			init_mp3();
			readHeader_mp3();
		}
		catch (...)
		{
			// No reader exists after a failed construction: give back the decoder and the library share now.
			deinit_mp3();
			throw;
		}
		break;
	case io::FILEFORMAT_UNKNOWN:
		readHeader_raw(config);
		break;
	default:
		throwUnsupported(in);
	}
}

int AudioReader::readData(void* dst, int pos, int len)
{
	switch (m_fileFormat)
	{
	case io::FILEFORMAT_WAV:
		return readData_wav(dst, pos, len);
	case io::FILEFORMAT_MP3:
		return readData_mp3(dst, pos, len);
	default:
		throwUnsupported(m_stream);
	}
}

void AudioReader::readFully(io::InputStream* in, void* dst, int n)
{
	const int got = in->read(dst, n);
	if (got != n)
		lang::throwError(io::IOException(lang::Format("Failed to read {0,#} bytes from {1}", n, in->toString())));
}

int AudioReader::getUInt16LE(const void* p, int offset)
{
	const unsigned char* b = static_cast<const unsigned char*>(p) + offset;
	return b[0] | (b[1] << 8);
}

int AudioReader::getUInt32LE(const void* p, int offset)
{
	const unsigned char* b = static_cast<const unsigned char*>(p) + offset;
	const uint32_t v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
	return static_cast<int>(v);
}

int AudioReader::liveMp3ReaderCount()
{
	std::lock_guard<std::mutex> lock(s_mp3Lock);
	return sm_refCount;
}

void AudioReader::readHeader_wav()
{
	const int a0 = m_stream->available();

	unsigned char riff[12];
	readFully(m_stream, riff, 12);
	if (!sameId(riff, "RIFF") || !sameId(riff + 8, "WAVE"))
		lang::throwError(lang::Exception(lang::Format("Only RIFF/WAVE sounds are currently supported")));

	// Chunk sizes come from the file: every skip is checked against the bytes
	// present, and one too large for a stream position would move backwards.
	auto skipChunkBytes = [this](uint64_t count) {
		if (count > static_cast<uint64_t>(INT_MAX))
		{
			// Written out in full: as a number argument it would print in exponent form.
			char digits[24];
			snprintf(digits, sizeof(digits), "%llu", static_cast<unsigned long long>(count));
			lang::throwError(io::IOException(lang::Format("Failed to read {0,#} bytes from {1}", lang::String(digits), m_stream->toString())));
		}
		int left = static_cast<int>(count);
		while (left > 0)
		{
			const int moved = m_stream->skip(left);
			if (moved <= 0)
				break;
			left -= moved;
		}
	};

	bool fmtSeen = false;
	for (;;)
	{
		if (m_stream->available() <= 0)
			break;

		unsigned char header[8];
		readFully(m_stream, header, 8);
		const uint32_t size = static_cast<uint32_t>(getUInt32LE(header, 4));
		const uint32_t pad = size & 1u;

		if (sameId(header, "fmt "))
		{
			// A short body leaves the fields it does not reach at 0.
			unsigned char body[WAV_FMT_BYTES] = {};
			const int head = size < uint32_t(WAV_FMT_BYTES) ? int(size) : WAV_FMT_BYTES;
			readFully(m_stream, body, head);
			skipChunkBytes(uint64_t(size) - uint32_t(head) + pad);

			const int tag = getUInt16LE(body, 0);
			if (tag != 1)
				lang::throwError(lang::Exception(lang::Format("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", tag)));
			m_audioFormat = tag;
			m_channels = getUInt16LE(body, 2);
			m_sampleRate = getUInt32LE(body, 4);
			m_byteRate = getUInt32LE(body, 8);
			m_blockAlign = getUInt16LE(body, 12);
			m_bitsPerSample = getUInt16LE(body, 14);
			// The mixer takes 8- and 16-bit samples; wider ones would play as loud noise.
			if (m_bitsPerSample != 8 && m_bitsPerSample != 16)
				lang::throwError(lang::Exception(lang::Format("WAV has {0} bits per sample! Only 8 and 16 bits are supported", m_bitsPerSample)));
			fmtSeen = true;
		}
		else if (sameId(header, "data"))
		{
			if (!fmtSeen)
				lang::throwError(lang::Exception(lang::Format("Missing fmt chunk before data chunk in wav file")));
			// The size decides how much a caller allocates: never more than the file holds.
			const int present = m_stream->available();
			m_dataSize = size > uint32_t(present) ? present : int(size);
			m_dataOffset = a0 - present;
			break;
		}
		else
		{
			skipChunkBytes(uint64_t(size) + pad);
		}
	}
}

void AudioReader::readHeader_raw(const AudioConfiguration& config)
{
	m_audioFormat = 1;
	m_channels = config.channels;
	m_sampleRate = config.samplesPerSecond;
	// The layout may come from a script: keep the products inside an int.
	const int64_t align = int64_t(config.channels) * config.bitsPerSample / 8;
	const int64_t rate = int64_t(config.samplesPerSecond) * align;
	m_blockAlign = align > INT_MAX ? INT_MAX : (align < INT_MIN ? INT_MIN : int(align));
	m_byteRate = rate > INT_MAX ? INT_MAX : (rate < INT_MIN ? INT_MIN : int(rate));
	m_bitsPerSample = config.bitsPerSample;
	m_dataSize = m_stream->available();
	m_dataOffset = 0;
	// From here on the data reads exactly like a WAV file's.
	m_fileFormat = io::FILEFORMAT_WAV;
}

void AudioReader::init_mp3()
{
	std::lock_guard<std::mutex> lock(s_mp3Lock);
	if (++sm_refCount == 1 && mpg123_init() != MPG123_OK)
	{
		--sm_refCount;
		lang::throwError(io::IOException(lang::Format("Failed to initialize MPG123 while reading {0}", m_stream->toString())));
	}
	m_mp3Started = true;
}

void AudioReader::readHeader_mp3()
{
	const int opened = openDecoder();
	if (opened == OPEN_NO_DECODER)
		lang::throwError(io::IOException(lang::Format("Failed to allocate MPG123 while reading {0}", m_stream->toString())));
	if (opened == OPEN_NO_FEED)
		lang::throwError(io::IOException(lang::Format("Failed to open MPG123 feed while reading {0}", m_stream->toString())));
	if (!feedUntilFormat())
		lang::throwError(io::IOException(lang::Format("Failed to read MP3 header while reading {0}", m_stream->toString())));

	long rate = 0;
	int channels = 0;
	int encoding = 0;
	mpg123_getformat(m_decoder, &rate, &channels, &encoding);
	m_sampleRate = static_cast<int>(rate);
	m_channels = channels;

	if (encoding & MPG123_ENC_8)
		m_bitsPerSample = 8;
	else if (encoding & MPG123_ENC_16)
		m_bitsPerSample = 16;
	else if (encoding & MPG123_ENC_32)
		m_bitsPerSample = 32;
	else
		lang::throwError(io::IOException(lang::Format("Invalid bits per sample while reading {0}", m_stream->toString())));

	m_dataSize = -1;
}

int AudioReader::openDecoder()
{
	if (m_decoder)
	{
		mpg123_delete(m_decoder);
		m_decoder = nullptr;
	}
	int err = 0;
	m_decoder = mpg123_new(nullptr, &err);
	if (!m_decoder || err != 0)
		return OPEN_NO_DECODER;
	// The library would otherwise print its complaints about damaged frames to standard error.
	// Every byte handed out is read in the first frame's format, so a stream may not change
	// it midway (a damaged header would otherwise switch channels or rate and the samples
	// would play as noise); tags are passed over, as nothing here reads them.
	mpg123_param(m_decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN | MPG123_SKIP_ID3V2, 0.0);
	if (mpg123_open_feed(m_decoder) != MPG123_OK)
		return OPEN_NO_FEED;
	return OPEN_OK;
}

bool AudioReader::feedUntilFormat()
{
	// The bytes fed stay inside the decoder; the first read of data goes on from there.
	unsigned char buffer[MP3_INPUT_BLOCK];
	for (;;)
	{
		const int n = m_stream->read(buffer, MP3_INPUT_BLOCK);
		if (n <= 0)
			return false;
		const int r = mpg123_decode(m_decoder, buffer, size_t(n), nullptr, 0, nullptr);
		if (r == MPG123_NEW_FORMAT)
			return true;
		if (r != MPG123_NEED_MORE)
			return false;
	}
}

int AudioReader::readData_wav(void* dst, int pos, int len)
{
	if (pos < 0 || len <= 0)
		return 0;
	int64_t count = len;
	if (int64_t(pos) + len > m_dataSize)
		count = int64_t(m_dataSize) - pos;
	if (count <= 0)
		return 0;
	if (!m_stream->seek(m_dataOffset + pos, io::InputStream::SEEKMODE_BEGIN))
		return 0;
	return m_stream->read(dst, static_cast<int>(count));
}

int AudioReader::readData_mp3(void* dst, int pos, int len)
{
	const int frameBytes = m_channels * (m_bitsPerSample / 8);
	if (!m_decoder || frameBytes <= 0 || pos < 0 || len <= 0)
		return 0;

	// The decoder's own idea of its position (mpg123_tell) runs ahead of the samples handed
	// out near the end of a gapless file, and its seek through the feed can land on the
	// wrong samples or, on damaged input, write past its buffers. So the reader counts what
	// it has delivered, starts a fresh decoder to go back, and decodes forward, dropping
	// the samples, to go anywhere else: every position is exact.
	if (pos != m_mp3Position)
	{
		if (m_mp3Position < 0 || pos < m_mp3Position)
		{
			m_mp3Position = -1;
			if (!m_stream->seek(0, io::InputStream::SEEKMODE_BEGIN) || openDecoder() != OPEN_OK || !feedUntilFormat())
				return 0;
			m_mp3Position = 0;
		}
		unsigned char dropped[MP3_INPUT_BLOCK];
		while (m_mp3Position < pos)
		{
			const int want = pos - m_mp3Position < MP3_INPUT_BLOCK ? pos - m_mp3Position : MP3_INPUT_BLOCK;
			if (decodeMp3(dropped, want) <= 0)
				return 0;
		}
	}
	return decodeMp3(dst, len);
}

int AudioReader::decodeMp3(void* dst, int len)
{
	unsigned char buffer[MP3_INPUT_BLOCK];
	unsigned char* out = static_cast<unsigned char*>(dst);
	size_t done = 0;
	int r = mpg123_decode(m_decoder, nullptr, 0, out, size_t(len), &done);
	int written = int(done);
	while (r == MPG123_NEED_MORE && written < len)
	{
		const int n = m_stream->read(buffer, MP3_INPUT_BLOCK);
		if (n <= 0)
			break;
		done = 0;
		r = mpg123_decode(m_decoder, buffer, size_t(n), out + written, size_t(len - written), &done);
		written += int(done);
	}
	// Past what a position can hold, the next read starts over rather than wrap.
	m_mp3Position = written <= INT_MAX - m_mp3Position ? m_mp3Position + written : -1;
	return written;
}

void AudioReader::deinit_mp3()
{
	if (m_decoder)
	{
		mpg123_delete(m_decoder);
		m_decoder = nullptr;
	}
	if (m_mp3Started)
	{
		m_mp3Started = false;
		std::lock_guard<std::mutex> lock(s_mp3Lock);
		if (--sm_refCount == 0)
			mpg123_exit();
	}
}

} // audio
