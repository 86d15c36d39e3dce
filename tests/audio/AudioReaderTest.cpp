/*
 * Checks how audio::AudioReader turns WAV files, raw PCM and MP3 files into sample bytes. Input is
 * built in memory, wrapped in a stream or first written to a temporary folder, and handed to a
 * reader whose constructor parses the header and raises an error for what it can't play. After
 * that, readData is given an absolute byte position into the decoded data, so the tests compare
 * its output with the source bytes or, for MP3, with an earlier decode from start to end. The
 * stream is declared before the reader using it and so outlives it. The MP3 tests share a fixture
 * and also watch the process-wide count of live MP3 readers.
 */
#include <audio/AudioReader.h>
#include <io/ByteArrayInputStream.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>
#include "support/Errors.h"
#include "support/SoundFiles.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

using namespace audiotest;

namespace
{

// Byte i is (7i + 3) mod 256: 3, 10, 17 and so on, with index 37 wrapping to 6. As 7 is odd, 256
// values pass before one repeats, so data read from a slightly wrong offset doesn't match.
Bytes pattern(int n)
{
	Bytes b(static_cast<size_t>(n), 0);
	for (int i = 0; i < n; ++i)
		b[size_t(i)] = static_cast<unsigned char>(i * 7 + 3);
	return b;
}

// One WAV file and what the reader should report for it. The dataSize here is the count of bytes
// that can be read, which may be less than the size written in the data chunk's header.
struct WavCase
{
	const char* name;
	Bytes file;
	int channels, rate, bits, align, byteRate, dataSize;
};

} // namespace

TEST(AudioReaderTest, WavVariantsYieldTheirFormatAndData)
{
	const Bytes pcm = pattern(1000);
	// Expected align is channels * bits / 8 and byteRate is rate * align: 2 * 16 / 8 = 4 and 22050
	// * 4 = 88200. The odd chunks matter because RIFF pads them to an even length without counting
	// the pad byte, so a LIST of size 5 takes 6 bytes. The last case declares 5000 bytes of data
	// but holds 1000, and the reader has to report 1000.
	const WavCase cases[] = {
		{ "fmt of 16 bytes", WavWriter().fmt(1, 2, 22050, 16, 16).data(pcm).bytes(), 2, 22050, 16, 4, 88200, 1000 },
		{ "fmt of 18 bytes", WavWriter().fmt(1, 2, 22050, 16, 18).data(pcm).bytes(), 2, 22050, 16, 4, 88200, 1000 },
		{ "fmt of 40 bytes", WavWriter().fmt(1, 2, 22050, 16, 40).data(pcm).bytes(), 2, 22050, 16, 4, 88200, 1000 },
		{ "odd LIST chunk before data", WavWriter().fmt(1, 1, 8000, 8).chunk("LIST", pattern(5)).data(pcm).bytes(), 1, 8000, 8, 1, 8000, 1000 },
		{ "odd chunk before fmt", WavWriter().chunk("junk", pattern(3)).fmt(1, 1, 44100, 16).data(pcm).bytes(), 1, 44100, 16, 2, 88200, 1000 },
		{ "fmt after data is never read", WavWriter().fmt(1, 1, 8000, 8).data(pcm).fmt(1, 2, 48000, 16).bytes(), 1, 8000, 8, 1, 8000, 1000 },
		{ "no data chunk", WavWriter().fmt(1, 2, 44100, 16).bytes(), 2, 44100, 16, 4, 176400, 0 },
		{ "data larger than the file", WavWriter().fmt(1, 1, 8000, 8).chunk("data", pcm, 5000).bytes(), 1, 8000, 8, 1, 8000, 1000 },
	};
	TempDir dir;
	for (const WavCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		io::FileInputStream in(dir.write("case.wav", c.file).c_str());
		audio::AudioReader reader(&in, io::FILEFORMAT_WAV);
		EXPECT_EQ(1, reader.audioFormat());
		EXPECT_EQ(c.channels, reader.channels());
		EXPECT_EQ(c.rate, reader.sampleRate());
		EXPECT_EQ(c.bits, reader.bitsPerSample());
		EXPECT_EQ(c.align, reader.blockAlign());
		EXPECT_EQ(c.byteRate, reader.byteRate());
		ASSERT_EQ(c.dataSize, reader.dataSize());

		Bytes got(1200, 0xEE);
		// Asks for 200 bytes more than the largest case holds, so the count returned has to come
		// from the end of the data, not from the request.
		const int n = reader.readData(got.data(), 0, 1200);
		// Has to stop the test on a mismatch: the comparison below reads n bytes of pcm, which has
		// just 1000.
		ASSERT_EQ(c.dataSize, n);
		EXPECT_EQ(0, memcmp(got.data(), pcm.data(), size_t(n)));
	}
}

