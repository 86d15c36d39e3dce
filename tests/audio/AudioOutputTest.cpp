#include <audio/common/AudioOutput.h>
#include <audio/linux/AudioSession.h>
#include <lang/Ptr.h>
#include "support/Errors.h"
#include "support/TestClips.h"
#include <support/ThreadCount.h>
#include <gtest/gtest.h>
#include <limits>

using namespace audiotest;
using testsupport::liveThreadCount;

// These run on OpenAL Soft's null device (ALSOFT_DRIVERS=null): it plays at
// the real rate into nothing, so buffers are processed and refilled as on a sound card.
// A test that waits for the output thread waits on the reads of a looping clip it
// plays: each refill reads it, so every refill is a moment to look again.

TEST(AudioOutputTest, UnsupportedConfigurationsAreRefused)
{
	struct Case
	{
		audio::AudioConfiguration config;
		std::string message;
	};
	const Case cases[] = {
		{ audio::AudioConfiguration(3, 16, 44100), "Unsupported count of channels while creating AudioOutput" },
		{ audio::AudioConfiguration(2, 24, 44100), "Unsupported bits per sample while creating AudioOutput" },
		{ audio::AudioConfiguration(2, 16, 44000), "Unsupported samples per second while creating AudioOutput" },
		{ audio::AudioConfiguration(5, 12, 1), "Unsupported count of channels while creating AudioOutput" },
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.message, errorOf([&] { lang::Ptr<audio::AudioOutput> out = new audio::AudioOutput(c.config); }));
}

TEST(AudioOutputTest, BufferSizeIsAPowerOfTwoOfAFortiethOfASecond)
{
	struct { int channels, bits, rate, size; } cases[] = {
		{ 1, 8, 8000, 256 },
		{ 2, 16, 96000, 16384 },
		{ 2, 16, 44100, 8192 },
		{ 1, 16, 11025, 1024 },
		{ 2, 8, 22050, 2048 },
		{ 1, 8, 88200, 4096 },
		{ 2, 16, 8000, 1024 },
	};
	for (const auto& c : cases)
	{
		audio::AudioOutput out(audio::AudioConfiguration(c.channels, c.bits, c.rate));
		EXPECT_EQ(c.size, out.getBufferSize()) << c.channels << " x " << c.bits << " at " << c.rate;
	}
}

TEST(AudioOutputTest, MasterVolume)
{
	audio::AudioOutput first(audio::AudioConfiguration(2, 16, 44100));
	EXPECT_EQ(-1.0f, first.getMasterVolume());
	first.startOutput();
	EXPECT_EQ(1.0f, first.getMasterVolume());
	first.setMasterVolume(0.25f);
	EXPECT_EQ(0.25f, first.getMasterVolume());
	first.setMasterVolume(std::numeric_limits<float>::quiet_NaN());
	EXPECT_EQ(0.0f, first.getMasterVolume());
	first.setMasterVolume(7.0f);
	EXPECT_EQ(1.0f, first.getMasterVolume());
	first.stopOutput();

	audio::AudioOutput second(audio::AudioConfiguration(1, 16, 22050));
	second.setMasterVolume(0.5f);
	second.startOutput();
	EXPECT_EQ(0.5f, second.getMasterVolume());
}

TEST(AudioOutputTest, StartAndStopAreIdempotent)
{
	audio::AudioOutput out(audio::AudioConfiguration(2, 16, 44100));
	const int threads = liveThreadCount();
	out.stopOutput();
	EXPECT_FALSE(out.isStarted());
	EXPECT_TRUE(out.startOutput());
	EXPECT_TRUE(out.startOutput());
	EXPECT_TRUE(out.isStarted());
	EXPECT_EQ(threads + 1, liveThreadCount());
	out.stopOutput();
	out.stopOutput();
	EXPECT_FALSE(out.isStarted());
	EXPECT_EQ(threads, liveThreadCount());
}

TEST(AudioOutputTest, FiftyStartStopCyclesLeaveNoThreadBehind)
{
	const int before = liveThreadCount();
	{
		audio::AudioOutput out(audio::AudioConfiguration(2, 16, 44100));
		const int idle = liveThreadCount();
		lang::Ptr<audio::AudioClip> clip = constantClip16(1000, 4096, 2);
		for (int i = 0; i < 50; ++i)
		{
			ASSERT_TRUE(out.startOutput());
			out.playClip(clip, 1.0f, true, i % 8);
			ASSERT_EQ(idle + 1, liveThreadCount()) << "cycle " << i;
			out.stopOutput();
			ASSERT_EQ(idle, liveThreadCount()) << "cycle " << i;
		}
		// Destroying a started output stops it first.
		out.startOutput();
		EXPECT_EQ(1, audio::AudioOutput::getStartedOutputCount());
	}
	EXPECT_EQ(0, audio::AudioOutput::getStartedOutputCount());
	EXPECT_EQ(before, liveThreadCount());
}

