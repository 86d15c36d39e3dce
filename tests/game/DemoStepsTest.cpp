// The demo plays a level the same at every start, whatever the pace of its frames: it
// decides at the world's steps, on the world as it stands there, when a ball's flight
// ends, when it throws next, where it aims and when a level ends. Driven with even frames
// and with frames of random lengths, it plays each level in the same throws for the same
// score, the world the same bit for bit at each of its throws and at the level's end, as
// running.md says.
#include "support/DebugCapture.h"
#include "support/DemoFixture.h"
#include "support/LevelOfTheDayFixture.h"

#include <support/FloatBits.h>

#include <lua/LuaObject.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

/**
 * Every body by name, the demo's balls by their place among those in the world ("ball
 * 1" the oldest): the bits of its place, its angle and its speeds.
 */
using World = std::map<std::string, std::array<uint32_t, 6>>;

using testsupport::bitsOf;

/** The bodies that differ between two worlds. */
std::string difference(const World& a, const World& b)
{
	std::string text;
	for (const auto& [name, body] : a)
	{
		const auto other = b.find(name);
		if (other == b.end())
			text += name + " only in the first; ";
		else if (other->second != body)
			text += name + " differs; ";
	}
	for (const auto& entry : b)
		text += a.count(entry.first) ? "" : entry.first + " only in the second; ";
	return text;
}

/**
 * A level as the demo played it: the step of the level's world at each of its throws
 * and the world there, the same at its end, and the level's score.
 */
struct PlayedLevel
{
	std::vector<int> throwSteps;
	std::vector<World> throws;
	int endStep = -1;
	World end;
	float score = -1.f;
	/** The debug line of its end. */
	std::string line;
};

bool operator==(const PlayedLevel& a, const PlayedLevel& b)
{
	return a.throwSteps == b.throwSteps && a.throws == b.throws && a.endStep == b.endStep && a.end == b.end &&
		a.score == b.score && a.line == b.line;
}

std::string stepsText(const PlayedLevel& level)
{
	std::string text = "throws at steps";
	for (int step : level.throwSteps)
		text += " " + std::to_string(step);
	return text + ", the end at step " + std::to_string(level.endStep);
}

/** Where two plays of a level part. */
std::string difference(const PlayedLevel& a, const PlayedLevel& b)
{
	if (a.line != b.line || a.score != b.score)
		return "\"" + a.line + "\" scoring " + std::to_string(a.score) + " against \"" + b.line + "\" scoring " +
			std::to_string(b.score);
	if (a.throwSteps != b.throwSteps || a.endStep != b.endStep)
		return stepsText(a) + " against " + stepsText(b);
	for (size_t t = 0; t < a.throws.size(); ++t)
	{
		if (a.throws[t] != b.throws[t])
			return "at throw " + std::to_string(t + 1) + ": " + difference(a.throws[t], b.throws[t]);
	}
	return "at the end: " + difference(a.end, b.end);
}

/** Takes the world at each of the demo's throws and at each level's end; the scripts call it. */
class PlayRecorder : public lua::LuaObject
{
public:
	std::vector<PlayedLevel> levels{1};

	explicit PlayRecorder(GameLua& host) : lua::LuaObject(host.luaState()), m_host(host)
	{
		registerMethod("thrown", this, &PlayRecorder::thrown);
		registerMethod("ended", this, &PlayRecorder::ended);
	}

private:
	GameLua& m_host;

	/** A ball is made and set flying at the level's step; names are those of every object of the world, by spaces. */
	void thrown(float step, lang::String names)
	{
		levels.back().throwSteps.push_back(static_cast<int>(step));
		levels.back().throws.push_back(world(names));
	}

	/** The level ends at its step, with its score. */
	void ended(float step, lang::String names, float score)
	{
		levels.back().endStep = static_cast<int>(step);
		levels.back().end = world(names);
		levels.back().score = score;
		levels.emplace_back();
	}

	World world(const lang::String& names)
	{
		World found;
		std::map<int, const b2Body*> balls;
		std::istringstream words(names.c_str());
		for (std::string name; words >> name;)
		{
			const b2Body* body = m_host.getBody(name.c_str());
			if (!body)
				continue;
			if (name.compare(0, 5, "ball_") == 0)
				balls[std::stoi(name.substr(5))] = body;
			else
				found[name] = bitsOfBody(*body);
		}
		int place = 0;
		for (const auto& ball : balls)
			found["ball " + std::to_string(++place)] = bitsOfBody(*ball.second);
		return found;
	}

