#ifndef TESTS_AUDIO_SUPPORT_SOUNDFILES_H
#define TESTS_AUDIO_SUPPORT_SOUNDFILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest
{

typedef std::vector<unsigned char> Bytes;

/**
 * Writes RIFF/WAVE files chunk by chunk, so a test can lay out exactly the
 * variant it needs: long "fmt " bodies, odd chunks, "data" first, no "data",
 * sizes that lie.
 */
class WavWriter
{
public:
	WavWriter();

	/** A "fmt " chunk whose body is bodySize bytes (16 for plain PCM; more bytes are zero). */
	WavWriter& fmt(int tag, int channels, int rate, int bits, int bodySize = 16);
	/** A "data" chunk holding the bytes. */
	WavWriter& data(const Bytes& bytes);
	/** Any chunk; a pad byte follows an odd body. claimedSize < 0 writes the true size. */
	WavWriter& chunk(const char* id, const Bytes& body, int64_t claimedSize = -1);

	/** The whole file with its RIFF header. */
	Bytes bytes() const;

private:
	Bytes m_body;
};

/**
 * n bytes counting up from 0 and starting over at period, so a piece handed out of
 * place or twice shows in the values.
 */
Bytes countingBytes(int n, int period);

/** Signed 16-bit samples of a sine, the same value on every channel, little-endian. */
Bytes sineTone16(double hz, int rate, int channels, int frames, int amplitude);

/** How encodeMp3 codes the samples. */
enum class Mp3Coding
{
	/** 128 kbit/s in every frame, no encoder header. */
	ConstantRate,
	/**
	 * Variable bit rate with the encoder's Xing/LAME header frame in front, which tells a
	 * gapless decoder the encoder delay and padding to drop.
	 */
	VariableRateWithHeader
};

/** Encodes interleaved 16-bit samples as an MP3 file. */
Bytes encodeMp3(const Bytes& pcm16, int channels, int rate, Mp3Coding coding = Mp3Coding::ConstantRate);

/** Count of sign changes of one channel of 16-bit interleaved samples, as a frequency. */
double zeroCrossingHz(const int16_t* samples, int frames, int channels, int rate);

/** A private folder for one test, removed with everything in it at the end. */
class TempDir
{
public:
	TempDir();
	~TempDir();

	/** Path of a file in the folder. */
	std::string path(const std::string& name) const;
	/** Writes the bytes into the named file and returns its path. */
	std::string write(const std::string& name, const Bytes& bytes) const;

private:
	std::string m_dir;

	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;
};

} // audiotest

#endif
