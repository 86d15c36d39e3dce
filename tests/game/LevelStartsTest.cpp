// A level meets the player the same at every start: in one run and across runs whose
// interpreters hash with other keys, started from the title screen, from the level
// menu, by "Tap to try again" and as the player's saved level, every body stands the
// same, bit for bit, after 300 steps without input, and the same throw at the same step
// ends the same. The demo makes a level's objects and joints, and takes away its broken
// blocks, in an order of the level alone, and each level starts in a world of its own.
#include "support/DebugCapture.h"
#include "support/DemoFixture.h"

#include <support/FloatBits.h>

#include <GameKeys.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** The interpreters made while this lives hash with the key of the text given. */
struct HashKeyFixed
{
	explicit HashKeyFixed(const std::string& key) { setenv("ZO_LUA_HASH_KEY", key.c_str(), 1); }
	~HashKeyFixed() { unsetenv("ZO_LUA_HASH_KEY"); }
};

/** Every body of the level's objects, balls too, by name: the bits of its place and its angle. */
using Bodies = std::map<std::string, std::array<uint32_t, 3>>;

using testsupport::bitsOf;
using testsupport::floatOf;

/** The names that differ between two sets of bodies and the greatest distance between their places. */
std::string difference(const Bodies& a, const Bodies& b)
{
	std::string text;
	float farthest = 0.f;
	for (const auto& [name, pose] : a)
	{
		const auto other = b.find(name);
		if (other == b.end())
			text += name + " only in the first; ";
		else if (other->second != pose)
			farthest = std::max(farthest, std::hypot(floatOf(pose[0]) - floatOf(other->second[0]),
											  floatOf(pose[1]) - floatOf(other->second[1])));
	}
	for (const auto& entry : b)
		text += a.count(entry.first) ? "" : entry.first + " only in the second; ";
	return text + "farthest apart: " + std::to_string(farthest);
}

class LevelStartsTest : public gametest::DemoFixture
{
protected:
	/**
	 * The bodies of the level's objects. The balls are numbered on from level to level:
	 * each is named here by its place among the level's own, "ball 1" the first.
	 */
	Bodies bodies()
	{
		run("names = {} for name in _G.pairs(objects.world) do names[#names + 1] = name end "
			"_G.table.sort(names) namesText = _G.table.concat(names, ' ')");
		Bodies found;
		std::map<int, std::string> balls;
		std::istringstream words(host()->getString("namesText").c_str());
		for (std::string name; words >> name;)
		{
			if (name.compare(0, 5, "ball_") == 0)
			{
				balls[std::stoi(name.substr(5))] = name;
				continue;
			}
			if (const b2Body* body = host()->getBody(name.c_str()))
				found[name] = poseOf(*body);
		}
		int place = 0;
		for (const auto& ball : balls)
			found["ball " + std::to_string(++place)] = poseOf(*host()->getBody(ball.second.c_str()));
		return found;
	}

	static std::array<uint32_t, 3> poseOf(const b2Body& body)
	{
		return {bitsOf(body.GetPosition().x), bitsOf(body.GetPosition().y), bitsOf(body.GetAngle())};
	}

	/** Notes in "failed" when the level in play fails. */
	void noteFailures()
	{
		run("failed = false local fail = failLevel failLevel = function(...) failed = true return fail(...) end");
	}

	/** What a level just started shows: its bodies after 300 steps without input, and after a throw then and 90 steps more. */
	struct Outcome
	{
		Bodies still;
		Bodies thrown;
	};

	Outcome play()
	{
		Outcome outcome;
		frames(300);
		outcome.still = bodies();
		// The level's one ball, thrown at the blocks, low and to the right: once it has
		// flown the level fails, and a tap plays it again.
		run("failed = false objects.counts = { balls = 1 }");
		drag(-60, 15);
		frames(90);
		outcome.thrown = bodies();
		return outcome;
	}

	/** The level played ends as failed once its ball has flown, and a tap plays it again. */
	void failAndTryAgain()
	{
		ASSERT_TRUE(isTrue("failed") || framesUntil("failed", 300) != -1) << "the level did not fail";
		app->mouseMove(240, 160);
		press(framework::App::KEY_LBUTTON);
	}

	/** A copy of the demo's data whose first level is the given text; its path. */
	std::string dataWithLevel(const std::string& name, const std::string& level)
	{
		copyOfDemoData(name);
		folder.write(name + "/data_iphone/levels/level1.lua",
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), level));
		return folder.file(name);
	}
};