	static std::array<uint32_t, 6> bitsOfBody(const b2Body& body)
	{
		return {bitsOf(body.GetPosition().x), bitsOf(body.GetPosition().y), bitsOf(body.GetAngle()),
			bitsOf(body.GetLinearVelocity().x), bitsOf(body.GetLinearVelocity().y), bitsOf(body.GetAngularVelocity())};
	}
};

/**
 * The frames a driver makes: before each, what the player does meanwhile, and how long
 * it takes: a thirtieth of a second, the world's step, or a random time up to the frame
 * loop's bound.
 */
struct Driver
{
	std::string name;
	std::function<float(GameApp&)> nextFrame;
};

const Driver EVEN_FRAMES = {"even frames", [](GameApp&) { return 1.f / 30.f; }};

/**
 * Frames of random lengths from a seed of their own, which the test prints and its
 * failures name. ZO_UNEVEN_FRAMES_SEED gives the seed, to play a failing one again.
 * With the wheel, the player zooms in or out now and then, which leaves the demo playing.
 */
Driver unevenFrames(bool wheel)
{
	const char* given = std::getenv("ZO_UNEVEN_FRAMES_SEED");
	const unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device()();
	const std::string name = "uneven frames from seed " + std::to_string(seed) + (wheel ? ", the wheel turned" : "") +
		" (ZO_UNEVEN_FRAMES_SEED=" + std::to_string(seed) + " plays them again)";
	std::cout << name << std::endl;
	auto engine = std::make_shared<std::mt19937>(seed);
	return {name, [engine, wheel](GameApp& app) {
		if (wheel && std::uniform_int_distribution<int>(0, 19)(*engine) == 0)
			app.mouseWheel(std::uniform_int_distribution<int>(0, 1)(*engine) == 0 ? -1 : 1);
		return std::uniform_real_distribution<float>(0.001f, 0.1f)(*engine);
	}};
}

/** A page of docs/ of the source tree. */
std::string docsPage(const std::string& name)
{
	// ZO_TEST_DATA_DIR names tests/game/data of the source tree.
	const std::filesystem::path top = std::filesystem::path(ZO_TEST_DATA_DIR).parent_path().parent_path().parent_path();
	std::ifstream in(top / "docs" / name);
	return {std::istreambuf_iterator<char>(in), {}};
}

/** The example level of the level author's reference, docs/levels.md; empty where it has none. */
std::string exampleLevel()
{
	const std::string reference = docsPage("levels.md");
	const size_t section = reference.find("\n## An example level\n");
	const std::string fence = "```lua\n";
	const size_t begin = section == std::string::npos ? section : reference.find(fence, section);
	const size_t end = begin == std::string::npos ? begin : reference.find("```\n", begin + fence.size());
	return end == std::string::npos ? "" : reference.substr(begin + fence.size(), end - begin - fence.size());
}

