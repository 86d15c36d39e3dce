// The game's start-up and shut-down, observed from the scripts: what each script
// sees when it runs, and that the script host goes first at the end, while "res"
// still works for its last script call.
#include "support/GameFixture.h"

#include "GameApp.h"

#include <GameLua.h>

#include <lang/Exception.h>
#include <lua/LuaState.h>

#include <memory>

namespace
{

// What the scripts see is recorded in the host table "seen"; the order of the
// callbacks in "calls".
const char* const s_gameLogic = R"(
local G = _G
seen = {}
calls = {}
local function record(name) calls[#calls + 1] = name end
seen.paths = imagePath .. ' ' .. fontPath .. ' ' .. audioPath .. ' ' .. localizationPath .. ' ' .. levelPath .. ' ' .. scriptPath
seen.deviceModel = deviceModel
seen.lite = isLiteVersion
seen.beta = isBetaVersion
seen.tables = G.type(starTable) == 'table' and G.type(particleTable) == 'table' and G.type(leaderboards) == 'table'
seen.stars = starTable.first
seen.achievements = achievementList
seen.loadlist = loadListSeen
seen.persistent = G.type(settings) == 'table' and G.type(highscores) == 'table' and G.type(levelStarTable) == 'table'
seen.keysBeforeLogic = G.next(keyPressed) == nil
seen.deviceId = G.type(uniqueDeviceId) == 'string' and #uniqueDeviceId > 0
seen.screen = screenWidth .. 'x' .. screenHeight
function updateValues() record('updateValues') end
function createStartUpAssets()
  record('createStartUpAssets')
  local count, allFalse = 0, true
  for _, t in G.ipairs({keyPressed, keyReleased, keyHold}) do
    for name, value in G.pairs(t) do
      count = count + 1
      allFalse = allFalse and value == false
    end
  end
  seen.keyNames = count
  seen.keysFalse = allFalse and keyPressed.LBUTTON == false and keyHold.KEY_ALT == false and keyReleased.NONE == false
end
function gamePaused() record('gamePaused') end
function gameResumed() record('gameResumed') end
function calculatePlaytime()
  record('calculatePlaytime')
  settings.playtime = 42
  settings.locale = G.res.getLocale()
end
)";

// Fixture for starting a whole GameApp on written script files. A test writes its scripts first,
// then calls start() or startFailure(), and reads the results back through seen(), calls() or the
// saved documents.
class GameAppTest : public gametest::GameFolders
{
protected:
	frameworktest::FakeOSInterface os{dataPath().c_str()};
	gametest::PhoneContext context{320, 480};
	// Declared last so that it is destroyed first: the app is given pointers to os and context,
	// which must outlive it.
	std::unique_ptr<GameApp> app;

	// An empty gameLogic leaves scripts/gamelogic.lua unwritten, which is how a test gets a
	// start-up without game logic.
	void writeDataScripts(const std::string& gameLogic)
	{
		// Names set in this file and in leaderboards.lua turn up as fields of starTable and
		// leaderboards, while achievementList and loadListSeen are read as plain globals of the
		// host.
		writeData("scripts/starLimits.lua", "first = 100");
		writeData("scripts/particles.lua", "smoke = {}");
		writeData("scripts/iphonelite/leaderboards.lua", "main = 'board.main'");
		// The two achievements files differ only in their value, so seen.achievements tells which
		// folder was used.
		writeData("scripts/iphonelite/achievements.lua", "achievementList = 'lite'");
		writeData("scripts/iphone/achievements.lua", "achievementList = 'full'");
		writeData("scripts/loadlist.lua", "loadListSeen = true");
		if (!gameLogic.empty())
			writeData("scripts/gamelogic.lua", gameLogic);
	}

	// Without a context the 320 by 480 one is used.
	void start(gr::Context* ctx = nullptr)
	{
		framework::App::Configuration config;
		framework::configure(config, os);
		EXPECT_EQ(3, config.orientation);
		EXPECT_TRUE(config.fullscreen);
		// The new app is built before reset() destroys the old one, so a test that starts twice
		// has to call app.reset() in between, or two apps would exist at once.
		app.reset(new GameApp(ctx ? ctx : &context, &os, keys));
	}

	// Returns the message of the lang::Exception that ended start-up, or an empty string if the
	// game started. Exceptions of other types pass through and fail the test.
	std::string startFailure()
	{
		try
		{
			start();
		}
		catch (const lang::Exception& e)
		{
			return e.getMessage().format().c_str();
		}
		return "";
	}

	lua::LuaTable seen() { return app->getGameLua()->getTable("seen"); }

	// Joins the recorded names in order with a space after each one, so expected texts end in a
	// space too.
	std::string calls()
	{
		lua::LuaTable list = app->getGameLua()->getTable("calls");
		std::string text;
		// Lua lists count from 1; the first index that reads as an empty string ends the list.
		for (int i = 1; list.getString(i).length() > 0; ++i)
			text += std::string(list.getString(i).c_str()) + " ";
		return text;
	}
};

} // namespace