TEST(AudioReaderTest, WavErrorsNameTheProblem)
{
	struct ErrorCase
	{
		const char* name;
		Bytes file;
		std::string message;
		bool io;
	};
	Bytes notRiff = WavWriter().fmt(1, 1, 8000, 8).data(pattern(10)).bytes();
	memcpy(notRiff.data(), "RIFX", 4);
	Bytes notWave = WavWriter().fmt(1, 1, 8000, 8).data(pattern(10)).bytes();
	// The form type follows the RIFF tag and the 4-byte size, hence offset 8.
	memcpy(notWave.data() + 8, "WAVX", 4);
	Bytes cutHeader = WavWriter().fmt(1, 1, 8000, 8).bytes();
	// Adds 5 of the 8 bytes of a chunk header: the tag and one byte of its size. The expected
	// message names the 8 bytes wanted, not the 5 found.
	cutHeader.insert(cutHeader.end(), { 'L', 'I', 'S', 'T', 4 });

	TempDir dir;
	// Every case is written under this one name, so the expected messages can contain the full
	// path before the file exists.
	const std::string name = dir.path("case.wav");
	// A file that ends too early has to raise io::IOException, while readable but unsupported
	// content raises another kind of error. In the last case 0xFFFFFFF0 would be -16 as a signed
	// 32-bit number and move the reader back over chunks it has already seen; it has to be taken
	// as 4294967280 and fail as a read past the end.
	const ErrorCase cases[] = {
		{ "ten bytes", pattern(10), "Failed to read 12 bytes from " + name, true },
		{ "not RIFF", notRiff, "Only RIFF/WAVE sounds are currently supported", false },
		{ "not WAVE", notWave, "Only RIFF/WAVE sounds are currently supported", false },
		{ "data before fmt", WavWriter().data(pattern(10)).fmt(1, 1, 8000, 8).bytes(), "Missing fmt chunk before data chunk in wav file", false },
		{ "float samples", WavWriter().fmt(3, 1, 8000, 32).data(pattern(8)).bytes(), "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x3", false },
		{ "format extension", WavWriter().fmt(0xFFFE, 2, 44100, 16, 40).data(pattern(8)).bytes(), "WAV was not PCM! RIFF AudioEncoding TwoCC value: 0xfffe", false },
		{ "24-bit samples", WavWriter().fmt(1, 2, 44100, 24).data(pattern(12)).bytes(), "WAV has 24 bits per sample! Only 8 and 16 bits are supported", false },
		{ "32-bit integer samples", WavWriter().fmt(1, 1, 44100, 32).data(pattern(8)).bytes(), "WAV has 32 bits per sample! Only 8 and 16 bits are supported", false },
		{ "0 bits", WavWriter().fmt(1, 1, 8000, 0).data(pattern(8)).bytes(), "WAV has 0 bits per sample! Only 8 and 16 bits are supported", false },
		{ "chunk header cut short", cutHeader, "Failed to read 8 bytes from " + name, true },
		{ "chunk size that would skip backwards", WavWriter().fmt(1, 1, 8000, 8).chunk("LIST", pattern(4), 0xFFFFFFF0u).data(pattern(8)).bytes(),
		  "Failed to read 4294967280 bytes from " + name, true },
	};
	for (const ErrorCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		dir.write("case.wav", c.file);
		bool wasIo = false;
		const std::string message = errorOf([&] {
			io::FileInputStream in(name.c_str());
			try
			{
				audio::AudioReader reader(&in, io::FILEFORMAT_WAV);
			}
			catch (const io::IOException&)
			{
				// errorOf hands back just the message, so the exception's type is noted here, and
				// the rethrow passes the same exception on to it.
				wasIo = true;
				throw;
			}
		});
		EXPECT_EQ(c.message, message);
		EXPECT_EQ(c.io, wasIo);
	}
}

