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

// A slide's axis gives its way, whatever its length: a short one as a long one. Only an
// axis that is zero as the float nearest it has none.
TEST_F(JointsTest, APrismaticAxisGivesItsWayWhateverItsLength)
{
	struct Case { const char* axis; float x, y; };
	const Case cases[] = {
		{"worldAxisX = 0, worldAxisY = 1", 0.f, 1.f},
		{"worldAxisX = 100000, worldAxisY = -100000", 0.70710677f, -0.70710677f},
		{"worldAxisX = 1e-7, worldAxisY = 0", 1.f, 0.f},
		{"worldAxisX = 0, worldAxisY = 1e-30", 0.f, 1.f},
		{"worldAxisX = -3e-38, worldAxisY = 4e-38", -0.6f, 0.8f},
		{"worldAxisX = 0, worldAxisY = -1e-45", 0.f, -1.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.axis);
		run(std::string("createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'c', ") + c.axis + "})");
		ASSERT_NE(nullptr, prismatic("c"));
		EXPECT_NEAR(c.x, prismatic("c")->GetLocalAxisA().x, 1e-6f);
		EXPECT_NEAR(c.y, prismatic("c")->GetLocalAxisA().y, 1e-6f);
		run("destroyJoint('p')");
	}
	EXPECT_TRUE(startsWith(runFailure("createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'c', worldAxisY = 1e-46})"),
		"Joint j has no axis"));
}

TEST_F(JointsTest, AJointThatCannotBeMadeWholeMakesNothing)
{
	struct Case { const char* table; const char* error; };
	const Case cases[] = {
		{"type = 2.5, end1 = 'a', end2 = 'b'", "Joint j has unknown type 2.5"},
		{"type = 5, end1 = 'a', end2 = 'b'", "Joint j has unknown type 5"},
		// A key left out is named as missing, not read as the type 0 or the empty name.
		{"end1 = 'a', end2 = 'b'", "Joint j has no type"},
		{"type = 3, end1 = 'a', end2 = 'nobody'", "Joint j names no object nobody"},
		{"type = 3, end2 = 'b'", "Joint j has no end1"},
		{"type = 3, end1 = 'a'", "Joint j has no end2"},
		{"type = 3, end1 = '', end2 = 'b'", "Joint j names no object [\"\"]"},
		{"type = 3, end1 = 'a', end2 = 'x\\ny'", "Joint j names no object [\"x\\ny\"]"},
		// A level's builder names the joint in its lines as the level writes it.
		{"label = '[\"1\"]', type = 9, end1 = 'a', end2 = 'b'", "Joint [\"1\"] has unknown type 9"},
		{"label = '[1]', type = 1, end1 = 'a', end2 = 'b', coordType = 2, x1 = 1e6", "x1 of joint [1] is not a number"},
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
	// The hinge turns at the speed given, radians a second: still, or on its way.
	struct Case { float angle; float speedBefore; float speedAfter; float turning = 0.f; };
	const Case cases[] = {
		{0.5f, 2.f, 2.f}, {1.2f, 2.f, -2.f}, {1.1f, -2.f, -2.f}, {0.f, -2.f, 2.f}, {-0.1f, 2.f, 2.f},
		// Held still a hair short of a limit, it turns there; on its way, it goes on.
		{0.99f, 2.f, -2.f}, {0.99f, 2.f, 2.f, 2.f}, {0.01f, -2.f, 2.f}, {0.01f, -2.f, -2.f, -2.f},
		{0.9f, 2.f, 2.f},
		// A motor slower than the world's still speed, on its way at its own speed, goes on.
		{0.99f, 0.02f, 0.02f, 0.02f}, {0.01f, -0.02f, -0.02f, -0.02f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.angle) + " turning " + std::to_string(c.turning));
		turn("b", c.angle);
		body("b")->SetAngularVelocity(c.turning);
		r->SetMotorSpeed(c.speedBefore);
		run("checkJointLimits('r')");
		EXPECT_FLOAT_EQ(c.speedAfter, r->GetMotorSpeed());
		// The mirror is not told: it keeps the speed its author gave.
		EXPECT_TRUE(isTrue("objects.joints.r.motorSpeed == 2"));
	}
	body("b")->SetAngularVelocity(0.f);
	// Without both limit and motor nothing turns.
	for (const char* keys : {"limit = false, motor = true", "limit = true, motor = false"})
	{
		SCOPED_TRACE(keys);
		run(std::string("setJointParameters({name = 'r', ") + keys + "})");
		turn("b", 1.2f);
		r->SetMotorSpeed(2.f);
		run("checkJointLimits('r')");
		EXPECT_FLOAT_EQ(2.f, r->GetMotorSpeed());
	}
}

