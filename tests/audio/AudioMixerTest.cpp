/*
 * Checks the mixer's bookkeeping of tracks, ids and limits, and the samples it produces. Tests
 * start a mixer, play clips of known values and pull blocks with the mix calls, so an instance
 * advances by exactly the blocks a test asks for. Expected samples follow from the clip values,
 * the clip and track volumes, and saturation at the ends of the sample range.
 */
#include <audio/AudioConfiguration.h>
#include <audio/AudioMixer.h>
#include <lang/Ptr.h>
#include "support/Errors.h"
#include "support/TestClips.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace audiotest;

namespace
{

const audio::AudioConfiguration STEREO16(2, 16, 44100);
const audio::AudioConfiguration MONO16(1, 16, 44100);
const audio::AudioConfiguration MONO8(1, 8, 44100);

Bytes mix16(audio::AudioMixer& mixer, const audio::AudioConfiguration& config, int bytes)
{
	// The filler is not silence in either sample format, so bytes the mixer fails to write show up
	// as wrong samples.
	Bytes out(static_cast<size_t>(bytes), 0xAB);
	mixer.mixUnlimited16(config, out.data(), bytes);
	return out;
}

Bytes mix8(audio::AudioMixer& mixer, int bytes)
{
	Bytes out(static_cast<size_t>(bytes), 0xAB);
	mixer.mixUnlimited8(MONO8, out.data(), bytes);
	return out;
}

} // namespace

TEST(AudioMixerTest, NewMixerHasFullTracksAndNothingPlaying)
{
	audio::AudioMixer mixer;
	for (int t = 0; t < 8; ++t)
	{
		EXPECT_EQ(1.0f, mixer.getTrackVolume(t));
		EXPECT_EQ(0, mixer.getPlayingClipCount(t));
	}
	EXPECT_TRUE(mix16(mixer, STEREO16, 64) == Bytes(64, 0));
	// Eight-bit samples are unsigned with their middle at 128, so silence is 128 here and 0 in the
	// 16-bit block.
	EXPECT_TRUE(mix8(mixer, 64) == Bytes(64, 128));
}

TEST(AudioMixerTest, TracksOutsideTheRangeAreRefused)
{
	audio::AudioMixer mixer;
	// A stopped mixer refuses a play with -1; starting it first makes sure playClip gets as far as
	// the track check.
	mixer.start();
	lang::Ptr<audio::AudioClip> clip = constantClip16(1, 16, 1);
	EXPECT_EQ("Track 8 out of bounds! Range [0-7]", errorOf([&] { mixer.getTrackVolume(8); }));
	EXPECT_EQ("Track 8 out of bounds! Range [0-7]", errorOf([&] { mixer.setTrackVolume(1.0f, 8); }));
	EXPECT_EQ("Track 8 out of bounds! Range [0-7]", errorOf([&] { mixer.setClipCountLimit(8, 3); }));
	EXPECT_EQ("Track -1 out of bounds! Range [0-7]", errorOf([&] { mixer.getPlayingClipCount(-1); }));
	EXPECT_EQ("Track 9 out of bounds! Range [0-7]", errorOf([&] { mixer.playClip(clip, 1.0f, false, 9); }));
	// Track 7 is the last valid one. The id is 0, so the play refused by the exception before it
	// used none up.
	EXPECT_EQ(0, mixer.playClip(clip, 1.0f, false, 7));
}

TEST(AudioMixerTest, VolumesAreClamped)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// NaN needs its own case because every ordered comparison with it is false, so a plain clamp
	// could let it through. It must be stored as 0.
	struct { float set, stored; } cases[] = {
		{ 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.25f, 0.25f }, { nan, 0.0f }, { 1e30f, 1.0f },
	};
	audio::AudioMixer mixer;
	for (const auto& c : cases)
	{
		mixer.setTrackVolume(c.set, 0);
		EXPECT_EQ(c.stored, mixer.getTrackVolume(0)) << "set " << c.set;
	}

	// A clip volume out of range must neither amplify past unity nor wrap the fixed-point gain.
	mixer.setTrackVolume(1.0f, 0);
	mixer.start();
	lang::Ptr<audio::AudioClip> clip = constantClip16(1000, 64, 1);
	const int id = mixer.playClip(clip, 1e30f, true, 0);
	// At a volume clamped to 1 the sample stays 1000. A NaN clip volume silences the instance,
	// just as it does a track.
	EXPECT_EQ(1000, sampleAt(mix16(mixer, MONO16, 16), 0));
	mixer.setClipVolume(id, nan);
	EXPECT_EQ(0, sampleAt(mix16(mixer, MONO16, 16), 0));
}

