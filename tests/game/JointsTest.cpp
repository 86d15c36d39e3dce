// Joints between named objects, made and changed from script tables, and their
// motors reversed at the limits; run through real steps of the world.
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

/** Whether a message begins with the expected text; names both when it does not. */
testing::AssertionResult startsWith(const std::string& message, const std::string& start)
{
	if (message.compare(0, start.size(), start) == 0)
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "\"" << message << "\" does not start with \"" << start << "\"";
}

} // namespace

TEST_F(JointsTest, ADistanceJointWithItsDefaults)
{
	run("createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b'})");
	b2DistanceJoint* d = distance("b");
	ASSERT_NE(nullptr, d);
	EXPECT_FLOAT_EQ(5.f, d->GetLength());
	EXPECT_EQ(body("a"), d->GetBodyA());
	// Frequency 4 and damping ratio 0.5 on the dynamic body's mass 1: a spring free to stretch.
	EXPECT_NEAR(1.f * std::pow(2.f * b2_pi * 4.f, 2.f), d->GetStiffness(), 1e-2f);
	EXPECT_NEAR(2.f * 0.5f * 2.f * b2_pi * 4.f, d->GetDamping(), 1e-4f);
	EXPECT_LT(d->GetMinLength(), d->GetMaxLength());
	EXPECT_TRUE(isTrue("objects.joints.d.coordType == 0 and objects.joints.d.frequency == 4"));
	EXPECT_TRUE(isTrue("objects.joints.d.dampingRatio == 0.5 and objects.joints.d.collideConnected == 0"));
	EXPECT_TRUE(isTrue("objects.joints.d.x1 == 0 and objects.joints.d.y1 == 0 and objects.joints.d.x2 == 3 and objects.joints.d.y2 == 4"));
}

TEST_F(JointsTest, DistanceAnchorsByCoordType)
{
	struct Case { const char* call; float length; float localAx; float localBx; int coordType; const char* error; };
	const Case cases[] = {
		// World anchors from the call's arguments 6 to 9, less the body positions (not turned).
		{"createJoint(0, 0, 0, 0, 0, 1, 0, 3, 2, {type = 1, name = 'd', end1 = 'a', end2 = 'b', coordType = 1})", 2.8284271f,
			1.f, 0.f, 1, nullptr},
		// Body-local anchors from the table.
		{"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', coordType = 1.5, x1 = 0.5, y1 = 0, x2 = -0.5, y2 = 0})",
			std::sqrt(2.f * 2.f + 4.f * 4.f), 0.5f, -0.5f, 2, nullptr},
		// coordType 1 needs its four numbers.
		{"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', coordType = 1.49, x1 = 0, y1 = 0, x2 = 0, y2 = 0})",
			0.f, 0.f, 0.f, 1, "Excepted type NUMBER at stack position 6"},
		{"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', coordType = -0.5})", 5.f, 0.f, 0.f, 0, nullptr},
		{"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', coordType = 7})", 1.f, 0.f, 0.f, 7, nullptr},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.call);
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n");
		if (c.error)
		{
			const std::string f = runFailure(c.call);
			EXPECT_NE(std::string::npos, f.find(c.error)) << f;
			EXPECT_EQ(nullptr, joint("b"));
			EXPECT_TRUE(isTrue("objects.joints.d == nil"));
			continue;
		}
		run(c.call);
		ASSERT_NE(nullptr, distance("b"));
		// The library keeps no length below its slop.
		EXPECT_NEAR(std::max(c.length, b2_linearSlop), distance("b")->GetLength(), 1e-5f);
		EXPECT_FLOAT_EQ(c.localAx, distance("b")->GetLocalAnchorA().x);
		EXPECT_FLOAT_EQ(c.localBx, distance("b")->GetLocalAnchorB().x);
		EXPECT_EQ(c.coordType, number("objects.joints.d.coordType"));
	}
}