TEST_F(JointsTest, APrismaticMotorTurnsBackAtEitherEnd)
{
	// The slide moves at the speed given, units a second along its axis: still, or on its way.
	struct Case { const char* keys; float translation; float speedBefore; float speedAfter; float moving = 0.f; };
	const Case cases[] = {
		{"", 5.5f, 1.f, -1.f},               // driven out past the upper limit
		{"", 4.f, 1.f, 1.f},
		{"", -0.5f, -1.f, 1.f},              // driven in past the lower limit
		{"limit = false", -0.5f, -1.f, 1.f}, // even with the limit off
		{"limit = false", 5.5f, 1.f, 1.f},
		{"motor = false", 5.5f, 1.f, 1.f},
		// Held still a hair short of a limit it turns; on its way there it goes on, and
		// where the world holds nothing, limit or motor off, nothing holds it.
		{"", 4.99f, 1.f, -1.f},
		{"", 4.99f, 1.f, 1.f, 1.f},
		{"", 0.01f, -1.f, 1.f},
		{"", 0.01f, -1.f, -1.f, -1.f},
		{"", 4.9f, 1.f, 1.f},
		{"", 4.99f, 0.05f, 0.05f, 0.05f}, // a slow motor on its way at its own speed
		{"", 0.01f, -0.05f, -0.05f, -0.05f},
		{"", 4.99f, 0.05f, -0.05f, 0.02f}, // jostled at less than half its speed: held
		{"", 0.01f, -0.05f, 0.05f, -0.02f},
		{"limit = false", 0.01f, -1.f, -1.f},
		{"motor = false", 0.01f, -1.f, -1.f},
		{"motor = false", 4.99f, 1.f, 1.f},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(c.translation) + " moving " + std::to_string(c.moving));
		makeWorld();
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('c', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'c', worldAxisX = 2, worldAxisY = 0, " +
			std::string(c.keys) + "})");
		place("c", c.translation, 0.f);
		body("c")->SetLinearVelocity(b2Vec2(c.moving, 0.f));
		prismatic("c")->SetMotorSpeed(c.speedBefore);
		run("checkJointLimits('p')");
		EXPECT_FLOAT_EQ(c.speedAfter, prismatic("c")->GetMotorSpeed());
	}
}

