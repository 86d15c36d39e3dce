// Static objects a level stacks at one spot: the physics world pairs statics as Box2D
// alone does, and the game bounds how deep they may stand where they are made, moved,
// turned or made static (StaticDepth, docs/physics.md).
#include "support/DebugCapture.h"
#include "support/WorldFixture.h"

#include "StaticDepth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

// The demo's blocks (blocks.lua) by definition: width, height, density, friction,
// restitution; and make(), which makes one as the demo's level builder does (made at
// angle 0, then turned, and taken away where it may not be turned) and notes the reason
// of each one left out.
const char* const MAKE_BLOCKS =
	"shapes = {ground = {80, 2, 0, 0.8, 0}, stone_beam = {4, 0.5, 0, 0.9, 0}, stone_post = {0.5, 3, 0, 0.9, 0},\n"
	"  wood_box = {2, 2, 1, 0.7, 0.1}, light_box = {2, 2, 0.5, 0.3, 0.2}}\n"
	"left = {}\n"
	"leftCount = 0\n"
	"function make(name, definition, x, y, angle)\n"
	"  local d = shapes[definition]\n"
	"  local made, reason = createBox(name, '', x, y, d[1], d[2], d[3], d[4], d[5], true, false, 1)\n"
	"  if made and angle ~= 0 then\n"
	"    made, reason = setRotation(name, angle)\n"
	"    if not made then removeObject(name); objects.world[name] = nil end\n"
	"  end\n"
	"  if not made then left[name] = reason; leftCount = leftCount + 1 end\n"
	"end\n"
	"function madeCount()\n"
	"  local count = 0\n"
	"  for _ in _G.pairs(objects.world) do count = count + 1 end\n"
	"  return count\n"
	"end\n";

const float PI = 3.14159265f;
// The demo's ramps lean 40 degrees.
const float RAMP = 40.f * PI / 180.f;

struct Block
{
	std::string name;
	const char* definition;
	float x;
	float y;
	float angle;
};

/** The blocks in an order: 0 as given, 1 reversed, the rest shuffled by the number. */
std::vector<Block> inOrder(std::vector<Block> blocks, uint32_t order)
{
	if (order == 1)
		std::reverse(blocks.begin(), blocks.end());
	else if (order > 1)
		std::shuffle(blocks.begin(), blocks.end(), std::mt19937(order));
	return blocks;
}

/** Beams 4 long, count of them spacing apart along a line from the point, turned by the angle. */
std::vector<Block> tiles(const std::string& prefix, int count, float spacing, float x, float y, float angle)
{
	std::vector<Block> made;
	for (int i = 0; i < count; ++i)
	{
		const float along = spacing * static_cast<float>(i);
		made.push_back(Block{prefix + std::to_string(i), "stone_beam", x + along * std::cos(angle),
			y + along * std::sin(angle), angle});
	}
	return made;
}

/** Beams at one spot. */
std::vector<Block> stack(const std::string& prefix, int count, float x, float y)
{
	std::vector<Block> made;
	for (int i = 0; i < count; ++i)
		made.push_back(Block{prefix + std::to_string(i), "stone_beam", x, y, 0.f});
	return made;
}

class StaticDepthTest : public gametest::WorldTest
{
protected:
	StaticDepthTest() { run(MAKE_BLOCKS); }

	/** A new world with make(). */
	void makeBlocksWorld()
	{
		makeWorld();
		run(MAKE_BLOCKS);
	}

	/** Makes the blocks, in their order, as the demo's level builder does. */
	void make(const std::vector<Block>& blocks)
	{
		std::string calls;
		for (const Block& b : blocks)
		{
			calls += "make('" + b.name + "', '" + b.definition + "', " + std::to_string(b.x) + ", " + std::to_string(b.y) +
				", " + std::to_string(b.angle) + ")\n";
		}
		run(calls);
	}

	int leftOut() { return static_cast<int>(number("leftCount")); }

	/** Runs the world for the frames, failing on the first frame that raises. */
	void play(int frames)
	{
		run("setPhysicsEnabled(true)");
		for (int frame = 0; frame < frames; ++frame)
			ASSERT_EQ("", frameFailure(1.f / 30.f)) << "frame " << frame;
	}