TEST_F(JointsTest, RevoluteAndPrismaticDefaults)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b'})\n"
		"createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'c', worldAxisX = 1, worldAxisY = 0})");
	b2RevoluteJoint* r = revolute("b");
	ASSERT_NE(nullptr, r);
	EXPECT_FALSE(r->IsLimitEnabled());
	EXPECT_FALSE(r->IsMotorEnabled());
	EXPECT_FLOAT_EQ(3.1415927f, r->GetUpperLimit());
	EXPECT_FLOAT_EQ(10000.f, r->GetMaxMotorTorque());
	EXPECT_TRUE(isTrue("objects.joints.r.backAndForth == false and objects.joints.r.collideConnected == false"));

	b2PrismaticJoint* p = prismatic("c");
	ASSERT_NE(nullptr, p);
	EXPECT_TRUE(p->IsLimitEnabled());
	EXPECT_TRUE(p->IsMotorEnabled());
	EXPECT_FLOAT_EQ(0.f, p->GetLowerLimit());
	EXPECT_FLOAT_EQ(5.f, p->GetUpperLimit());
	EXPECT_FLOAT_EQ(0.f, p->GetMotorSpeed());
	EXPECT_FLOAT_EQ(10000.f, p->GetMaxMotorForce());
	EXPECT_TRUE(isTrue("objects.joints.p.backAndForth == true and objects.joints.p.worldAxisX == 1"));

	run("createJoint({type = 2, name = 'w', end1 = 'b', end2 = 'c', x1 = 1, y1 = 0, x2 = -1, y2 = 0})");
	EXPECT_EQ(2, jointCount("c"));
	EXPECT_TRUE(isTrue("objects.joints.w.collideConnected == false and objects.joints.w.x1 == 1"));
}

TEST_F(JointsTest, AJointThatCannotBeMadeWholeMakesNothing)
{
	struct Case { const char* table; const char* error; };
	const Case cases[] = {
		{"type = 2.5, end1 = 'a', end2 = 'b'", "Joint j has unknown type 2.5"},
		{"type = 5, end1 = 'a', end2 = 'b'", "Joint j has unknown type 5"},
		{"end1 = 'a', end2 = 'b'", "Joint j has unknown type 0"},
		{"type = 3, end1 = 'a', end2 = 'nobody'", "Joint j names no object nobody"},
		{"type = 3, end2 = 'b'", "Joint j names no object "},
		{"type = 1, end1 = 'b', end2 = 'b'", "Joint j joins object b to itself"},
		{"type = 4, end1 = 'a', end2 = 'b'", "Joint j has no axis"},
		{"type = 4, end1 = 'a', end2 = 'b', worldAxisX = 1, lowerLimit = 3, upperLimit = 2",
			"Joint j has a lower limit above its upper limit"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.table);
		EXPECT_TRUE(startsWith(runFailure(std::string("createJoint({name = 'j', ") + c.table + "})"), c.error));
		EXPECT_EQ(0, jointCount("a"));
		EXPECT_EQ(0, jointCount("b"));
		EXPECT_TRUE(isTrue("objects.joints.j == nil"));
	}
	EXPECT_NE(std::string::npos, runFailure("objects.joints = 5 createJoint({name = 'j', type = 3, end1 = 'a', end2 = 'b'})")
		.find("Tried to get value joints"));
	EXPECT_EQ(0, jointCount("b"));
	EXPECT_NE(std::string::npos, runFailure("objects.joints = {} createJoint('no table')").find("Excepted type TABLE"));
	// Later operations on a joint that was never made do nothing.
	run("setJointParameters({name = 'j', motorSpeed = 1}) checkJointLimits('j') destroyJoint('j')");
}

TEST_F(JointsTest, MotorsTurnBackAtTheirLimits)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', motor = true, motorSpeed = 2, limit = true,"
		" lowerLimit = 0, upperLimit = 1})");
	b2RevoluteJoint* r = revolute("b");
	struct Case { float angle; float speedBefore; float speedAfter; };
	const Case cases[] = {
		{0.5f, 2.f, 2.f}, {1.2f, 2.f, -2.f}, {1.1f, -2.f, -2.f}, {0.f, -2.f, 2.f}, {-0.1f, 2.f, 2.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.angle);
		turn("b", c.angle);
		r->SetMotorSpeed(c.speedBefore);
		run("checkJointLimits('r')");
		EXPECT_FLOAT_EQ(c.speedAfter, r->GetMotorSpeed());
	}
	// The mirror is not told.
	EXPECT_TRUE(isTrue("objects.joints.r.motorSpeed == 2"));
	// Without both limit and motor nothing turns.
	run("setJointParameters({name = 'r', limit = false})");
	turn("b", 1.2f);
	r->SetMotorSpeed(2.f);
	run("checkJointLimits('r')");
	EXPECT_FLOAT_EQ(2.f, r->GetMotorSpeed());
}