TEST(AudioMixerTest, IdsCountAcceptedPlaysOnly)
{
	audio::AudioMixer mixer;
	lang::Ptr<audio::AudioClip> clip = constantClip16(1, 16, 1);
	// Before start a play is refused with -1 and takes no id, so the first accepted play below
	// gets 0.
	EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 0));
	mixer.start();
	EXPECT_EQ(0, mixer.playClip(clip, 1.0f, false, 0));
	EXPECT_EQ(1, mixer.playClip(clip, 1.0f, false, 1));
	// A limit of 0 closes track 2, and the refused play leaves the next id at 2.
	mixer.setClipCountLimit(2, 0);
	EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 2));
	EXPECT_EQ(2, mixer.playClip(clip, 1.0f, false, 0));
	mixer.stop();
	EXPECT_EQ(-1, mixer.playClip(clip, 1.0f, false, 0));
	mixer.start();
	// Stopping and starting again does not reset the numbering, so an id from before the stop is
	// not handed out a second time.
	EXPECT_EQ(3, mixer.playClip(clip, 1.0f, false, 0));
}

TEST(AudioMixerTest, ClipCountLimits)
{
	// Zero admits nothing, while any negative limit tried here means no limit, so all five plays
	// are accepted.
	struct { int limit, accepted; } cases[] = { { 2, 2 }, { 0, 0 }, { -1, 5 }, { -5, 5 } };
	lang::Ptr<audio::AudioClip> clip = constantClip16(1, 16, 1);
	for (const auto& c : cases)
	{
		audio::AudioMixer mixer;
		mixer.start();
		mixer.setClipCountLimit(1, c.limit);
		int accepted = 0;
		for (int i = 0; i < 5; ++i)
			if (mixer.playClip(clip, 1.0f, true, 1) >= 0)
				++accepted;
		EXPECT_EQ(c.accepted, accepted) << "limit " << c.limit;
		EXPECT_EQ(c.accepted, mixer.getPlayingClipCount(1));
		EXPECT_EQ(0, mixer.getPlayingClipCount(0));
	}
}

TEST(AudioMixerTest, EndedInstanceFreesItsPlaceAtOnce)
{
	audio::AudioMixer mixer;
	mixer.start();
	mixer.setClipCountLimit(1, 2);
	lang::Ptr<audio::AudioClip> looping = constantClip16(1, 16, 1);
	lang::Ptr<audio::AudioClip> shortClip = constantClip16(1, 8, 1);
	const int a = mixer.playClip(looping, 1.0f, true, 1);
	const int b = mixer.playClip(shortClip, 1.0f, false, 1);
	EXPECT_EQ(-1, mixer.playClip(looping, 1.0f, true, 1));

	// Stopping by clip ends the looping instance and frees its place without waiting for a mix, so
	// the play below fits under the limit of 2 again.
	mixer.stopClip(looping);
	EXPECT_FALSE(mixer.isClipPlaying(a));
	EXPECT_TRUE(mixer.isClipPlaying(b));
	EXPECT_GE(mixer.playClip(looping, 1.0f, true, 1), 0);

	// The short clip delivers its 16 bytes, then ends at the next mix.
	mix16(mixer, MONO16, 64);
	// Its 8 samples were used up by the first block, but the instance still counts as playing
	// until a fetch returns nothing.
	EXPECT_TRUE(mixer.isClipPlaying(b));
	mix16(mixer, MONO16, 64);
	EXPECT_FALSE(mixer.isClipPlaying(b));
	EXPECT_FALSE(mixer.isClipPlaying(shortClip.ptr()));
	// The instance left is the looping one started after stopClip.
	EXPECT_EQ(1, mixer.getPlayingClipCount(1));

	mixer.stopClips();
	EXPECT_EQ(0, mixer.getPlayingClipCount(1));
	EXPECT_FALSE(mixer.isClipPlaying(looping.ptr()));
}