	/** The names of the objects gone or whose centre is below y, in the world's frame (down is +y). */
	std::vector<std::string> below(const std::vector<std::string>& names, float y)
	{
		std::vector<std::string> found;
		for (const std::string& name : names)
		{
			const b2Body* b = body(name.c_str());
			if (!b || b->GetPosition().y > y)
				found.push_back(name);
		}
		return found;
	}
};

} // namespace

TEST_F(StaticDepthTest, FloorsRampsWallsAndStacksOfSixteenStandWhereTheyAreMade)
{
	// A level author's statics, each in several orders: beams laid every 1.0, 0.8, 0.4 and
	// 0.3 units as floors, as ramps at 40 degrees and upright as walls; a floor sunk into
	// the demo's ground made after it; posts standing through a floor; a tower; sixteen
	// beams at one spot. None is left out.
	struct Case
	{
		std::string what;
		std::vector<Block> blocks;
	};
	std::vector<Case> cases;
	for (const float spacing : {1.0f, 0.8f, 0.4f, 0.3f})
	{
		const std::string every = " every " + std::to_string(spacing);
		cases.push_back({"floor" + every, tiles("f", 40, spacing, 0.f, -5.f, 0.f)});
		cases.push_back({"ramp" + every, tiles("r", 40, spacing, 0.f, -5.f, -RAMP)});
		cases.push_back({"wall" + every, tiles("w", 40, spacing, 0.f, -5.f, -PI / 2.f)});
	}
	std::vector<Block> sunk = tiles("f", 60, 0.4f, -5.f, -0.15f, 0.f);
	sunk.push_back(Block{"ground", "ground", 15.f, 1.f, 0.f});
	cases.push_back({"a floor sunk into the ground made last", sunk});
	std::vector<Block> crossed = tiles("f", 40, 0.4f, 0.f, -5.f, 0.f);
	for (int i = 0; i < 8; ++i)
		crossed.push_back(Block{"p" + std::to_string(i), "stone_post", 2.f * static_cast<float>(i), -5.f, 0.f});
	cases.push_back({"posts through a floor every 0.4", crossed});
	std::vector<Block> tower = {{"ground", "ground", 15.f, 1.f, 0.f}};
	for (int storey = 0; storey < 5; ++storey)
	{
		const float y = -3.5f * static_cast<float>(storey);
		tower.push_back(Block{"l" + std::to_string(storey), "stone_post", 13.5f, y - 1.5f, 0.f});
		tower.push_back(Block{"r" + std::to_string(storey), "stone_post", 16.5f, y - 1.5f, 0.f});
		tower.push_back(Block{"t" + std::to_string(storey), "stone_beam", 15.f, y - 3.25f, 0.f});
	}
	cases.push_back({"a tower of posts and beams", tower});
	// A hill of six grounds turned 20 degrees, one on another, with a floor on its slope:
	// the boxes of the turned grounds are wide, and meet the floor's.
	const float slope = -20.f * PI / 180.f;
	std::vector<Block> hill = tiles("f", 40, 0.4f, -5.f, -1.5f, slope);
	const b2Vec2 middle = b2Vec2(-5.f, -1.5f) + 8.f * b2Vec2(std::cos(slope), std::sin(slope));
	const b2Vec2 down(-std::sin(slope), std::cos(slope));
	for (int layer = 0; layer < 6; ++layer)
	{
		const b2Vec2 at = middle + (1.25f + 1.5f * static_cast<float>(layer)) * down;
		hill.push_back(Block{"g" + std::to_string(layer), "ground", at.x, at.y, slope});
	}
	cases.push_back({"a hill of turned grounds, a floor on it", hill});
	cases.push_back({"sixteen beams at one spot", stack("s", StaticDepth::MOST_HOLDING, 0.f, 0.f)});
	ASSERT_EQ(16, StaticDepth::MOST_HOLDING);

	for (size_t c = 0; c < cases.size(); ++c)
	{
		for (uint32_t order = 0; order < 4; ++order)
		{
			SCOPED_TRACE(cases[c].what + ", order " + std::to_string(order));
			makeBlocksWorld();
			make(inOrder(cases[c].blocks, order));
			EXPECT_EQ(0, leftOut());
		}
	}
}