/** Forty wooden boxes overlapping in rows of eight, one unit apart, on the ground. */
std::string overlappingBoxes()
{
	std::string world = "theme = 'meadow'\ncounts = { balls = 9 }\nworld = {\n";
	for (int i = 0; i < 40; ++i)
		world += "b" + std::to_string(i) + " = { name = 'b" + std::to_string(i) + "', definition = 'wood_box', x = " +
			std::to_string(15 + i % 8) + ", y = " + std::to_string(-1 - i / 8) + ", angle = 0 },\n";
	return world + "}\n";
}

} // namespace

TEST_F(LevelStartsTest, EveryStartOfALevelPlaysTheSameBitForBit)
{
	struct Case
	{
		const char* name;
		// The level's row in the menu, and the data folder it comes from ("" for the demo's).
		int row;
		std::function<std::string()> data;
	};
	const Case cases[] = {
		{"level 1", 1, [] { return std::string(ZO_GAME_DATA); }},
		{"level 2", 2, [] { return std::string(ZO_GAME_DATA); }},
		{"forty overlapping boxes", 1, [&] { return dataWithLevel("boxes", overlappingBoxes()); }},
		// Level 1 as it stood when the player saved it with Escape, its plank thrown off.
		{"the saved level", 3, [&] {
			startOnLevel(1);
			run("applyImpulse('wood_plank_1', 40, -10, 19, -3.25)");
			frames(10);
			press(framework::App::KEY_ESCAPE);
			app.reset();
			return std::string(ZO_GAME_DATA);
		}},
	};
	// The title screen's tap starts the level played last, not the intro.
	writeDocument("settings.lua", "introSeen = true\n");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::string data = c.data();
		std::vector<std::pair<std::string, Outcome>> starts;
		// Two runs, each hashing with a key of its own: the first begins in the menu, the
		// second with a tap on the title screen, which plays the level played last.
		for (const char* key : {"one", "two"})
		{
			const HashKeyFixed fixed(key);
			start(data);
			noteFailures();
			frames(2);
			if (key == std::string("one"))
				chooseFromMenu(c.row);
			else
			{
				app->mouseMove(100, 200);
				press(framework::App::KEY_LBUTTON);
			}
			starts.emplace_back(std::string(key) + ", first start", play());
			chooseFromMenu(c.row);
			starts.emplace_back(std::string(key) + ", from the menu", play());
			failAndTryAgain();
			starts.emplace_back(std::string(key) + ", tried again", play());
			app.reset();
		}
		const Outcome& first = starts.front().second;
		ASSERT_GT(first.still.size(), 3u);
		ASSERT_TRUE(first.thrown.count("ball 1")) << "the ball was not thrown";
		// The throw hit the level: something of it moved.
		int moved = 0;
		for (const auto& [name, pose] : first.still)
			moved += first.thrown.count(name) == 0 || first.thrown.at(name) != pose;
		EXPECT_GT(moved, 1) << "the throw left the level as it stood";
		for (size_t i = 1; i < starts.size(); ++i)
		{
			SCOPED_TRACE(starts[i].first);
			EXPECT_TRUE(starts[i].second.still == first.still) << difference(first.still, starts[i].second.still);
			EXPECT_TRUE(starts[i].second.thrown == first.thrown) << difference(first.thrown, starts[i].second.thrown);
		}
	}
}

TEST_F(LevelStartsTest, TheSameStaticsOfASunOfBeamsAreLeftOutAtEveryStartAndTheMessageNamesWhereTheyMeet)
{
	// Sixty stone beams turned about (30, -10), every 3 degrees, each centre 1.9 units
	// from it: the boxes of 48 meet there, and 12 are left out.
	std::string level = "world = {\n";
	for (int i = 0; i < 60; ++i)
	{
		const double angle = 3.14159265 * i / 60.0;
		level += "t" + std::to_string(i) + " = { definition = 'stone_beam', x = " +
			std::to_string(30.0 + 1.9 * std::cos(angle)) + ", y = " + std::to_string(-10.0 + 1.9 * std::sin(angle)) +
			", angle = " + std::to_string(angle) + " },\n";
	}
	const std::string data = dataWithLevel("sun", level + "}\n");
	const std::regex leftOut("(?:^|\n)Static object (t[0-9]+) at \\(([-0-9.]+), ([-0-9.]+)\\) is (?:left out|not turned): "
							 "the bounds of 48 static objects meet at a point of its own already(?=\n)");
	std::vector<std::set<std::string>> starts;
	for (const char* key : {"one", "two"})
	{
		const HashKeyFixed fixed(key);
		for (int i = 0; i < 2; ++i)
		{
			SCOPED_TRACE(std::string(key) + ", start " + std::to_string(i));
			gametest::DebugCapture debug;
			if (i == 0)
				startOnLevel(1, data);
			else
				chooseFromMenu(1);
			const std::string printed = debug.text();
			std::set<std::string> names;
			for (auto m = std::sregex_iterator(printed.begin(), printed.end(), leftOut); m != std::sregex_iterator(); ++m)
			{
				names.insert((*m)[1]);
				// Where the boxes meet, about the point the beams are turned about, not the
				// centre of the beam left out, 1.9 units from it.
				EXPECT_LT(std::hypot(std::stof((*m)[2]) - 30.f, std::stof((*m)[3]) + 10.f), 1.f) << (*m)[0];
			}
			EXPECT_EQ(12u, names.size()) << printed;
			starts.push_back(names);
		}
		app.reset();
	}
	// Statics are made from left to right: the twelve at the right, t0 to t11, come last.
	std::set<std::string> rightmost;
	for (int i = 0; i < 12; ++i)
		rightmost.insert("t" + std::to_string(i));
	EXPECT_EQ(rightmost, starts[0]);
	for (size_t i = 1; i < starts.size(); ++i)
		EXPECT_EQ(starts[0], starts[i]) << "start " << i;
}

