#include <audio/common/AudioOutput.h>
#include <lang/Ptr.h>
#include "support/Errors.h"
#include "support/SoundFiles.h"
#include "support/TestClips.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

using namespace audiotest;

// OpenAL Soft reads its configuration and picks its back end once per process,
// so each of these runs its body in a fresh child process (a gtest death test
// in "threadsafe" style re-executes this binary) with its own environment.

namespace
{

int fail(const std::string& why)
{
	fprintf(stderr, "%s\n", why.c_str());
	return 1;
}

/** The samples of a wave file's data chunk, as far as the file goes; empty without one. They point into the file's bytes. */
struct WaveData
{
	const int16_t* samples = nullptr;
	int frames = 0;
};

WaveData stereoData(const Bytes& file)
{
	WaveData data;
	size_t pos = 12;
	while (pos + 8 <= file.size())
	{
		const uint32_t size = file[pos + 4] | (file[pos + 5] << 8) | (file[pos + 6] << 16) | (uint32_t(file[pos + 7]) << 24);
		if (std::string(file.begin() + long(pos), file.begin() + long(pos) + 4) == "data")
		{
			// While the device writes, the chunk's size is a placeholder: the file's end is the data's.
			const size_t dataSize = std::min<size_t>(size, file.size() - pos - 8);
			data.samples = reinterpret_cast<const int16_t*>(file.data() + pos + 8);
			data.frames = int(dataSize / 4);
			break;
		}
		pos += 8 + size + (size & 1);
	}
	return data;
}

/** The first and the last frame whose left sample is louder than silence; -1 for none. */
std::pair<int, int> soundSpan(const WaveData& data, int* peak)
{
	int first = -1, last = -1;
	for (int i = 0; i < data.frames; ++i)
	{
		const int v = std::abs(int(data.samples[2 * i]));
		if (v > 1000)
		{
			if (first < 0)
				first = i;
			last = i;
		}
		*peak = std::max(*peak, v);
	}
	return std::make_pair(first, last);
}

Bytes readFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/**
 * Waits until the device has written frames of sound into wav, looking again at
 * each write into its folder. False once the file holds half a minute without
 * that much sound, or no write came for a minute (the device has stopped).
 */
bool waitForSound(const std::string& wav, int frames)
{
	const int watch = inotify_init1(IN_CLOEXEC);
	if (watch < 0 || inotify_add_watch(watch, wav.substr(0, wav.rfind('/')).c_str(), IN_MODIFY | IN_CREATE) < 0)
		return false;
	bool heard = false;
	for (;;)
	{
		const Bytes file = readFile(wav);
		const WaveData data = stereoData(file);
		int peak = 0;
		const std::pair<int, int> span = soundSpan(data, &peak);
		heard = span.first >= 0 && span.second - span.first >= frames;
		pollfd p = {watch, POLLIN, 0};
		if (heard || data.frames > 30 * 44100 || poll(&p, 1, 60 * 1000) != 1)
			break;
		char events[4096];
		if (read(watch, events, sizeof(events)) <= 0)
			break;
	}
	close(watch);
	return heard;
}

int playToneThroughWaveBackend()
{
	TempDir dir;
	const std::string wav = dir.path("played.wav");
	const std::string conf = dir.path("alsoft.conf");
	{
		std::ofstream c(conf);
		c << "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
		  << "[wave]\nfile = " << wav << "\n";
	}
	setenv("ALSOFT_CONF", conf.c_str(), 1);
	unsetenv("ALSOFT_DRIVERS");

	{
		audio::AudioOutput out(audio::AudioConfiguration(2, 16, 44100));
		lang::Ptr<audio::AudioClip> tone = memoryClip(sineTone16(440.0, 44100, 1, 44100, 16000), 1, 16);
		out.startOutput();
		if (out.playClip(tone, 1.0f, true, 0) != 0)
			return fail("play refused");
		// A third of a second of the tone, more than the check below asks.
		if (!waitForSound(wav, 14700))
			return fail("the device wrote no third of a second of sound");
		out.stopOutput();
		// Closing the device lets the wave writer finish its file.
	}

	const Bytes file = readFile(wav);
	const WaveData data = stereoData(file);
	if (!data.samples)
		return fail("no data chunk in " + std::to_string(file.size()) + " bytes written");
	int peak = 0;
	const std::pair<int, int> span = soundSpan(data, &peak);
	const int first = span.first, last = span.second;
	if (first < 0 || last - first < 8820)
		return fail("less than 0.2 s of sound in " + std::to_string(data.frames) + " frames, peak " + std::to_string(peak));
	const double hz = zeroCrossingHz(data.samples + 2 * first, last - first, 2, 44100);
	if (hz < 430.0 || hz > 450.0)
		return fail("played " + std::to_string(hz) + " Hz");
	const double right = zeroCrossingHz(data.samples + 2 * first + 1, last - first, 2, 44100);
	if (right < 430.0 || right > 450.0)
		return fail("right channel played " + std::to_string(right) + " Hz");
	return 0;
}

int openWithoutDevice()
{
	setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
	const std::string message = errorOf([] { audio::AudioOutput out(audio::AudioConfiguration(2, 16, 44100)); });
	if (message != "Failed to open audio device while creating AudioOutput")
		return fail(message);
	return 0;
}

} // namespace

TEST(AudioPlaybackTest, ToneReachesTheDeviceAt440Hz)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(std::exit(playToneThroughWaveBackend()), ::testing::ExitedWithCode(0), "");
}

TEST(AudioPlaybackTest, NoDeviceRaisesAnError)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(std::exit(openWithoutDevice()), ::testing::ExitedWithCode(0), "");
}
