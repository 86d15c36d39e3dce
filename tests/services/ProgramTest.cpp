// The services in the game program end to end, on SDL's offscreen driver and OpenAL
// Soft's null output: an achievement unlocked in one run is there in the next, and a
// script callback that raises outside any frame ends the program with its report.
#include <game/support/GameFixture.h>
#include <support/ProgramRun.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

// Every callback the host makes at start-up, and the frame counter.
const char* const s_callbacks = R"(
function updateValues() end
function createStartUpAssets() end
function calculatePlaytime() end
function gamePaused() end
function gameResumed() end
function enableGameCenter() end
function disableGameCenter() end
function hideLoadingInitGameCenter() end
function showAchievementPopUp() settings.popUp = gameCenter.achievements.showPopUpID end
frames = 0
)";

class ServicesProgramTest : public gametest::GameFolders
{
protected:
	testsupport::ProgramOutcome run(const std::string& gameLogic)
	{
		std::string hex;
		for (int i = 0; i < keys.contentKey.size(); ++i)
		{
			char digits[3];
			std::snprintf(digits, sizeof(digits), "%02x", keys.contentKey[i]);
			hex += digits;
		}
		folder.write("data/content.key", hex + "\n");
		writeData("scripts/loadlist.lua", "loadList = {}");
		writeData("scripts/iphonelite/achievements.lua",
			"achievements = {firstBlock = {id = 'demo.firstBlock', title = 'Block Breaker'}}");
		writeData("scripts/iphonelite/leaderboards.lua", "level1 = 'demo.level1'");
		writeData("scripts/gamelogic.lua", std::string(s_callbacks) + gameLogic);
		return testsupport::runProgram({ZO_GAME_PROGRAM, "--data", dataPath(), "--docs", docs(), "--frames", "90"},
			{"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "DISPLAY", "WAYLAND_DISPLAY"},
			folder, 120);
	}

	std::string settings()
	{
		const lang::Array<unsigned char> saveKey = GameKeys::readKeyFile(folder.file("docs/save.key").c_str());
		return gametest::decrypted(saveKey, folder.read("docs/settings.lua"));
	}
};

TEST_F(ServicesProgramTest, UnlockedAchievementIsKeptAcrossTwoRuns)
{
	testsupport::ProgramOutcome first = run(R"(
function update()
	frames = frames + 1
	if frames == 30 then settings.signedIn = gameCenterEnabled == true; unlockAchievement('demo.firstBlock', '') end
end
)");
	ASSERT_EQ(0, first.status) << first.err;
	EXPECT_NE(std::string::npos, settings().find("popUp = \"demo.firstBlock\"")) << settings();
	EXPECT_NE(std::string::npos, settings().find("signedIn = true")) << settings();

	testsupport::ProgramOutcome second = run(R"(
function update()
	frames = frames + 1
	if frames == 30 then settings.kept = gameCenter.achievements['demo.firstBlock'].completed end
end
)");
	ASSERT_EQ(0, second.status) << second.err;
	EXPECT_NE(std::string::npos, settings().find("kept = true")) << settings();
}

TEST_F(ServicesProgramTest, CallbackThatRaisesOutsideAFrameIsReportedAndEndsTheProgram)
{
	// No "requestAdFailed": the ad layer's answer comes between frames and finds no function.
	testsupport::ProgramOutcome r = run(R"(
function update()
	frames = frames + 1
	if frames == 5 then requestAd() end
end
)");
	EXPECT_NE(0, r.status);
	EXPECT_NE(std::string::npos, r.err.find("Exception from game: ")) << r.err;
}

} // namespace
