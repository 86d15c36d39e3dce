/*
 * Builds test sounds in memory, as raw 16-bit samples, WAV or MP3, and writes them to a folder
 * that lives as long as its TempDir. WavWriter gathers chunks in call order in one buffer, and
 * bytes() puts the RIFF header in front without changing it, so a writer can go on afterwards.
 * Failures of the encoder or of writing a file are thrown as std::runtime_error.
 */
#include "SoundFiles.h"
#include <lame/lame.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <stdexcept>
#include <unistd.h>

namespace audiotest
{

namespace
{

void put16(Bytes& b, int v)
{
	b.push_back(static_cast<unsigned char>(v & 0xff));
	b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void put32(Bytes& b, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

// Copies exactly four characters, so a shorter id would be read past its end.
void putId(Bytes& b, const char* id)
{
	b.insert(b.end(), id, id + 4);
}

// A result other than 0 ends the nftw walk, leaving the remaining entries in place.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
	return ::remove(path);
}

} // namespace

WavWriter::WavWriter()
{
}

WavWriter& WavWriter::fmt(int tag, int channels, int rate, int bits, int bodySize)
{
	Bytes body;
	// Bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz a byte rate of 176400.
	const int align = channels * bits / 8;
	put16(body, tag);
	put16(body, channels);
	put32(body, uint32_t(rate));
	put32(body, uint32_t(rate * align));
	put16(body, align);
	put16(body, bits);
	// Cuts as well as pads: a bodySize of 14 drops the bits field.
	body.resize(size_t(bodySize), 0);
	return chunk("fmt ", body);
}

WavWriter& WavWriter::data(const Bytes& bytes)
{
	return chunk("data", bytes);
}

WavWriter& WavWriter::chunk(const char* id, const Bytes& body, int64_t claimedSize)
{
	putId(m_body, id);
	// A claimed size changes only this field; the bytes and the padding below follow the real
	// body.
	put32(m_body, uint32_t(claimedSize < 0 ? int64_t(body.size()) : claimedSize));
	m_body.insert(m_body.end(), body.begin(), body.end());
	// RIFF chunks start at even offsets, and the pad byte is not counted in the size: a 3-byte
	// body takes 12 bytes with its header.
	if (body.size() & 1)
		m_body.push_back(0);
	return *this;
}

Bytes WavWriter::bytes() const
{
	Bytes file;
	putId(file, "RIFF");
	// Counts "WAVE" and the chunks as really stored, not the 8 bytes of "RIFF" and this field.
	put32(file, uint32_t(4 + m_body.size()));
	putId(file, "WAVE");
	file.insert(file.end(), m_body.begin(), m_body.end());
	return file;
}

Bytes countingBytes(int n, int period)
{
	Bytes b(static_cast<size_t>(n), 0);
	for (int i = 0; i < n; ++i)
		b[size_t(i)] = static_cast<unsigned char>(i % period);
	return b;
}

Bytes sineTone16(double hz, int rate, int channels, int frames, int amplitude)
{
	Bytes out;
	out.reserve(size_t(frames) * channels * 2);
	for (int i = 0; i < frames; ++i)
	{
		// An amplitude above 32767 would wrap, since put16 keeps only the low 16 bits.
		const int v = static_cast<int>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / rate)));
		for (int c = 0; c < channels; ++c)
			put16(out, v);
	}
	return out;
}

Bytes encodeMp3(const Bytes& pcm16, int channels, int rate, Mp3Coding coding)
{
	lame_t lame = lame_init();
	if (!lame)
		throw std::runtime_error("lame_init failed");
	lame_set_num_channels(lame, channels);
	lame_set_in_samplerate(lame, rate);
	lame_set_out_samplerate(lame, rate);
	lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
	if (coding == Mp3Coding::VariableRateWithHeader)
	{
		lame_set_VBR(lame, vbr_default);
		lame_set_VBR_quality(lame, 2.0f);
		lame_set_bWriteVbrTag(lame, 1);
	}
	else
	{
		lame_set_brate(lame, 128);
		lame_set_bWriteVbrTag(lame, 0);
	}
	if (lame_init_params(lame) < 0)
	{
		lame_close(lame);
		throw std::runtime_error("lame_init_params failed");
	}

	// Whole frames only: 10 bytes of stereo make 2 frames, and the last 2 bytes are dropped.
	const int frames = int(pcm16.size() / 2 / size_t(channels));
	std::vector<short> samples(size_t(frames) * channels);
	memcpy(samples.data(), pcm16.data(), samples.size() * 2);

	// LAME's worst case for one encode call, 1.25 bytes a frame plus 7200, with 7200 more for the
	// flush.
	Bytes out(size_t(1.25 * frames + 7200) + 7200);
	int n = channels == 1 ?
		lame_encode_buffer(lame, samples.data(), samples.data(), frames, out.data(), int(out.size())) :
		lame_encode_buffer_interleaved(lame, samples.data(), frames, out.data(), int(out.size()));
	if (n < 0)
	{
		lame_close(lame);
		throw std::runtime_error("lame_encode_buffer failed");
	}
	const int tail = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
	if (tail < 0)
	{
		lame_close(lame);
		throw std::runtime_error("lame_encode_flush failed");
	}
	out.resize(size_t(n + tail));
	if (coding == Mp3Coding::VariableRateWithHeader)
	{
		// The first frame written was a placeholder; the header frame with the final
		// counts goes in its place.
		unsigned char tag[2880];
		// Taken after the flush, when the counts are final, and before lame_close frees them.
		const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof(tag));
		if (tagBytes == 0 || tagBytes > out.size())
		{
			lame_close(lame);
			throw std::runtime_error("lame_get_lametag_frame failed");
		}
		memcpy(out.data(), tag, tagBytes);
	}
	lame_close(lame);
	return out;
}

double zeroCrossingHz(const int16_t* samples, int frames, int channels, int rate)
{
	int crossings = 0;
	for (int i = 1; i < frames; ++i)
	{
		// Zero counts as positive, so a wave that touches zero on its way down crosses once, not
		// twice.
		const bool before = samples[(i - 1) * channels] >= 0;
		const bool now = samples[i * channels] >= 0;
		if (before != now)
			++crossings;
	}
	// A period has two crossings, and n frames span n - 1 intervals: 100 crossings in 44101 frames
	// at 44100 Hz give 50 Hz.
	return frames > 1 ? crossings / 2.0 * rate / (frames - 1) : 0.0;
}

TempDir::TempDir()
{
	char name[] = "/tmp/zo-audio-XXXXXX";
	if (!mkdtemp(name))
		throw std::runtime_error("mkdtemp failed");
	m_dir = name;
}

TempDir::~TempDir()
{
	// FTW_DEPTH visits a folder after its contents, as remove needs it empty; FTW_PHYS removes
	// links themselves without following them.
	nftw(m_dir.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::path(const std::string& name) const
{
	return m_dir + "/" + name;
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const
{
	const std::string p = path(name);
	FILE* f = fopen(p.c_str(), "wb");
	if (!f)
		throw std::runtime_error("cannot write " + p);
	const size_t n = bytes.empty() ? 0 : fwrite(bytes.data(), 1, bytes.size(), f);
	fclose(f);
	if (n != bytes.size())
		throw std::runtime_error("short write to " + p);
	return p;
}

} // audiotest