/** A count of throws as running.md writes it, or -1. */
int countInWords(const std::string& word)
{
	const char* const words[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
	for (int i = 0; i < 11; ++i)
	{
		if (word == words[i])
			return i;
	}
	return -1;
}

// The world's steps: a ball's flight of 2.5 seconds, and the latest failure of a level
// whose balls are spent, 6.5 seconds after its last throw.
const int FLIGHT = 75;
const int LATEST_FAILURE = 195;

/** The steps from the level's last throw to its end, or -1 when it had none. */
int stepsAfterLastThrow(const PlayedLevel& level)
{
	return level.throwSteps.empty() ? -1 : level.endStep - level.throwSteps.back();
}

class DemoStepsTest : public gametest::DemoFixture
{
protected:
	/**
	 * Starts the demo on the title screen and leaves it alone: it plays by itself, its
	 * frames as the driver makes them, until the given number of levels has ended (or
	 * ten minutes of its clock have passed). The levels as they were played.
	 */
	std::vector<PlayedLevel> playByItself(const Driver& driver, size_t levels)
	{
		writeDocument("settings.lua", "introSeen = true\nlevel = 1\n");
		gametest::DebugCapture debug;
		start();
		auto recorder = std::make_unique<PlayRecorder>(*host());
		host()->setTable("recorder", *recorder);
		// The steps are counted from the level's build, which starts its world afresh.
		run("local steps = 0 "
			"local load, remove = loadLevel, removeBlocks "
			"loadLevel = function(...) steps = 0 return load(...) end "
			"removeBlocks = function(...) steps = steps + 1 return remove(...) end "
			"local function names() local list = {} "
			"for name in _G.pairs(objects.world) do list[#list + 1] = name end return _G.table.concat(list, ' ') end "
			"local velocity = setVelocity setVelocity = function(name, ...) local result = velocity(name, ...) "
			"if _G.string.sub(name, 1, 5) == 'ball_' then recorder.thrown(steps, names()) end return result end "
			"local function ended(endLevel) return function(...) "
			"recorder.ended(steps, names(), scoreTable.blocks.score) return endLevel(...) end end "
			"finishLevel, failLevel = ended(finishLevel), ended(failLevel)");
		double seconds = 0;
		while (recorder->levels.size() <= levels && seconds < 600)
		{
			const float dt = driver.nextFrame(*app);
			frame(dt);
			seconds += dt;
			// The level of the day loads in the background: the frame's load ends with it.
			host()->joinLoads(false);
		}
		std::vector<PlayedLevel> played(recorder->levels.begin(), recorder->levels.end() - 1);
		recorder.reset();
		app.reset();
		std::istringstream lines(debug.text());
		size_t level = 0;
		for (std::string line; std::getline(lines, line) && level < played.size();)
		{
			if (std::regex_search(line, std::regex("^The level \\S+ (is cleared in|failed:)")))
				played[level++].line = line;
		}
		return played;
	}

	/**
	 * Serves level as the level of the day, which the demo, left alone, fails three times
	 * in a run, the same with each driver. The levels as it played them.
	 */
	std::vector<PlayedLevel> failuresOfTheDay(const std::string& level)
	{
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), level)));
		const gametest::LevelServerNamed named(server.url("/day"));
		const std::vector<PlayedLevel> played = expectTheSamePlays(3);
		removeSavedCopies();
		EXPECT_EQ(3u, played.size()) << "three levels were not played within ten minutes";
		for (const PlayedLevel& level : played)
			EXPECT_EQ("The level daily failed: its balls are spent", level.line);
		return played;
	}

	/**
	 * The demo, left alone with each driver in turn, plays the same levels as with the
	 * first, each as it did there; in a run, each play of a level is as its first.
	 */
	std::vector<PlayedLevel> expectTheSamePlays(size_t levels)
	{
		std::vector<PlayedLevel> first;
		const Driver drivers[] = {EVEN_FRAMES, unevenFrames(false), unevenFrames(true)};
		for (const Driver& driver : drivers)
		{
			SCOPED_TRACE(driver.name);
			const std::vector<PlayedLevel> played = playByItself(driver, levels);
			if (&driver != drivers)
			{
				EXPECT_EQ(first.size(), played.size());
				for (size_t i = 0; i < std::min(first.size(), played.size()); ++i)
					EXPECT_TRUE(first[i] == played[i]) << "level " << i + 1 << " " << difference(first[i], played[i]);
				continue;
			}
			first = played;
			for (size_t i = 0; i < played.size(); ++i)
			{
				const std::string name = std::regex_replace(played[i].line, std::regex("^The level (\\S+) .*"), "$1");
				for (size_t before = 0; before < i; ++before)
				{
					if (played[before].line.rfind("The level " + name + " ", 0) != 0)
						continue;
					EXPECT_TRUE(played[before] == played[i]) << "level " << i + 1 << " against level " << before + 1
															 << " " << difference(played[before], played[i]);
					break;
				}
			}
		}
		return first;
	}
};

} // namespace

// Left alone, the demo plays the first level, then the second, then each again and
// again: each clear of a level takes the same throws for the same score, and each run
// plays them so, with even frames or with uneven ones. The throws and the scores are
// those running.md gives.
TEST_F(DemoStepsTest, TheDemoPlaysTheShippedLevelsTheSameWhateverThePaceOfItsFrames)
{
	std::smatch said;
	const std::string page = docsPage("running.md");
	ASSERT_TRUE(std::regex_search(page, said, std::regex("the demo clears the first level in (\\w+) throws for (\\d+) "
		"points and the second in (\\w+) throws for (\\d+) points")));
	const auto cleared = [](const char* level, const std::string& throws, const std::string& points) {
		return "The level " + std::string(level) + " is cleared in " + std::to_string(countInWords(throws)) +
			" throws: " + points + " points";
	};
	const std::string expected[] = {cleared("level1", said[1], said[2]), cleared("level2", said[3], said[4])};
	const std::vector<PlayedLevel> played = expectTheSamePlays(6);
	ASSERT_EQ(6u, played.size()) << "six levels were not played within ten minutes";
	for (size_t i = 0; i < played.size(); ++i)
		EXPECT_EQ(expected[i % 2], played[i].line) << "level " << i + 1;
}