TEST(AudioOutputTest, SessionIsActiveWhileAnyOutputIsStarted)
{
	audio::AudioOutput a(audio::AudioConfiguration(2, 16, 44100));
	audio::AudioOutput b(audio::AudioConfiguration(1, 8, 8000));
	a.startOutput();
	EXPECT_TRUE(audio::AudioSession::isInitialized());
	EXPECT_EQ(unsigned(audio::AudioSession::CATEGORY_AMBIENT_SOUND), audio::AudioSession::category());
	b.startOutput();
	EXPECT_EQ(2, audio::AudioOutput::getStartedOutputCount());
	a.stopOutput();
	EXPECT_TRUE(audio::AudioSession::isActive());
	b.stopOutput();
	EXPECT_FALSE(audio::AudioSession::isActive());
	EXPECT_EQ(0, audio::AudioOutput::getStartedOutputCount());
}

TEST(AudioOutputTest, ClipsPlayOnlyWhileStarted)
{
	audio::AudioOutput out(audio::AudioConfiguration(2, 16, 44100));
	lang::Ptr<audio::AudioClip> clip = constantClip16(1000, 44100, 2);
	EXPECT_EQ(-1, out.playClip(clip, 1.0f, false, 0));
	out.startOutput();
	EXPECT_EQ(0, out.playClip(clip, 1.0f, true, 0));
	EXPECT_EQ(1, out.playClip(clip, 1.0f, true, 1));
	EXPECT_EQ(2, out.playClip(clip, 1.0f, false, 2));
	EXPECT_TRUE(out.isClipPlaying(1));
	out.stopOutput();
	// Instances survive a stop and can still be asked about and stopped.
	EXPECT_TRUE(out.isClipPlaying(0));
	out.setClipVolume(0, 0.5f);
	out.stopClip(clip);
	EXPECT_FALSE(out.isClipPlaying(clip.ptr()));
	out.setTrackVolume(0.5f, 4);
	EXPECT_EQ(0.5f, out.getTrackVolume(4));
	out.setClipCountLimit(4, 0);
	out.startOutput();
	EXPECT_EQ(-1, out.playClip(clip, 1.0f, false, 4));
	EXPECT_EQ(3, out.playClip(clip, 1.0f, false, 3));
	EXPECT_EQ("Track 8 out of bounds! Range [0-7]", errorOf([&] { out.playClip(clip, 1.0f, false, 8); }));
}

TEST(AudioOutputTest, BrokenClipOnTheOutputThreadEndsAloneAndIsReported)
{
	audio::AudioOutput out(audio::AudioConfiguration(1, 16, 44100));
	out.startOutput();
	lang::Ptr<CountingClip> good = new CountingClip(constantSamples16(1000, 4096), 1, 16);
	lang::Ptr<FailingClip> broken = new FailingClip;
	const int ok = out.playClip(good.ptr(), 1.0f, true, 0);
	const int bad = out.playClip(broken.ptr(), 1.0f, false, 1);
	const testsupport::Signal& refilled = good->readSignal();
	ASSERT_TRUE(refilled.waitUntil([&out] { return out.getFailedClipCount() > 0; }));
	EXPECT_EQ(1, out.getFailedClipCount());
	EXPECT_EQ("Failed to read " + std::to_string(out.getBufferSize()) + " bytes from broken.wav", std::string(out.getLastError().c_str()));
	EXPECT_FALSE(out.isClipPlaying(bad));

	// The output thread goes on refilling: a clip played now is taken in and mixed to its end.
	lang::Ptr<audio::AudioClip> later = constantClip16(1000, 64, 1);
	const int laterId = out.playClip(later, 1.0f, false, 2);
	EXPECT_TRUE(refilled.waitUntil([&out, laterId] { return !out.isClipPlaying(laterId); }));
	EXPECT_TRUE(out.isClipPlaying(ok));
}

TEST(AudioOutputTest, StoppingOneOutputLeavesTheOtherRefilling)
{
	// Each output thread works in its own output's context: a stop of one that
	// touched the other's, or the process-wide one, would starve the other's refills.
	audio::AudioOutput a(audio::AudioConfiguration(2, 16, 44100));
	audio::AudioOutput b(audio::AudioConfiguration(1, 16, 22050));
	a.startOutput();
	b.startOutput();
	a.stopOutput();

	// Several buffers' worth: it ends only if b's thread keeps refilling after a stopped.
	lang::Ptr<audio::AudioClip> clip = constantClip16(1000, 4 * 22050 / 10, 1);
	// Silence looped beside it tells each of b's refills.
	lang::Ptr<CountingClip> beat = new CountingClip(constantSamples16(0, 4096), 1, 16);
	ASSERT_GE(b.playClip(beat.ptr(), 0.0f, true, 1), 0);
	const int id = b.playClip(clip, 1.0f, false, 0);
	ASSERT_GE(id, 0);
	EXPECT_TRUE(beat->readSignal().waitUntil([&b, id] { return !b.isClipPlaying(id); }));
	b.stopOutput();
}
