/*
 * Checks how clips deliver their bytes to instances that play them, from memory, from WAV files
 * and from MP3 files. A clip is shared, while the position lives in each instance's cursor, so
 * most cases fetch blocks and compare both the bytes and the cursor. Others cover the format
 * getters and the error texts for files that cannot be used.
 */
#include <audio/AudioClip.h>
#include <audio/AudioClipCursor.h>
#include <audio/AudioClipInstance.h>
#include <lang/Ptr.h>
#include "support/Errors.h"
#include "support/SoundFiles.h"
#include "support/TestClips.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace audiotest;

TEST(AudioClipTest, FetchSequencesOfAThousandByteClip)
{
	struct Step
	{
		int got;
		int positionAfter;
		bool ended;
	};
	struct Case
	{
		const char* name;
		bool loop;
		std::vector<Step> steps;
	};
	// Played once, the second fetch gets the 488 bytes left but the instance has not ended; that
	// takes a further fetch that returns 0. When looping, the second fetch joins the last 488
	// bytes to the first 24, which leaves the cursor at 24.
	const Case cases[] = {
		{ "once", false, { { 512, 512, false }, { 488, 1000, false }, { 0, 1000, true } } },
		{ "looping", true, { { 512, 512, false }, { 512, 24, false }, { 512, 536, false } } },
	};
	const Bytes bytes = countingBytes(1000, 251);
	lang::Ptr<audio::AudioClip> clip = memoryClip(bytes, 1, 8);
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		audio::AudioClipInstance instance = instanceOf(clip, c.loop);
		int position = 0;
		for (const Step& step : c.steps)
		{
			Bytes block(512, 0);
			ASSERT_EQ(step.got, instance.fetchData(block.data(), 512));
			// The local position runs on without wrapping, so the modulo finds the source byte. In
			// the second looping block it starts at 512, and byte 488 of the block must equal byte
			// 0 of the clip.
			for (int i = 0; i < step.got; ++i)
				ASSERT_EQ(bytes[size_t((position + i) % 1000)], block[size_t(i)]) << "byte " << i;
			position += step.got;
			EXPECT_EQ(step.positionAfter, instance.m_cursor->m_position);
			EXPECT_EQ(step.ended, instance.isEnded());
		}
	}
}

TEST(AudioClipTest, ClipWithoutDataEndsEvenWhenLooping)
{
	lang::Ptr<audio::AudioClip> empty = memoryClip(Bytes(), 1, 8);
	// Rewinding an empty clip yields no bytes, so a looping fetch has to give up instead of
	// rewinding for ever.
	for (bool loop : { false, true })
	{
		audio::AudioClipInstance instance = instanceOf(empty, loop);
		Bytes block(512, 0);
		EXPECT_EQ(0, instance.fetchData(block.data(), 512));
		EXPECT_TRUE(instance.isEnded());
	}
}

TEST(AudioClipTest, InstancesOfOneClipKeepTheirOwnPositions)
{
	const Bytes bytes = countingBytes(1000, 251);
	lang::Ptr<audio::AudioClip> clip = memoryClip(bytes, 1, 8);
	audio::AudioClipInstance a = instanceOf(clip, true);
	audio::AudioClipInstance b = instanceOf(clip, false);
	Bytes block(700, 0);
	a.fetchData(block.data(), 700);
	b.fetchData(block.data(), 100);
	a.fetchData(block.data(), 700);
	// Two fetches of 700 make 1400, which is 400 past one full pass of 1000. The fetch by b in
	// between must not move this cursor.
	EXPECT_EQ(400, a.m_cursor->m_position);
	EXPECT_EQ(100, b.m_cursor->m_position);
	ASSERT_EQ(100, b.fetchData(block.data(), 100));
	EXPECT_EQ(bytes[100], block[0]);
}

TEST(AudioClipTest, MemoryClipKeepsItsOwnCopy)
{
	Bytes bytes = countingBytes(64, 251);
	lang::Ptr<audio::AudioClip> clip = memoryClip(bytes, 1, 8);
	// Wiping the source after the clip is made would turn the delivered bytes to zeros if the clip
	// still pointed at the caller's memory.
	memset(bytes.data(), 0, bytes.size());
	audio::AudioClipCursor* cursor = new audio::AudioClipCursor;
	lang::Ptr<audio::AudioClipCursor> hold = cursor;
	Bytes got(64, 0);
	ASSERT_EQ(64, clip->getData(got.data(), 64, cursor));
	EXPECT_TRUE(got == countingBytes(64, 251));
	EXPECT_EQ(64, cursor->m_position);
}

