// The level author's reference, docs/levels.md, held to the game: its example level,
// served as the level of the day, plays; laid without its gaps, its house leans as the
// page says; a wheel rests where the page says; and motors lift what the blocks' masses
// and gravity say they lift.
#include "support/DebugCapture.h"
#include "support/LevelOfTheDayFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

using LevelOfTheDayTest = gametest::LevelOfTheDayFixture;

namespace
{

/** The level author's reference, docs/levels.md. */
std::string authorsReference()
{
	// ZO_TEST_DATA_DIR names tests/game/data of the source tree, a folder the game's tests
	// do not need; the reference is docs/levels.md of the same tree.
	const std::filesystem::path top = std::filesystem::path(ZO_TEST_DATA_DIR).parent_path().parent_path().parent_path();
	std::ifstream in(top / "docs/levels.md");
	return {std::istreambuf_iterator<char>(in), {}};
}

/** The text of the reference's example level, or empty where it has none. */
std::string exampleLevel(const std::string& reference)
{
	const size_t section = reference.find("\n## An example level\n");
	const std::string fence = "```lua\n";
	const size_t begin = section == std::string::npos ? section : reference.find(fence, section);
	const size_t end = begin == std::string::npos ? begin : reference.find("```\n", begin + fence.size());
	return end == std::string::npos ? "" : reference.substr(begin + fence.size(), end - begin - fence.size());
}

} // namespace

// The example level of the level author's reference, docs/levels.md, served as the level
// of the day as its author would serve it: it is built whole, its joints hold, the gate
// goes up and down on its motor, and the player throws.
TEST_F(LevelOfTheDayTest, TheExampleLevelOfTheAuthorsReferencePlays)
{
	const std::string level = exampleLevel(authorsReference());
	ASSERT_FALSE(level.empty()) << "no example in the reference";

	gametest::DebugCapture debug;
	startLevelOfTheDay(level);
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("Built level daily with 4 joints")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("leaves out")) << printed;
	EXPECT_EQ(11u, levelObjects().size()) << "its ten objects and the ground";
	ASSERT_EQ(1, jointsOf("gate"));
	ASSERT_EQ(1, jointsOf("bob"));
	ASSERT_EQ(2, jointsOf("link1")) << "the rope's first link hangs from the beam and holds the second";
	ASSERT_EQ(1, jointsOf("link2"));

	// Every object but the gate stands where the level lays it, within a hair, however
	// long it is left alone: the reference's resting heights hold.
	run("laid = {} for name, entry in _G.pairs(loadedObjects.world) do laid[#laid + 1] = "
		"name .. ' ' .. entry.x .. ' ' .. entry.y .. ' ' .. (entry.angle or 0) end laidText = _G.table.concat(laid, ' ')");
	std::map<std::string, Pose> laid;
	std::istringstream words(host()->getString("laidText").c_str());
	for (std::string name; words >> name;)
		words >> laid[name].x >> laid[name].y >> laid[name].angle;
	laid.erase("gate");
	ASSERT_FALSE(laid.empty());

	// The gate rises to its limit, 1.2 radians anticlockwise, and comes down again; the
	// box hangs on its rod, 2.75 units below the beam's underside.
	float highest = 0.f;
	float after = -2.f;
	for (int i = 0; i < 150; ++i)
	{
		frames(1);
		const float angle = host()->getBody("gate")->GetAngle();
		highest = std::min(highest, angle);
		if (highest < -1.1f)
			after = std::max(after, angle);
	}
	EXPECT_NEAR(-1.2f, highest, 0.1f);
	EXPECT_GT(after, -0.2f) << "the gate did not come down";
	const b2Vec2 bob = host()->getBody("bob")->GetPosition();
	EXPECT_NEAR(3.75f, (bob - b2Vec2(26.f, -8.75f)).Length(), 0.05f);
	const std::map<std::string, Pose> standing = poses();
	for (const auto& [name, pose] : laid)
	{
		SCOPED_TRACE(name);
		ASSERT_TRUE(standing.count(name));
		EXPECT_LT(std::hypot(pose.x - standing.at(name).x, pose.y - standing.at(name).y), 0.05f);
		EXPECT_NEAR(0.f, gametest::turn(pose.angle, standing.at(name).angle), 0.01f);
	}
	throwAway();
	EXPECT_NE(nullptr, host()->getBody("ball_1"));
	app.reset();
}

// The reference's example with its house laid without the gaps a resting block keeps,
// each block at y = -h/2 above the one under it: the house settles leaning as the
// reference says, its figures read from the page.
TEST_F(LevelOfTheDayTest, TheExampleHouseLaidWithoutItsGapsLeansAsTheReferenceSays)
{
	const std::string reference = authorsReference();
	std::smatch said;
	ASSERT_TRUE(std::regex_search(reference, said, std::regex("settles within half a second with its pillars leaning "
		"([0-9.]+) and ([0-9.]+) degrees and its stone box ([0-9.]+) units from where it was laid")));
	std::string level = exampleLevel(reference);
	for (const auto& [laid, lower] : {std::make_pair("x = 18.25, y = -1.65", "x = 18.25, y = -1.5"),
			 std::make_pair("x = 21.75, y = -1.65", "x = 21.75, y = -1.5"), std::make_pair("x = 20, y = -3.55", "x = 20, y = -3.25"),
			 std::make_pair("x = 20, y = -4.95", "x = 20, y = -4.5")})
	{
		const size_t at = level.find(laid);
		ASSERT_NE(std::string::npos, at) << laid;
		level.replace(at, std::string(laid).size(), lower);
	}
	startLevelOfTheDay(level);
	// Half a second of steps from the first.
	frames(13);
	for (const char* name : {"left", "right", "top", "crown"})
	{
		ASSERT_NE(nullptr, host()->getBody(name)) << name;
		EXPECT_FALSE(host()->getBody(name)->IsAwake()) << name << " has not settled";
	}
	const float degrees = 180.f / static_cast<float>(M_PI);
	EXPECT_NEAR(std::stof(said[1]), std::fabs(host()->getBody("left")->GetAngle()) * degrees, 0.05f);
	EXPECT_NEAR(std::stof(said[2]), std::fabs(host()->getBody("right")->GetAngle()) * degrees, 0.05f);
	EXPECT_NEAR(std::stof(said[3]), (host()->getBody("crown")->GetPosition() - b2Vec2(20.f, -4.5f)).Length(), 0.005f);
	app.reset();
	removeSavedCopies();
}