TEST_F(JointsTest, APrismaticMotorTurnsBackAtEitherEnd)
{
	struct Case { const char* keys; float translation; float speedBefore; float speedAfter; };
	const Case cases[] = {
		{"", 5.5f, 1.f, -1.f},               // driven out past the upper limit
		{"", 4.f, 1.f, 1.f},
		{"", -0.5f, -1.f, 1.f},              // driven in past the lower limit
		{"limit = false", -0.5f, -1.f, 1.f}, // even with the limit off
		{"limit = false", 5.5f, 1.f, 1.f},
		{"motor = false", 5.5f, 1.f, 1.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.translation));
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('c', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'c', worldAxisX = 2, worldAxisY = 0, " +
			std::string(c.keys) + "})");
		place("c", c.translation, 0.f);
		prismatic("c")->SetMotorSpeed(c.speedBefore);
		run("checkJointLimits('p')");
		EXPECT_FLOAT_EQ(c.speedAfter, prismatic("c")->GetMotorSpeed());
	}
}


TEST_F(JointsTest, ParametersChangeTheJointAndItsMirror)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', limit = true, lowerLimit = -1, upperLimit = 1})\n"
		"setJointParameters({name = 'r', upperLimit = 2, motor = true, maxTorque = 50, motorSpeed = 'fast'})");
	b2RevoluteJoint* r = revolute("b");
	EXPECT_FLOAT_EQ(-1.f, r->GetLowerLimit());
	EXPECT_FLOAT_EQ(2.f, r->GetUpperLimit());
	EXPECT_TRUE(r->IsMotorEnabled());
	EXPECT_FLOAT_EQ(50.f, r->GetMaxMotorTorque());
	EXPECT_FLOAT_EQ(0.f, r->GetMotorSpeed());
	EXPECT_TRUE(isTrue("objects.joints.r.upperLimit == 2 and objects.joints.r.lowerLimit == -1 and objects.joints.r.motorSpeed == 0"));

	// A lower limit above the upper one changes nothing, on the joint or in the mirror.
	run("setJointParameters({name = 'r', lowerLimit = 3})");
	EXPECT_FLOAT_EQ(-1.f, r->GetLowerLimit());
	EXPECT_FLOAT_EQ(2.f, r->GetUpperLimit());
	EXPECT_TRUE(isTrue("objects.joints.r.lowerLimit == -1"));
	run("setJointParameters({name = 'r', lowerLimit = 3, upperLimit = 4})");
	EXPECT_FLOAT_EQ(3.f, r->GetLowerLimit());
	EXPECT_FLOAT_EQ(4.f, r->GetUpperLimit());

	run("createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'c'})\n"
		"setJointParameters({name = 'd', frequency = 0})");
	b2DistanceJoint* d = distance("c");
	EXPECT_FLOAT_EQ(d->GetLength(), d->GetMinLength());
	EXPECT_FLOAT_EQ(d->GetLength(), d->GetMaxLength());
	EXPECT_TRUE(isTrue("objects.joints.d.frequency == 0 and objects.joints.d.dampingRatio == 0.5"));
	run("setJointParameters({name = 'd', frequency = 2})");
	EXPECT_LT(d->GetMinLength(), d->GetMaxLength());
	EXPECT_GT(d->GetStiffness(), 0.f);

	EXPECT_NE(std::string::npos, runFailure("objects.joints.d = nil setJointParameters({name = 'd', frequency = 1})")
		.find("Tried to get value d"));
}

