// The game program end to end, on SDL's offscreen driver, Mesa's software renderer
// and OpenAL Soft's null output: started from a data folder and a content key, it
// runs its frames and shows the demo, or fails with its reason on standard error.
#include "support/GameFixture.h"
#include "support/Screenshot.h"

#include <support/ProgramRun.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

class ProgramTest : public gametest::GameFolders
{
protected:
	testsupport::ProgramOutcome run(std::vector<std::string> args)
	{
		args.insert(args.begin(), ZO_GAME_PROGRAM);
		args.push_back("--docs");
		args.push_back(docs());
		// The program checks its own memory at exit, as the tests do.
		return testsupport::runProgram(args,
			{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "DISPLAY", "WAYLAND_DISPLAY", "ZO_DEBUG"},
			folder, 120);
	}

	/**
	 * A data folder of our own: the content key beside data_iphone/ and a small game
	 * logic with sound. The given script texts run after the sound is made at start-up
	 * and after each frame is counted.
	 */
	void writeOwnData(const std::string& afterStartUp = "", const std::string& afterFrame = "")
	{
		writeData("scripts/gamelogic.lua", "function updateValues() end\n"
			"function createStartUpAssets() _G.res.createAudioOutput(2, 16, 44100) " + afterStartUp + " end\n"
			"frames = 0\n"
			"function update(dt) frames = frames + 1 " + afterFrame + " end\n"
			"function calculatePlaytime() settings.frames = frames end\n"
			"function gamePaused() end\n"
			"function enableGameCenter() end\n"
			"function hideLoadingInitGameCenter() end\n"
			"function gameResumed() end\n");
		GameKeys::createKeyFile(folder.file("data/content.key").c_str(), keys.contentKey);
	}
};

} // namespace

TEST_F(ProgramTest, TheDemoShowsItsFirstScreen)
{
	const std::string shot = folder.file("demo.png");
	const testsupport::ProgramOutcome r = run({"--data", ZO_GAME_DATA, "--frames", "60", "--screenshot", shot});
	ASSERT_EQ(0, r.status) << r.err;
	const gametest::Screenshot picture = gametest::readScreenshot(shot);
	ASSERT_EQ(480, picture.width);
	ASSERT_EQ(320, picture.height);
	// Sky, scenery, blocks and text: a picture, not one colour or a few.
	std::set<unsigned> colours;
	for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
		colours.insert(picture.rgba[i] << 16 | picture.rgba[i + 1] << 8 | picture.rgba[i + 2]);
	EXPECT_GT(colours.size(), 100u);
}

TEST_F(ProgramTest, TheDemoWithoutItsGameLogicEndsWithTheReason)
{
	namespace fs = std::filesystem;
	const fs::path data = folder.file("demo");
	fs::create_directories(data);
	fs::copy(fs::path(ZO_GAME_DATA) / "data_iphone", data / "data_iphone", fs::copy_options::recursive);
	fs::copy(fs::path(ZO_GAME_DATA) / "content.key", data / "content.key");
	ASSERT_TRUE(fs::remove(data / "data_iphone/scripts/gamelogic.lua"));

	const testsupport::ProgramOutcome r = run({"--data", data.string(), "--frames", "10"});
	EXPECT_NE(0, r.status);
	EXPECT_NE(std::string::npos, r.err.find("The game logic did not load: Failed to open " + data.string() +
		"/data_iphone/scripts/gamelogic.lua")) << r.err;
}

TEST_F(ProgramTest, TheGameRunsItsFramesAndSavesThePlayersSettings)
{
	writeOwnData();
	const std::string shot = folder.file("shot.png");
	const testsupport::ProgramOutcome r = run({"--data", dataPath(), "--frames", "60", "--screenshot", shot});
	ASSERT_EQ(0, r.status) << r.err;
	const gametest::Screenshot picture = gametest::readScreenshot(shot);
	EXPECT_EQ(480, picture.width);
	EXPECT_EQ(320, picture.height);
	// The program made its own save key on this first run.
	const lang::Array<unsigned char> saveKey = GameKeys::readKeyFile(folder.file("docs/save.key").c_str());
	EXPECT_EQ("frames = 60\n", gametest::decrypted(saveKey, folder.read("docs/settings.lua")));
}

TEST_F(ProgramTest, AWrongOrMissingContentKeyEndsTheProgramWithTheReason)
{
	writeOwnData();
	folder.write("other.key", std::string(64, 'f'));
	const testsupport::ProgramOutcome wrongKey =
		run({"--data", dataPath(), "--frames", "10", "--content-key", folder.file("other.key")});
	EXPECT_NE(0, wrongKey.status);
	// One line says why, and nothing is printed for each file or about the play time.
	EXPECT_EQ("zo: The game's data does not decrypt with the content key: " + dataPath() +
		"/data_iphone/scripts/gamelogic.lua\n", wrongKey.err);
	EXPECT_EQ(std::string::npos, wrongKey.out.find("EXCEPTION")) << wrongKey.out;

	const testsupport::ProgramOutcome noKey =
		run({"--data", dataPath(), "--frames", "10", "--content-key", folder.file("absent.key")});
	EXPECT_NE(0, noKey.status);
	EXPECT_NE(std::string::npos, noKey.err.find("Failed to open " + folder.file("absent.key"))) << noKey.err;
	// The key file is named, its contents never.
	EXPECT_EQ(std::string::npos, wrongKey.err.find(std::string(64, 'f')));
}