TEST(AudioReaderTest, ReadsStopAtTheEndOfTheData)
{
	const Bytes pcm = pattern(1000);
	io::ByteArrayInputStream in(pcm.data(), int(pcm.size()));
	audio::AudioReader reader(&in, audio::AudioConfiguration(2, 16, 22050));
	// Positions are absolute and jump about, so a read must not depend on the one before. A
	// request across the end is cut short: 400 bytes at 900 give 100. Starting at or past the end,
	// or before 0, gives 0 bytes rather than an error.
	struct { int pos, len, expected; } cases[] = {
		{ 0, 100, 100 }, { 900, 400, 100 }, { 999, 10, 1 }, { 1000, 10, 0 }, { 2000, 10, 0 }, { 400, 0, 0 }, { -5, 10, 0 },
	};
	for (const auto& c : cases)
	{
		Bytes got(500);
		const int n = reader.readData(got.data(), c.pos, c.len);
		ASSERT_EQ(c.expected, n) << "pos " << c.pos << " len " << c.len;
		// For positions such as -5 or 2000 the pointer into pcm would lie outside the array, so it
		// is formed only when something was read.
		if (n > 0)
		{
			EXPECT_EQ(0, memcmp(got.data(), pcm.data() + c.pos, size_t(n)));
		}
	}
}

TEST(AudioReaderTest, RawPcmTakesItsLayoutFromTheConfiguration)
{
	const Bytes pcm = pattern(1000);
	io::ByteArrayInputStream in(pcm.data(), int(pcm.size()));
	// Raw PCM has no header to parse, so the block size and byte rate have to be computed from the
	// configuration: 2 * 16 / 8 = 4 and 4 * 22050 = 88200.
	audio::AudioReader reader(&in, audio::AudioConfiguration(2, 16, 22050));
	EXPECT_EQ(1, reader.audioFormat());
	EXPECT_EQ(2, reader.channels());
	EXPECT_EQ(22050, reader.sampleRate());
	EXPECT_EQ(4, reader.blockAlign());
	EXPECT_EQ(88200, reader.byteRate());
	EXPECT_EQ(1000, reader.dataSize());
}

TEST(AudioReaderTest, OtherFileKindsAreRefused)
{
	TempDir dir;
	// The content is a valid WAV file each time, so the refusal must come from the format guessed
	// from the name, including a name with no extension.
	for (const char* file : { "sound.ogg", "image.png", "noise" })
	{
		const std::string name = dir.write(file, WavWriter().fmt(1, 1, 8000, 8).data(pattern(10)).bytes());
		EXPECT_EQ("Unsupported audio file format while reading " + name, errorOf([&] {
			io::FileInputStream in(name.c_str());
			audio::AudioReader reader(&in, io::guessFileFormat(name.c_str()));
		}));
	}
}

TEST(AudioReaderTest, HeaderHelpersReadLittleEndian)
{
	const unsigned char bytes[] = { 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF };
	EXPECT_EQ(0x0201, audio::AudioReader::getUInt16LE(bytes, 0));
	// Two 0xFF bytes must give 65535; a sign-extended result would be -1.
	EXPECT_EQ(0xFFFF, audio::AudioReader::getUInt16LE(bytes, 4));
	EXPECT_EQ(0x04030201, audio::AudioReader::getUInt32LE(bytes, 0));
}

// Googletest builds a new fixture for each test, so each one starts with its own temporary folder.
class Mp3ReaderTest : public ::testing::Test
{
protected:
	TempDir m_dir;

	// Each call writes to the same file name, so a test that needs two files at once has to write
	// them itself.
	std::string toneFile(int channels, int rate, double seconds)
	{
		const Bytes pcm = sineTone16(440.0, rate, channels, int(rate * seconds), 12000);
		return m_dir.write("tone.mp3", encodeMp3(pcm, channels, rate));
	}