TEST_F(JointsTest, ARigidRodKeepsItsLengthUnderLoadWhereASpringStretches)
{
	// "b" hangs 5 below "a" (at (3, 4), so it swings as well as falls).
	struct Case { const char* frequency; float most; };
	const Case cases[] = {{"0", 0.05f}, {"1", 0.3f}};
	float stretch[2] = {0.f, 0.f};
	for (int i = 0; i < 2; ++i)
	{
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 5, 0.5, 0, true, false, 0)\n"
			"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', frequency = " + std::string(cases[i].frequency) + "})\n"
			"setPhysicsEnabled(true)");
		for (int frame = 0; frame < 60; ++frame)
		{
			host->update(FRAME);
			const float length = b2Distance(body("a")->GetPosition(), body("b")->GetPosition());
			stretch[i] = std::max(stretch[i], std::fabs(length - 5.f));
		}
	}
	EXPECT_LT(stretch[0], cases[0].most);
	EXPECT_GT(stretch[1], cases[1].most);
}

TEST_F(JointsTest, EachFrameMirrorsTheWorldAnchorsUnlessTheJointKeepsBodyPoints)
{
	// "b" swings on a rod from "a"; "c" hangs from "a" by body points, which its table keeps.
	run("createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', frequency = 0})\n"
		"createJoint({type = 1, name = 'e', end1 = 'a', end2 = 'c', coordType = 2, x1 = 0.5, y1 = 0, x2 = -0.5, y2 = 0})\n"
		"setPhysicsEnabled(true)");
	for (int frame = 0; frame < 20; ++frame)
		host->update(FRAME);
	const b2Vec2 b = body("b")->GetPosition();
	ASSERT_GT(std::fabs(b.x - 3.f) + std::fabs(b.y - 4.f), 0.1f) << "the box did not move";
	EXPECT_NEAR(b.x, number("objects.joints.d.x2"), 1e-4);
	EXPECT_NEAR(b.y, number("objects.joints.d.y2"), 1e-4);
	EXPECT_NEAR(0.0, number("objects.joints.d.x1"), 1e-4);
	EXPECT_NEAR(0.0, number("objects.joints.d.y1"), 1e-4);
	EXPECT_TRUE(isTrue("objects.joints.e.x1 == 0.5 and objects.joints.e.x2 == -0.5 and objects.joints.e.y2 == 0"));
}

TEST_F(JointsTest, JointsAndLevelsAreNeitherMadeNorDestroyedWhileTheWorldSteps)
{
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'c'})\n"
		"createBox('k', '', 20, 0, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('p', '', 19.1, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p', 5, 0)\n"
		"setPhysicsEnabled(true)\n"
		"function birdCollision() createJoint({type = 3, name = 's', end1 = 'a', end2 = 'b'}) end");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("Joint s cannot be made while the physics world steps"));
	EXPECT_EQ(nullptr, joint("b"));

	run("createBox('p2', '', 19.1, 0, 1, 1, 1, 0, 0, true, true, 0) setVelocity('p2', 5, 0)\n"
		"function birdCollision() destroyJoint('r') end");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("Joint r cannot be destroyed while the physics world steps"));
	EXPECT_NE(nullptr, joint("c"));

	run("createBox('p3', '', 19.1, 0, 1, 1, 1, 0, 0, true, true, 0) setVelocity('p3', 5, 0)\n"
		"function birdCollision() loadLevel('next') end");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("loadLevel cannot run while the physics world steps"));
	EXPECT_NE(nullptr, body("a"));
}