TEST_F(LevelStartsTest, TheFirstLevelStandsStillWhereItIsLaidOut)
{
	// Within a second every block has come to rest within a hair of where the level puts
	// it, and from then on it does not move.
	startOnLevel(1);
	run("laid = {} for name, entry in _G.pairs(loadedObjects.world) do laid[#laid + 1] = "
		"name .. ' ' .. entry.x .. ' ' .. entry.y .. ' ' .. entry.angle end laidText = _G.table.concat(laid, ' ')");
	std::map<std::string, Pose> laid;
	std::istringstream words(host()->getString("laidText").c_str());
	for (std::string name; words >> name;)
		words >> laid[name].x >> laid[name].y >> laid[name].angle;
	ASSERT_EQ(8u, laid.size());
	frames(30);
	const std::map<std::string, Pose> afterThirtyFrames = poses();
	for (const auto& [name, pose] : laid)
	{
		SCOPED_TRACE(name);
		ASSERT_TRUE(afterThirtyFrames.count(name));
		const b2Body* body = host()->getBody(name.c_str());
		EXPECT_LT(body->GetLinearVelocity().Length(), 0.05f);
		EXPECT_LT(std::fabs(body->GetAngularVelocity()), 0.02f);
		EXPECT_LT(std::hypot(pose.x - afterThirtyFrames.at(name).x, pose.y - afterThirtyFrames.at(name).y), 0.05f);
		EXPECT_NEAR(0.f, gametest::turn(pose.angle, afterThirtyFrames.at(name).angle), 0.01f);
	}
	frames(270);
	const std::map<std::string, Pose> afterThreeHundredFrames = poses();
	for (const auto& [name, pose] : afterThirtyFrames)
	{
		SCOPED_TRACE(name);
		ASSERT_TRUE(afterThreeHundredFrames.count(name));
		EXPECT_LT(std::hypot(pose.x - afterThreeHundredFrames.at(name).x, pose.y - afterThreeHundredFrames.at(name).y), 0.005f);
		EXPECT_NEAR(0.f, gametest::turn(pose.angle, afterThreeHundredFrames.at(name).angle), 0.002f);
	}
}

TEST_F(LevelStartsTest, ALevelWithEntriesWithoutAPlaceIsRefusedForTheSameOneUnderEveryKey)
{
	// Entries whose place is not a number, missing, or a word, beside blocks that could be
	// made: those without a place are made last, by name, and the first refused, the same
	// under every key, says why the level is not built.
	const std::string data = dataWithLevel("places", "world = {\n"
		"  noPlace = { definition = 'wood_box' },\n"
		"  wordPlace = { definition = 'wood_box', x = 'left', y = -1.15 },\n"
		"  nanPlace = { definition = 'wood_box', x = 0/0, y = -1.15 },\n"
		"  box = { definition = 'wood_box', x = 16, y = -1.15 },\n"
		"}\n");
	for (const char* key : {"one", "two", "three", "four"})
	{
		SCOPED_TRACE(key);
		const HashKeyFixed fixed(key);
		gametest::DebugCapture debug;
		startOnLevel(1, data);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("The level level1 could not be built: x of object nanPlace is not a "
												 "number from -100000 to 100000\n")) << printed;
		app.reset();
	}
}

