// The level author's reference, docs/levels.md, held to the game: its example level,
// served as the level of the day, plays; laid without its gaps, its house leans as the
// page says; a wheel rests where the page says; and motors lift what the blocks' masses
// and gravity say they lift. Every figure held to the game is read from the page, so a
// figure changed there is held in its place.
#include "support/AuthorsReference.h"
#include "support/DebugCapture.h"
#include "support/LevelOfTheDayFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using LevelOfTheDayTest = gametest::LevelOfTheDayFixture;

namespace
{

using gametest::authorsReference;
using gametest::exampleLevel;
using gametest::FIGURE;
using gametest::inLua;
using gametest::number;
using gametest::said;
using gametest::sourceFile;

/** The first group of pattern at each place text says it. */
std::vector<std::string> saidEach(const std::string& text, const std::string& pattern)
{
	std::vector<std::string> found;
	const std::regex expression(pattern);
	for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it)
		found.push_back((*it)[1]);
	return found;
}

/** The masses the page gives the blocks, by definition, each time it gives one. */
std::vector<std::pair<std::string, float>> massesSaid(const std::string& reference)
{
	std::vector<std::pair<std::string, float>> masses;
	const auto add = [&masses](const std::string& text, const std::string& pattern) {
		const std::regex entry(pattern);
		for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it)
			masses.emplace_back((*it)[1], number((*it)[2]));
	};
	// The list says "weighs" once; the page may say a block weighs so elsewhere too.
	const std::vector<std::string> list = said(reference, "A block's mass is its density times its area: (.*?)\\.\\s");
	if (!list.empty())
		add(list[0], "`(\\w+)`(?: weighs)? " + FIGURE);
	add(reference, "`(\\w+)` weighs " + FIGURE);
	return masses;
}

} // namespace