TEST_F(JointsTest, NumbersTheWorldCannotHoldAreRefusedByName)
{
	const char* const LENGTHS = " of joint j is not a number from -100000 to 100000";
	const char* const SPEEDS = " of joint j is not a number from -10000 to 10000";
	const char* const LINEAR_SPEEDS = " of joint j is not a number from -1e+10 to 1e+10";
	const char* const FORCES = " of joint j is not a number from -1e+10 to 1e+10";
	const char* const FINITE = " of joint j is not a finite number";
	struct Case { const char* call; const char* key; const char* range; };
	const Case cases[] = {
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', x1 = 0/0})", "x1", LENGTHS},
		{"createJoint({type = 2, name = 'j', end1 = 'a', end2 = 'b', y2 = 1/0})", "y2", LENGTHS},
		{"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 2, x2 = -1/0})", "x2", LENGTHS},
		// A body anchor far away: a lever the solver turns into NaN.
		{"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 2, x2 = 1e30})", "x2", LENGTHS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', y1 = -100001})", "y1", LENGTHS},
		{"createJoint(0, 0, 0, 0, 0, 1, 0/0, 3, 2, {type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 1})", "y1", LENGTHS},
		{"createJoint(0, 0, 0, 0, 0, 1, 0, 3, 1/0, {type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 1})", "y2", LENGTHS},
		{"createJoint(0, 0, 0, 0, 0, 1e30, 0, 3, 1, {type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 1})", "x1", LENGTHS},
		{"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', frequency = 0/0})", "frequency", FINITE},
		{"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', dampingRatio = 1/0})", "dampingRatio", FINITE},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', motorSpeed = 0/0})", "motorSpeed", SPEEDS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', motorSpeed = 2e4})", "motorSpeed", SPEEDS},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, maxTorque = 1/0})", "maxTorque", FORCES},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', maxTorque = -1e11})", "maxTorque", FORCES},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, motorSpeed = 2e10})", "motorSpeed",
			LINEAR_SPEEDS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', lowerLimit = 0/0})", "lowerLimit", FINITE},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', upperLimit = 1/0})", "upperLimit", FINITE},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', lowerLimit = -1e39})", "lowerLimit", FINITE},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, upperLimit = 2e5})", "upperLimit", LENGTHS},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 0/0, worldAxisY = 1})", "worldAxisX", LENGTHS},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, worldAxisY = 1/0})", "worldAxisY", LENGTHS},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1e30, worldAxisY = 1})", "worldAxisX", LENGTHS},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.call);
		EXPECT_TRUE(startsWith(runFailure(c.call), std::string(c.key) + c.range));
		EXPECT_EQ(0, jointCount("a"));
		EXPECT_TRUE(isTrue("objects.joints.j == nil"));
	}

	// Changes are refused the same way and leave the joint and its mirror as they were.
	run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', motor = true, motorSpeed = 1, limit = true, upperLimit = 1})\n"
		"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'c'})");
	struct Change { const char* name; const char* keys; const char* key; const char* accepted; };
	const Change changes[] = {
		{"r", "motorSpeed = 0/0", "motorSpeed", "a number from -10000 to 10000"},
		{"r", "motorSpeed = 1e5", "motorSpeed", "a number from -10000 to 10000"},
		{"r", "maxTorque = 1/0", "maxTorque", "a number from -1e+10 to 1e+10"},
		{"r", "lowerLimit = -1/0", "lowerLimit", "a finite number"},
		{"r", "upperLimit = 0/0", "upperLimit", "a finite number"},
		{"d", "frequency = 1/0", "frequency", "a finite number"},
		{"d", "frequency = 2, dampingRatio = 0/0", "dampingRatio", "a finite number"},
	};
	const float stiffness = distance("c")->GetStiffness();
	for (const Change& c : changes)
	{
		SCOPED_TRACE(c.keys);
		EXPECT_TRUE(startsWith(runFailure(std::string("setJointParameters({name = '") + c.name + "', " + c.keys + "})"),
			std::string(c.key) + " of joint " + c.name + " is not " + c.accepted));
	}
	EXPECT_FLOAT_EQ(1.f, revolute("b")->GetMotorSpeed());
	EXPECT_FLOAT_EQ(10000.f, revolute("b")->GetMaxMotorTorque());
	EXPECT_FLOAT_EQ(0.f, revolute("b")->GetLowerLimit());
	EXPECT_FLOAT_EQ(1.f, revolute("b")->GetUpperLimit());
	EXPECT_FLOAT_EQ(stiffness, distance("c")->GetStiffness());
	EXPECT_TRUE(isTrue("objects.joints.r.motorSpeed == 1 and objects.joints.d.frequency == 4 and objects.joints.d.dampingRatio == 0.5"));

	// What was refused never reaches the world: the bodies stay finite.
	run("setPhysicsEnabled(true)");
	for (int frame = 0; frame < 10; ++frame)
		host->update(FRAME);
	EXPECT_TRUE(body("b")->GetPosition().IsValid());
	EXPECT_TRUE(body("c")->GetPosition().IsValid());
}

