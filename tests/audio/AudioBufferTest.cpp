#include <audio/AudioBuffer.h>
#include <audio/AudioBufferPump.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioClipInstance.h>
#include <audio/common/AudioInput.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>
#include "support/Errors.h"
#include "support/SoundFiles.h"
#include "support/TestClips.h"
#include <support/Signal.h>
#include <support/ThreadCount.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

using namespace audiotest;

using testsupport::liveThreadCount;

namespace
{

// ThreadSanitizer starts a thread of its own with the process's first one; counting
// after one thread has come and gone keeps that thread out of the difference.
int baselineThreadCount()
{
	std::thread([] {}).join();
	return liveThreadCount();
}

} // namespace

TEST(AudioBufferTest, HandsOutPiecesOfAtMostItsCapacity)
{
	const Bytes bytes = countingBytes(3000, 253);
	lang::Ptr<audio::AudioClip> clip = memoryClip(bytes, 1, 8);
	lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
	lang::Ptr<audio::AudioBuffer> buffer = new audio::AudioBuffer(clip, cursor, 1024);

	Bytes out(2500, 0);
	ASSERT_EQ(2500, buffer->getData(out.data(), 2500));
	EXPECT_EQ(0, memcmp(out.data(), bytes.data(), 2500));
	ASSERT_EQ(500, buffer->getData(out.data(), 1000));
	EXPECT_EQ(0, memcmp(out.data(), bytes.data() + 2500, 500));
	EXPECT_EQ(0, buffer->getData(out.data(), 1000));
}

TEST(AudioBufferTest, GetOfMoreThanTheCapacityHandsOutOneRingful)
{
	const Bytes bytes = countingBytes(3000, 253);
	lang::Ptr<audio::AudioClip> clip = memoryClip(bytes, 1, 8);
	lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
	lang::Ptr<audio::AudioBuffer> buffer = new audio::AudioBuffer(clip, cursor, 1024);

	Bytes out(2000, 0);
	ASSERT_EQ(1024, buffer->get(out.data(), 2000));
	EXPECT_EQ(0, memcmp(out.data(), bytes.data(), 1024));
	ASSERT_EQ(1024, buffer->get(out.data(), 2000));
	EXPECT_EQ(0, memcmp(out.data(), bytes.data() + 1024, 1024));
}

TEST(AudioBufferTest, FillThatWrapsReadsTheClipTwice)
{
	const Bytes bytes = countingBytes(5000, 253);
	lang::Ptr<CountingClip> clip = new CountingClip(bytes, 1, 8);
	lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
	lang::Ptr<audio::AudioBuffer> buffer = new audio::AudioBuffer(clip.ptr(), cursor, 1000);

	buffer->fillBuffer();
	Bytes out(800, 0);
	ASSERT_EQ(800, buffer->get(out.data(), 800));
	EXPECT_EQ(0, buffer->writeOffset());
	buffer->fillBuffer();
	EXPECT_EQ(1000, buffer->fill());
	EXPECT_EQ(800, buffer->writeOffset());

	ASSERT_EQ(900, buffer->get(out.data(), 800) + buffer->get(out.data(), 100));
	const int before = clip->reads();
	buffer->fillBuffer();
	EXPECT_EQ(before + 2, clip->reads());
	EXPECT_EQ(1000, buffer->fill());
	EXPECT_EQ(700, buffer->writeOffset());

	// The ring hands the bytes out in clip order across the wrap.
	Bytes all(1000, 0);
	ASSERT_EQ(1000, buffer->get(all.data(), 1000));
	EXPECT_EQ(0, memcmp(all.data(), bytes.data() + 1700, 1000));
}

TEST(AudioBufferTest, LoopingInstanceRewindsThroughTheBuffer)
{
	const Bytes bytes = countingBytes(300, 253);
	lang::Ptr<audio::AudioClip> clip = memoryClip(bytes, 1, 8);
	audio::AudioClipInstance instance = instanceOf(clip, true);
	instance.m_buffer = new audio::AudioBuffer(clip, instance.m_cursor, 128);
	Bytes out(512, 0);
	ASSERT_EQ(512, instance.fetchData(out.data(), 512));
	for (int i = 0; i < 512; ++i)
		ASSERT_EQ(bytes[size_t(i % 300)], out[size_t(i)]) << "byte " << i;
	EXPECT_FALSE(instance.isEnded());
}