// A block that falls below the ground's edge is lost at the step its body passes the
// line, before the frame publishes where it is.
TEST_F(DemoStepsTest, ABlockIsLostAtTheStepItFallsBelowTheGroundsEdge)
{
	startOnLevel(1);
	ASSERT_NE(nullptr, host()->getBody("light_box_1"));
	// A tenth of a unit above the line, falling: the frame's one step carries it below.
	run("setPosition('light_box_1', 30, 19.9) setVelocity('light_box_1', 0, 6)");
	frames(1);
	EXPECT_EQ(nullptr, host()->getBody("light_box_1"));
	EXPECT_TRUE(isTrue("objects.world.light_box_1 == nil"));
}

// With a level server named, the demo plays the level of the day first, and plays it
// again when it fails. The example level of the level author's reference, docs/levels.md,
// plays the same whatever the pace of the frames: the demo fails it, each time 6.5
// seconds after its last throw, something of it moving still.
TEST_F(DemoStepsTest, TheDemoPlaysTheReferencesExampleAsTheLevelOfTheDayTheSameWhateverThePaceOfItsFrames)
{
	const std::string example = exampleLevel();
	ASSERT_FALSE(example.empty()) << "no example in the reference";
	const std::vector<PlayedLevel> played = failuresOfTheDay(example);
	for (const PlayedLevel& level : played)
		EXPECT_EQ(LATEST_FAILURE, stepsAfterLastThrow(level)) << stepsText(level);
}

// A level of the day whose balls are spent fails at the same step whatever the pace of
// the frames: as soon as its world is still, judged at each step, or 6.5 seconds after
// the last throw at the latest.
TEST_F(DemoStepsTest, ALevelOfTheDayWhoseBallsAreSpentFailsAtTheSameStepWhateverThePaceOfItsFrames)
{
	// The example's house, with two balls.
	const std::string house = "counts = { balls = 2 }\nworld = {\n"
		"  left = { definition = 'wood_pillar', x = 18.25, y = -1.65 },\n"
		"  right = { definition = 'wood_pillar', x = 21.75, y = -1.65 },\n"
		"  top = { definition = 'wood_plank', x = 20, y = -3.55 },\n"
		"  crown = { definition = 'stone_box', x = 20, y = -4.95 },\n";
	const struct
	{
		const char* name;
		std::string level;
		/** Whether the world comes to rest before the latest failure. */
		bool still;
	} cases[] = {
		{"the house before a post that stops the balls",
			house + "  post = { definition = 'stone_post', x = 24, y = -1.5 },\n}\n", true},
		// A wheel that cannot break, which its motor turns to and fro between the limits
		// of its hinge for ever: the game turns the motor at a step of the world.
		{"the house beside a rocking wheel", house +
			"  axle = { definition = 'stone_post', x = 34, y = -1.5 },\n"
			"  rocker = { definition = 'wheel', x = 34, y = -3 },\n}\n"
			"joints = { hinge = { type = 3, end1 = 'axle', end2 = 'rocker', x1 = 0, y1 = -1.5, x2 = 0, y2 = 0, "
			"motor = true, motorSpeed = 1, maxTorque = 3000, limit = true, lowerLimit = -0.5, upperLimit = 0.5, "
			"backAndForth = true } }\n",
			false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		const std::vector<PlayedLevel> played = failuresOfTheDay(c.level);
		for (const PlayedLevel& level : played)
		{
			const int steps = stepsAfterLastThrow(level);
			if (c.still)
			{
				EXPECT_GE(steps, FLIGHT) << stepsText(level);
				EXPECT_LT(steps, LATEST_FAILURE) << stepsText(level);
			}
			else
			{
				EXPECT_EQ(LATEST_FAILURE, steps) << stepsText(level);
			}
		}
	}
}