// The example level of the level author's reference, docs/levels.md, served as the level
// of the day as its author would serve it: it is built whole, its joints hold, the gate
// goes up and down on its motor as far as the page says, the box hangs as far below the
// beam as it says, and the player throws.
TEST_F(LevelOfTheDayTest, TheExampleLevelOfTheAuthorsReferencePlays)
{
	const std::string reference = authorsReference();
	const std::string level = exampleLevel(reference);
	ASSERT_FALSE(level.empty()) << "no example in the reference";
	const std::vector<std::string> gateRises = said(level, "its motor lifts it\\s+(?:-- )?\\(negative is anticlockwise\\) to " + FIGURE +
		" radians");
	ASSERT_EQ(1u, gateRises.size()) << "how far the gate rises";
	const std::vector<std::string> hangs = said(reference, "the box hangs " + FIGURE + " units below it");
	ASSERT_EQ(1u, hangs.size()) << "how far below the beam the box hangs";

	gametest::DebugCapture debug;
	startLevelOfTheDay(level);
	const std::string printed = debug.text();
	// What the level holds, as the game loaded it: its joints, the objects each joint ties,
	// and its objects with the demo's ground, which it brings none of.
	run("n = 0 ends = {} for _, j in _G.pairs(loadedObjects.joints) do n = n + 1 "
		"ends[j.end1] = (ends[j.end1] or 0) + 1 ends[j.end2] = (ends[j.end2] or 0) + 1 end "
		"tied = {} for name, count in _G.pairs(ends) do tied[#tied + 1] = name .. ' ' .. count end "
		"tiedText = _G.table.concat(tied, ' ') jointCount = n "
		"n = 0 for _ in _G.pairs(loadedObjects.world) do n = n + 1 end "
		"objectCount = n + (loadedObjects.world.ground == nil and 1 or 0)");
	const int joints = static_cast<int>(host()->getNumber("jointCount"));
	ASSERT_GT(joints, 0);
	EXPECT_NE(std::string::npos, printed.find("Built level daily with " + std::to_string(joints) + " joints")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("leaves out")) << printed;
	EXPECT_EQ(static_cast<size_t>(host()->getNumber("objectCount")), levelObjects().size());
	std::istringstream tied(host()->getString("tiedText").c_str());
	for (std::string name; tied >> name;)
	{
		int count = 0;
		tied >> count;
		ASSERT_EQ(count, jointsOf(name.c_str())) << name;
	}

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

	// The gate rises to its limit, anticlockwise, and comes down again; the box hangs on
	// its rod, the rod's point on the box straight below its point on the beam.
	const float rise = number(gateRises[0]);
	float highest = 0.f;
	float after = -2.f;
	for (int i = 0; i < 150; ++i)
	{
		frames(1);
		const float angle = host()->getBody("gate")->GetAngle();
		highest = std::min(highest, angle);
		if (highest < -rise + 0.1f)
			after = std::max(after, angle);
	}
	EXPECT_NEAR(-rise, highest, 0.1f);
	EXPECT_GT(after, -0.2f) << "the gate did not come down";
	run("r = loadedObjects.joints.rod rodText = r.end1 .. ' ' .. r.end2 .. ' ' .. r.x1 .. ' ' .. r.y1 .. ' ' .. r.x2 .. ' ' .. r.y2");
	std::istringstream rod(host()->getString("rodText").c_str());
	std::string beam;
	std::string box;
	b2Vec2 onBeam;
	b2Vec2 onBox;
	rod >> beam >> box >> onBeam.x >> onBeam.y >> onBox.x >> onBox.y;
	ASSERT_NE(nullptr, host()->getBody(beam.c_str())) << beam;
	ASSERT_NE(nullptr, host()->getBody(box.c_str())) << box;
	const b2Vec2 below = host()->getBody(box.c_str())->GetWorldPoint(onBox) - host()->getBody(beam.c_str())->GetWorldPoint(onBeam);
	EXPECT_NEAR(0.f, below.x, 0.05f);
	EXPECT_NEAR(number(hangs[0]), below.y, 0.05f);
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
// where the reference lays it: the house settles leaning as the reference says.
TEST_F(LevelOfTheDayTest, TheExampleHouseLaidWithoutItsGapsLeansAsTheReferenceSays)
{
	const std::string reference = authorsReference();
	const std::vector<std::string> lower = said(reference, "its house laid so \\(the pillars at y = " + FIGURE +
		", the plank at " + FIGURE + ", the stone box at " + FIGURE + "\\)");
	ASSERT_EQ(3u, lower.size()) << "where the house is laid without its gaps";
	const std::vector<std::string> leans = said(reference, "settles within half a second with its pillars leaning " + FIGURE +
		" and " + FIGURE + " degrees and its stone box " + FIGURE + " units from where it was laid");
	ASSERT_EQ(3u, leans.size()) << "how the house leans";
	std::string level = exampleLevel(reference);
	const std::vector<std::string> crownX = said(level, "crown\\s*=\\s*\\{[^}]*\\bx = (-?[0-9.]+)");
	ASSERT_EQ(1u, crownX.size());
	for (const auto& [name, y] : {std::make_pair("left", lower[0]), std::make_pair("right", lower[0]),
			 std::make_pair("top", lower[1]), std::make_pair("crown", lower[2])})
	{
		const std::regex laid(std::string("(\\n\\s*") + name + "\\s*=\\s*\\{[^}]*\\by = )-?[0-9.]+");
		ASSERT_TRUE(std::regex_search(level, laid)) << name;
		level = std::regex_replace(level, laid, "$1" + inLua(y), std::regex_constants::format_first_only);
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
	EXPECT_NEAR(number(leans[0]), std::fabs(host()->getBody("left")->GetAngle()) * degrees, 0.05f);
	EXPECT_NEAR(number(leans[1]), std::fabs(host()->getBody("right")->GetAngle()) * degrees, 0.05f);
	EXPECT_NEAR(number(leans[2]),
		(host()->getBody("crown")->GetPosition() - b2Vec2(number(crownX[0]), number(lower[2]))).Length(), 0.005f);
	app.reset();
	removeSavedCopies();
}

// A wheel is round and keeps no skin of its own: it rests closer above what is under it
// than a box does, by the figures of the reference. Laid there it stands still, on the
// ground and on a plank; laid with a box's gap it settles there.
TEST_F(LevelOfTheDayTest, AWheelRestsItsCentreWhereTheReferenceSays)
{
	const std::string reference = authorsReference();
	const std::vector<std::string> box = said(reference, "so a block rests " + FIGURE + " above the one under it");
	ASSERT_EQ(1u, box.size()) << "a block's gap";
	const std::vector<std::string> wheel = said(reference, "a `wheel`, being round, rests " + FIGURE + " above, its centre " +
		FIGURE + " above the top under it \\(on the ground at y = " + FIGURE + "\\)");
	ASSERT_EQ(3u, wheel.size()) << "where a wheel rests";
	const std::vector<std::string> radius = said(reference, "\\| `wheel` \\| circle, radius " + FIGURE + " \\|");
	ASSERT_EQ(1u, radius.size()) << "the wheel's radius";
	const std::vector<std::string> plank = said(reference, "\\| `wood_plank` \\| box " + FIGURE + " \u00d7 " + FIGURE + " \\|");
	ASSERT_EQ(2u, plank.size()) << "the plank's size";
	const float centre = number(wheel[1]);
	// The page's figures agree with each other: the centre is the radius and the gap above
	// the top, and on the ground's top, at y = 0, that is the height it names.
	EXPECT_NEAR(number(radius[0]) + number(wheel[0]), centre, 1e-4f);
	EXPECT_FLOAT_EQ(-centre, number(wheel[2]));

	const float plankY = -(number(plank[1]) / 2.f + number(box[0]));
	const float onPlank = plankY - number(plank[1]) / 2.f - centre;
	const float boxGap = -(number(radius[0]) + number(box[0]));
	startLevelOfTheDay("world = { ground1 = { definition = 'wheel', x = 10, y = " + inLua(wheel[2]) + " }, "
		"ground2 = { definition = 'wheel', x = 14, y = " + std::to_string(boxGap) + " }, "
		"plank = { definition = 'wood_plank', x = 22, y = " + std::to_string(plankY) + " }, "
		"onPlank = { definition = 'wheel', x = 22, y = " + std::to_string(onPlank) + " } }\n");
	frames(30);
	for (const auto& [name, y] : {std::make_pair("ground1", -centre), std::make_pair("ground2", -centre),
			 std::make_pair("onPlank", onPlank)})
	{
		ASSERT_NE(nullptr, host()->getBody(name)) << name;
		EXPECT_NEAR(y, host()->getBody(name)->GetPosition().y, 0.002f) << name;
		EXPECT_FALSE(host()->getBody(name)->IsAwake()) << name;
	}
	app.reset();
	removeSavedCopies();
}

// What an author works out a motor from, as the reference gives it: the blocks' masses
// (density times area) and gravity. The example's gate, a wood_plank turning about its
// end, lifts with a torque above the page's figure and not below; a lift under a
// light_box rises with a force above gravity times its mass and not below. The page's
// figures for the example's hinge and the demo's lift are theirs.
TEST_F(LevelOfTheDayTest, MotorsLiftWhatTheMassesAndGravityOfTheReferenceSay)
{
	const std::string reference = authorsReference();
	const std::vector<std::pair<std::string, float>> masses = massesSaid(reference);
	ASSERT_FALSE(masses.empty()) << "the blocks' masses";
	const std::vector<std::string> gravity = saidEach(reference, "[Gg]ravity pulls at " + FIGURE + " units a second squared");
	ASSERT_FALSE(gravity.empty()) << "gravity";
	const std::vector<std::string> torqueOfWeight = said(reference, "weighs on the hinge with a torque of " + FIGURE + " m r");
	ASSERT_EQ(1u, torqueOfWeight.size());
	const std::vector<std::string> gate = said(reference, "a `wood_plank` of mass " + FIGURE + " turning about its end \\(r = " +
		FIGURE + "\\), needs more than " + FIGURE + " to lift, and has " + FIGURE);
	ASSERT_EQ(4u, gate.size()) << "the example's gate";
	const std::vector<std::string> lift = said(reference, "a lift holds up a load of mass m against gravity with more than " +
		FIGURE + " m\\. The demo's lift gives " + FIGURE);
	ASSERT_EQ(2u, lift.size()) << "a lift";
	float loadMass = 0.f;
	for (const auto& [definition, mass] : masses)
		loadMass = definition == "light_box" ? mass : loadMass;
	ASSERT_GT(loadMass, 0.f) << "the light_box's mass";

	// The example's hinge and the demo's lift give what the page says they give.
	EXPECT_EQ(gate[3], said(exampleLevel(reference), "hinge = \\{[^}]*maxTorque = ([0-9.]+)").at(0));
	EXPECT_EQ(lift[1], said(sourceFile("data/levels/level2.lua"), "lift = \\{[^}]*maxTorque = ([0-9.]+)").at(0));

	// Each block the page weighs, side by side; gates a hair too weak and a hair strong
	// enough, and lifts so too.
	std::string level = "world = {\n";
	float x = -24.f;
	for (const auto& [definition, mass] : masses)
	{
		level += definition + "_" + std::to_string(static_cast<int>(x + 24.f)) + " = { definition = '" + definition +
			"', x = " + std::to_string(x) + ", y = -2 },\n";
		x += 3.5f;
	}
	const float r = number(gate[1]);
	level += "weak_post = { definition = 'stone_post', x = 12, y = -1.5 }, weak_gate = { definition = 'wood_plank', x = " +
		std::to_string(12.f + r) + ", y = -3.25 },\n"
		"strong_post = { definition = 'stone_post', x = 20, y = -1.5 }, strong_gate = { definition = 'wood_plank', x = " +
		std::to_string(20.f + r) + ", y = -3.25 },\n"
		"weak_beam = { definition = 'stone_beam', x = 30, y = -12 }, weak_load = { definition = 'light_box', x = 30, y = -6 },\n"
		"strong_beam = { definition = 'stone_beam', x = 36, y = -12 }, strong_load = { definition = 'light_box', x = 36, y = -6 },\n"
		"}\njoints = {\n";
	const float torque = number(gate[2]);
	for (const auto& [name, given] : {std::make_pair("weak", 0.95f * torque), std::make_pair("strong", 1.05f * torque)})
		level += std::string(name) + "_hinge = { type = 3, end1 = '" + name + "_post', end2 = '" + name + "_gate', y1 = -1.5, "
			"motor = true, motorSpeed = -1, maxTorque = " + std::to_string(given) + ", limit = true, lowerLimit = -1.2, upperLimit = 0 },\n";
	const float force = number(lift[0]) * loadMass;
	for (const auto& [name, given] : {std::make_pair("weak", 0.95f * force), std::make_pair("strong", 1.05f * force)})
		level += std::string(name) + "_lift = { type = 4, end1 = '" + name + "_beam', end2 = '" + name + "_load', worldAxisY = 1, "
			"lowerLimit = -4, upperLimit = 0, motorSpeed = -0.5, backAndForth = false, maxTorque = " + std::to_string(given) + " },\n";
	startLevelOfTheDay(level + "}\n");
	x = -24.f;
	for (const auto& [definition, mass] : masses)
	{
		const std::string name = definition + "_" + std::to_string(static_cast<int>(x + 24.f));
		x += 3.5f;
		ASSERT_NE(nullptr, host()->getBody(name.c_str())) << name;
		EXPECT_NEAR(mass, host()->getBody(name.c_str())->GetMass(), 0.01f) << definition;
	}
	const float worldGravity = host()->getBody("weak_gate")->GetWorld()->GetGravity().y;
	for (const std::string& said : gravity)
		EXPECT_FLOAT_EQ(number(said), worldGravity);
	EXPECT_FLOAT_EQ(number(torqueOfWeight[0]), worldGravity);
	EXPECT_FLOAT_EQ(number(lift[0]), worldGravity);
	EXPECT_NEAR(number(gate[0]), host()->getBody("weak_gate")->GetMass(), 0.01f);
	frames(60);
	EXPECT_NEAR(0.f, host()->getBody("weak_gate")->GetAngle(), 0.01f);
	EXPECT_LT(host()->getBody("strong_gate")->GetAngle(), -0.5f);
	EXPECT_NEAR(-6.f, host()->getBody("weak_load")->GetPosition().y, 0.01f);
	EXPECT_LT(host()->getBody("strong_load")->GetPosition().y, -6.5f);
	app.reset();
	removeSavedCopies();
}