	// Reads from byte 0 until a read returns 0, the only end mark available since dataSize is -1
	// for MP3. The position advances by the bytes received, so short reads leave no gap. Calling
	// it again on the same reader also tests going back to the start.
	static Bytes decodeAll(audio::AudioReader& reader, int block)
	{
		Bytes all;
		Bytes buf(static_cast<size_t>(block), 0);
		for (int pos = 0;;)
		{
			const int n = reader.readData(buf.data(), pos, block);
			if (n == 0)
				break;
			all.insert(all.end(), buf.begin(), buf.begin() + n);
			pos += n;
		}
		return all;
	}
};

TEST_F(Mp3ReaderTest, ReportsTheFirstFrameFormat)
{
	struct { int channels, rate; } cases[] = { { 1, 22050 }, { 2, 44100 } };
	for (const auto& c : cases)
	{
		const std::string name = toneFile(c.channels, c.rate, 0.5);
		io::FileInputStream in(name.c_str());
		audio::AudioReader reader(&in, io::FILEFORMAT_MP3);
		EXPECT_EQ(c.channels, reader.channels());
		EXPECT_EQ(c.rate, reader.sampleRate());
		EXPECT_EQ(16, reader.bitsPerSample());
		// An MP3's decoded length isn't known up front, so it is reported as -1, and the fields
		// that describe a WAV header stay 0. The 16 bits are those of the decoded samples.
		EXPECT_EQ(-1, reader.dataSize());
		EXPECT_EQ(0, reader.audioFormat());
		EXPECT_EQ(0, reader.byteRate());
		EXPECT_EQ(0, reader.blockAlign());
	}
}

TEST_F(Mp3ReaderTest, DecodesTheToneAndRereadsTheSameBytes)
{
	const std::string name = toneFile(2, 44100, 1.0);
	io::FileInputStream in(name.c_str());
	audio::AudioReader reader(&in, io::FILEFORMAT_MP3);

	const Bytes first = decodeAll(reader, 4096);
	// One second of stereo 16-bit, give or take the encoder's padding frames.
	EXPECT_GT(first.size(), 44100u * 4 * 9 / 10);
	EXPECT_LT(first.size(), 44100u * 4 * 11 / 10);
	const int frames = int(first.size() / 4);
	// Leaves out 4410 frames, a tenth of a second, at each end, where the encoder's padding would
	// distort the frequency. The offset is doubled because it counts samples, two per stereo
	// frame.
	const double hz = zeroCrossingHz(reinterpret_cast<const int16_t*>(first.data()) + 4410 * 2, frames - 8820, 2, 44100);
	EXPECT_NEAR(440.0, hz, 10.0);

	// A block of 3000 bytes puts the read boundaries at other places than 4096 did, so bytes lost
	// or repeated between reads would show up.
	const Bytes second = decodeAll(reader, 3000);
	EXPECT_TRUE(first == second);
}

TEST_F(Mp3ReaderTest, ReadAtAnotherPositionSeeksThere)
{
	const std::string name = toneFile(1, 22050, 1.0);
	io::FileInputStream in(name.c_str());
	audio::AudioReader reader(&in, io::FILEFORMAT_MP3);
	const Bytes all = decodeAll(reader, 4096);

	// The decode above left the reader at the end, so this is a jump backwards, to sample 10000 of
	// the mono data.
	const int pos = 20000;
	Bytes got(2000);
	ASSERT_EQ(2000, reader.readData(got.data(), pos, 2000));
	EXPECT_EQ(0, memcmp(got.data(), all.data() + pos, 2000));
}