// A wheel is round and keeps no skin of its own: it rests 0.09 above what is under it,
// where a box rests 0.15 above. Laid there it stands still; laid at the boxes' 0.15 it
// settles there.
TEST_F(LevelOfTheDayTest, AWheelRestsItsCentre1Point34AboveTheTopUnderIt)
{
	startLevelOfTheDay("world = { ground1 = { definition = 'wheel', x = 10, y = -1.34 }, "
		"ground2 = { definition = 'wheel', x = 14, y = -1.4 }, "
		"plank = { definition = 'wood_plank', x = 22, y = -0.4 }, onPlank = { definition = 'wheel', x = 22, y = -1.99 } }\n");
	frames(30);
	for (const auto& [name, y] : {std::make_pair("ground1", -1.34f), std::make_pair("ground2", -1.34f),
			 std::make_pair("onPlank", -1.99f)})
	{
		ASSERT_NE(nullptr, host()->getBody(name)) << name;
		EXPECT_NEAR(y, host()->getBody(name)->GetPosition().y, 0.002f) << name;
		EXPECT_FALSE(host()->getBody(name)->IsAwake()) << name;
	}
	app.reset();
	removeSavedCopies();
}

// What an author works out a motor from: the blocks' masses (density times area) and
// gravity, 20 units a second squared. The example's gate, a wood_plank of mass 2 turning
// about its end, lifts with a torque above 20 m r = 80 and not below; a lift under a
// light_box (mass 2) rises with a force above 20 m = 40 and not below.
TEST_F(LevelOfTheDayTest, MotorsLiftWhatTheMassesAndGravityOfTheReferenceSay)
{
	std::string level = "world = {\n";
	const std::pair<const char*, float> masses[] = {{"wood_box", 4.f}, {"stone_box", 10.f}, {"light_box", 2.f},
		{"wood_plank", 2.f}, {"wood_pillar", 1.5f}, {"wheel", 4.9f}};
	float x = -24.f;
	for (const auto& [definition, mass] : masses)
	{
		level += std::string(definition) + " = { definition = '" + definition + "', x = " + std::to_string(x) + ", y = -2 },\n";
		x += 3.5f;
	}
	level += "weak_post = { definition = 'stone_post', x = 12, y = -1.5 }, weak_gate = { definition = 'wood_plank', x = 14, y = -3.25 },\n"
		"strong_post = { definition = 'stone_post', x = 20, y = -1.5 }, strong_gate = { definition = 'wood_plank', x = 22, y = -3.25 },\n"
		"weak_beam = { definition = 'stone_beam', x = 30, y = -12 }, weak_load = { definition = 'light_box', x = 30, y = -6 },\n"
		"strong_beam = { definition = 'stone_beam', x = 36, y = -12 }, strong_load = { definition = 'light_box', x = 36, y = -6 },\n"
		"}\njoints = {\n";
	for (const auto& [name, torque] : {std::make_pair("weak", 76), std::make_pair("strong", 84)})
		level += std::string(name) + "_hinge = { type = 3, end1 = '" + name + "_post', end2 = '" + name + "_gate', y1 = -1.5, "
			"motor = true, motorSpeed = -1, maxTorque = " + std::to_string(torque) + ", limit = true, lowerLimit = -1.2, upperLimit = 0 },\n";
	for (const auto& [name, force] : {std::make_pair("weak", 38), std::make_pair("strong", 42)})
		level += std::string(name) + "_lift = { type = 4, end1 = '" + name + "_beam', end2 = '" + name + "_load', worldAxisY = 1, "
			"lowerLimit = -4, upperLimit = 0, motorSpeed = -0.5, backAndForth = false, maxTorque = " + std::to_string(force) + " },\n";
	startLevelOfTheDay(level + "}\n");
	for (const auto& [definition, mass] : masses)
	{
		ASSERT_NE(nullptr, host()->getBody(definition)) << definition;
		EXPECT_NEAR(mass, host()->getBody(definition)->GetMass(), 0.01f) << definition;
	}
	EXPECT_FLOAT_EQ(20.f, host()->getBody("wheel")->GetWorld()->GetGravity().y);
	frames(60);
	EXPECT_NEAR(0.f, host()->getBody("weak_gate")->GetAngle(), 0.01f);
	EXPECT_LT(host()->getBody("strong_gate")->GetAngle(), -0.5f);
	EXPECT_NEAR(-6.f, host()->getBody("weak_load")->GetPosition().y, 0.01f);
	EXPECT_LT(host()->getBody("strong_load")->GetPosition().y, -6.5f);
	app.reset();
	removeSavedCopies();
}
