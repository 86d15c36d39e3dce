// The demo's levels, played through the game application on the demo data the build
// makes: the menu key opens the level menu, a click on its second row starts the level
// of joints, and the back key saves the level as it stands in the documents folder.
// A level ends when its blocks are gone, and the next one starts, or as failed when its
// balls are spent.
#include "support/DebugCapture.h"
#include "support/DemoFixture.h"
#include "support/GameView.h"

#include <support/LoopbackHttpServer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using DemoLevelsTest = gametest::DemoFixture;
using gametest::turn;

TEST_F(DemoLevelsTest, TheMenuStartsTheLevelOfJointsAndTheBackKeyInItSavesIt)
{
	start();
	frames(5);
	EXPECT_EQ(nullptr, host()->getBody("swing")) << "the second level is not running yet";

	press(framework::App::KEY_F10);
	// The menu's rows lie under its title, 28 pixels each from y 124; the second is the level of joints.
	app->mouseMove(240, 166);
	press(framework::App::KEY_LBUTTON);
	ASSERT_NE(nullptr, host()->getBody("swing")) << "the click did not start the second level";
	EXPECT_EQ(2, jointsOf("swing")) << "the plank hangs on two rods";
	EXPECT_EQ(1, jointsOf("wheel"));
	EXPECT_EQ(1, jointsOf("lift"));
	EXPECT_EQ(1, jointsOf("column_top"));
	EXPECT_TRUE(isTrue("settings.level == 2"));

	// The wheel turns on its motor while the level runs.
	frames(30);
	EXPECT_GT(std::fabs(host()->getBody("wheel")->GetAngularVelocity()), 1.f);

	// The menu says that Escape saves the level, and so it does while the menu is open.
	press(framework::App::KEY_F10);
	press(framework::App::KEY_ESCAPE);
	const std::string saved = folder.read("docs/edited_level.lua");
	EXPECT_NE(std::string::npos, saved.find("world")) << saved;
	EXPECT_NE(std::string::npos, saved.find("wood_plank")) << saved;
	EXPECT_NE(std::string::npos, saved.find("rod_left")) << saved;
}

// A key held down is one press to the game too: the scripts act on the frame it went
// down, not on every frame it stays down.
TEST_F(DemoLevelsTest, EscapeOrF10HeldDownActsOnce)
{
	const auto goDown = [this](framework::App::KeyType key) {
		app->keyDown(key);
		app->setKeyDown(key, true);
		frames(1);
	};
	const auto letGo = [this](framework::App::KeyType key) {
		app->keyUp(key);
		app->setKeyDown(key, false);
		frames(1);
	};
	startOnLevel(1);
	frames(5);
	recordDrawnTexts();
	// F10 held opens the menu, which stays open.
	goDown(framework::App::KEY_F10);
	frames(20);
	letGo(framework::App::KEY_F10);
	EXPECT_NE(std::string::npos, nextFrameTexts().find("LEVEL_MENU")) << "the menu did not stay open";
	press(framework::App::KEY_F10);
	EXPECT_EQ(std::string::npos, nextFrameTexts().find("LEVEL_MENU")) << "the menu did not close";
	// Escape held saves the level at the frame it went down, and never again.
	goDown(framework::App::KEY_ESCAPE);
	ASSERT_TRUE(folder.exists("docs/edited_level.lua")) << "Escape saved nothing";
	std::filesystem::remove(folder.file("docs/edited_level.lua"));
	frames(20);
	letGo(framework::App::KEY_ESCAPE);
	EXPECT_FALSE(folder.exists("docs/edited_level.lua")) << "a held Escape saved again";
}

TEST_F(DemoLevelsTest, TheDemoGoesOnWithTheLevelPlayedLast)
{
	// The player's settings keep the level played last and that the intro was seen.
	writeDocument("settings.lua", "level = 2\nintroSeen = true\n");
	start();
	frames(2);
	EXPECT_EQ(nullptr, host()->getBody("swing")) << "no level runs before the tap";
	app->mouseMove(100, 200);
	press(framework::App::KEY_LBUTTON);
	ASSERT_NE(nullptr, host()->getBody("swing"));
	EXPECT_EQ(2, jointsOf("swing"));
	frames(5);
	app.reset();
	EXPECT_NE(std::string::npos, readDocument("settings.lua").find("level = 2")) << readDocument("settings.lua");
}

