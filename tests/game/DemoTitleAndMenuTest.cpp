// The demo's title screen and its level menu, through the game application on the demo
// data the build makes: the menu key opens the level menu, a click on its second row
// starts the level of joints, and a key held down acts once. Left alone for a second on
// the title, the demo plays the first level by itself; a newcomer's click, Space or
// Enter plays the intro and makes the level the player's, afresh.
#include "support/DemoFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using DemoLevelsTest = gametest::DemoFixture;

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

TEST_F(DemoLevelsTest, ANewcomersFirstClickPlaysTheIntroAndALevelThePlayerPlays)
{
	// Without the movie the intro ends at once, as one the player skips does. The first
	// click may start the level from the title or from the menu's row.
	struct Case { const char* name; bool movie; bool fromMenu; };
	const Case cases[] = {{"with the movie", true, false}, {"without the movie", false, false},
		{"from the menu", true, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::filesystem::path data = copyOfDemoData(std::string(c.movie ? "movie" : "still") + (c.fromMenu ? "-menu" : ""));
		if (!c.movie)
			std::filesystem::remove(data / "data_iphone/video/intro.avi");
		// A newcomer: the documents folder holds no settings.
		std::filesystem::remove(docs() + "settings.lua");
		start(data.string());
		frames(20);
		if (c.fromMenu)
		{
			chooseFromMenu(1);
		}
		else
		{
			app->mouseMove(100, 200);
			press(framework::App::KEY_LBUTTON);
		}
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
