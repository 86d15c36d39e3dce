// Joints whose anchors lie far from their boxes, made from script tables and run through
// real steps of the world: they hold their boxes and throw nothing, play as the same
// joints with their anchors on the boxes, and a pin the world cannot hold is left out.
#include "support/JointsFixture.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using gametest::JointsTest;

namespace
{

const float FRAME = 1.f / 30.f;

} // namespace

TEST_F(JointsTest, SlidesAndWeldsWhoseAnchorsLieFarFromTheirBoxesHoldThemInPlace)
{
	// A level's mistake: light boxes 360 units above the ground, each tied to it at a
	// point on the ground 15 units aside (the ground's x1, y1 taken for world
	// coordinates), by a slide on its limit with a motor or by a weld halfway. The
	// world once threw such boxes across itself in a few steps, each pairing with all
	// it swept past; now they stay where they were made, touching nothing.
	makeWorld();
	run("createBox('g', '', 15, 1, 80, 2, 0, 0.8, 0, true, false, 0)\n"
		"for i = 0, 11 do\n"
		"  local name = 'k' .. i\n"
		"  createBox(name, '', 3 * i, -360, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
		"  if i % 2 == 0 then\n"
		"    createJoint({type = 4, name = name, end1 = 'g', end2 = name, x1 = 3 * i, y1 = 0, worldAxisY = 1,\n"
		"      lowerLimit = -4, upperLimit = 0, motorSpeed = -1.5, maxTorque = 500, backAndForth = true})\n"
		"  else\n"
		"    createJoint({type = 2, name = name, end1 = 'g', end2 = name, x1 = 3 * i, y1 = 0})\n"
		"  end\n"
		"end\n"
		"setPhysicsEnabled(true)");
	const b2World* world = body("g")->GetWorld();
	int mostContacts = 0;
	for (int frame = 0; frame < 30; ++frame)
	{
		ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
		mostContacts = std::max(mostContacts, world->GetContactCount());
	}
	EXPECT_EQ(0, mostContacts);
	for (int i = 0; i < 12; ++i)
	{
		const std::string name = "k" + std::to_string(i);
		SCOPED_TRACE(name);
		const b2Body* box = body(name.c_str());
		ASSERT_NE(nullptr, box) << "thrown out of the world";
		EXPECT_NEAR(3.f * static_cast<float>(i), box->GetPosition().x, 0.01f);
		EXPECT_NEAR(0.f, box->GetAngle(), 0.01f);
	}
}

TEST_F(JointsTest, JointsOfEveryKindWhoseAnchorsLieFarFromTheirBoxesThrowNoBox)
{
	// Light boxes above the ground, each tied to it by a joint of every kind the game
	// makes whose point on the ground lies down the slope from the box, 360, 3,000 and
	// 99,000 units away: a rod, a spring, a pin, a pin with its motor and limits, a
	// slide on its limit with a motor, a weld halfway. The boxes swing, fall, slide or
	// hold; the world once threw those on pins from 3,000 units on across itself.
	const char* const kinds[] = {"type = 1, coordType = 2, frequency = 0", "type = 1, coordType = 2", "type = 3",
		"type = 3, motor = true, motorSpeed = 2, maxTorque = 1000, limit = true, lowerLimit = -1, upperLimit = 1",
		"type = 4, worldAxisY = 1, lowerLimit = -4, upperLimit = 0, motorSpeed = -1.5, maxTorque = 500, backAndForth = true",
		"type = 2"};
	const float reaches[] = {360.f, 3000.f, 99000.f};
	makeWorld();
	run("createBox('g', '', 15, 1, 80, 2, 0, 0.8, 0, true, false, 0)");
	std::vector<std::string> names;
	for (const char* kind : kinds)
	{
		for (const float reach : reaches)
		{
			const int i = static_cast<int>(names.size());
			names.push_back("k" + std::to_string(i));
			// The ground's point, in its frame: the box's, 15 aside and 1 above, and then down the slope.
			const float x = 3.f * static_cast<float>(i);
			const float y = -10.f;
			const float along = reach * 0.70710678f;
			run("createBox('" + names.back() + "', '', " + std::to_string(x) + ", " + std::to_string(y) +
				", 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
				"createJoint({" + kind + ", name = '" + names.back() + "', end1 = 'g', end2 = '" + names.back() +
				"', x1 = " + std::to_string(x - 15.f + along) + ", y1 = " + std::to_string(y - 1.f + along) +
				", x2 = 0, y2 = 0})");
		}
	}
	run("setPhysicsEnabled(true)");
	std::vector<b2Vec2> before;
	for (const std::string& name : names)
		before.push_back(body(name.c_str())->GetPosition());
	for (int frame = 0; frame < 45; ++frame)
	{
		ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
		for (size_t i = 0; i < names.size(); ++i)
		{
			SCOPED_TRACE(names[i] + " at frame " + std::to_string(frame));
			const b2Body* box = body(names[i].c_str());
			ASSERT_NE(nullptr, box) << "thrown out of the world";
			// A step moves a body at most 2 units, and its corrections a little more.
			EXPECT_LT((box->GetPosition() - before[i]).Length(), 4.f);
			before[i] = box->GetPosition();
		}
	}
}