TEST_F(JointsTest, RevoluteLimitsTakeAnyFiniteAngle)
{
	// The joint angle counts whole turns: limits many turns away, or beyond any
	// turn, are taken as given, and the solver keeps the bodies finite.
	const char* const limits[] = {"lowerLimit = -2e4, upperLimit = 68000", "lowerLimit = -3.4e38, upperLimit = 3.4e38",
		"lowerLimit = 1e30, upperLimit = 1e30", "lowerLimit = -3.4e38, upperLimit = -3.4e38"};
	for (const char* keys : limits)
	{
		SCOPED_TRACE(keys);
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n");
		ASSERT_EQ("", runFailure(std::string("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', x1 = 1, "
			"limit = true, motor = true, motorSpeed = 5, ") + keys + "})"));
		run("setPhysicsEnabled(true)");
		for (int frame = 0; frame < 30; ++frame)
			ASSERT_EQ("", frameFailure(FRAME));
		ASSERT_NE(nullptr, body("b"));
		EXPECT_TRUE(body("b")->GetPosition().IsValid());
		EXPECT_TRUE(std::isfinite(body("b")->GetAngle()));
		EXPECT_TRUE(std::isfinite(revolute("b")->GetJointAngle()));
	}
	// A change takes them the same way, into the joint and its mirror.
	ASSERT_EQ("", runFailure("setJointParameters({name = 'r', lowerLimit = -1e6, upperLimit = 1e6})"));
	EXPECT_FLOAT_EQ(-1e6f, revolute("b")->GetLowerLimit());
	EXPECT_FLOAT_EQ(1e6f, revolute("b")->GetUpperLimit());
	EXPECT_TRUE(isTrue("objects.joints.r.lowerLimit == -1e6 and objects.joints.r.upperLimit == 1e6"));
}

TEST_F(JointsTest, ASpringFollowsTheMassesOfItsBodiesWhenABodyChangesType)
{
	// Frequency 1 Hz: stiffness = m (2 pi)^2, m the mass of the one dynamic end or
	// m1 m2 / (m1 + m2) of two. "s" has no density: made dynamic, it weighs 1.
	const float k1 = std::pow(2.f * b2_pi, 2.f);
	run("createBox('s', '', 0, 4, 1, 1, 0, 0.5, 0, true, false, 0)\n"
		"createJoint({type = 1, name = 'd', end1 = 'a', end2 = 's', frequency = 1, dampingRatio = 0.5})\n"
		"createJoint({type = 1, name = 'e', end1 = 'b', end2 = 's', frequency = 1, dampingRatio = 0.5})");
	b2DistanceJoint* toAnchor = static_cast<b2DistanceJoint*>(joint("a"));
	b2DistanceJoint* toBox = distance("b");
	EXPECT_FLOAT_EQ(0.f, toAnchor->GetStiffness()) << "both ends static";
	EXPECT_NEAR(k1, toBox->GetStiffness(), 1e-3f);

	struct Case { const char* call; float anchorStiffness; float boxStiffness; };
	const Case cases[] = {
		{"setObjectParameter('s', 2, 1)", k1, 0.5f * k1},
		{"setObjectParameter('s', 2, 0)", 0.f, k1},
		{"setObjectParameter('s', 2, 1)", k1, 0.5f * k1},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.call);
		run(c.call);
		EXPECT_NEAR(c.anchorStiffness, toAnchor->GetStiffness(), 1e-3f);
		EXPECT_NEAR(c.boxStiffness, toBox->GetStiffness(), 1e-3f);
		EXPECT_GE(toAnchor->GetDamping(), 0.f);
	}

	// Hung from the static anchor by its spring, "s" swings about its rest length and stays finite.
	run("removeObject('b') setPhysicsEnabled(true)");
	float most = 0.f;
	for (int frame = 0; frame < 90; ++frame)
	{
		host->update(FRAME);
		ASSERT_TRUE(body("s")->GetPosition().IsValid()) << "frame " << frame;
		most = std::max(most, b2Distance(body("a")->GetPosition(), body("s")->GetPosition()));
	}
	EXPECT_GT(body("s")->GetPosition().y, 4.f) << "it fell";
	EXPECT_LT(most, 8.f) << "the spring held it";
}