TEST_F(StaticDepthTest, TwoStacksOfBeamsLeaveTheGroundUnderEveryBody)
{
	// Twelve stone beams at one spot and twelve more 20 units away, beside boxes and a
	// tower of five on the ground, made in several orders; a ball falls onto the tower.
	// Every box and the ball stay on the ground.
	std::vector<Block> level;
	for (const float x : {10.f, 30.f})
	{
		for (int i = 0; i < 12; ++i)
			level.push_back(Block{"beam" + std::to_string(level.size()), "stone_beam", x, -4.25f, 0.f});
	}
	std::vector<std::string> bodies;
	for (int i = 0; i < 4; ++i)
	{
		bodies.push_back("box" + std::to_string(i));
		level.push_back(Block{bodies.back(), "wood_box", 2.f + 8.f * static_cast<float>(i), -1.f, 0.f});
	}
	for (int i = 0; i < 5; ++i)
	{
		bodies.push_back("tower" + std::to_string(i));
		level.push_back(Block{bodies.back(), "wood_box", 20.f, -1.f - 2.1f * static_cast<float>(i), 0.f});
	}
	level.push_back(Block{"ground", "ground", 15.f, 1.f, 0.f});
	bodies.push_back("ball");
	for (uint32_t order = 0; order < 4; ++order)
	{
		SCOPED_TRACE("order " + std::to_string(order));
		makeBlocksWorld();
		// Order 0 as the demo makes a level without a ground (the ground last), then the
		// ground first, then shuffled.
		std::vector<Block> made = level;
		if (order == 1)
			std::rotate(made.rbegin(), made.rbegin() + 1, made.rend());
		else if (order > 1)
			std::shuffle(made.begin(), made.end(), std::mt19937(order));
		make(made);
		run("createCircle('ball', '', 20.3, -25, 0.75, 3, 0.5, 0.3, true, 2)");
		play(90);
		EXPECT_EQ(std::vector<std::string>(), below(bodies, 0.f));
	}
}

TEST_F(StaticDepthTest, StaticsPastSixteenAtOneSpotAreLeftOutWithTheReason)
{
	// Seventeen beams at one spot, a hundred, a thousand, thirty stacks of twenty: sixteen
	// of each stack are made, and each of the others is left out, its call returning false
	// and the reason, which the debug output shows too.
	struct Case
	{
		const char* what;
		int stacks;
		int beams;
	};
	const Case cases[] = {
		{"17 beams", 1, 17}, {"100 beams", 1, 100}, {"1,000 beams", 1, 1000}, {"30 stacks of 20", 30, 20}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeBlocksWorld();
		std::vector<Block> level;
		for (int s = 0; s < c.stacks; ++s)
		{
			const std::vector<Block> one = stack("s" + std::to_string(s) + "_", c.beams, 10.f * static_cast<float>(s), -5.f);
			level.insert(level.end(), one.begin(), one.end());
		}
		make(inOrder(level, 2));
		EXPECT_EQ(c.stacks * (c.beams - 16), leftOut());
		EXPECT_EQ(c.stacks * 16, static_cast<int>(number("madeCount()")));
	}

	makeBlocksWorld();
	gametest::DebugCapture capture;
	make(stack("s", 17, 19.f, -4.25f));
	EXPECT_TRUE(isTrue("left.s16 == 'Static object s16 at (19, -4.25) is left out: 16 static objects stand at its centre "
					   "already' and objects.world.s16 == nil"));
	EXPECT_NE(std::string::npos,
		capture.text().find("Static object s16 at (19, -4.25) is left out: 16 static objects stand at its centre already\n"));
}