TEST(AudioClipTest, GettersComeFromTheReader)
{
	lang::Ptr<audio::AudioClip> clip = memoryClip(Bytes(4410, 0), 1, 16, 22050);
	EXPECT_EQ(4410, clip->dataSize());
	// One channel of 16 bits is 2 bytes per frame, and 22050 frames a second make 44100 bytes a
	// second.
	EXPECT_EQ(2, clip->blockAlign());
	EXPECT_EQ(44100, clip->byteRate());
	EXPECT_EQ(1, clip->channels());
	EXPECT_EQ(22050, clip->sampleRate());
	EXPECT_EQ(16, clip->bitsPerSample());
	EXPECT_EQ(1, clip->audioFormat());

	TempDir dir;
	const std::string mp3 = dir.write("tone.mp3", encodeMp3(sineTone16(440, 22050, 1, 4000, 8000), 1, 22050));
	lang::Ptr<audio::AudioClip> fileClip = new audio::AudioClip(nullptr, mp3.c_str());
	// An MP3 clip gives -1 as its size, so dataSize cannot be used as a length without checking
	// for that.
	EXPECT_EQ(-1, fileClip->dataSize());
	EXPECT_EQ(1, fileClip->channels());
	EXPECT_EQ(22050, fileClip->sampleRate());
}

TEST(AudioClipTest, FileClipErrors)
{
	TempDir dir;
	// The content is written as a WAV, so the refusal must come from the file's extension.
	const std::string png = dir.write("picture.png", WavWriter().fmt(1, 1, 8000, 8).data(countingBytes(10, 251)).bytes());
	EXPECT_EQ("Unsupported audio file format while reading " + png,
		errorOf([&] { lang::Ptr<audio::AudioClip> c = new audio::AudioClip(nullptr, png.c_str()); }));

	const std::string missing = dir.path("missing.wav");
	EXPECT_EQ("Failed to open " + missing,
		errorOf([&] { lang::Ptr<audio::AudioClip> c = new audio::AudioClip(nullptr, missing.c_str()); }));
}

TEST(AudioClipTest, StreamedWavClipReadsFromItsFile)
{
	TempDir dir;
	const Bytes pcm = countingBytes(3000, 251);
	// The extra chunk puts the samples further into the file, so the reader has to find the data
	// chunk and not assume a fixed header size. Its odd length also brings in the RIFF rule that
	// chunks are padded to an even size.
	const std::string wav = dir.write("streamed.wav", WavWriter().fmt(1, 1, 8000, 8).chunk("LIST", countingBytes(7, 251)).data(pcm).bytes());
	lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, wav.c_str());
	audio::AudioClipInstance a = instanceOf(clip, false);
	audio::AudioClipInstance b = instanceOf(clip, false);
	Bytes block(1000, 0);
	// The order of fetches matters: a reads first, b must still start at byte 0, and a must then
	// go on at byte 1000 although b has read the same clip in between.
	a.fetchData(block.data(), 1000);
	ASSERT_EQ(1000, b.fetchData(block.data(), 1000));
	EXPECT_EQ(0, memcmp(block.data(), pcm.data(), 1000));
	ASSERT_EQ(1000, a.fetchData(block.data(), 1000));
	EXPECT_EQ(0, memcmp(block.data(), pcm.data() + 1000, 1000));
}

TEST(AudioClipTest, OverlappingPlaysOfOneMp3DecodeAlike)
{
	TempDir dir;
	const std::string mp3 = dir.write("tone.mp3", encodeMp3(sineTone16(440, 44100, 2, 44100, 12000), 2, 44100));
	lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(nullptr, mp3.c_str());

	// What one play alone delivers, block by block.
	const int block = 4096;
	std::vector<Bytes> alone;
	{
		audio::AudioClipInstance solo = instanceOf(clip, false);
		for (;;)
		{
			Bytes b(block, 0);
			const int n = solo.fetchData(b.data(), block);
			if (n == 0)
				break;
			// The last block may be short; trimming it records how many bytes the later plays must
			// get.
			b.resize(size_t(n));
			alone.push_back(b);
		}
	}
	// With no blocks the loop below would compare nothing and pass, and with few the two plays
	// would hardly overlap.
	ASSERT_GT(alone.size(), 20u);

	// A second play starts while the first is under way; their reads interleave.
	audio::AudioClipInstance first = instanceOf(clip, false);
	audio::AudioClipInstance second = instanceOf(clip, false);
	const int lag = 5;
	// The extra rounds let the second play finish. In round 5 the first play reads block 5 and the
	// second block 0, so decoder state shared between them would spoil one of the two.
	for (size_t i = 0; i < alone.size() + lag; ++i)
	{
		Bytes b(block, 0);
		if (i < alone.size())
		{
			const int n = first.fetchData(b.data(), block);
			ASSERT_EQ(int(alone[i].size()), n) << "first, block " << i;
			ASSERT_EQ(0, memcmp(b.data(), alone[i].data(), size_t(n))) << "first, block " << i;
		}
		if (i >= size_t(lag))
		{
			const size_t j = i - lag;
			const int n = second.fetchData(b.data(), block);
			ASSERT_EQ(int(alone[j].size()), n) << "second, block " << j;
			ASSERT_EQ(0, memcmp(b.data(), alone[j].data(), size_t(n))) << "second, block " << j;
		}
	}
}