TEST_F(JointsTest, ASpringTooStiffForAFloatIsARigidRod)
{
	// 1e30 Hz on a mass of 1 is a stiffness beyond the largest float.
	run("createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', frequency = 1e30})\n"
		"createJoint({type = 1, name = 'e', end1 = 'a', end2 = 'c', frequency = 1, dampingRatio = 1e38})\n"
		"setPhysicsEnabled(true)");
	for (const char* end : {"b", "c"})
	{
		SCOPED_TRACE(end);
		b2DistanceJoint* d = distance(end);
		EXPECT_EQ(0.f, d->GetStiffness());
		EXPECT_FLOAT_EQ(d->GetLength(), d->GetMinLength());
		EXPECT_FLOAT_EQ(d->GetLength(), d->GetMaxLength());
	}
	for (int frame = 0; frame < 30; ++frame)
		host->update(FRAME);
	EXPECT_NEAR(5.f, b2Distance(body("a")->GetPosition(), body("b")->GetPosition()), 0.05f);
	EXPECT_NEAR(10.f, b2Distance(body("a")->GetPosition(), body("c")->GetPosition()), 0.05f);
}

TEST_F(JointsTest, EachJointAtTheEdgesOfTheWorldsRangeKeepsItsBodiesFinite)
{
	// Anchors, axes, limits, speeds and forces at the ends of what is taken.
	const char* const joints[] = {
		"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 2, x1 = -100000, y1 = 100000, x2 = 100000,"
		" y2 = -100000, frequency = 0})",
		"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 2, x2 = 100000})",
		"createJoint(0, 0, 0, 0, 0, -100000, 100000, 100000, -100000, {type = 1, name = 'j', end1 = 'a', end2 = 'b',"
		" coordType = 1})",
		"createJoint({type = 2, name = 'j', end1 = 'b', end2 = 'c', x1 = 100000, x2 = -100000})",
		"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'c', x1 = 100000, y1 = -100000, motor = true,"
		" motorSpeed = 10000, maxTorque = 1e10, limit = true, lowerLimit = -10000, upperLimit = 10000})",
		"createJoint({type = 4, name = 'j', end1 = 'b', end2 = 'c', x1 = -100000, worldAxisX = 100000,"
		" worldAxisY = -100000, motorSpeed = -10000, maxTorque = 1e10, lowerLimit = -100000, upperLimit = 100000})",
	};
	for (const char* j : joints)
	{
		SCOPED_TRACE(j);
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createBox('c', '', 10, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n" +
			std::string(j) + "\nsetPhysicsEnabled(true)");
		for (int frame = 0; frame < 60; ++frame)
			ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
		for (const char* name : {"b", "c"})
		{
			SCOPED_TRACE(name);
			ASSERT_NE(nullptr, body(name)) << "left the world";
			EXPECT_TRUE(body(name)->GetPosition().IsValid());
			EXPECT_TRUE(body(name)->GetLinearVelocity().IsValid());
		}
	}
}

TEST_F(JointsTest, BodiesThatLeaveTheWorldTiedByJointsGoWithThemAndNothingElse)
{
	// "b" and "c" slide down from the edge of the world's range on slides hung from "a",
	// held together by a rod, and leave the range within a second. They go with their
	// joints; the frames and "d" go on.
	place("b", 3, 99995);
	place("c", 10, 99995);
	run("createBox('d', '', -10, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createJoint({type = 4, name = 'ab', end1 = 'a', end2 = 'b', worldAxisY = 1, limit = false, motor = false})\n"
		"createJoint({type = 4, name = 'ac', end1 = 'a', end2 = 'c', worldAxisY = 1, limit = false, motor = false})\n"
		"createJoint({type = 1, name = 'bc', end1 = 'b', end2 = 'c', frequency = 0})\n"
		"setPhysicsEnabled(true)");
	for (int frame = 0; frame < 40; ++frame)
		ASSERT_EQ("", frameFailure(FRAME)) << "frame " << frame;
	EXPECT_EQ(nullptr, body("b"));
	EXPECT_EQ(nullptr, body("c"));
	EXPECT_TRUE(isTrue("objects.world.b.frozen and objects.world.c.frozen and _G.next(objects.joints) == nil"));
	ASSERT_NE(nullptr, body("d"));
	EXPECT_TRUE(body("d")->GetPosition().IsValid());
	EXPECT_GT(body("d")->GetPosition().y, 0.5f) << "it fell";
	EXPECT_TRUE(isTrue("objects.world.d.y == objects.world.d.y"));
}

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
			EXPECT_TRUE(startsWith(host->getString("why").c_str(), c.why));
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