// Lifts and hinges that go back and forth, stepped by the game as the demo steps them:
// after every step of the world each joint whose mirror says backAndForth is checked.
// The lifts are planks of density 0.5 on a ground as a level lays it, along (0, 1) at 0.5
// units a second; the hinges planks pinned at their centres, at a radian a second. The
// lifts and the hinge laid at its limit are laid where the world stops them a float
// short of a limit and holds them there: from the start, or for the lift of -2..2 at -2,
// once it has turned at 2. The other two hinges reach their limits. The ranges laid at a
// limit are what Escape's save writes for a joint saved as it stood there. Each turns at
// both ends within its travel's time, cycle after cycle.
TEST_F(JointsTest, AMotorGoingBackAndForthTurnsAtBothLimits)
{
	// A lift's plank is laid at (2, laid), a hinge's turned laid radians.
	struct Case { const char* what; bool lift; float laid; const char* limits; };
	const Case cases[] = {
		{"a lift of -4..0", true, -3.7f, "lowerLimit = -4, upperLimit = 0"},
		{"a lift of -2..2", true, -1.3f, "lowerLimit = -2, upperLimit = 2"},
		{"a lift laid at its limit", true, -5.25f, "lowerLimit = -3.9999997615814, upperLimit = 2.3841857910156e-07"},
		{"a hinge of -1.2..0", false, 4.f, "lowerLimit = -1.2, upperLimit = 0"},
		{"a hinge of -1..1", false, 4.f, "lowerLimit = -1, upperLimit = 1"},
		{"a hinge laid at its limit", false, 4.f, "lowerLimit = -1.1999999284744, upperLimit = 1.1920928955078e-07"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeWorld();
		run("function removeBlocks()\n"
			"	for name, joint in _G.pairs(objects.joints) do\n"
			"		if joint.backAndForth == true then checkJointLimits(name) end\n"
			"	end\n"
			"end\n"
			"setPhysicsEnabled(true)");
		const float speed = c.lift ? 0.5f : 1.f;
		if (c.lift)
			run("createBox('ground', '', 15, 1, 80, 2, 0, 0.8, 0, true, false, 0)\n"
				"createBox('c', '', 2, " + std::to_string(c.laid) + ", 4, 0.5, 0.5, 0.3, 0.2, true, false, 0)\n"
				"createJoint({type = 4, name = 'j', end1 = 'ground', end2 = 'c', worldAxisX = 0, worldAxisY = 1,"
				" motorSpeed = 0.5, maxTorque = 500, " + c.limits + "})");
		else
			run("createBox('post', '', 5, -3, 0.5, 0.5, 0, 0.8, 0, true, false, 0)\n"
				"createBox('c', '', 5, -3, 4, 0.5, 1, 0.3, 0.2, true, false, 0)\n"
				"setRotation('c', " + std::to_string(c.laid) + ")\n"
				"createJoint({type = 3, name = 'j', end1 = 'post', end2 = 'c', motor = true, motorSpeed = 1,"
				" maxTorque = 400, limit = true, backAndForth = true, " + c.limits + "})");
		b2PrismaticJoint* lift = c.lift ? prismatic("c") : nullptr;
		b2RevoluteJoint* hinge = c.lift ? nullptr : revolute("c");
		ASSERT_TRUE(lift || hinge);
		const auto motorSpeed = [&] { return lift ? lift->GetMotorSpeed() : hinge->GetMotorSpeed(); };
		// Where it stands in its range, from its lower limit.
		const float lower = lift ? lift->GetLowerLimit() : hinge->GetLowerLimit();
		const float range = (lift ? lift->GetUpperLimit() : hinge->GetUpperLimit()) - lower;
		const auto at = [&] { return (lift ? lift->GetJointTranslation() : hinge->GetJointAngle()) - lower; };
		// The steps a travel from one end to the other takes, and a third of a second to
		// start and to stop.
		const int travel = static_cast<int>(std::ceil(range / speed * 30.f)) + 10;
		int atUpper = 0;
		int atLower = 0;
		int since = 0;
		for (int step = 0; step < 6 * travel && since <= travel; ++step)
		{
			const float before = motorSpeed();
			host->update(FRAME);
			++since;
			if (motorSpeed() == before)
				continue;
			// It turns at the end it was driven to, and nowhere else.
			EXPECT_FLOAT_EQ(-before, motorSpeed()) << "step " << step;
			if (before > 0.f)
			{
				EXPECT_NEAR(range, at(), 0.01f) << "a turn short of the upper limit at step " << step;
				++atUpper;
			}
			else
			{
				EXPECT_NEAR(0.f, at(), 0.01f) << "a turn short of the lower limit at step " << step;
				++atLower;
			}
			since = 0;
		}
		EXPECT_LE(since, travel) << "it stood still at " << at() << " of its range " << range << ", driven at "
								 << motorSpeed();
		EXPECT_GE(atUpper, 3);
		EXPECT_GE(atLower, 3);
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
	const char* const FLOATS = " of joint j is not a number from -3.40282e+38 to 3.40282e+38";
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
		{"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', frequency = 0/0})", "frequency", FLOATS},
		{"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', dampingRatio = 1/0})", "dampingRatio", FLOATS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', motorSpeed = 0/0})", "motorSpeed", SPEEDS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', motorSpeed = 2e4})", "motorSpeed", SPEEDS},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, maxTorque = 1/0})", "maxTorque", FORCES},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', maxTorque = -1e11})", "maxTorque", FORCES},
		{"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, motorSpeed = 2e10})", "motorSpeed",
			LINEAR_SPEEDS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', lowerLimit = 0/0})", "lowerLimit", FLOATS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', upperLimit = 1/0})", "upperLimit", FLOATS},
		{"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', lowerLimit = -1e39})", "lowerLimit", FLOATS},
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
		{"r", "lowerLimit = -1/0", "lowerLimit", "a number from -3.40282e+38 to 3.40282e+38"},
		{"r", "upperLimit = 0/0", "upperLimit", "a number from -3.40282e+38 to 3.40282e+38"},
		{"d", "frequency = 1/0", "frequency", "a number from -3.40282e+38 to 3.40282e+38"},
		{"d", "frequency = 2, dampingRatio = 0/0", "dampingRatio", "a number from -3.40282e+38 to 3.40282e+38"},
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