TEST(AudioBufferPumpTest, KeepsBuffersFilledUntilStopped)
{
	const int threadsBefore = baselineThreadCount();
	lang::Ptr<CountingClip> clip = new CountingClip(countingBytes(10000, 253), 1, 8);
	lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor;
	lang::Ptr<audio::AudioBuffer> buffer = new audio::AudioBuffer(clip.ptr(), cursor, 2048);
	lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
	pump->addBuffer(buffer);

	pump->start();
	pump->start();
	EXPECT_TRUE(pump->isRunning());
	EXPECT_EQ(threadsBefore + 1, liveThreadCount());
	// Once the pump thread reads the clip, the stop's join lets that fill finish.
	ASSERT_TRUE(clip->readSignal().waitFor(1)) << "the pump never filled the buffer";
	pump->stop();
	EXPECT_EQ(2048, buffer->fill());
	EXPECT_FALSE(pump->isRunning());
	EXPECT_EQ(threadsBefore, liveThreadCount());
	pump->stop();

	// A buffer taken off the list stays as it is: a turn that fills another buffer
	// added after it has passed by the time that buffer's clip is read.
	Bytes out(1000, 0);
	buffer->get(out.data(), 1000);
	pump->removeBuffer(buffer);
	lang::Ptr<CountingClip> probeClip = new CountingClip(countingBytes(10000, 251), 1, 8);
	lang::Ptr<audio::AudioClipCursor> probeCursor = new audio::AudioClipCursor;
	lang::Ptr<audio::AudioBuffer> probe = new audio::AudioBuffer(probeClip.ptr(), probeCursor, 2048);
	pump->addBuffer(probe);
	pump->start();
	ASSERT_TRUE(probeClip->readSignal().waitFor(1)) << "the pump never filled the other buffer";
	pump->stop();
	EXPECT_EQ(2048, probe->fill());
	EXPECT_EQ(1048, buffer->fill());
}

TEST(AudioBufferPumpTest, StopsWhenTheLastReferenceGoesOnAnotherThread)
{
	const int threadsBefore = baselineThreadCount();
	lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
	pump->start();
	ASSERT_TRUE(pump->isRunning());

	std::promise<void> released;
	std::future<void> done = released.get_future();
	// The other thread owns what it uses, so it may outlive this test when the stop hangs.
	std::thread other([last = std::move(pump), released = std::move(released)]() mutable {
		last = nullptr;
		released.set_value();
	});
	ASSERT_EQ(nullptr, pump.ptr());
	// Stopping takes one 10 ms turn of the pump; the bound only tells a hang from a slow machine.
	if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
	{
		other.detach();
		FAIL() << "the pump thread was never stopped";
	}
	other.join();
	EXPECT_EQ(threadsBefore, liveThreadCount());
}

TEST(AudioBufferPumpTest, IsRunningMayBeAskedOnAnotherThreadWhileItStartsAndStops)
{
	lang::Ptr<audio::AudioBufferPump> pump = new audio::AudioBufferPump;
	std::atomic<bool> done(false);
	testsupport::Signal seenRunning;
	audio::AudioBufferPump* watched = pump;
	std::thread watcher([watched, &done, &seenRunning] {
		bool wasRunning = false;
		while (!done)
		{
			const bool running = watched->isRunning();
			if (running && !wasRunning)
				seenRunning.raise();
			wasRunning = running;
		}
	});
	// The first cycle stops only once the watcher has seen the pump run; the
	// others start and stop while it keeps asking.
	for (int i = 0; i < 20; ++i)
	{
		pump->start();
		const bool seen = seenRunning.waitFor(1);
		pump->stop();
		if (!seen)
			break;
	}
	done = true;
	watcher.join();
	EXPECT_GT(seenRunning.count(), 0);
	EXPECT_FALSE(pump->isRunning());
}

TEST(AudioInputTest, ChecksItsConfiguration)
{
	struct Case
	{
		audio::AudioConfiguration config;
		std::string message;
	};
	const Case cases[] = {
		{ audio::AudioConfiguration(2, 16, 44100), "<nothing thrown>" },
		{ audio::AudioConfiguration(1, 8, 8000), "<nothing thrown>" },
		{ audio::AudioConfiguration(3, 16, 44100), "Unsupported count of channels while creating AudioInput" },
		{ audio::AudioConfiguration(2, 24, 44100), "Unsupported bits per sample while creating AudioInput" },
		{ audio::AudioConfiguration(2, 16, 44000), "Unsupported samples per second while creating AudioInput" },
		{ audio::AudioConfiguration(0, 0, 0), "Unsupported count of channels while creating AudioInput" },
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.message, errorOf([&] { lang::Ptr<audio::AudioInput> input = new audio::AudioInput(c.config); }));

	audio::AudioInput input(audio::AudioConfiguration(2, 16, 44100));
	EXPECT_TRUE(input.startInput());
	input.stopInput();
	EXPECT_TRUE(input.startInput());
	EXPECT_EQ(44100, input.configuration().samplesPerSecond);
}