TEST(AudioMixerTest, SixteenBitMixing)
{
	struct Case
	{
		const char* name;
		std::vector<int16_t> values;
		float volume;
		float track;
		int expected;
	};
	// Sums saturate instead of wrapping: 30000 + 30000 is 60000 and becomes 32767, and -60000
	// becomes -32768. Clip and track volume each scale the sample, so 1000 at 0.5 gives 500.
	const Case cases[] = {
		{ "one at unity", { 30000 }, 1.0f, 1.0f, 30000 },
		{ "two saturate high", { 30000, 30000 }, 1.0f, 1.0f, 32767 },
		{ "two saturate low", { -30000, -30000 }, 1.0f, 1.0f, -32768 },
		{ "half volume", { 1000 }, 0.5f, 1.0f, 500 },
		{ "half track", { -1000 }, 1.0f, 0.5f, -500 },
		{ "opposites cancel", { 12345, -12345 }, 1.0f, 1.0f, 0 },
		{ "silent volume", { 30000 }, 0.0f, 1.0f, 0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		audio::AudioMixer mixer;
		mixer.start();
		mixer.setTrackVolume(c.track, 3);
		std::vector<lang::Ptr<audio::AudioClip>> clips;
		for (int16_t v : c.values)
		{
			// Each clip holds 64 samples against the 16 mixed, so none runs out inside the block.
			clips.push_back(constantClip16(v, 64, 1));
			mixer.playClip(clips.back(), c.volume, false, 3);
		}
		const Bytes out = mix16(mixer, MONO16, 32);
		for (int i = 0; i < 16; ++i)
			ASSERT_EQ(c.expected, sampleAt(out, i)) << "sample " << i;
	}
}

TEST(AudioMixerTest, EightBitMixing)
{
	struct Case
	{
		std::vector<unsigned char> values;
		float volume;
		int expected;
	};
	// Volume and sums work on the distance from 128. 200 is 72 above it, half of that is 36, and
	// 128 + 36 gives 164. Two clips of 250 add 122 each, reach 372 and saturate at 255; two of 0
	// reach -128 and saturate at 0.
	const Case cases[] = {
		{ { 200 }, 1.0f, 200 },
		{ { 200 }, 0.5f, 164 },
		{ { 250, 250 }, 1.0f, 255 },
		{ { 0, 0 }, 1.0f, 0 },
		{ { 128 }, 1.0f, 128 },
	};
	for (const Case& c : cases)
	{
		audio::AudioMixer mixer;
		mixer.start();
		std::vector<lang::Ptr<audio::AudioClip>> clips;
		for (unsigned char v : c.values)
		{
			clips.push_back(memoryClip(Bytes(64, v), 1, 8));
			mixer.playClip(clips.back(), c.volume, false, 0);
		}
		const Bytes out = mix8(mixer, 32);
		EXPECT_TRUE(out == Bytes(32, static_cast<unsigned char>(c.expected))) << "first value " << int(c.values[0]) << " volume " << c.volume;
	}
}

TEST(AudioMixerTest, MonoClipFillsBothStereoChannels)
{
	// 32 bytes of stereo output: the clip gives one sample per frame, half a block's bytes.
	for (int bits : { 16, 8 })
	{
		SCOPED_TRACE(bits);
		const int bytesPerSample = bits / 8;
		// A stereo frame takes two samples, so 32 bytes hold 8 frames at 16 bits and 16 frames at
		// 8 bits.
		const int frames = 32 / (2 * bytesPerSample);
		Bytes ramp;
		// The ramp has one mono sample for each frame of two blocks. Its peaks, 1500 at 16 bits
		// and 93 at 8 bits, stay within range, so saturation cannot hide a misplaced sample.
		for (int i = 0; i < 2 * frames; ++i)
		{
			if (bits == 16)
			{
				// Sixteen-bit samples are stored low byte first.
				ramp.push_back(static_cast<unsigned char>(i * 100 & 0xff));
				ramp.push_back(static_cast<unsigned char>((i * 100) >> 8));
			}
			else
			{
				ramp.push_back(static_cast<unsigned char>(i * 3));
			}
		}
		auto valueOf = [&](int i) { return bits == 16 ? i * 100 : i * 3; };
		auto sample = [&](const Bytes& block, int i) { return bits == 16 ? int(sampleAt(block, i)) : int(block[size_t(i)]); };

		audio::AudioMixer mixer;
		mixer.start();
		lang::Ptr<audio::AudioClip> clip = memoryClip(ramp, 1, bits);
		mixer.playClip(clip, 1.0f, false, 0);
		const audio::AudioConfiguration stereo(2, bits, 44100);
		Bytes first(32, 0xAB), second(32, 0xAB);
		if (bits == 16)
		{
			mixer.mixUnlimited16(stereo, first.data(), 32);
			mixer.mixUnlimited16(stereo, second.data(), 32);
		}
		else
		{
			mixer.mixUnlimited8(stereo, first.data(), 32);
			mixer.mixUnlimited8(stereo, second.data(), 32);
		}
		for (int f = 0; f < frames; ++f)
		{
			EXPECT_EQ(valueOf(f), sample(first, 2 * f));
			EXPECT_EQ(valueOf(f), sample(first, 2 * f + 1));
			// The second block must go on at the sample after the first block's last frame. At 16
			// bits it starts with sample 8, value 800; a mixer that took 32 clip bytes per block
			// instead of 16 would already have used that up.
			EXPECT_EQ(valueOf(f + frames), sample(second, 2 * f));
			EXPECT_EQ(valueOf(f + frames), sample(second, 2 * f + 1));
		}
	}
}

TEST(AudioMixerTest, SilencedInstanceKeepsAdvancing)
{
	audio::AudioMixer mixer;
	mixer.start();
	Bytes values;
	for (int i = 0; i < 48; ++i)
	{
		// Sample i has the value i + 1, low byte first, so a mixed value tells its place in the
		// clip.
		values.push_back(static_cast<unsigned char>(i + 1));
		values.push_back(0);
	}
	lang::Ptr<audio::AudioClip> clip = memoryClip(values, 1, 16);
	const int id = mixer.playClip(clip, 0.0f, false, 0);
	EXPECT_EQ(0, sampleAt(mix16(mixer, MONO16, 32), 0));
	mixer.setClipVolume(id, 1.0f);
	// The silent block used up 16 samples, so the next one heard is the seventeenth, with value
	// 17. An instance that paused while silent would give 1.
	EXPECT_EQ(17, sampleAt(mix16(mixer, MONO16, 32), 0));
}

TEST(AudioMixerTest, ShortDeliveryIsSilentForTheRestOfTheBlock)
{
	audio::AudioMixer mixer;
	mixer.start();
	lang::Ptr<audio::AudioClip> clip = constantClip16(5000, 10, 1);
	mixer.playClip(clip, 1.0f, false, 0);
	const Bytes out = mix16(mixer, MONO16, 32);
	// The clip has 10 samples for a block of 16, so the last 6 must be written as 0 and not left
	// as filler.
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(i < 10 ? 5000 : 0, sampleAt(out, i)) << "sample " << i;
}

TEST(AudioMixerTest, ReaderErrorEndsOnlyThatInstance)
{
	audio::AudioMixer mixer;
	mixer.start();
	lang::Ptr<FailingClip> broken = new FailingClip;
	lang::Ptr<audio::AudioClip> good = constantClip16(700, 8, 1);
	// The broken clip is set to loop, so it is the read error that ends it and not the end of its
	// data.
	const int bad = mixer.playClip(broken.ptr(), 1.0f, true, 0);
	const int ok = mixer.playClip(good, 1.0f, true, 0);

	// The good clip is heard in full in the very block in which the other one fails.
	EXPECT_EQ(700, sampleAt(mix16(mixer, MONO16, 16), 3));
	EXPECT_FALSE(mixer.isClipPlaying(bad));
	EXPECT_TRUE(mixer.isClipPlaying(ok));
	EXPECT_EQ(1, mixer.getFailedClipCount());
	EXPECT_EQ("Failed to read 16 bytes from broken.wav", std::string(mixer.getLastError().c_str()));

	EXPECT_EQ(700, sampleAt(mix16(mixer, MONO16, 16), 3));
	// The count stays at 1 after a second mix: a failed instance is dropped and its clip is not
	// read again.
	EXPECT_EQ(1, broken->reads());
}