TEST_F(LevelStartsTest, TheDemoPlayingByItselfClearsALevelTheSameWayEveryTime)
{
	// Left alone on the title screen, the demo plays level 1, then level 2, then each
	// again: each level takes as many throws the second time as the first, cleared both
	// times, whatever the last level left in the demo's aim: six for level 1, five for level 2.
	writeDocument("settings.lua", "introSeen = true\nlevel = 1\n");
	start();
	run("thrown = 0 counted = {} "
		"local circle = createCircle createCircle = function(name, ...) "
		"if _G.string.sub(name, 1, 5) == 'ball_' then thrown = thrown + 1 end return circle(name, ...) end "
		"local finish = finishLevel finishLevel = function(...) counted[#counted + 1] = thrown thrown = 0 return finish(...) end "
		"local fail = failLevel failLevel = function(...) counted[#counted + 1] = -thrown thrown = 0 return fail(...) end");
	ASSERT_NE(-1, framesUntil("#counted >= 4", 30 * 300)) << "four levels were not played within five minutes";
	run("countedText = _G.table.concat(counted, ' ')");
	const std::string counted = host()->getString("countedText").c_str();
	EXPECT_TRUE(isTrue("counted[1] == 6 and counted[2] == 5")) << counted;
	EXPECT_TRUE(isTrue("counted[3] == counted[1] and counted[4] == counted[2]")) << counted;
}

TEST_F(LevelStartsTest, StraysAndBrokenBlocksLeaveTheWorldInTheOrderOfTheirNames)
{
	// The player's ball and three of level 1's blocks carried out of the world's range in
	// one step, then the five blocks of its house broken in one step, under two keys:
	// each lot goes by name.
	const std::vector<std::string> strays = {"ball_1", "light_box_1", "light_plank_1", "stone_box_1"};
	const std::regex strayLine("Object (\\S+) left the world's range and is removed\n");
	for (const char* key : {"one", "two"})
	{
		SCOPED_TRACE(key);
		const HashKeyFixed fixed(key);
		startOnLevel(1);
		throwAway();
		ASSERT_NE(nullptr, host()->getBody("ball_1"));
		gametest::DebugCapture debug;
		run("for _, name in _G.ipairs({'stone_box_1', 'light_plank_1', 'ball_1', 'light_box_1'}) do "
			"setPosition(name, 99999, -50) setVelocity(name, 300, 0) end");
		frames(2);
		const std::string printed = debug.text();
		std::vector<std::string> gone;
		for (auto m = std::sregex_iterator(printed.begin(), printed.end(), strayLine); m != std::sregex_iterator(); ++m)
			gone.push_back((*m)[1]);
		EXPECT_EQ(strays, gone) << printed;

		run("removed = {} local remove = removeObject "
			"removeObject = function(name, ...) removed[#removed + 1] = name return remove(name, ...) end "
			"for _, name in _G.ipairs({'wood_pillar_2', 'wood_box_1', 'stone_box_2', 'wood_plank_1', 'wood_pillar_1'}) do "
			"objects.world[name].strength = 0 end");
		frames(1);
		run("removedText = _G.table.concat(removed, ' ')");
		EXPECT_EQ("stone_box_2 wood_box_1 wood_pillar_1 wood_pillar_2 wood_plank_1",
			std::string(host()->getString("removedText").c_str()));
		app.reset();
	}
}

TEST_F(LevelStartsTest, TheDemoAimsAtTheFirstByNameOfBlocksThatShareTheirPlace)
{
	// Fixed beams that can break, one above the other at x 20 exactly, none first by name at
	// an end of the column: the demo, playing by itself, throws its first ball as at the
	// first by name, a, alone, under every key.
	const auto beam = [](const char* name, int y) {
		return std::string(name) + " = { definition = 'stone_beam', x = 20, y = " + std::to_string(y) + ", strength = 10 },\n";
	};
	const std::string column = dataWithLevel("column", "world = {\n" + beam("c", -2) + beam("a", -4) + beam("d", -6) +
		beam("b", -8) + "}\n");
	const std::string alone = dataWithLevel("alone", "world = {\n" + beam("a", -4) + "}\n");
	writeDocument("settings.lua", "introSeen = true\nlevel = 1\n");
	// Each start hashes with its own key; the first is the one the others are held to.
	struct Case { const char* key; const std::string& data; };
	const Case cases[] = {{"a alone", alone}, {"one", column}, {"two", column}, {"three", column}, {"four", column}};
	std::map<std::string, std::string> throws;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.key);
		const HashKeyFixed fixed(c.key);
		start(c.data);
		run("thrown = nil local velocity = setVelocity setVelocity = function(name, x, y) "
			"if thrown == nil then thrown = _G.string.format('%.9g %.9g', x, y) end return velocity(name, x, y) end");
		ASSERT_NE(-1, framesUntil("thrown ~= nil", 90)) << "the demo did not throw";
		throws[c.key] = host()->getString("thrown").c_str();
		app.reset();
	}
	for (const Case& c : cases)
		EXPECT_EQ(throws["a alone"], throws[c.key]) << c.key;
}