TEST_F(Mp3ReaderTest, GaplessFileReadInOrderDeliversEveryEncodedFrame)
{
	// A variable-rate file with the encoder's header: the decoder drops the encoder's delay
	// and padding, so reading on from where the last read ended yields exactly the frames
	// encoded, the tone lasting to the very end, whatever the size of the reads.
	const int rate = 44100;
	for (int channels : { 1, 2 })
	{
		// The extra 123 frames keep the length from being a multiple of the 1152 samples in an MP3
		// frame: 88323 is 76 full frames and 771 samples. The last frame is therefore part
		// padding, which must not be delivered.
		const int frames = 2 * rate + 123;
		const Bytes pcm = sineTone16(440.0, rate, channels, frames, 12000);
		const std::string name = m_dir.write("vbr.mp3", encodeMp3(pcm, channels, rate, Mp3Coding::VariableRateWithHeader));
		io::FileInputStream in(name.c_str());
		audio::AudioReader reader(&in, io::FILEFORMAT_MP3);
		Bytes first;
		// 1152 * 2 * channels is exactly one decoded MP3 frame; the other sizes end inside a
		// frame, and 70000 spans many frames in one read.
		for (int block : { 4096, 3000, 1152 * 2 * channels, 70000 })
		{
			SCOPED_TRACE(::testing::Message() << channels << " channels, reads of " << block << " bytes");
			const Bytes all = decodeAll(reader, block);
			ASSERT_EQ(size_t(frames) * 2 * channels, all.size());
			const int16_t* samples = reinterpret_cast<const int16_t*>(all.data());
			const int tail = rate / 10;
			// A tenth of a second holds just 44 periods of the tone, so the tolerance is wider
			// than for a long stretch. Silence left at the end would pull the result down.
			EXPECT_NEAR(440.0, zeroCrossingHz(samples + size_t(frames - tail) * channels, tail, channels, rate), 15.0);
			if (first.empty())
				first = all;
			else
				EXPECT_TRUE(first == all);
		}
	}
}

TEST_F(Mp3ReaderTest, ReadsAtAnyPositionGiveTheBytesOfThatPosition)
{
	// Positions out of order, as several instances of one clip ask for them: each read
	// yields what reading in order yields at that byte, odd bytes and the end included.
	for (Mp3Coding coding : { Mp3Coding::ConstantRate, Mp3Coding::VariableRateWithHeader })
	{
		const Bytes pcm = sineTone16(440.0, 22050, 2, 22050, 12000);
		const std::string name = m_dir.write("tone.mp3", encodeMp3(pcm, 2, 22050, coding));
		io::FileInputStream in(name.c_str());
		audio::AudioReader reader(&in, io::FILEFORMAT_MP3);
		const Bytes all = decodeAll(reader, 4096);
		// Keeps the fixed positions below, up to 40000 plus 4000 bytes, well inside the data.
		ASSERT_GT(all.size(), 60000u);
		const int size = int(all.size());

		// Covers jumps both ways, a read that continues the one before (8000 + 4000 = 12000), a
		// repeat, an odd position that splits a sample, and reads across, at and past the end.
		std::vector<std::pair<int, int>> reads = { { 40000, 4000 }, { 8000, 4000 }, { 12000, 4000 }, { 0, 500 },
			{ 30001, 777 }, { 12000, 4000 }, { size - 1000, 4000 }, { size, 100 }, { size + 5000, 100 }, { 4, 4 } };
		// A fixed seed gives the same reads on every run, so a failure can be repeated. The low 8
		// bits are dropped because they repeat quickly in this kind of generator.
		uint32_t seed = 12345;
		for (int i = 0; i < 40; ++i)
		{
			seed = seed * 1103515245u + 12345u;
			const int pos = int((seed >> 8) % uint32_t(size + 2000));
			seed = seed * 1103515245u + 12345u;
			// Lengths run from 1 to 9000, the size of the buffer below; raising one means raising
			// the other.
			reads.push_back({ pos, 1 + int((seed >> 8) % 9000u) });
		}
		Bytes got(9000);
		for (const auto& r : reads)
		{
			SCOPED_TRACE(::testing::Message() << (coding == Mp3Coding::ConstantRate ? "constant" : "variable")
				<< " rate, " << r.second << " bytes at " << r.first);
			// With 1000 bytes left, a request for 4000 expects 1000. Past the end the difference
			// is negative and becomes 0.
			const int expected = std::max(0, std::min(r.second, size - r.first));
			ASSERT_EQ(expected, reader.readData(got.data(), r.first, r.second));
			EXPECT_EQ(0, memcmp(got.data(), all.data() + std::min(r.first, size), size_t(expected)));
		}
	}
}