TEST_F(DemoLevelsTest, TheFirstLevelPlaysItselfToItsEndAndRecordsNothing)
{
	// recorded: what the demo's run left in the player's counts and reported to the game service.
	struct Case { const char* name; std::function<void()> meanwhile; const char* recorded; };
	const Case cases[] = {
		{"played by itself", [] {}, "settings.blocksBroken == nil and #reported == 0"},
		// The player takes over with a click away from the launcher while the game's first
		// ball flies and has broken blocks, then throws and breaks the whole level afresh:
		// the player's 8 blocks count, and the level's score, 0, is posted.
		{"taken over while its ball flies", [&] {
			ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.ball_1 ~= nil", 120));
			// The blocks break at a little damage: the game's ball breaks what it meets.
			run("function blocks(strength) local n = 0 for _, o in _G.pairs(objects.world) do "
				"if _G.type(o) == 'table' and o.strength then n = n + 1 o.strength = strength or o.strength end end "
				"return n end "
				"before = blocks(1)");
			ASSERT_NE(-1, framesUntil("blocks() < before", 80)) << "the game's ball broke nothing";
			app->mouseMove(300, 100);
			press(framework::App::KEY_LBUTTON);
			ASSERT_TRUE(isTrue("blocks() == 8")) << "the click did not start the level afresh";
			EXPECT_TRUE(isTrue("settings.blocksBroken == nil")) << "what the game's ball broke counted";
			throwAway();
			run("blocks(0)");
		},
		"settings.blocksBroken == 8 and #reported == 1 and reported[1] == 'score 0'"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		start();
		// What the demo reports to the game service passes through here on its way.
		run("reported = {} "
			"local post, unlock = postHighscore, unlockAchievement "
			"postHighscore = function(board, score, ...) reported[#reported + 1] = 'score ' .. score "
			"return post(board, score, ...) end "
			"unlockAchievement = function(...) reported[#reported + 1] = 'achievement' return unlock(...) end");
		c.meanwhile();
		// The demo starts the first level by itself after a second and throws at its
		// blocks; once they are gone and the score has shown, the next level starts.
		ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.swing ~= nil", 3600))
			<< "the first level was not cleared within two minutes of play";
		run("reportedText = _G.table.concat(reported, ', ')");
		EXPECT_TRUE(isTrue(c.recorded)) << host()->getString("reportedText").c_str();
		EXPECT_TRUE(isTrue("highscores.level1 == nil"));
		app.reset();
		EXPECT_FALSE(std::filesystem::exists(docs() + "highscores.lua"));
		std::filesystem::remove(docs() + "settings.lua");
	}
}

TEST_F(DemoLevelsTest, AClickWhileTheDemoPlaysStartsTheLevelAfreshAsThePlayers)
{
	// The moments of the demo's first level at which a newcomer clicks, away from the launcher.
	const char* const countBlocks = "function blocks(strength) local n = 0 for _, o in _G.pairs(objects.world) do "
		"if _G.type(o) == 'table' and o.strength then n = n + 1 o.strength = strength or o.strength end end return n end";
	const char* const ballFlies = "objects.world ~= nil and objects.world.ball_1 ~= nil";
	auto ballsInWorld = [&] {
		run("ballsText = '' for name in _G.pairs(objects.world) do "
			"if _G.string.sub(name, 1, 5) == 'ball_' then ballsText = ballsText .. name .. ' ' end end");
		return std::string(host()->getString("ballsText").c_str());
	};
	struct Case { const char* name; std::function<void()> until; };
	const Case cases[] = {
		{"just after it starts", [] {}},
		{"while it aims, before its first throw", [&] { frames(10); }},
		{"its ball in flight", [&] { ASSERT_NE(-1, framesUntil(ballFlies, 60)); frames(10); }},
		{"after its ball broke a block", [&] {
			ASSERT_NE(-1, framesUntil(ballFlies, 60));
			// The blocks break at a little damage: the game's ball breaks what it meets.
			run("blocks(1)");
			ASSERT_NE(-1, framesUntil("blocks() < 8", 80)) << "the game's ball broke nothing";
		}},
		{"near the level's end, one block left", [&] {
			ASSERT_NE(-1, framesUntil(ballFlies, 60));
			run("for name, o in _G.pairs(objects.world) do "
				"if _G.type(o) == 'table' and o.strength and name ~= 'light_box_1' then o.strength = 0 end end");
			frames(2);
			ASSERT_TRUE(isTrue("blocks() == 1"));
		}},
		{"as the score of the level it cleared shows", [&] {
			ASSERT_NE(-1, framesUntil(ballFlies, 60));
			run("blocks(0)");
			frames(10);
			ASSERT_EQ(nullptr, host()->getBody("light_box_1"));
		}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A newcomer: the documents folder holds no settings, and the level played first is level 1.
		std::filesystem::remove(docs() + "settings.lua");
		start();
		run(std::string(countBlocks) + " reported = {} intros = 0 "
			"local post, unlock, video = postHighscore, unlockAchievement, playVideo "
			"postHighscore = function(...) reported[#reported + 1] = 'score' return post(...) end "
			"unlockAchievement = function(...) reported[#reported + 1] = 'achievement' return unlock(...) end "
			"playVideo = function(...) intros = intros + 1 return video(...) end");
		recordDrawnTexts();
		// Left alone for a second, the game plays the level by itself.
		ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.light_box_1 ~= nil", 60));
		c.until();
		app->mouseMove(300, 100);
		press(framework::App::KEY_LBUTTON);

		// The level as its text lays it out, every block where it lies and no ball.
		run("laid = {} for name, entry in _G.pairs(loadedObjects.world) do laid[#laid + 1] = name end "
			"_G.table.sort(laid) laidText = _G.table.concat(laid, ' ') "
			"farthest = 0 for name, entry in _G.pairs(loadedObjects.world) do local o = objects.world[name] "
			"if o then farthest = _G.math.max(farthest, _G.math.abs(o.x - entry.x), _G.math.abs(o.y - entry.y)) "
			"else farthest = 1000 end end");
		std::vector<std::string> laid;
		std::istringstream words(host()->getString("laidText").c_str());
		for (std::string name; words >> name;)
			laid.push_back(name);
		laid.push_back("ground");
		std::sort(laid.begin(), laid.end());
		EXPECT_EQ(laid, levelObjects());
		EXPECT_TRUE(isTrue("farthest < 0.05")) << "a block is not where the level lays it";
		EXPECT_TRUE(isTrue("blocks() == 8"));
		EXPECT_EQ("", ballsInWorld()) << "a ball of the game's is in the player's level";
		// The score is 0 and every ball of the level is the player's; the newcomer saw the intro.
		std::smatch shown;
		const std::string screen = nextFrameTexts();
		EXPECT_TRUE(std::regex_search(screen, shown, std::regex("(^| )SCORE 0( |$)"))) << screen;
		run("given = _G.tostring(loadedObjects.counts.balls)");
		const std::string given = host()->getString("given").c_str();
		EXPECT_TRUE(std::regex_search(screen, shown, std::regex("(^| )BALLS_LEFT " + given + "( |$)"))) << screen;
		EXPECT_TRUE(isTrue("intros == 1 and settings.introSeen == true"));
		// The demo's play left nothing in the player's counts nor with the game service.
		EXPECT_TRUE(isTrue("settings.blocksBroken == nil and #reported == 0 and highscores.level1 == nil"));
		// The level is the player's: the game throws no more.
		frames(100);
		EXPECT_TRUE(isTrue("blocks() == 8"));
		EXPECT_EQ("", ballsInWorld()) << "the game threw in the player's level";
		app.reset();
	}
}

// Space and Enter (the keypad's Enter arrives as Return) tap where the mouse points, as
// its left button does, even before the mouse has moved over the window; a move of the
// mouse or a turn of its wheel while the demo plays takes nothing over.
TEST_F(DemoLevelsTest, SpaceAndEnterTapAsAClickDoesAndAMoveOrTheWheelLeavesTheDemoPlaying)
{
	using Key = framework::App::KeyType;
	const char* const counts = "function blocks() local n = 0 for _, o in _G.pairs(objects.world) do "
		"if _G.type(o) == 'table' and o.strength then n = n + 1 end end return n end "
		"function balls() local n = 0 for name in _G.pairs(objects.world) do "
		"if _G.string.sub(name, 1, 5) == 'ball_' then n = n + 1 end end return n end";
	// key: the key pressed, or none where the mouse does something else.
	struct Case { const char* name; bool atTitle; Key key; std::function<void()> meanwhile; };
	const Case cases[] = {
		{"Space at the title", true, framework::App::KEY_SPACE, nullptr},
		{"Return at the title", true, framework::App::KEY_RETURN, nullptr},
		{"Space while the demo's ball flies", false, framework::App::KEY_SPACE, nullptr},
		{"Return while the demo's ball flies", false, framework::App::KEY_RETURN, nullptr},
		{"the mouse moved while the demo's ball flies", false, framework::App::KEY_NONE,
			[&] { app->mouseMove(300, 100); }},
		{"the wheel turned while the demo's ball flies", false, framework::App::KEY_NONE, [&] { app->mouseWheel(1); }},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		// A newcomer, whose mouse has not moved over the window.
		std::filesystem::remove(docs() + "settings.lua");
		start();
		run(std::string(counts) + " intros = 0 local video = playVideo "
			"playVideo = function(...) intros = intros + 1 return video(...) end");
		if (c.atTitle)
		{
			frames(2);
			ASSERT_EQ(nullptr, host()->getBody("light_box_1")) << "a level runs before the press";
		}
		else
		{
			ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.ball_1 ~= nil", 90))
				<< "the demo did not throw by itself";
			frames(10);
		}
		if (c.key == framework::App::KEY_NONE)
		{
			c.meanwhile();
			frames(1);
			// The demo plays on: its next ball comes after the first one's flight.
			EXPECT_NE(-1, framesUntil("objects.world.ball_2 ~= nil", 150)) << "the demo stopped throwing";
			EXPECT_TRUE(isTrue("intros == 0 and settings.introSeen == nil"));
			app.reset();
			continue;
		}
		press(c.key);
		ASSERT_NE(nullptr, host()->getBody("light_box_1")) << "the press started no level";
		EXPECT_TRUE(isTrue("blocks() == 8 and balls() == 0")) << "the level is not afresh";
		EXPECT_TRUE(isTrue("intros == 1 and settings.introSeen == true"));
		// Pressed again in the player's level, where the mouse still points nowhere, it aims
		// at nothing; and the game throws no ball of its own.
		press(c.key);
		frames(100);
		EXPECT_TRUE(isTrue("blocks() == 8 and balls() == 0")) << "a ball was thrown";
		// Nor does it pick a row of the level menu: the menu stays open over the level.
		press(framework::App::KEY_F10);
		press(c.key);
		recordDrawnTexts();
		EXPECT_NE(std::string::npos, nextFrameTexts().find("LEVEL_MENU")) << "the menu closed";
		EXPECT_TRUE(isTrue("settings.level == 1"));
		press(framework::App::KEY_F10);
		// Held down over the ball in the launcher, it aims as the button does, and throws as it comes up.
		app->mouseMove(80, 206);
		app->keyDown(c.key);
		app->setKeyDown(c.key, true);
		frames(1);
		app->mouseMove(130, 236);
		frames(1);
		app->keyUp(c.key);
		app->setKeyDown(c.key, false);
		frames(1);
		EXPECT_TRUE(isTrue("balls() == 1")) << "the key threw no ball";
		// It picks the level menu's row under the mouse: the second, the level of joints.
		press(framework::App::KEY_F10);
		app->mouseMove(240, 166);
		press(c.key);
		EXPECT_NE(nullptr, host()->getBody("swing")) << "the key picked no row of the menu";
		app.reset();
	}
}

TEST_F(DemoLevelsTest, ALevelWhoseBallsAreSpentEndsAsFailedAndIsPlayedAgain)
{
	namespace fs = std::filesystem;
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	std::ifstream in(fs::path(ZO_GAME_DATA) / "data_iphone/levels/level1.lua", std::ios::binary);
	const std::string level1 = gametest::decrypted(contentKey, std::string(std::istreambuf_iterator<char>(in), {}));
	ASSERT_NE(std::string::npos, level1.find("counts = { balls = ")) << level1;

	// The first level of a copy of the demo's data, its count of balls changed at its end.
	struct Case { const char* name; const char* counts; bool fails; };
	const Case cases[] = {
		{"two balls", "counts = { balls = 2 }", true},
		{"no count", "counts = nil", false},
		{"a count of none", "counts = { balls = 0 }", false},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const fs::path data = copyOfDemoData("data" + std::to_string(++n));
		folder.write(fs::relative(data / "data_iphone/levels/level1.lua", folder.path()).string(),
			gametest::encrypted(contentKey, level1 + "\n" + c.counts + "\n"));
		gametest::DebugCapture debug;
		startOnLevel(1, data.string());
		throwAway();
		throwAway();
		// What still moves has had its time: the level fails within four seconds of the
		// last ball's flight.
		frames(130);
		EXPECT_EQ(c.fails, debug.text().find("The level level1 failed: its balls are spent") != std::string::npos);
		ASSERT_NE(nullptr, host()->getBody("light_plank_1"));
		if (c.fails)
		{
			// A tap plays the level again, afresh, with its balls.
			app->mouseMove(240, 160);
			press(framework::App::KEY_LBUTTON);
			EXPECT_EQ(nullptr, host()->getBody("ball_2")) << "the level was not built again";
			EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
			throwAway();
		}
		throwAway();
		EXPECT_NE(nullptr, host()->getBody(c.fails ? "ball_4" : "ball_3"));
		app.reset();
	}
}

// Out of balls, a level waits for what still moves: the last ball's flight is over 2.5
// seconds after its throw, and from then the level fails as soon as the world is still,
// 6.5 seconds after the throw at the latest, or at once where the level does not wait
// for what moves. Counted in the game's frames from the throw, each a thirtieth of a
// second of its clock (the fixture's step): a count, whatever the machine's speed.
TEST_F(DemoLevelsTest, ALevelOutOfBallsFailsWhenTheWorldIsStillAtMostSixAndAHalfSecondsAfterTheThrow)
{
	namespace fs = std::filesystem;
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	struct Case
	{
		const char* name;
		int level;
		/** What the level's text gets at its end, after its one ball. */
		const char* added;
		/** The ball's pull back from the launcher, in pixels. */
		int pullX, pullY;
		/** The frames from the throw to the failure, or 0 where the world decides. */
		int frames;
	};
	// 2.5 and 6.5 seconds of the game's clock; the sums of its steps may round to a frame either way.
	const int flightOver = 75;
	const int latest = 195;
	const Case cases[] = {
		{"the level of joints, which does not wait", 2, "", 50, 30, flightOver},
		// Its wheel turns on its motor for ever: the world is never still.
		{"the level of joints, waiting", 2, "doNotWaitForMovingObjects = false", 50, 30, latest},
		// The ball rolls on along the ground, turning, past the time the level waits.
		{"the block house, its ball thrown away", 1, "", 50, 30, latest},
		// The ball strikes the house and all comes to rest in between.
		{"the block house, its ball thrown at it", 1, "", -60, 0, 0},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string name = "level" + std::to_string(c.level) + ".lua";
		std::ifstream in(fs::path(ZO_GAME_DATA) / "data_iphone/levels" / name, std::ios::binary);
		const std::string text = gametest::decrypted(contentKey, std::string(std::istreambuf_iterator<char>(in), {}));
		const fs::path data = copyOfDemoData("balls" + std::to_string(++n));
		folder.write(fs::relative(data / "data_iphone/levels" / name, folder.path()).string(),
			gametest::encrypted(contentKey, text + "\ncounts = { balls = 1 }\n" + c.added + "\n"));
		startOnLevel(c.level, data.string());
		run("failed = false local fail = failLevel "
			"failLevel = function(...) failed = true stillThen = hasMovingObjects == false return fail(...) end");
		// drag() throws in its last frame: the frames from then are counted.
		drag(c.pullX, c.pullY);
		const int framesToFail = framesUntil("failed", 300);
		ASSERT_NE(-1, framesToFail) << "the level did not fail";
		if (c.frames > 0)
		{
			EXPECT_NEAR(c.frames, framesToFail, 1);
		}
		else
		{
			EXPECT_GE(framesToFail, flightOver - 1) << "it failed before the ball's flight was over";
			EXPECT_LT(framesToFail, latest - 1) << "the world was never still";
			EXPECT_TRUE(isTrue("stillThen")) << "it failed at frame " << framesToFail << ", while something moved";
		}
		app.reset();
	}
}

// The player's score at the end of a shipped level goes to the level's leaderboard; the
// saved level and the level of the day have none and post nothing. Each keeps its best.
TEST_F(DemoLevelsTest, OnlyTheShippedLevelsPostTheirScoresToALeaderboard)
{
	struct Case
	{
		const char* name;
		std::function<void()> play;
		/** What reached the game service: each board and score. */
		const char* posted;
		/** The line of highscores.lua that keeps the best. */
		const char* best;
	};
	const Case cases[] = {
		{"the block house", [&] { startOnLevel(1); }, "demo.lite.leaderboard.level1 20", "level1 = 20"},
		{"the level of joints", [&] { startOnLevel(2); }, "demo.lite.leaderboard.level2 20", "level2 = 20"},
		{"the saved level", [&] { startOnLevel(1); frames(10); press(framework::App::KEY_ESCAPE); chooseFromMenu(3); },
			"", "edited_level = 20"},
		{"the level of the day",
			[&] { startLevelOfTheDay("world = { box = { definition = 'wood_box', x = 16, y = -1.15 } }\n"); }, "",
			"daily_\\d{4}_\\d{2}_\\d{2} = 20"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::filesystem::remove(docs() + "highscores.lua");
		c.play();
		run("posted = {} local post = postHighscore "
			"postHighscore = function(board, score, ...) posted[#posted + 1] = board .. ' ' .. score "
			"return post(board, score, ...) end");
		throwAway();
		// Every block breaks at the next touch; the score is the player's.
		run("scoreTable.blocks.score = 20 for _, o in _G.pairs(objects.world) do "
			"if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
		frames(2);
		recordDrawnTexts();
		ASSERT_NE(std::string::npos, nextFrameTexts().find("LEVEL_CLEARED")) << "the level was not cleared";
		run("postedText = _G.table.concat(posted, ', ')");
		EXPECT_EQ(c.posted, std::string(host()->getString("postedText").c_str()));
		const std::string bests = readDocument("highscores.lua");
		std::istringstream lines(bests);
		int kept = 0;
		for (std::string line; std::getline(lines, line);)
			kept += std::regex_match(line, std::regex(c.best));
		EXPECT_EQ(1, kept) << "no line " << c.best << " in highscores.lua:\n" << bests;
		app.reset();
		removeSavedCopies();
	}
}

TEST_F(DemoLevelsTest, NothingScoresBeforeTheFirstThrow)
{
	startOnLevel(2);
	run("reported = {} local post = postHighscore "
		"postHighscore = function(board, score, flag) reported[#reported + 1] = score return post(board, score, flag) end");
	recordDrawnTexts();
	// The light box on the lift is thrown up before the first throw and breaks where it falls.
	run("applyImpulse('cargo', 0, -60, 23.5, -4.5)");
	frames(150);
	ASSERT_TRUE(isTrue("scoreTable.blocks.score > 0")) << "nothing broke before the first throw";
	// Nor does the score beside "SCORE" count it meanwhile.
	std::smatch shown;
	const std::string screen = nextFrameTexts();
	ASSERT_TRUE(std::regex_search(screen, shown, std::regex("(^| )SCORE (\\S+)"))) << screen;
	EXPECT_EQ("0", shown[2].str()) << "the score shown counted what broke before the first throw";
	throwAway();
	run("for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
	frames(2);
	ASSERT_TRUE(isTrue("#reported == 1"));
	EXPECT_TRUE(isTrue("reported[1] == 0")) << "the level scored before its first throw";
}

TEST_F(DemoLevelsTest, EveryShippedLevelStandsUntilItIsThrownAt)
{
	struct Case { const char* name; std::function<void()> start; };
	const Case cases[] = {
		{"level 1", [&] { startOnLevel(1); }},
		{"level 2", [&] { startOnLevel(2); }},
		// Saved with Escape while the lift rises and the wheel turns, and played again from the menu.
		{"level 2 saved and played again", [&] {
			startOnLevel(2);
			frames(100);
			press(framework::App::KEY_ESCAPE);
			chooseFromMenu(3);
		}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.start();
		run("atStart = {} lowest = {} for name, o in _G.pairs(objects.world) do "
			"if _G.type(o) == 'table' and _G.type(o.strength) == 'number' then "
			"atStart[name] = o.strength lowest[name] = o.strength end end");
		ASSERT_TRUE(isTrue("_G.next(atStart) ~= nil"));
		// A minute without input, a look every second: each block's lowest strength, or when it broke.
		for (int second = 1; second <= 60; ++second)
		{
			frames(30);
			run("for name in _G.pairs(atStart) do local o = objects.world[name] "
				"if _G.type(lowest[name]) == 'number' then "
				"lowest[name] = o and o.strength or 'broken within ' .. " + std::to_string(second) + " .. ' s' end end");
		}
		run("names = {} for name in _G.pairs(atStart) do names[#names + 1] = name end _G.table.sort(names) "
			"local lines = {} for _, name in _G.ipairs(names) do "
			"lines[#lines + 1] = name .. ' ' .. atStart[name] .. ' -> ' .. _G.tostring(lowest[name]) end "
			"report = _G.table.concat(lines, '; ')");
		const std::string report = host()->getString("report").c_str();
		EXPECT_TRUE(isTrue("(function() for name, s in _G.pairs(atStart) do "
						   "if lowest[name] ~= s then return false end end return true end)()")) << report;
		EXPECT_TRUE(isTrue("scoreTable.blocks.score == 0")) << report;
		app.reset();
	}
}

TEST_F(DemoLevelsTest, ABlockFallenBelowTheGroundsEdgeIsCountedBroken)
{
	startOnLevel(1);
	// What breaks counts for the player once the player has thrown.
	throwAway();
	run("for name, o in _G.pairs(objects.world) do "
		"if _G.type(o) == 'table' and o.strength and name ~= 'light_box_1' then o.strength = 0 end end");
	frames(1);
	ASSERT_TRUE(isTrue("settings.blocksBroken == 7"));
	ASSERT_NE(nullptr, host()->getBody("light_box_1"));

	// Where it lies is published after the frame's steps; the next step finds it there.
	run("setPosition('light_box_1', 30, 25)");
	frames(2);
	EXPECT_TRUE(isTrue("objects.world.light_box_1 == nil"));
	EXPECT_EQ(nullptr, host()->getBody("light_box_1"));
	EXPECT_TRUE(isTrue("settings.blocksBroken == 8"));
	// It was the last block: the level is cleared, and the next one follows its score.
	frames(100);
	EXPECT_NE(nullptr, host()->getBody("swing"));
}

TEST_F(DemoLevelsTest, ANewcomersFirstClickPlaysTheIntroAndALevelThePlayerPlays)
{
	// Without the movie the intro ends at once, as one the player skips does.
	struct Case { const char* name; bool movie; };
	const Case cases[] = {{"with the movie", true}, {"without the movie", false}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::filesystem::path data = copyOfDemoData(c.movie ? "movie" : "still");
		if (!c.movie)
			std::filesystem::remove(data / "data_iphone/video/intro.avi");
		// A newcomer: the documents folder holds no settings.
		std::filesystem::remove(docs() + "settings.lua");
		start(data.string());
		frames(20);
		app->mouseMove(100, 200);
		press(framework::App::KEY_LBUTTON);
		EXPECT_TRUE(isTrue("settings.introSeen == true"));
		ASSERT_NE(nullptr, host()->getBody("light_plank_1")) << "the click did not start the level";
		// The ball waits for the player, however long: the game does not throw.
		frames(150);
		EXPECT_EQ(nullptr, host()->getBody("ball_1")) << "the game threw by itself";
		throwAway();
		EXPECT_NE(nullptr, host()->getBody("ball_1")) << "the player's throw did not come";
		app.reset();
	}
}

TEST_F(DemoLevelsTest, TheGamePlaysByItselfOnlyWhenLeftAloneForASecond)
{
	// What the player does on the title screen, at each of its first 90 frames (3 s).
	struct Case { const char* name; std::function<void(int)> meanwhile; bool alone; };
	const Case cases[] = {
		{"left alone", [](int) {}, true},
		{"the mouse moving now and then", [&](int frame) { if (frame % 15 == 0) app->mouseMove(100 + frame, 200); },
			false},
		{"the wheel turning now and then", [&](int frame) { if (frame % 15 == 0) app->mouseWheel(frame % 30 ? 1 : -1); },
			false},
		{"a key held now and then", [&](int frame) {
			if (frame % 15 == 0)
			{
				app->keyDown(framework::App::KEY_VOLUME_DOWN);
				app->setKeyDown(framework::App::KEY_VOLUME_DOWN, true);
			}
			else if (frame % 15 == 5)
			{
				app->keyUp(framework::App::KEY_VOLUME_DOWN);
				app->setKeyDown(framework::App::KEY_VOLUME_DOWN, false);
			}
		}, false},
		// Pressed once and held throughout: the game sees it held, not pressed again.
		{"a key held down throughout", [&](int frame) {
			if (frame == 0)
			{
				app->keyDown(framework::App::KEY_VOLUME_DOWN);
				app->setKeyDown(framework::App::KEY_VOLUME_DOWN, true);
			}
		}, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
		start();
		// A second is 30 frames.
		int started = -1;
		for (int frame = 0; frame < 90 && started < 0; ++frame)
		{
			c.meanwhile(frame);
			frames(1);
			if (host()->getBody("light_plank_1"))
				started = frame;
		}
		if (c.alone)
		{
			EXPECT_TRUE(started >= 28 && started <= 34) << "started at frame " << started;
			// The game throws by itself.
			EXPECT_NE(-1, framesUntil("objects.world.ball_1 ~= nil", 60));
		}
		else
		{
			EXPECT_EQ(-1, started) << "the game played by itself while the player was at it";
		}
		app.reset();
	}
}

TEST_F(DemoLevelsTest, AClearedLevelGoesOnToTheNextAndTheLastBackToTheFirst)
{
	struct Case { int level; const char* firstBlock; const char* nextBlock; };
	const Case cases[] = {{1, "light_plank_1", "swing"}, {2, "swing", "light_plank_1"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE("level " + std::to_string(c.level));
		startOnLevel(c.level);
		ASSERT_NE(nullptr, host()->getBody(c.firstBlock));
		run("for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
		frames(2);
		EXPECT_EQ(nullptr, host()->getBody(c.firstBlock)) << "the blocks broke";
		EXPECT_EQ(nullptr, host()->getBody(c.nextBlock)) << "the score shows first";
		// The score and the best show for three seconds, 90 frames, then the next level starts.
		recordDrawnTexts();
		int shown = 0;
		for (int frame = 0; frame < 100 && !host()->getBody(c.nextBlock); ++frame)
			shown += nextFrameTexts().find("LEVEL_CLEARED") != std::string::npos;
		EXPECT_NE(nullptr, host()->getBody(c.nextBlock));
		EXPECT_GE(shown, 88);
		EXPECT_LE(shown, 91);
		app.reset();
	}
}

// The ball waits in the launcher's fork, world point (5, -4.1), and the launcher stands
// on the ground at every scale the wheel gives: the view's left edge at x 0, the
// ground's top on row 272, a unit 20 pixels times the scale. Read from the pixels drawn.
TEST_F(DemoLevelsTest, TheBallWaitsInTheForkAndTheLauncherStandsOnTheGroundAtEveryZoom)
{
	// One block, out of the way of the launcher at every scale.
	startLevelOfTheDay("world = { box = { definition = 'stone_box', x = 40, y = -1.15 } }\n");
	struct Case { const char* name; int wheel; float scale; };
	const Case cases[] = {{"as the level starts", 0, 0.8f}, {"zoomed out", -1, 0.5f}, {"zoomed in", 1, 1.6f}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		for (int i = 0; i < 40 && c.wheel != 0; ++i)
		{
			app->mouseWheel(c.wheel);
			frames(1);
		}
		ASSERT_TRUE(isTrue("_G.math.abs(zoomLevel - " + std::to_string(c.scale) + ") < 1e-6"));
		frames(1);
		const gametest::FramePixels pixels(context, 480, 320);
		const auto red = [](const gametest::Rgb& p) { return p[0] > 120 && p[0] - p[1] > 60 && p[2] < 100; };
		const auto wood = [](const gametest::Rgb& p) {
			return p[0] > 120 && p[1] > 70 && p[1] < 150 && p[2] < 90 && p[0] - p[1] > 30 && p[0] - p[1] < 70;
		};
		// The ball's red, left of the block.
		int left = 480, right = -1, top = 320, bottom = -1;
		for (int y = 60; y < 272; ++y)
		{
			for (int x = 0; x < 240; ++x)
			{
				if (red(pixels.at(x, y)))
				{
					left = std::min(left, x);
					right = std::max(right, x);
					top = std::min(top, y);
					bottom = std::max(bottom, y);
				}
			}
		}
		ASSERT_GE(right, 0) << "no ball drawn";
		const float forkX = 100.f * c.scale;
		EXPECT_NEAR(forkX, (left + right + 1) / 2.f, 1.f);
		EXPECT_NEAR(272.f - 82.f * c.scale, (top + bottom + 1) / 2.f, 1.5f);
		EXPECT_NEAR(30.f * c.scale, right + 1 - left, 1.f) << "the ball is 1.5 units across";
		// The launcher's post, below the ball: under the fork, and down to the ground's top.
		int postLeft = 480, postRight = -1, postBottom = -1;
		for (int y = bottom + 3; y < 272; ++y)
		{
			for (int x = 0; x < 240; ++x)
			{
				if (wood(pixels.at(x, y)))
				{
					postLeft = std::min(postLeft, x);
					postRight = std::max(postRight, x);
					postBottom = std::max(postBottom, y);
				}
			}
		}
		ASSERT_GE(postRight, 0) << "no launcher drawn";
		EXPECT_NEAR(forkX, (postLeft + postRight + 1) / 2.f, 1.f);
		EXPECT_GE(postBottom, 269) << "the launcher stands above the ground";
	}
	app.reset();
	removeSavedCopies();
}

// A ball thrown at full pull, at the angle that carries it farthest, comes down at x 39
// and rolls on along the ground: a light box beyond, at x 50, still breaks.
TEST_F(DemoLevelsTest, ABallThrownAtFullPullComesDownAtX39AndRollsOn)
{
	startLevelOfTheDay("world = { far = { definition = 'light_box', x = 50, y = -1.15 }, "
		"behind = { definition = 'stone_box', x = -20, y = -1.15 } }\n");
	// Pulled 100 pixels down and to the left at 44 degrees: the pull stops at its longest.
	drag(-71, 69);
	b2Body* ball = host()->getBody("ball_1");
	ASSERT_NE(nullptr, ball);
	// Its speed along x, which gravity leaves alone, at 27 units a second along the pull
	// (from the fork's point, a fraction of a pixel from where the drag began).
	EXPECT_NEAR(27.f * std::cos(std::atan2(69.f, 71.f)), ball->GetLinearVelocity().x, 0.1f);
	float down = 0.f;
	for (int i = 0; i < 150 && down == 0.f; ++i)
	{
		frames(1);
		for (b2ContactEdge* edge = ball->GetContactList(); edge; edge = edge->next)
		{
			if (edge->contact->IsTouching())
				down = ball->GetPosition().x;
		}
	}
	EXPECT_NEAR(39.f, down, 0.5f);
	EXPECT_NE(-1, framesUntil("objects.world.far == nil", 90)) << "the rolling ball did not reach the box";
	app.reset();
	removeSavedCopies();
}

TEST_F(DemoLevelsTest, TheLevelSavedWithEscapeComesBackAsItStood)
{
	struct Level { int index; int throws; const char* tilt; int frames; };
	const Level levels[] = {
		// Three balls thrown, the first gone from the world; then the house leans: a
		// pillar lies on the ground, the top box is still falling.
		{1, 3, "setRotation('wood_pillar_1', 1.5707963) setPosition('wood_pillar_1', 12, -0.25) "
			"setRotation('stone_box_2', 0.4) applyImpulse('stone_box_2', 30, 0, 19, -5.4) "
			"applyImpulse('light_plank_1', 0, -8, 25.4, -2.25)", 8},
		// The wheel has turned and the lift is on its way up.
		{2, 0, "", 45},
	};
	for (const Level& level : levels)
	{
		SCOPED_TRACE("level " + std::to_string(level.index));
		startOnLevel(level.index);
		for (int i = 0; i < level.throws; ++i)
			throwAway();
		run(level.tilt);
		frames(level.frames);
		press(framework::App::KEY_ESCAPE);
		const std::map<std::string, Pose> saved = poses();
		const std::string text = folder.read("docs/edited_level.lua");
		ASSERT_NE(std::string::npos, text.find("ground")) << text;
		EXPECT_EQ(std::string::npos, text.find("ball_")) << "thrown balls are no part of the level: " << text;
		if (level.index == 1)
		{
			ASSERT_TRUE(saved.count("wood_pillar_1") && saved.count("stone_box_2"));
			EXPECT_GT(std::fabs(turn(saved.at("wood_pillar_1").angle, 0)), 1.5f);
			EXPECT_GT(std::fabs(turn(saved.at("stone_box_2").angle, 0)), 0.05f) << "the top box did not tilt";
		}

		// The menu plays it again in this run and the next; its text, encrypted under
		// the content key, is a level of the game's own. Each way it is built whole,
		// every body where it was and turned as it was.
		copyOfDemoData("edited");
		folder.write("edited/data_iphone/levels/level2.lua",
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), text));
		struct Case { const char* name; std::function<void()> play; int level; };
		const Case cases[] = {
			{"in the same run", [&] { chooseFromMenu(3); }, 3},
			{"in the next run", [&] { app.reset(); start(); frames(2); chooseFromMenu(3); }, 3},
			{"from its text", [&] { app.reset(); startOnLevel(2, folder.file("edited")); }, 2},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			gametest::DebugCapture debug;
			c.play();
			const std::string printed = debug.text();
			EXPECT_EQ(std::string::npos, printed.find("Unknown block definition")) << printed;
			EXPECT_TRUE(isTrue("objects.world.ground.definition == 'ground' and objects.world.ground.y == 1"));
			EXPECT_TRUE(isTrue("settings.level == " + std::to_string(c.level)));
			const std::map<std::string, Pose> built = poses();
			EXPECT_EQ(saved.size(), built.size());
			for (const auto& [name, pose] : saved)
			{
				SCOPED_TRACE(name);
				ASSERT_TRUE(built.count(name));
				EXPECT_NEAR(pose.x, built.at(name).x, 1e-3f);
				EXPECT_NEAR(pose.y, built.at(name).y, 1e-3f);
				EXPECT_NEAR(0.f, turn(pose.angle, built.at(name).angle), 1e-3f);
			}
			if (level.index == 2)
			{
				// The wheel turns about its axle again, and the lift keeps to its shaft.
				frames(60);
				const b2Vec2 wheel = host()->getBody("wheel")->GetPosition();
				EXPECT_NEAR(0.f, (wheel - b2Vec2(19, -3)).Length(), 0.05f);
				const b2Vec2 lift = host()->getBody("lift")->GetPosition();
				EXPECT_NEAR(23.5f, lift.x, 0.05f);
				EXPECT_TRUE(lift.y > -7.3f && lift.y < -3.2f) << lift.y;
			}
		}
		app.reset();
		std::filesystem::remove_all(folder.file("edited"));
	}
}

// An author's owner and startNumber: an object that holds them keeps them in the level
// Escape saves, and the level played again brings them back, the saved text served as
// a level of the day too. An object that holds none gets none.
TEST_F(DemoLevelsTest, AnObjectsOwnerAndStartNumberComeBackInTheSavedLevel)
{
	const std::string level = "world = {\n"
		"  keep = { definition = 'wood_box', x = 20, y = -1.15, owner = 3, startNumber = 7 },\n"
		"  plain = { definition = 'light_box', x = 24, y = -1.15 } }\n";
	const std::string kept = "objects.world.keep.owner == 3 and objects.world.keep.startNumber == 7 "
		"and objects.world.plain.owner == nil and objects.world.plain.startNumber == nil";
	startLevelOfTheDay(level);
	ASSERT_NE(nullptr, host()->getBody("keep")) << "the level of the day was not built";
	EXPECT_TRUE(isTrue(kept)) << "as built";
	press(framework::App::KEY_ESCAPE);
	const std::string text = folder.read("docs/edited_level.lua");
	std::smatch entry;
	ASSERT_TRUE(std::regex_search(text, entry, std::regex("keep = \\{[^}]*\\}"))) << text;
	EXPECT_NE(std::string::npos, entry.str().find("owner = 3")) << entry.str();
	EXPECT_NE(std::string::npos, entry.str().find("startNumber = 7")) << entry.str();
	ASSERT_TRUE(std::regex_search(text, entry, std::regex("plain = \\{[^}]*\\}"))) << text;
	EXPECT_EQ(std::string::npos, entry.str().find("owner")) << entry.str();

	struct Case { const char* name; std::function<void()> play; int level; };
	const Case cases[] = {
		{"in the same run", [&] { chooseFromMenu(3); }, 3},
		{"in the next run", [&] { app.reset(); start(); frames(2); chooseFromMenu(3); }, 3},
		{"its text served as the level of the day", [&] { app.reset(); removeSavedCopies(); startLevelOfTheDay(text); },
			4},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.play();
		EXPECT_TRUE(isTrue("settings.level == " + std::to_string(c.level)));
		ASSERT_NE(nullptr, host()->getBody("keep"));
		EXPECT_TRUE(isTrue(kept));
	}
	app.reset();
	removeSavedCopies();
}

TEST_F(DemoLevelsTest, SavingALevelNeverCostsTheSettings)
{
	// Levels of the day of a box and many theme sprites, which the level keeps whole.
	const size_t bound = 4 * 1024 * 1024;
	struct Case { const char* name; int sprites; size_t idLength; };
	const Case cases[] = {
		// Saved, its text (3.7 MB) is within the bound, and the settings with it are not.
		{"a level whose saved text the settings cannot hold", 22000, 1},
		// Sprites with long names, so that few fill the text.
		{"a level at the bound of its text, 4 MB", -1, 400},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string level = "theme = 'meadow'\njoints = {}\n"
			"world = { box = { name = 'box', definition = 'wood_box', x = 16, y = -1, angle = 0 } }\n"
			"themeSprites = {\n";
		const std::string id(c.idLength, 's');
		for (int i = 0; i != c.sprites && level.size() < bound - 1000; ++i)
			level += "{ id = '" + id + std::to_string(i) + "', sprite = 'cloud', x = " + std::to_string(i % 1000)
				+ ", y = -200, scaleX = 1, scaleY = 1, angle = 0, layer = 1 },\n";
		level += "}\n";
		ASSERT_LE(level.size(), bound);

		gametest::DebugCapture debug;
		// The player's tap starts the level of the day.
		startLevelOfTheDay(level);
		ASSERT_NE(nullptr, host()->getBody("box")) << "the level of the day was not built";
		// The player turns the volume down, then saves the level: it is not saved.
		press(framework::App::KEY_SUBTRACT);
		press(framework::App::KEY_ESCAPE);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("The saved level is not kept: ")) << printed.substr(0, 2000);
		EXPECT_FALSE(std::filesystem::exists(docs() + "edited_level.lua")) << "a level reported as not saved was saved";
		app.reset();

		// The run's settings are kept, without the level.
		const std::string settings = readDocument("settings.lua");
		EXPECT_NE(std::string::npos, settings.find("level = 4")) << settings.substr(0, 2000);
		EXPECT_TRUE(std::regex_search(settings, std::regex("volume = 0\\.(9|8999)"))) << settings.substr(0, 2000);
		EXPECT_EQ(std::string::npos, settings.find("savedLevel")) << settings.substr(0, 2000);
		removeSavedCopies();
		std::filesystem::remove(docs() + "edited_level.lua");
	}
}

// An author who serves a level of the day sees why it did not load or did not build:
// a short reason on the screen, over the first level played instead, and the whole
// reason, naming the address that failed, in the demo's line of the debug output. A
// block the demo cannot make is left out, said so, and the rest of the level is played.
