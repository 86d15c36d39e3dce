// The demo's levels as they play, through the game application on the demo data the
// build makes. A level ends when its blocks are gone, and the next one starts, or as
// failed when its balls are spent; what breaks scores once the player has thrown, and a
// shipped level's score goes to its leaderboard. The ball waits in the launcher's fork
// and, thrown at full pull, comes down where the levels' page says.
#include "support/DebugCapture.h"
#include "support/DemoFixture.h"
#include "support/GameView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using DemoLevelsTest = gametest::DemoFixture;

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
		run("failed = false local fail = failLevel failLevel = function(...) failed = true return fail(...) end");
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
			// It fails at a step of the world, which the frame's one step here is: the
			// frame publishes whether anything moved at it once its steps are done.
			EXPECT_TRUE(isTrue("hasMovingObjects == false"))
				<< "it failed at frame " << framesToFail << ", while something moved";
		}
		app.reset();
	}
}

// "Still" is nothing faster than 3 units a second: a level out of balls waits while a
// block slides to and fro at a few units a second, and fails at the step after it
// stops, or 6.5 seconds after the throw at the latest; a block that creeps at 2 units a
// second does not hold it past the ball's flight. The block is driven between frames,
// its speed set anew before each: a frame here is a step.
TEST_F(DemoLevelsTest, ALevelOutOfBallsWaitsWhileABlockMovesFasterThanThreeUnitsASecond)
{
	struct Case
	{
		const char* name;
		/** The block's speed along the ground, units a second, and the frames it keeps it. */
		int speed, movingFrames;
		/** The frames from the throw to the failure. */
		int frames;
	};
	const int flightOver = 75;
	const int latest = 195;
	const Case cases[] = {
		{"creeping at 2 units a second", 2, 150, flightOver},
		{"sliding at 5 units a second, stopped at 5 s", 5, 150, 151},
		{"sliding at 25 units a second, stopped at 5 s", 25, 150, 151},
		{"sliding at 10 units a second past 6.5 s", 10, 300, latest},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		startLevelOfTheDay("counts = { balls = 1 }\n"
						   "world = { slider = { definition = 'wood_plank', x = 20, y = -0.4 } }\n");
		ASSERT_NE(nullptr, host()->getBody("slider"));
		run("failed = false local fail = failLevel failLevel = function(...) failed = true return fail(...) end");
		// Thrown straight down from the launcher, the ball bounces and comes to rest
		// within the flight's time.
		drag(0, -10);
		int framesToFail = -1;
		for (int frame = 1; frame <= 300 && framesToFail < 0; ++frame)
		{
			// To and fro, a third of a second each way, and then at rest.
			const int velocity = frame > c.movingFrames ? 0 : (frame - 1) / 10 % 2 ? -c.speed : c.speed;
			run("setVelocity('slider', " + std::to_string(velocity) + ", 0)");
			frames(1);
			if (isTrue("failed"))
				framesToFail = frame;
		}
		ASSERT_NE(-1, framesToFail) << "the level did not fail";
		EXPECT_NEAR(c.frames, framesToFail, 1);
		ASSERT_NE(nullptr, host()->getBody("slider")) << "the block broke";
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

// What the game plays on without, a best score it cannot save or a popup it has no
// screen for, is told in the debug output on a line of its own, saying what it is.
TEST_F(DemoLevelsTest, WhatTheGamePlaysOnWithoutIsToldOnALineOfItsOwn)
{
	// A folder where the bests go: the file cannot be read, so it is not saved over.
	std::filesystem::create_directories(docs() + "highscores.lua");
	startOnLevel(1);
	throwAway();
	run("scoreTable.blocks.score = 20 for _, o in _G.pairs(objects.world) do "
		"if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
	std::string printed;
	{
		gametest::DebugCapture debug;
		frames(2);
		run("showSystemPopup('Sign-in', 'Not signed in') print('After the popup\\n')");
		printed = debug.text();
	}
	const std::regex told("(^|\n)Could not save the best scores: [^\n]*highscores\\.lua");
	EXPECT_TRUE(std::regex_search(printed, told)) << printed;
	EXPECT_NE(std::string::npos, printed.find("\nThe level level1 is cleared in 1 throw: 20 points\n")) << printed;
	EXPECT_NE(std::string::npos, printed.find("\nPopup: Sign-in: Not signed in\nAfter the popup\n")) << printed;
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

// The score and the balls left stand at the top right, each after its label: a figure of
// many digits moves its label left instead of running into it.
TEST_F(DemoLevelsTest, AFigureOfManyDigitsNeverRunsIntoItsLabel)
{
	startOnLevel(1);
	throwAway();
	// Each label's right edge and each figure's left edge, in the order they are drawn.
	run("edges = {} local draw = _G.res.drawString "
		"_G.res.drawString = function(set, text, x, y, v, h, ...) "
		"if text == 'SCORE' or text == 'BALLS_LEFT' then "
		"edges[#edges + 1] = { label = x + _G.res.getStringWidth(_G.res.getString(set, text)) } "
		"elseif h == 'RIGHT' and #edges > 0 and not edges[#edges].figure then "
		"edges[#edges].figure = x - _G.res.getStringWidth(text) end "
		"return draw(set, text, x, y, v, h, ...) end");
	for (const char* score : {"0", "740", "38260", "1234567890"})
	{
		SCOPED_TRACE(score);
		run(std::string("edges = {} scoreTable.blocks.score = ") + score + " counts = objects.counts "
			"counts.balls = " + score + " + 1");
		frame(0.f);
		ASSERT_TRUE(isTrue("#edges == 2 and edges[1].figure ~= nil and edges[2].figure ~= nil"));
		EXPECT_TRUE(isTrue("edges[1].label < edges[1].figure")) << "the score runs into its label";
		EXPECT_TRUE(isTrue("edges[2].label < edges[2].figure")) << "the balls left run into their label";
	}
}

// Left without a throw for a minute, as running.md says, nothing of a shipped level breaks
// and nothing scores; on the second, the wheel turns and the lift goes up and down all
// the while, the 4 units between its limits, and the swing, which nothing pushes, hangs
// still with its rider.
TEST_F(DemoLevelsTest, EveryShippedLevelStandsUntilItIsThrownAt)
{
	struct Case
	{
		const char* name;
		std::function<void()> start;
		/** The bodies that move all the while, and those that stand still. */
		std::vector<const char*> moving, still;
		/** How far the lift goes between its highest and its lowest, as levels.md gives it; 0 without a lift. */
		float liftTravel;
	};
	const std::vector<const char*> wheelAndLift = {"wheel", "lift"};
	const std::vector<const char*> swingAndRider = {"swing", "rider"};
	const Case cases[] = {
		{"level 1", [&] { startOnLevel(1); }, {}, {}, 0.f},
		{"level 2", [&] { startOnLevel(2); }, wheelAndLift, swingAndRider, 4.f},
		// Saved with Escape while the lift rises and the wheel turns, and played again from the menu.
		{"level 2 saved and played again", [&] {
			startOnLevel(2);
			frames(100);
			press(framework::App::KEY_ESCAPE);
			chooseFromMenu(3);
		}, wheelAndLift, swingAndRider, 4.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		c.start();
		run("atStart = {} lowest = {} for name, o in _G.pairs(objects.world) do "
			"if _G.type(o) == 'table' and _G.type(o.strength) == 'number' then "
			"atStart[name] = o.strength lowest[name] = o.strength end end");
		ASSERT_TRUE(isTrue("_G.next(atStart) ~= nil"));
		// A minute without input, a look every second: each block's lowest strength, or
		// when it broke, and where the bodies named stand; and at every step how high
		// and how low the lift goes (y grows down).
		std::map<std::string, std::vector<Pose>> seen;
		float liftHighest = std::numeric_limits<float>::max();
		float liftLowest = -liftHighest;
		for (int second = 1; second <= 60; ++second)
		{
			for (int step = 0; step < 30; ++step)
			{
				frames(1);
				const b2Body* lift = c.liftTravel > 0.f ? host()->getBody("lift") : nullptr;
				if (lift)
				{
					liftHighest = std::min(liftHighest, lift->GetPosition().y);
					liftLowest = std::max(liftLowest, lift->GetPosition().y);
				}
			}
			run("for name in _G.pairs(atStart) do local o = objects.world[name] "
				"if _G.type(lowest[name]) == 'number' then "
				"lowest[name] = o and o.strength or 'broken within ' .. " + std::to_string(second) + " .. ' s' end end");
			for (const std::vector<const char*>* names : {&c.moving, &c.still})
			{
				for (const char* name : *names)
				{
					const b2Body* body = host()->getBody(name);
					ASSERT_NE(nullptr, body) << name;
					seen[name].push_back({body->GetPosition().x, body->GetPosition().y, body->GetAngle()});
				}
			}
		}
		run("names = {} for name in _G.pairs(atStart) do names[#names + 1] = name end _G.table.sort(names) "
			"local lines = {} for _, name in _G.ipairs(names) do "
			"lines[#lines + 1] = name .. ' ' .. atStart[name] .. ' -> ' .. _G.tostring(lowest[name]) end "
			"report = _G.table.concat(lines, '; ')");
		const std::string report = host()->getString("report").c_str();
		EXPECT_TRUE(isTrue("(function() for name, s in _G.pairs(atStart) do "
						   "if lowest[name] ~= s then return false end end return true end)()")) << report;
		EXPECT_TRUE(isTrue("scoreTable.blocks.score == 0")) << report;
		// How far apart two looks are: a move in units and a turn in radians. What moves
		// moves between every two looks: the lift turns at its limits between two, never
		// back to where it stood at the first (the demo plays the same at every start).
		const auto apart = [](const Pose& a, const Pose& b) {
			return std::hypot(a.x - b.x, a.y - b.y) + std::abs(gametest::turn(a.angle, b.angle));
		};
		for (const char* name : c.moving)
		{
			const std::vector<Pose>& looks = seen[name];
			size_t second = 1;
			while (second < looks.size() && apart(looks[second], looks[second - 1]) > 0.1f)
				++second;
			EXPECT_EQ(looks.size(), second) << name << " stood still in second " << second + 1;
		}
		if (c.liftTravel > 0.f)
		{
			EXPECT_NEAR(c.liftTravel, liftLowest - liftHighest, 0.03f) << "from " << liftHighest << " to " << liftLowest;
		}
		// What settles as the level starts has settled within its first second.
		for (const char* name : c.still)
		{
			const std::vector<Pose>& looks = seen[name];
			size_t second = 1;
			while (second < looks.size() && apart(looks[second], looks[0]) < 0.001f)
				++second;
			EXPECT_EQ(looks.size(), second) << name << " moved within " << second + 1 << " s";
		}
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

// The end of a level shows its score for three seconds, 90 of the world's steps however
// the frames fall: then a cleared level goes on to the next, the last back to the first,
// and the demo playing by itself plays a failed level again.
TEST_F(DemoLevelsTest, AnEndedLevelGoesOnToTheNextOrAgainAfterNinetyStepsWhateverTheFrames)
{
	const std::string breakAll =
		"for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end";
	struct Case
	{
		const char* name;
		int level;
		/** Whether the demo plays the level by itself; otherwise the player does. */
		bool byItself;
		/** What ends the level, between two frames, and the title of its end. */
		std::string end;
		const char* title;
		/** A block of the level that follows. */
		const char* nextBlock;
		/** Frames a second, none of them a step: 60 (half a step each) or 20 (a step and a half). */
		int rate;
	};
	const Case cases[] = {
		{"level 1 cleared", 1, false, breakAll, "LEVEL_CLEARED", "swing", 60},
		{"level 2, the last, cleared", 2, false, breakAll, "LEVEL_CLEARED", "light_plank_1", 20},
		{"level 1 failed", 1, true, "failLevel()", "LEVEL_FAILED", "light_plank_1", 60},
		{"level 2 failed", 2, true, "failLevel()", "LEVEL_FAILED", "swing", 20},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string firstBlock = c.level == 1 ? "light_plank_1" : "swing";
		if (c.byItself)
		{
			// Left alone on the title screen for a second, the demo plays the level by itself.
			writeDocument("settings.lua", "level = " + std::to_string(c.level) + "\nintroSeen = true\n");
			start();
			ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world." + firstBlock + " ~= nil", 90));
		}
		else
		{
			startOnLevel(c.level);
		}
		ASSERT_TRUE(isTrue("objects.world." + firstBlock + " ~= nil"));
		run("ended = objects.world " + c.end);
		// Built afresh, the next level has a world of its own.
		const std::string started = std::string("objects.world ~= ended and objects.world.") + c.nextBlock + " ~= nil";
		recordDrawnTexts();
		int shown = 0;
		for (int frame = 0; frame < 6 * c.rate && !isTrue(started); ++frame)
			shown += nextFrameTexts(1.f / c.rate).find(c.title) != std::string::npos;
		EXPECT_TRUE(isTrue(started)) << "the next level did not start";
		EXPECT_NEAR(3 * c.rate, shown, 2) << "frames of 1/" << c.rate << " s that showed " << c.title;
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