TEST_F(JointsTest, RevoluteLimitsTakeAnyAngleAFloatHolds)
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

// getJointAngle gives the angle of the hinge objects.joints[name] mirrors, whole turns
// and all: "b" is made at 0 and turned to 7.5, past a turn; "c" is made at 1 and turned
// to 0.75. A name whose newest joint is no hinge gives nil.
TEST_F(JointsTest, AHingesAngleCountsWholeTurnsOfTheNewestJointOfItsName)
{
	const float NONE = -100.f;
	struct Case { const char* joints; const char* after; float angle; };
	const Case cases[] = {
		{"createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'b'})", "", 7.5f},
		{"createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'c'})", "", -0.25f},
		{"createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'b'}) createJoint({type = 3, name = 'h', end1 = 'a', "
			"end2 = 'c'})", "", -0.25f},
		{"createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'c'}) createJoint({type = 3, name = 'h', end1 = 'a', "
			"end2 = 'b'})", "", 7.5f},
		// The older hinge stands for the name again once the newer one goes.
		{"createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'b'}) createJoint({type = 3, name = 'h', end1 = 'a', "
			"end2 = 'c'})", "removeObject('c')", 7.5f},
		{"createJoint({type = 3, name = 'h', end1 = 'a', end2 = 'b'}) createJoint({type = 4, name = 'h', end1 = 'a', "
			"end2 = 'c', worldAxisY = 1})", "", NONE},
		{"createJoint({type = 4, name = 'h', end1 = 'a', end2 = 'b', worldAxisY = 1})", "", NONE},
		{"createJoint({type = 2, name = 'h', end1 = 'a', end2 = 'b'})", "", NONE},
		{"createJoint({type = 1, name = 'h', end1 = 'a', end2 = 'b'})", "", NONE},
		{"createJoint({type = 3, name = 'hinge', end1 = 'a', end2 = 'b'})", "", NONE},
		{"", "", NONE},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::string(c.joints) + " " + c.after);
		makeWorld();
		addBoxes();
		turn("c", 1.f);
		run(c.joints);
		turn("b", 7.5f);
		turn("c", 0.75f);
		run(c.after);
		if (c.angle == NONE)
			EXPECT_TRUE(isTrue("getJointAngle('h') == nil"));
		else
			EXPECT_DOUBLE_EQ(c.angle, number("getJointAngle('h')"));
	}
	// A name that is no text is the script's error.
	for (const char* call : {"getJointAngle(1)", "getJointAngle({})", "getJointAngle()", "getJointAngle(nil, 'h')"})
		EXPECT_TRUE(startsWith(runFailure(call), "Excepted type STRING at stack position 1")) << call;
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
