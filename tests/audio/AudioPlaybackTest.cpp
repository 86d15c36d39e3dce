#include <audio/common/AudioOutput.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>
#include "support/Errors.h"
#include "support/SoundFiles.h"
#include "support/TestClips.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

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
		lang::Thread::sleep(700);
		out.stopOutput();
		// Closing the device lets the wave writer finish its file.
	}

	std::ifstream in(wav, std::ios::binary);
	const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t pos = 12;
	size_t dataStart = 0, dataSize = 0;
	while (pos + 8 <= file.size())
	{
		const uint32_t size = file[pos + 4] | (file[pos + 5] << 8) | (file[pos + 6] << 16) | (uint32_t(file[pos + 7]) << 24);
		if (std::string(file.begin() + long(pos), file.begin() + long(pos) + 4) == "data")
		{
			dataStart = pos + 8;
			dataSize = std::min<size_t>(size, file.size() - dataStart);
			break;
		}
		pos += 8 + size + (size & 1);
	}
	if (dataStart == 0)
		return fail("no data chunk in " + std::to_string(file.size()) + " bytes written");

	const int16_t* samples = reinterpret_cast<const int16_t*>(file.data() + dataStart);
	const int frames = int(dataSize / 4);
	int first = -1, last = -1, peak = 0;
	for (int i = 0; i < frames; ++i)
	{
		const int v = std::abs(int(samples[2 * i]));
		if (v > 1000)
		{
			if (first < 0)
				first = i;
			last = i;
		}
		peak = std::max(peak, v);
	}
	if (first < 0 || last - first < 8820)
		return fail("less than 0.2 s of sound in " + std::to_string(frames) + " frames, peak " + std::to_string(peak));
	const double hz = zeroCrossingHz(samples + 2 * first, last - first, 2, 44100);
	if (hz < 430.0 || hz > 450.0)
		return fail("played " + std::to_string(hz) + " Hz");
	const double right = zeroCrossingHz(samples + 2 * first + 1, last - first, 2, 44100);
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