TEST_F(StaticDepthTest, AStaticMovedTurnedOrMadeStaticOntoAFullStackIsLeftAsItWas)
{
	// Sixteen beams at one spot. A beam moved there, a static polygon whose centre a turn
	// brings there, and a box there made static are each refused, with the reason, and
	// left as they were; elsewhere the same calls are carried out.
	make(stack("s", 16, 0.f, 0.f));
	make({{"beam", "stone_beam", 10.f, 0.f, 0.f}, {"box", "wood_box", 0.f, 0.f, 0.f}});
	run("clearVertices() addVertex(3, -0.25) addVertex(5, -0.25) addVertex(5, 0.25) addVertex(3, 0.25)\n"
		"createPolygon('arm', '', 4, 0, 0, 0, 0, 0.9, 0, true, false, 1)");

	run("moved, movedWhy = setPosition('beam', 0, 0)\n"
		"turned, turnedWhy = setRotation('arm', 3.14159265)\n"
		"fixed, fixedWhy = setObjectParameter('box', 2, 0)");
	EXPECT_TRUE(isTrue("moved == false and movedWhy == 'Static object beam is not moved to (0, 0): 16 static objects "
					   "stand at its centre already'"));
	EXPECT_TRUE(isTrue("turned == false and turnedWhy == 'Static object arm at (0, 0) is not turned: 16 static objects "
					   "stand at its centre already'"));
	EXPECT_TRUE(isTrue("fixed == false and fixedWhy == 'Object box at (0, 0) is not made static: 16 static objects "
					   "stand at its centre already'"));
	EXPECT_EQ(b2Vec2(10.f, 0.f), body("beam")->GetPosition());
	EXPECT_TRUE(isTrue("objects.world.beam.x == 10 and objects.world.arm.angle == 0"));
	EXPECT_EQ(0.f, body("arm")->GetAngle());
	EXPECT_EQ(b2_dynamicBody, body("box")->GetType());

	// A quarter turn takes the arm's centre elsewhere; the box, moved away, may be static.
	run("moved = setPosition('beam', 0, 5)\n"
		"turned = setRotation('arm', 1.5707964)\n"
		"setPosition('box', 20, 0)\n"
		"fixed = setObjectParameter('box', 2, 0)");
	EXPECT_TRUE(isTrue("moved == true and turned == true and fixed == true"));
	EXPECT_EQ(b2Vec2(0.f, 5.f), body("beam")->GetPosition());
	EXPECT_EQ(b2_staticBody, body("box")->GetType());
}

TEST_F(StaticDepthTest, ABodyLandsOnABeamWithStaticsStackedBesideItsPath)
{
	// The demo's blocks: a stone beam on twelve posts stacked under each end, and thirty
	// posts at one spot 0.05 units beside the path of a wooden box, or a ball, dropped onto
	// the beam, made in several orders. Sixteen of the thirty stand; the box and the ball
	// rest on the beam.
	for (const bool ball : {false, true})
	{
		std::vector<Block> trap = {{"beam", "stone_beam", 0.f, 0.f, 0.f}};
		for (int i = 0; i < 24; ++i)
			trap.push_back(Block{"end" + std::to_string(i), "stone_post", i % 2 ? 1.75f : -1.75f, 1.5f, 0.f});
		const float besidePath = ball ? 0.75f : 1.f;
		for (int i = 0; i < 30; ++i)
			trap.push_back(Block{"side" + std::to_string(i), "stone_post", besidePath + 0.05f + 0.25f, -2.f, 0.f});
		for (uint32_t order = 0; order < 4; ++order)
		{
			SCOPED_TRACE(std::string(ball ? "a ball" : "a box") + ", order " + std::to_string(order));
			makeBlocksWorld();
			make(inOrder(trap, order));
			EXPECT_EQ(14, leftOut());
			run(ball ? "createCircle('dropped', '', 0, -10, 0.75, 3, 0.5, 0.3, true, 2)"
					 : "make('dropped', 'wood_box', 0, -10, 0)");
			play(60);
			const float y = body("dropped")->GetPosition().y;
			EXPECT_LT(y, -0.25f);
			EXPECT_GT(y, -0.25f - (ball ? 0.75f : 1.f) - 0.2f);
		}
	}
}