TEST_F(JointsTest, PinsOnLongArmsPlayAsOnShortOnes)
{
	// Balls of radius 0.25 (0.18 units of gyration) hung from a post on level arms 34 to
	// 113 times that: a limited arm, a rope of beads each pinned at the centre of the one
	// before, an arm driven by its motor. Box2D keeps such pins as it keeps short ones (a
	// limited arm within 0.2 of its length, a rope's links within 0.03, the motor turning
	// the arm faster than its speed, 10 radians a second); the world once let the limited
	// balls go by 14 to 23 units, stretched the rope's links by 0.6 and turned the motor's
	// arm at 1.5 radians a second.
	struct Case
	{
		const char* name;
		float arm;
		int beads;
		const char* keys;
		float mostStretch;
		float leastSpeed;
	};
	const Case cases[] = {
		{"limited arm of 6", 6.f, 1, "limit = true, lowerLimit = -0.5, upperLimit = 0.5", 0.3f, -1.f},
		{"limited arm of 10", 10.f, 1, "limit = true, lowerLimit = -0.5, upperLimit = 0.5", 0.3f, -1.f},
		{"limited arm of 20", 20.f, 1, "limit = true, lowerLimit = -0.5, upperLimit = 0.5", 0.3f, -1.f},
		{"rope of 20 beads 6 apart", 6.f, 20, "", 0.1f, -1.f},
		{"motor on an arm of 10", 10.f, 1, "motor = true, motorSpeed = 2.5, maxTorque = 3000", 0.3f, 2.5f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		makeWorld();
		std::string level = "createBox('post', '', 0, -20, 1, 1, 0, 0.5, 0, true, false, 0)\n";
		std::string before = "post";
		for (int i = 1; i <= c.beads; ++i)
		{
			const std::string bead = "k" + std::to_string(i);
			level += "createCircle('" + bead + "', '', " + std::to_string(c.arm * static_cast<float>(i)) +
				", -20, 0.25, 1, 0.3, 0, false, 0)\n"
				"createJoint({type = 3, name = '" + bead + "', end1 = '" + before + "', end2 = '" + bead +
				"', x1 = 0, y1 = 0, " + c.keys + "})\n";
			before = bead;
		}
		run(level + "setPhysicsEnabled(true)");
		float stretch = 0.f;
		float speed = 0.f;
		for (int frame = 0; frame < 60; ++frame)
		{
			ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
			std::string inner = "post";
			for (int i = 1; i <= c.beads; ++i)
			{
				const std::string bead = "k" + std::to_string(i);
				ASSERT_NE(nullptr, body(bead.c_str())) << bead << " left the world";
				const float link = b2Distance(body(inner.c_str())->GetPosition(), body(bead.c_str())->GetPosition());
				stretch = std::max(stretch, std::fabs(link - c.arm));
				inner = bead;
			}
			// The motor's speed over the last half second.
			if (frame >= 45)
				speed += std::fabs(revolute("k1")->GetJointSpeed()) / 15.f;
		}
		EXPECT_LT(stretch, c.mostStretch);
		EXPECT_GE(speed, c.leastSpeed);
	}
}

TEST_F(JointsTest, TheSecondLevelsLiftAndWeldAnchoredAtTheOriginPlayAsWithTheirOwnAnchors)
{
	// The demo's second level's lift (a plank on a slide with its limits and a motor going
	// back and forth, a light box riding it) and its two welded boxes, as the level has
	// them and with their anchors at the world's origin, as an editor puts them: 24 and 28
	// units aside. Either way the cargo rides the lift up to its limit and back, and the
	// welded boxes stand as one, as far apart as the level's own.
	struct Case { const char* name; const char* lift; const char* weld; };
	const Case cases[] = {
		{"their own anchors", "x1 = 0, y1 = -1.75", "x1 = 0, y1 = -1, x2 = 0, y2 = 1"},
		{"anchors at the origin", "x1 = -23.5, y1 = 1.5", "x1 = -27.5, y1 = 1, x2 = -27.5, y2 = 3"},
	};
	struct Play { float highest = 0.f, lowest = 0.f, weldOff = 0.f; };
	Play plays[2];
	for (int i = 0; i < 2; ++i)
	{
		const Case& c = cases[i];
		SCOPED_TRACE(c.name);
		makeWorld();
		run(std::string("createBox('ground', '', 15, 1, 80, 2, 0, 0.8, 0, true, false, 0)\n"
			"createBox('shaft', '', 23.5, -1.5, 0.5, 3, 0, 0.9, 0, true, false, 0)\n"
			"createBox('lift', '', 23.5, -3.25, 4, 0.5, 0.5, 0.3, 0.2, true, false, 0)\n"
			"createBox('cargo', '', 23.5, -4.5, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
			"createBox('low', '', 27.5, -1, 2, 2, 1, 0.7, 0.1, true, false, 0)\n"
			"createBox('top', '', 27.5, -3, 2, 2, 2.5, 0.9, 0, true, false, 0)\n"
			"createJoint({type = 4, name = 'lift', end1 = 'shaft', end2 = 'lift', ") + c.lift +
			", x2 = 0, y2 = 0, worldAxisX = 0, worldAxisY = 1, lowerLimit = -4, upperLimit = 0, motorSpeed = -1.5,"
			" maxTorque = 500, backAndForth = true})\n"
			"createJoint({type = 2, name = 'weld', end1 = 'low', end2 = 'top', " + c.weld + "})\n"
			"setPhysicsEnabled(true)\n"
			"function update() checkJointLimits('lift') end");
		Play& play = plays[i];
		for (int frame = 0; frame < 300; ++frame)
		{
			ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
			// Up is -y: the lift rises to -4 and comes back to 0.
			const float translation = prismatic("lift")->GetJointTranslation();
			play.highest = std::min(play.highest, translation);
			play.lowest = std::max(play.lowest, translation);
			const b2Vec2 cargo = body("cargo")->GetPosition() - body("lift")->GetPosition();
			ASSERT_LT(std::fabs(cargo.x), 2.f) << "the cargo fell off the lift at frame " << frame;
			ASSERT_LT(cargo.y, 0.f) << "the cargo fell off the lift at frame " << frame;
			const b2Vec2 weld = body("top")->GetPosition() - body("low")->GetPosition();
			play.weldOff = std::max(play.weldOff, (weld - b2Vec2(0.f, -2.f)).Length());
		}
	}
	EXPECT_LT(plays[0].highest, -3.5f) << "the lift did not rise";
	EXPECT_NEAR(plays[0].highest, plays[1].highest, 0.1f);
	EXPECT_NEAR(plays[0].lowest, plays[1].lowest, 0.1f);
	EXPECT_NEAR(plays[0].weldOff, plays[1].weldOff, 0.05f);
}

TEST_F(JointsTest, TheSecondLevelsLiftAnchoredAtTheOriginKeepsToItsLimitsWhereverTheLevelLies)
{
	// The second level's lift and welded boxes moved right by the shift, their anchors at the
	// world's origin as an editor puts them: the lift's arm is then 20 radii of gyration of
	// its plank, and 55 at a shift of 40. Either way the lift runs between its limits as with
	// its own anchors, turning as often (22 times in a minute), and keeps its cargo.
	struct Case { float shift; bool origin; };
	const Case cases[] = {{0.f, false}, {0.f, true}, {40.f, false}, {40.f, true}};
	struct Play { int reversals = 0; float passed = 0.f; int cargoLost = -1; };
	Play plays[4];
	for (int i = 0; i < 4; ++i)
	{
		const Case& c = cases[i];
		SCOPED_TRACE(testing::Message() << "shift " << c.shift << (c.origin ? ", anchors at the origin" : ", its own anchors"));
		const auto at = [&](float x) { return std::to_string(x + c.shift); };
		const std::string lift = c.origin ? "x1 = " + std::to_string(-23.5f - c.shift) + ", y1 = 1.5" : "x1 = 0, y1 = -1.75";
		const std::string weld = c.origin ? "x1 = " + std::to_string(-27.5f - c.shift) + ", y1 = 1, x2 = " +
				std::to_string(-27.5f - c.shift) + ", y2 = 3"
			: "x1 = 0, y1 = -1, x2 = 0, y2 = 1";
		makeWorld();
		run("createBox('ground', '', " + at(15) + ", 1, 80, 2, 0, 0.8, 0, true, false, 0)\n"
			"createBox('shaft', '', " + at(23.5f) + ", -1.5, 0.5, 3, 0, 0.9, 0, true, false, 0)\n"
			"createBox('lift', '', " + at(23.5f) + ", -3.25, 4, 0.5, 0.5, 0.3, 0.2, true, false, 0)\n"
			"createBox('cargo', '', " + at(23.5f) + ", -4.5, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
			"createBox('low', '', " + at(27.5f) + ", -1, 2, 2, 1, 0.7, 0.1, true, false, 0)\n"
			"createBox('top', '', " + at(27.5f) + ", -3, 2, 2, 2.5, 0.9, 0, true, false, 0)\n"
			"createJoint({type = 4, name = 'lift', end1 = 'shaft', end2 = 'lift', " + lift +
			", x2 = 0, y2 = 0, worldAxisX = 0, worldAxisY = 1, lowerLimit = -4, upperLimit = 0, motorSpeed = -1.5,"
			" maxTorque = 500, backAndForth = true})\n"
			"createJoint({type = 2, name = 'weld', end1 = 'low', end2 = 'top', " + weld + "})\n"
			"setPhysicsEnabled(true)\n"
			"function update() checkJointLimits('lift') end");
		Play& play = plays[i];
		float speed = prismatic("lift")->GetMotorSpeed();
		for (int frame = 0; frame < 1800; ++frame)
		{
			ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
			// What a player sees: the plank's centre, up (-y) from where it starts, within 0..4.
			const float up = -3.25f - body("lift")->GetPosition().y;
			play.passed = std::max({play.passed, up - 4.f, -up});
			play.reversals += prismatic("lift")->GetMotorSpeed() != speed;
			speed = prismatic("lift")->GetMotorSpeed();
			const b2Vec2 cargo = body("cargo")->GetPosition() - body("lift")->GetPosition();
			if (play.cargoLost < 0 && !(std::fabs(cargo.x) < 2.f && cargo.y < 0.f))
				play.cargoLost = frame;
		}
	}
	for (int i = 1; i < 4; i += 2)
	{
		SCOPED_TRACE(testing::Message() << "shift " << cases[i].shift);
		EXPECT_GE(plays[i - 1].reversals, 20) << "the lift did not go back and forth";
		EXPECT_NEAR(plays[i - 1].reversals, plays[i].reversals, 1);
		EXPECT_LT(plays[i].passed, plays[i - 1].passed + 0.05f);
		EXPECT_EQ(-1, plays[i - 1].cargoLost) << "the cargo fell off the lift at this frame";
		EXPECT_EQ(-1, plays[i].cargoLost) << "the cargo fell off the lift at this frame";
	}
}

TEST_F(JointsTest, PinsFarFromBothOfTheirBoxesPlayAsBox2DAloneWhereItHoldsThem)
{
	// 2 x 2 boxes (0.82 units of gyration) pinned to each other at a point 13 radii of
	// gyration from both, which Box2D holds as it holds nearer pins: a chain of ten from a
	// post, each pinned to the one before at their midpoint, released level, whose links
	// stretch by 0.32 at most; and a box pinned at its centre to a post, a second driven
	// about a point as far from both, which turns the first by 30 radians in 10 s. The world
	// once stretched the chain's links by 78 and turned the driven pair's first box by -0.7.
	const float arm = 13.f * 0.81649658f;
	struct Case
	{
		const char* name;
		std::string level;
		int boxes;
		float mostStretch;
		float leastTurn;
	};
	std::string chain = "createBox('b0', '', 0, -20, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
		"createJoint({type = 3, name = 'top', end1 = 'post', end2 = 'b0', x1 = 0, y1 = 0})\n";
	for (int i = 1; i < 10; ++i)
	{
		const std::string link = "b" + std::to_string(i);
		chain += "createBox('" + link + "', '', " + std::to_string(2.f * arm * static_cast<float>(i)) +
			", -20, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
			"createJoint({type = 3, name = '" + link + "', end1 = 'b" + std::to_string(i - 1) + "', end2 = '" + link +
			"', x1 = " + std::to_string(arm) + ", y1 = 0})\n";
	}
	const std::string pair = "createBox('b0', '', 0, -20, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
		"createJoint({type = 3, name = 'top', end1 = 'post', end2 = 'b0', x1 = 0, y1 = 0})\n"
		"createBox('b1', '', 3, -20, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
		"createJoint({type = 3, name = 'b1', end1 = 'b0', end2 = 'b1', x1 = " + std::to_string(3.f + arm * 0.70710678f) +
		", y1 = " + std::to_string(arm * 0.70710678f) + ", motor = true, motorSpeed = 2.5, maxTorque = 3000})\n";
	const Case cases[] = {
		{"chain of ten", chain, 10, 1.f, -1e9f},
		{"driven pair", pair, 2, 0.1f, 10.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		makeWorld();
		run("createBox('post', '', 0, -20, 1, 1, 0, 0.5, 0, true, false, 0)\n" + c.level + "setPhysicsEnabled(true)");
		float stretch = 0.f;
		for (int frame = 0; frame < 300; ++frame)
		{
			ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
			for (int i = 0; i < c.boxes; ++i)
			{
				for (const b2JointEdge* edge = body(("b" + std::to_string(i)).c_str())->GetJointList(); edge; edge = edge->next)
					stretch = std::max(stretch, (edge->joint->GetAnchorB() - edge->joint->GetAnchorA()).Length());
			}
		}
		EXPECT_LT(stretch, c.mostStretch);
		EXPECT_GT(body("b0")->GetAngle(), c.leastTurn);
	}
}

TEST_F(JointsTest, APinFarFromBothOfTwoBodiesThatTurnIsLeftOutAndTheRestIsMade)
{
	// Two 2 x 2 boxes (0.82 units of gyration) 2 apart, pinned at a point below their
	// midpoint K radii of gyration from both: beyond 15.5 the world holds no chain of such
	// pins, and the pin is left out, the call answering false and why, nothing made. A pin
	// as far from a box and the ground, or from a box that does not turn, is made.
	struct Case
	{
		const char* name;
		float gyrations;
		const char* end2;
		bool fixedRotation;
		const char* why;
	};
	const Case cases[] = {
		{"two boxes, 15", 15.f, "b", false, nullptr},
		{"two boxes, 15.45", 15.45f, "b", false, nullptr},
		{"two boxes, 15.6", 15.6f, "b", false,
			"Joint p is left out: its point lies 15.6 radii of gyration from both of its bodies, beyond the 15.5 at which"
			" the world holds a pin between two bodies that turn"},
		{"two boxes, 300", 300.f, "b", false, "Joint p is left out: its point lies 300 radii of gyration"},
		{"a box and the ground", 300.f, "ground", false, nullptr},
		{"a box and one of fixed rotation", 300.f, "b", true, nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		makeWorld();
		run("createBox('ground', '', 0, 1, 80, 2, 0, 0.8, 0, true, false, 0)\n"
			"createBox('a', '', -1, -20, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n"
			"createBox('b', '', 1, -20, 2, 2, 0.5, 0.3, 0.2, true, false, 0)\n");
		body("b")->SetFixedRotation(c.fixedRotation);
		// (1, below) on "a" is the midpoint's point K radii of gyration (K^2 2/3 units squared) away.
		const float below = std::sqrt(c.gyrations * c.gyrations * (2.f / 3.f) - 1.f);
		run("made, why = createJoint({type = 3, name = 'p', end1 = 'a', end2 = '" + std::string(c.end2) +
			"', x1 = 1, y1 = " + std::to_string(below) + "})");
		const b2Vec2 point = body("a")->GetWorldPoint(b2Vec2(1.f, below));
		ASSERT_NEAR(c.gyrations * 0.81649658f, (point - body("a")->GetPosition()).Length(), 0.01f);
		if (c.why)
		{
			EXPECT_TRUE(isTrue("made == false"));
			const std::string why = host->getString("why").c_str();
			EXPECT_EQ(0u, why.rfind(c.why, 0)) << why;
			EXPECT_EQ(nullptr, body("a")->GetJointList());
			EXPECT_TRUE(isTrue("objects.joints.p == nil"));
		}
		else
		{
			EXPECT_TRUE(isTrue("made == nil"));
			EXPECT_NE(nullptr, body("a")->GetJointList());
			EXPECT_TRUE(isTrue("objects.joints.p ~= nil"));
		}
	}
}