// The program's first interpreter draws the secret of every interpreter's hashes
// from the system's random source: without one, the program ends with the reason.
TEST_F(ProgramTest, WithoutARandomSourceTheProgramEndsWithTheReason)
{
	writeOwnData();
	const std::vector<std::string> args = {ZO_GAME_PROGRAM, "--data", dataPath(), "--frames", "10", "--docs", docs()};
	// The sanitizers' runtime must come first among the libraries; here it comes second.
	const testsupport::ProgramOutcome r = testsupport::runProgram(args,
		{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "DISPLAY", "WAYLAND_DISPLAY", "ZO_DEBUG",
			std::string("LD_PRELOAD=") + ZO_REFUSE_GETRANDOM, "ASAN_OPTIONS=verify_asan_link_order=0"},
		folder, 120);
	EXPECT_EQ(1, r.status) << r.err;
	EXPECT_NE(std::string::npos, r.err.find("Failed to initialized Lua interpreter")) << r.err;
	EXPECT_FALSE(folder.exists("docs/settings.lua"));
}

TEST_F(ProgramTest, AScriptErrorShutsDownInOrderAndFailsEveryTime)
{
	// The error comes while the sound library's threads are busy: an exit that does not
	// close the audio device first aborts in the library now and then.
	struct Case { const char* name; const char* afterStartUp; const char* afterFrame; const char* settings; };
	const Case cases[] = {
		{"in a frame", "", "if frames == 20 then levelSevenIsBroken() end", "frames = 20\n"},
		{"at start-up", "levelSevenIsBroken()", "", "frames = 0\n"},
	};
	for (const Case& c : cases)
	{
		writeOwnData(c.afterStartUp, c.afterFrame);
		for (int i = 0; i < 6; ++i)
		{
			SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(i));
			const testsupport::ProgramOutcome r = run({"--data", dataPath(), "--frames", "60"});
			EXPECT_EQ(1, r.status) << r.err;
			EXPECT_NE(std::string::npos, r.err.find("attempt to call global 'levelSevenIsBroken'")) << r.err;
			// The sound library tells of a device left open at exit.
			EXPECT_EQ(std::string::npos, r.err.find("device not closed")) << r.err;
			// The player's settings are saved as at a normal quit.
			ASSERT_TRUE(folder.exists("docs/settings.lua"));
			const lang::Array<unsigned char> saveKey = GameKeys::readKeyFile(folder.file("docs/save.key").c_str());
			EXPECT_EQ(c.settings, gametest::decrypted(saveKey, folder.read("docs/settings.lua")));
			std::filesystem::remove(folder.file("docs/settings.lua"));
		}
	}
}

// Settings that cannot be saved at the quit are lost to the player: a line of its own
// says so, once, and the program fails. The file in their place stays as it was.
// The scripts' play time at the end fails like any script: the program says so and
// fails, and the settings are saved all the same.
TEST_F(ProgramTest, APlayTimeThatFailsAtTheEndFailsTheProgramAndTheSettingsAreSaved)
{
	writeOwnData("calculatePlaytime = function() _G.error('the play time is broken') end");
	const testsupport::ProgramOutcome r = run({"--data", dataPath(), "--frames", "10"});
	EXPECT_EQ(1, r.status) << r.err;
	EXPECT_NE(std::string::npos, r.err.find("Exception from game while calculating the play time: the play time is broken"))
		<< r.err;
	EXPECT_TRUE(folder.exists("docs/settings.lua"));
}

TEST_F(ProgramTest, SettingsThatCannotBeSavedAtTheQuitFailTheProgramWithTheirReason)
{
	writeOwnData();
	// A folder where the settings would be cannot be read, kept aside or saved over.
	std::filesystem::create_directories(folder.file("docs/settings.lua/kept"));
	const testsupport::ProgramOutcome r = run({"--data", dataPath(), "--frames", "10"});
	EXPECT_EQ(1, r.status) << r.err;
	const std::string line = "The settings could not be saved: Not saving settings.lua: the file there could "
		"neither be read nor kept aside, and saving would destroy it\n";
	const size_t said = r.err.find(line);
	EXPECT_NE(std::string::npos, said) << r.err;
	EXPECT_EQ(std::string::npos, r.err.find(line, said + 1)) << "said twice: " << r.err;
	EXPECT_EQ(std::string::npos, r.err.find("Exception from game")) << r.err;
	EXPECT_TRUE(folder.exists("docs/settings.lua/kept"));
}