TEST_F(StaticDepthTest, TilesLaidEveryTenthAreThinnedAndPlayAsTheWholeFloorDoes)
{
	// Beams laid every 0.1 units, 100 as a floor, 100 as a ramp at 40 degrees and 100
	// upright as a wall, in several orders (Box2D alone plays such tiles whole in the scene
	// "tiles-0.1" of tests/box2d, with the same outcome): the game leaves some out, but the
	// tiles made still cover the line without a gap, short of its ends by at most half a
	// unit. A light box at the top of the ramp slides down it onto the ground past its
	// foot, tumbling at the last, wooden boxes dropped onto the floor rest on it, and a
	// ball thrown at the wall bounces back.
	const float spacing = 0.1f;
	const float rampFoot = -20.f;
	std::vector<Block> laid;
	const int count = 100;
	const std::vector<Block> floor = tiles("f", count, spacing, 20.f, -6.25f, 0.f);
	const float c = std::cos(RAMP);
	const float s = std::sin(RAMP);
	const std::vector<Block> ramp = tiles("r", count, spacing, rampFoot + 2.f * c, -0.25f - 2.f * s, -RAMP);
	const std::vector<Block> wall = tiles("w", count, spacing, 50.f, -2.f, -PI / 2.f);
	for (const std::vector<Block>* line : {&floor, &ramp, &wall})
		laid.insert(laid.end(), line->begin(), line->end());
	laid.push_back(Block{"ground", "ground", 15.f, 1.f, 0.f});
	for (uint32_t order = 0; order < 4; ++order)
	{
		SCOPED_TRACE("order " + std::to_string(order));
		makeBlocksWorld();
		make(inOrder(laid, order));
		EXPECT_GT(leftOut(), 0);
		for (const std::vector<Block>* line : {&floor, &ramp, &wall})
		{
			// Where each tile made lies along the line; each covers 2 units either side.
			std::vector<float> along;
			for (size_t i = 0; i < line->size(); ++i)
			{
				if (body((*line)[i].name.c_str()))
					along.push_back(spacing * static_cast<float>(i));
			}
			ASSERT_FALSE(along.empty());
			for (size_t i = 1; i < along.size(); ++i)
				EXPECT_LE(along[i] - along[i - 1], 4.f) << (*line)[0].name << ": a gap";
			EXPECT_LE(along.front(), 0.5f) << (*line)[0].name;
			EXPECT_GE(along.back(), spacing * static_cast<float>(count - 1) - 0.5f) << (*line)[0].name;
		}

		// The light box lies on the ramp's top, as the scene's first does.
		const float top = 3.f + spacing * static_cast<float>(count - 1);
		std::string boxes = "make('light', 'light_box', " + std::to_string(rampFoot + top * c - 1.45f * s) + ", " +
			std::to_string(-0.25f - top * s - 1.45f * c) + ", " + std::to_string(-RAMP) + ")\n";
		std::vector<std::string> wooden;
		for (int i = 0; i < 2; ++i)
		{
			wooden.push_back("wood" + std::to_string(i));
			boxes += "make('" + wooden.back() + "', 'wood_box', " + std::to_string(21.f + 2.2f * static_cast<float>(i)) +
				", -12, 0)\n";
		}
		run(boxes + "createCircle('ball', '', 40, -4, 0.75, 3, 0.5, 0.3, true, 2)\nsetVelocity('ball', 30, -2)");
		play(120);
		const b2Vec2 light = body("light")->GetPosition();
		EXPECT_LT(light.x, rampFoot) << "the light box is held on the ramp";
		EXPECT_GT(light.y, -1.1f - 0.5f) << "the light box is not down on the ground";
		for (const std::string& name : wooden)
			EXPECT_NEAR(-6.5f - 1.1f, body(name.c_str())->GetPosition().y, 0.15f) << name << " does not rest on the floor";
		EXPECT_LT(body("ball")->GetPosition().x, 50.f - 0.25f) << "the ball went through the wall";
	}
}

TEST_F(StaticDepthTest, BeamsTurnedAboutOnePointStandFortyEightDeepThere)
{
	// Sixty beams through one point, turned every 3 degrees, each centre 1.9 units from it:
	// no beam's centre lies in another, but their boxes all meet at the point. Forty-eight
	// stand, in whatever order they are made, and the others are left out with the reason.
	std::vector<Block> fan;
	for (int i = 0; i < 60; ++i)
	{
		const float angle = PI * static_cast<float>(i) / 60.f;
		fan.push_back(Block{"f" + std::to_string(i), "stone_beam", 1.9f * std::cos(angle), 1.9f * std::sin(angle), angle});
	}
	for (uint32_t order = 0; order < 3; ++order)
	{
		SCOPED_TRACE("order " + std::to_string(order));
		makeBlocksWorld();
		make(inOrder(fan, order));
		EXPECT_EQ(60 - 48, leftOut());
		EXPECT_EQ(48, static_cast<int>(number("madeCount()")));
		EXPECT_TRUE(isTrue("(function() for name, why in _G.pairs(left) do if not why:find(': the bounds of 48 static "
						   "objects meet at a point of its own already', 1, true) then return false end end return true end)()"));
	}
}