TEST_F(Mp3ReaderTest, StreamThatChangesItsFormatMidwayEndsThere)
{
	// Every byte is handed out in the first frame's format: frames of another channel count
	// and rate after them (two files joined, or a damaged header) would play as noise.
	const Bytes stereo = sineTone16(440.0, 44100, 2, 22050, 12000);
	const Bytes mono = sineTone16(440.0, 22050, 1, 22050, 12000);
	Bytes joined = encodeMp3(stereo, 2, 44100);
	const Bytes second = encodeMp3(mono, 1, 22050);
	joined.insert(joined.end(), second.begin(), second.end());

	io::FileInputStream alone(m_dir.write("stereo.mp3", encodeMp3(stereo, 2, 44100)).c_str());
	audio::AudioReader first(&alone, io::FILEFORMAT_MP3);
	const Bytes expected = decodeAll(first, 4096);

	io::FileInputStream in(m_dir.write("joined.mp3", joined).c_str());
	audio::AudioReader reader(&in, io::FILEFORMAT_MP3);
	EXPECT_EQ(2, reader.channels());
	EXPECT_EQ(44100, reader.sampleRate());
	const Bytes all = decodeAll(reader, 4096);
	// 1152 * 4 = 4608 bytes is one decoded stereo frame, the slack allowed where the streams meet.
	// The mono part would add about 44100 bytes, far more than that. The comparison below leaves
	// out the last frame for the same reason.
	ASSERT_LE(all.size(), expected.size() + 1152 * 4);
	EXPECT_EQ(0, memcmp(all.data(), expected.data(), std::min(all.size(), expected.size()) - 1152 * 4));
}

TEST_F(Mp3ReaderTest, DataThatIsNoMp3FailsWithoutWaiting)
{
	const std::string empty = m_dir.write("empty.mp3", Bytes());
	// A run of 'a' bytes never contains the set bits that mark the start of an MP3 frame, so the
	// search for a header has to give up at the end of the file.
	const std::string text = m_dir.write("text.mp3", Bytes(5000, 'a'));
	for (const std::string& name : { empty, text })
	{
		EXPECT_EQ("Failed to read MP3 header while reading " + name, errorOf([&] {
			io::FileInputStream in(name.c_str());
			audio::AudioReader reader(&in, io::FILEFORMAT_MP3);
		}));
	}
	// A constructor that throws runs no destructor for its object, so the failed readers must have
	// given back their share themselves.
	EXPECT_EQ(0, audio::AudioReader::liveMp3ReaderCount());
}

TEST_F(Mp3ReaderTest, LibraryShareIsCountedPerReader)
{
	const std::string name = toneFile(1, 22050, 0.2);
	EXPECT_EQ(0, audio::AudioReader::liveMp3ReaderCount());
	{
		io::FileInputStream a(name.c_str());
		lang::Ptr<audio::AudioReader> first = new audio::AudioReader(&a, io::FILEFORMAT_MP3);
		// Each reader gets its own stream, since reading moves the stream's position.
		io::FileInputStream b(name.c_str());
		lang::Ptr<audio::AudioReader> second = new audio::AudioReader(&b, io::FILEFORMAT_MP3);
		EXPECT_EQ(2, audio::AudioReader::liveMp3ReaderCount());
		// Drops the only reference, which destroys the first reader while the second still needs
		// the library.
		first = nullptr;
		EXPECT_EQ(1, audio::AudioReader::liveMp3ReaderCount());
	}
	EXPECT_EQ(0, audio::AudioReader::liveMp3ReaderCount());
	// After the count has fallen to 0, a new reader must still be able to open and parse a file.
	io::FileInputStream again(name.c_str());
	audio::AudioReader third(&again, io::FILEFORMAT_MP3);
	EXPECT_EQ(1, audio::AudioReader::liveMp3ReaderCount());
	EXPECT_EQ(22050, third.sampleRate());
}
