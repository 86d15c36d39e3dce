#include <ToolkitTest.h>
#include <audio/AudioClipCursor.h>
#include <audio/support/SoundFiles.h>
#include <game/Resources.h>
#include <lang/Ptr.h>
#include <cmath>
#include <cstdio>
#include <fstream>

using toolkittest::errorOf;
using toolkittest::str;

namespace
{

/** One second of a 16-bit stereo tone at 22050 Hz. */
std::string toneWav()
{
	const audiotest::Bytes pcm = audiotest::sineTone16(440, 22050, 2, 22050, 8000);
	const audiotest::Bytes wav = audiotest::WavWriter().fmt(1, 2, 22050, 16).data(pcm).bytes();
	return std::string(wav.begin(), wav.end());
}

class ResourcesSoundTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder;
	game::Resources resources{nullptr};

	void SetUp() override
	{
		folder.write("data/audio/tone.wav", toneWav());
		resources.setPath(str(folder.file("data")));
	}
};

TEST_F(ResourcesSoundTest, WithoutOutputSoundCallsSayWhatIsMissing)
{
	struct Case
	{
		std::function<void()> call;
		const char* message;
	};
	const Case cases[] = {
		{[&] { resources.startAudioOutput(); }, "Trying to start audio output but no audio output has been created"},
		{[&] { resources.createAudio("audio/tone.wav", "tone", true); }, "Trying to create audio but no audio output has been created"},
		{[&] { resources.playAudio("tone", 1, false, 0); }, "Trying to play audio clip but no audio output has been created"},
		{[&] { resources.stopAudio("tone"); }, "Trying to stop audio clip but no audio output has been created"},
		{[&] { resources.stopAllAudio(); }, "Trying to stop all audio clips but no audio output has been created"},
		{[&] { resources.startAudioInput(); }, "Trying to start audio input but no audio input has been created"},
		{[&] { resources.stopAudioOutput(); resources.stopAudioInput(); resources.setMasterVolume(0.5f); }, "(no exception)"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.message, errorOf(c.call));
	EXPECT_EQ(nullptr, resources.getAudioClip("tone"));
	EXPECT_FALSE(resources.isAudioPlaying(0));
	EXPECT_FALSE(resources.isAudioPlaying(str("tone")));
}

TEST_F(ResourcesSoundTest, MasterVolumeIsKeptWithoutAnOutputAndGivenToTheNextOne)
{
	EXPECT_EQ(1.f, resources.getMasterVolume()) << "the volume a new output plays at";
	const struct
	{
		float given;
		float kept;
	} cases[] = {{0.5f, 0.5f}, {0.f, 0.f}, {1.f, 1.f}, {-0.5f, 0.f}, {std::nanf(""), 0.f}, {0.3f, 0.3f}};
	for (const auto& c : cases)
	{
		resources.setMasterVolume(c.given);
		EXPECT_EQ(c.kept, resources.getMasterVolume()) << c.given;
	}
	resources.createAudioOutput(audio::AudioConfiguration(2, 16, 22050));
	EXPECT_FLOAT_EQ(0.3f, resources.getAudioOutput()->getMasterVolume());
	// An output that reports silence does not change the player's volume.
	resources.getAudioOutput()->setMasterVolume(0.f);
	EXPECT_FLOAT_EQ(0.3f, resources.getMasterVolume());
}

TEST_F(ResourcesSoundTest, MemoryClipPlaysAfterItsFileIsGone)
{
	resources.createAudioOutput(audio::AudioConfiguration(2, 16, 22050));
	audio::AudioClip* clip = resources.createAudio("audio/tone.wav", "tone", false);
	ASSERT_NE(nullptr, clip);
	EXPECT_EQ(22050 * 4, clip->dataSize());
	std::remove(folder.file("data/audio/tone.wav").c_str());

	EXPECT_EQ(-1, resources.playAudio("tone", 1, false, 0));	// not started yet
	EXPECT_TRUE(resources.startAudioOutput());
	EXPECT_EQ(-1, resources.playAudio("never", 1, false, 0));
	EXPECT_EQ(0, resources.playAudio("tone", 1, false, 0));
	EXPECT_TRUE(resources.isAudioPlaying(0));
	EXPECT_TRUE(resources.isAudioPlaying(str("tone")));
	resources.stopAudio("never");
	resources.stopAllAudio();
	EXPECT_FALSE(resources.isAudioPlaying(0));
	resources.stopAudioOutput();
}

TEST_F(ResourcesSoundTest, StreamFlagChoosesTheKindOfClip)
{
	const audiotest::Bytes mp3 = audiotest::encodeMp3(audiotest::sineTone16(440, 22050, 1, 2205, 8000), 1, 22050);
	const audiotest::Bytes empty = audiotest::WavWriter().fmt(1, 2, 22050, 16).data({}).bytes();
	const std::string sources[] = {toneWav(), std::string(mp3.begin(), mp3.end()),
		std::string(empty.begin(), empty.end())};
	resources.createAudioOutput(audio::AudioConfiguration(2, 16, 22050));

	struct Case
	{
		int source;
		const char* file;
		bool stream;
		bool inMemory;
		int dataSize;	// -1: decoded while it plays
	};
	const Case cases[] = {
		{0, "audio/memory.wav", false, true, 22050 * 4},
		{0, "audio/streamed.wav", true, false, 22050 * 4},
		{1, "audio/tone.mp3", false, false, -1},	// MP3 always streams
		{2, "audio/empty.wav", false, true, 0},
	};
	for (const Case& c : cases)
	{
		const std::string path = folder.write("data/" + std::string(c.file), sources[c.source]);
		audio::AudioClip* clip = resources.createAudio(c.file, c.file, c.stream);
		ASSERT_NE(nullptr, clip) << c.file;
		EXPECT_EQ(c.dataSize, clip->dataSize()) << c.file;
		if (c.dataSize <= 0)
			continue;
		// Emptied in place, the file no longer feeds a streamed clip; a memory
		// clip still has every byte. The read starts past the stream's buffer.
		std::ofstream(path, std::ios::trunc).close();
		lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor();
		cursor->m_position = 40000;
		unsigned char block[64];
		EXPECT_EQ(c.inMemory ? 64 : 0, clip->getData(block, 64, cursor)) << c.file;
	}
}

TEST_F(ResourcesSoundTest, ReplacingAClipStopsTheOldOne)
{
	resources.createAudioOutput(audio::AudioConfiguration(2, 16, 22050));
	resources.startAudioOutput();
	audio::AudioClip* first = resources.createAudio("audio/tone.wav", "tone", true);
	EXPECT_EQ(0, resources.playAudio("tone", 1, true, 0));

	// A failed load leaves the old clip in place, still playing.
	EXPECT_EQ("Failed to open " + folder.file("data/audio/none.wav"),
		errorOf([&] { resources.createAudio("audio/none.wav", "tone", false); }));
	EXPECT_EQ(first, resources.getAudioClip("tone"));
	EXPECT_TRUE(resources.isAudioPlaying(0));

	audio::AudioClip* second = resources.createAudio("audio/tone.wav", "tone", false);
	EXPECT_NE(first, second);
	EXPECT_FALSE(resources.isAudioPlaying(0));
	EXPECT_EQ(1, resources.playAudio("tone", 1, false, 0));
	resources.stopAudioOutput();
}

TEST_F(ResourcesSoundTest, NewOutputNumbersItsPlaysAgain)
{
	resources.createAudioOutput(audio::AudioConfiguration(2, 16, 22050));
	resources.createAudio("audio/tone.wav", "tone", true);
	resources.startAudioOutput();
	EXPECT_EQ(0, resources.playAudio("tone", 1, false, 0));
	EXPECT_EQ(1, resources.playAudio("tone", 1, false, 0));

	audio::AudioOutput* second = resources.createAudioOutput(audio::AudioConfiguration(1, 16, 22050));
	EXPECT_EQ(second, resources.getAudioOutput());
	resources.startAudioOutput();
	EXPECT_EQ(0, resources.playAudio("tone", 1, false, 0));
	resources.stopAudioOutput();
}

TEST_F(ResourcesSoundTest, RefusedConfigurationLeavesNoOutput)
{
	resources.createAudioOutput(audio::AudioConfiguration(2, 16, 22050));
	EXPECT_NE("(no exception)", errorOf([&] { resources.createAudioOutput(audio::AudioConfiguration(7, 16, 22050)); }));
	EXPECT_EQ(nullptr, resources.getAudioOutput());

	resources.createAudioInput(audio::AudioConfiguration(1, 16, 8000));
	EXPECT_TRUE(resources.startAudioInput());
}

} // namespace