TEST_F(GameAppTest, StartUpRunsTheScriptsInOrderWithEverythingTheyExpect)
{
	writeDataScripts(s_gameLogic);
	start();
	lua::LuaTable s = seen();
	EXPECT_EQ(lang::String("images fonts audio localization levels scripts"), s.getString("paths"));
	EXPECT_EQ(lang::String("iphone"), s.getString("deviceModel"));
	EXPECT_TRUE(s.isBoolean("lite") && s.getBoolean("lite"));
	// The type is checked as well because a flag that was never set is nil, not false.
	EXPECT_TRUE(s.isBoolean("beta") && !s.getBoolean("beta"));
	EXPECT_TRUE(s.getBoolean("tables"));
	EXPECT_EQ(100.f, s.getNumber("stars"));
	EXPECT_EQ(lang::String("lite"), s.getString("achievements"));
	EXPECT_TRUE(s.getBoolean("loadlist"));
	EXPECT_TRUE(s.getBoolean("persistent"));
	// The key tables are still empty while gamelogic.lua itself runs; the names counted below are
	// there by the time createStartUpAssets is called.
	EXPECT_TRUE(s.getBoolean("keysBeforeLogic"));
	EXPECT_TRUE(s.getBoolean("deviceId"));
	// The context is 320 wide and 480 high, and the scripts see the sides swapped.
	EXPECT_EQ(lang::String("480x320"), s.getString("screen"));
	// The script counts the three key tables together: 89 names in each make 267.
	EXPECT_EQ(3.f * 89.f, s.getNumber("keyNames"));
	EXPECT_TRUE(s.getBoolean("keysFalse"));
	EXPECT_EQ("updateValues createStartUpAssets ", calls());

	GameLua* host = app->getGameLua();
	// The local game service exists on every Linux the game runs on.
	EXPECT_TRUE(host->isBoolean("gameCenterSupported") && host->getBoolean("gameCenterSupported"));
	EXPECT_EQ(lang::String("board.main"), host->getTable("leaderboards").getString("main"));

	app->activate(false);
	app->activate(true);
	EXPECT_EQ("updateValues createStartUpAssets gamePaused gameResumed ", calls());

	// The scripts made no audio output: there is nothing to start, and that is no failure.
	EXPECT_TRUE(app->activateAudio(true));
	// The active state follows the request even though there is no output to switch.
	EXPECT_TRUE(app->isAudioActive());
	EXPECT_TRUE(app->activateAudio(false));
	EXPECT_FALSE(app->isAudioActive());
}

TEST_F(GameAppTest, APhoneOf640By960PixelsIsAnIphone4)
{
	writeDataScripts(s_gameLogic);
	gametest::PhoneContext retina(640, 960);
	start(&retina);
	EXPECT_EQ(lang::String("iphone4"), seen().getString("deviceModel"));
	app.reset();

	// The same number of pixels with the sides exchanged gives the plain model, so the width and
	// the height each count, not the total.
	gametest::PhoneContext turned(960, 640);
	start(&turned);
	EXPECT_EQ(lang::String("iphone"), seen().getString("deviceModel"));
}

TEST_F(GameAppTest, ShutDownReleasesTheHostFirstAndSavesItsSettings)
{
	writeDataScripts(s_gameLogic);
	start();
	app.reset();
	const std::string settings = readDocument("settings.lua");
	EXPECT_NE(std::string::npos, settings.find("playtime = 42")) << settings;
	// The script takes this value from G.res inside calculatePlaytime, so finding it in the file
	// shows that the resources still answered during shut-down.
	EXPECT_NE(std::string::npos, settings.find("locale = \"en_EN\"")) << settings;
	EXPECT_EQ(nullptr, framework::App::get());
}

TEST_F(GameAppTest, AFailingPlaytimeScriptStillSavesTheSettings)
{
	// The appended function replaces the earlier calculatePlaytime and can use G because it joins
	// the same chunk. It sets volume before it fails, so there is a change to save.
	writeDataScripts(std::string(s_gameLogic) +
		"function calculatePlaytime() settings.volume = 0.5; G.error('no clock') end\n");
	start();
	EXPECT_NO_THROW(app.reset());
	// Comparing the whole file also shows that the replaced function, which would have set
	// playtime and locale, did not run.
	EXPECT_EQ("volume = 0.5\n", readDocument("settings.lua"));
}

TEST_F(GameAppTest, StartUpFailsWithTheReasonWhenTheGameLogicIsMissing)
{
	writeDataScripts("");
	const std::string message = startFailure();
	EXPECT_NE(std::string::npos, message.find("The game logic did not load")) << message;
	EXPECT_NE(std::string::npos, message.find("scripts/gamelogic.lua")) << message;
	// A start-up that throws must not leave the global app pointer set; the second attempt below
	// begins from the same empty state.
	EXPECT_EQ(nullptr, framework::App::get());

	// A logic that loads but fails in its start-up assets fails start-up with that error.
	writeDataScripts("function updateValues() end\nfunction createStartUpAssets() _G.error('no assets') end\n");
	EXPECT_NE(std::string::npos, startFailure().find("no assets"));
	EXPECT_EQ(nullptr, framework::App::get());
}

TEST_F(GameAppTest, DataOfAnotherContentKeyFailsStartUpWithOneLine)
{
	writeDataScripts(s_gameLogic);
	// The scripts are already on disk when the key changes, so the new key reaches only the app
	// built by start().
	keys.contentKey = gametest::makeKey(9);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	const std::string message = startFailure();
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	// Position 0 means that the message has to begin with this text; the checks below accept a
	// match anywhere.
	EXPECT_EQ(0u, message.find("The game's data does not decrypt with the content key: " + dataPath())) << message;
	EXPECT_NE(std::string::npos, message.find("scripts/gamelogic.lua")) << message;
	EXPECT_EQ(std::string::npos, message.find('\n')) << message;
	EXPECT_EQ("", out) << "no line for each file";
	EXPECT_EQ("", err) << "nothing about the play time";
	EXPECT_EQ(nullptr, framework::App::get());
}
