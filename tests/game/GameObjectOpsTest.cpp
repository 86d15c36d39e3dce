// Operations on existing objects by name: turning and moving them in the body, the
// mirror table and the drawn pose at once, their flags and materials, pushes that
// reach only dynamic bodies, point conversions, and the level limits the frame reads.
#include "support/WorldFixture.h"

#include <lang/Math.h>

#include <cmath>
#include <string>

namespace
{

const float FRAME = 1.f / 30.f;

class GameObjectOpsTest : public gametest::WorldTest
{
protected:
	GameObjectOpsTest()
	{
		run("createBox('b', '', 1, 2, 1, 1, 1, 0, 0, true, false, 0)\n"
			"createBox('wall', '', 10, 0, 1, 1, 0, 0, 0, true, false, 0)");
	}
};

} // namespace

TEST_F(GameObjectOpsTest, RotationWrapsIntoOneTurnEverywhereAtOnce)
{
	const struct
	{
		float angle;
		float stored;
	} cases[] = {{-1.5707964f, 4.712389f}, {7.f, 0.7168145f}, {1.f, 1.f}, {-20.f, 5.1327419f}};
	for (const auto& c : cases)
	{
		run("setRotation('b', " + std::to_string(c.angle) + ")");
		const GameLua::RenderObjectData* r = record("b");
		EXPECT_FLOAT_EQ(c.stored, body("b")->GetAngle()) << c.angle;
		EXPECT_FLOAT_EQ(c.stored, static_cast<float>(number("objects.world.b.angle"))) << c.angle;
		EXPECT_FLOAT_EQ(c.stored, static_cast<float>(number("getAngle('b')"))) << c.angle;
		EXPECT_FLOAT_EQ(c.stored, r->drawAngle);
		EXPECT_FLOAT_EQ(c.stored, r->history[0].angle);
		EXPECT_FLOAT_EQ(c.stored, r->history[1].angle);
		EXPECT_FLOAT_EQ(1.f, body("b")->GetPosition().x) << "the position stays";
	}
}

TEST_F(GameObjectOpsTest, EveryFiniteAngleIsTakenAndWrappedIntoOneTurn)
{
	const float twoPi = 2.f * lang::Math::PI;
	const auto expectStored = [&](const char* name, float expected) {
		EXPECT_EQ(expected, body(name)->GetAngle());
		EXPECT_EQ(expected, number(std::string("objects.world.") + name + ".angle"));
		EXPECT_EQ(expected, number(std::string("getAngle('") + name + "')"));
		EXPECT_EQ(expected, record(name)->drawAngle);
		EXPECT_EQ(expected, record(name)->history[0].angle);
		EXPECT_EQ(expected, record(name)->history[1].angle);
	};

	// Each angle as the script hands it over (its double made a float) less a whole
	// number of turns of the float 2 pi, exactly. Far from zero a float's step is
	// more than a turn, so only the exact result tells this wrap apart from one by
	// another 2 pi or in double. An angle just below zero gives itself plus a turn,
	// rounded to a float: -1e-6 comes back a millionth below 2 pi, while -1e-30 is
	// too close to zero for a float next to 2 pi and comes back as exactly 2 pi, the
	// one stored angle that is not below a turn.
	const struct
	{
		const char* angle;
		float stored;
	} exact[] = {
		{"0", 0.f},
		{"-0", 0.f},
		{"3.141592653589793", 3.14159274f}, // pi
		{"6.283185307179586", 0.f}, // 2 pi, which is the float 2 pi once a float
		{"-1.5707963267948966", 4.71238899f}, // -pi / 2
		{"1e6", 5.89779377f},
		{"3.4028234663852886e38", 1.73196316f}, // the largest float
		{"-1e-6", 6.28318453f},
		{"-1e-30", 6.28318548f},
	};
	for (const auto& c : exact)
	{
		SCOPED_TRACE(c.angle);
		ASSERT_EQ("", runFailure(std::string("setRotation('b', ") + c.angle + ")"));
		expectStored("b", c.stored);
	}
	// The last angle, -1e-30, is stored as the float 2 pi itself.
	EXPECT_EQ(twoPi, body("b")->GetAngle());

	// Any other finite angle lands within a turn, the same everywhere; up to ten
	// million the turns it lost can still be counted in double, and are whole.
	for (const char* angle : {"10001", "68000", "-68000", "1e7", "-1e7", "3.4e38", "-3.4e38", "-3.4028234663852886e38"})
	{
		SCOPED_TRACE(angle);
		ASSERT_EQ("", runFailure(std::string("setRotation('b', ") + angle + ")"));
		const float stored = body("b")->GetAngle();
		expectStored("b", stored);
		EXPECT_GE(stored, 0.f);
		EXPECT_LT(stored, twoPi);
		const double given = static_cast<float>(number(angle));
		if (std::fabs(given) <= 1e7)
		{
			EXPECT_NEAR(0.0, std::remainder(given - stored, static_cast<double>(twoPi)), 1e-6);
		}
	}

	// A projectile's angle as the world publishes it, unwrapped and just below zero,
	// is taken back a turn up.
	run("createCircle('ball', '', 0, -5, 0.5, 1, 0.5, 0, true, 0)\n"
		"setAngularVelocity('ball', -6)\nsetPhysicsEnabled(true)");
	bool negative = false;
	for (int frame = 0; frame < 60 && !negative; ++frame)
	{
		ASSERT_EQ("", frameFailure(FRAME));
		negative = number("objects.world.ball.angle") < 0.0;
	}
	ASSERT_TRUE(negative) << "the ball's published angle never left [0, 2 pi)";
	const float published = static_cast<float>(number("objects.world.ball.angle"));
	ASSERT_EQ("", runFailure("setRotation('ball', objects.world.ball.angle)"));
	const float stored = body("ball")->GetAngle();
	expectStored("ball", stored);
	EXPECT_NEAR(published + twoPi, stored, 1e-5);
	EXPECT_LT(stored, twoPi);
}

TEST_F(GameObjectOpsTest, PositionMovesBodyTableAndDrawnPoseAndKeepsTheAngle)
{
	run("setRotation('b', 0.5)\nsetPosition('b', 3, -2)");
	EXPECT_FLOAT_EQ(3.f, body("b")->GetPosition().x);
	EXPECT_FLOAT_EQ(-2.f, body("b")->GetPosition().y);
	EXPECT_FLOAT_EQ(0.5f, body("b")->GetAngle());
	EXPECT_TRUE(isTrue("objects.world.b.x == 3 and objects.world.b.y == -2"));
	const GameLua::RenderObjectData* r = record("b");
	for (const GameLua::RenderObjectData::Pose& pose : r->history)
	{
		EXPECT_EQ(3.f, pose.x);
		EXPECT_EQ(-2.f, pose.y);
	}
	EXPECT_EQ(3.f, r->drawX);
	EXPECT_EQ(-2.f, r->drawY);
}

TEST_F(GameObjectOpsTest, ObjectParameterSetsTheFlagOrTheBodyType)
{
	const struct
	{
		float parameter, value;
		bool flag;
		b2BodyType type;
	} cases[] = {
		{1.f, 1.9f, true, b2_dynamicBody}, {1.f, 2.f, false, b2_dynamicBody}, {1.9f, 1.f, true, b2_dynamicBody},
		{2.f, 0.f, true, b2_staticBody}, {2.f, -0.5f, true, b2_dynamicBody}, {3.f, 1.f, true, b2_dynamicBody},
		{-1.f, 0.f, true, b2_dynamicBody}, {1.f, std::nanf(""), false, b2_dynamicBody},
	};
	for (const auto& c : cases)
	{
		host->setObjectParameter("b", c.parameter, c.value);
		EXPECT_EQ(c.flag, record("b")->parameter1) << c.parameter << " " << c.value;
		EXPECT_EQ(c.type, body("b")->GetType()) << c.parameter << " " << c.value;
	}
}

TEST_F(GameObjectOpsTest, MaterialsAreNamedExactly)
{
	const struct
	{
		const char* name;
		int code;
	} cases[] = {{"rock", 2}, {"Wood", 2}, {"woody", 2}, {"", 2}, {"wood", 1}, {"light", 3}, {"snow", 7}};
	for (const auto& c : cases)
	{
		run(std::string("setMaterial('b', '") + c.name + "')");
		EXPECT_EQ(c.code, record("b")->materialCode) << c.name;
	}
}

TEST_F(GameObjectOpsTest, PushesReachDynamicBodiesAndWakeThem)
{
	run("createBox('k', '', 5, 5, 1, 1, 1, 0, 0, true, false, 0)\n"
		"setSleeping('b', true)\n"
		"applyImpulse('b', 2, 0, 1, 2)\n"
		"applyImpulse('wall', 2, 0, 10, 0)\n"
		"setAngularVelocity('wall', 3)\n"
		"applyForce('k', 0, -40, 5, 5)\n"
		"setSleeping('k', true)");
	EXPECT_TRUE(body("b")->IsAwake());
	EXPECT_FLOAT_EQ(2.f, body("b")->GetLinearVelocity().x) << "impulse over a mass of 1";
	EXPECT_EQ(0.f, body("wall")->GetLinearVelocity().x);
	EXPECT_EQ(0.f, body("wall")->GetAngularVelocity());
	EXPECT_FALSE(body("k")->IsAwake());
	EXPECT_EQ(0.f, body("k")->GetLinearVelocity().y) << "sleeping clears velocity and force";
	// Box2D 2.4.1 wakes a sleeping body given a velocity; a static one keeps still.
	run("setAngularVelocity('k', 3)");
	EXPECT_TRUE(body("k")->IsAwake());
	EXPECT_EQ(3.f, body("k")->GetAngularVelocity());
	run("setSleeping('k', true)\nsetVelocity('k', 1, 2)\nsetVelocity('wall', 1, 2)");
	EXPECT_TRUE(body("k")->IsAwake());
	EXPECT_EQ(b2Vec2(1.f, 2.f), body("k")->GetLinearVelocity());
	EXPECT_EQ(b2Vec2(0.f, 0.f), body("wall")->GetLinearVelocity());
}

TEST_F(GameObjectOpsTest, PointsConvertBetweenTheWorldAndABody)
{
	run("setRotation('b', 1.5707964)\n"
		"wx, wy = getWorldPoint('b', 0, 0)\n"
		"lx, ly = getLocalPoint('b', wx, wy)\n"
		"ax, ay = getWorldPoint('b', 1, 0)\n"
		"gx, gy = getWorldPoint('ghost', 4, 5)");
	EXPECT_FLOAT_EQ(1.f, static_cast<float>(number("wx")));
	EXPECT_FLOAT_EQ(2.f, static_cast<float>(number("wy")));
	EXPECT_NEAR(0.0, number("lx"), 1e-6);
	EXPECT_NEAR(0.0, number("ly"), 1e-6);
	EXPECT_NEAR(1.0, number("ax"), 1e-6) << "x of the body points along world y";
	EXPECT_NEAR(3.0, number("ay"), 1e-6);
	EXPECT_TRUE(isTrue("gx == 4 and gy == 5")) << "a name no object has leaves the point";
	EXPECT_EQ(0u, runFailure("getLocalPoint('b', '1', 2)").find("Excepted type NUMBER at stack position 2"));
}

TEST_F(GameObjectOpsTest, UnknownNamesChangeNothingAndAddNoObject)
{
	const std::string calls[] = {"setRotation('ghost', 1)", "setPosition('ghost', 1, 1)", "setSleeping('ghost', true)",
		"applyForce('ghost', 1, 1, 0, 0)", "applyImpulse('ghost', 1, 1, 0, 0)", "setAngularVelocity('ghost', 1)",
		"setObjectParameter('ghost', 2, 0)", "setMaterial('ghost', 'wood')", "setSprite('ghost', 'x')",
		"setTexture('ghost', 'x')", "result = getAngle('ghost')"};
	for (const std::string& call : calls)
		EXPECT_EQ("", runFailure(call)) << call;
	EXPECT_EQ(0.0, number("getAngle('ghost')"));
	// A sheet that is not loaded gives an object no mask.
	run("setTexture('b', 'no such sheet')");
	EXPECT_EQ(nullptr, record("b")->texture);
	EXPECT_EQ(nullptr, body("ghost"));
	// The frame walks the object table: an entry without a record would fail it.
	run("setPhysicsEnabled(true)");
	EXPECT_EQ("", frameFailure(FRAME));
}

TEST_F(GameObjectOpsTest, NumbersTheWorldCannotHoldAreRefusedByKey)
{
	const struct
	{
		const char* call;
		const char* message;
	} cases[] = {
		{"setPosition('b', 0/0, 1)", "x of object b is not a number from -100000 to 100000"},
		{"setPosition('b', 1, 1e30)", "y of object b is not a number from -100000 to 100000"},
		{"setRotation('b', 1/0)", "angle of object b is not a number from -3.40282e+38 to 3.40282e+38"},
		{"setRotation('b', -1/0)", "angle of object b is not a number from -3.40282e+38 to 3.40282e+38"},
		{"setRotation('b', 0/0)", "angle of object b is not a number from -3.40282e+38 to 3.40282e+38"},
		{"setRotation('b', 1e39)", "angle of object b is not a number from -3.40282e+38 to 3.40282e+38"},
		{"setAngularVelocity('b', -1/0)", "angular velocity of object b is not a number from -10000 to 10000"},
		{"setAngularVelocity('b', 2e4)", "angular velocity of object b is not a number from -10000 to 10000"},
		{"setVelocity('b', 1, 0/0)", "velocity y of object b is not a number from -1e+10 to 1e+10"},
		{"setVelocity('b', 2e10, 0)", "velocity x of object b is not a number from -1e+10 to 1e+10"},
		{"applyForce('b', 0/0, 0, 0, 0)", "force x of object b is not a number from -1e+10 to 1e+10"},
		{"applyForce('b', 0, 0, 0, 1e30)", "force point y of object b is not a number from -100000 to 100000"},
		{"applyImpulse('b', 0, 0, 1/0, 0)", "impulse point x of object b is not a number from -100000 to 100000"},
		{"applyImpulse('b', 0, -1e11, 0, 0)", "impulse y of object b is not a number from -1e+10 to 1e+10"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.message, runFailure(c.call)) << c.call;
	EXPECT_FLOAT_EQ(1.f, body("b")->GetPosition().x);
	EXPECT_TRUE(std::isfinite(body("b")->GetAngle()));
	EXPECT_EQ(b2Vec2(0.f, 0.f), body("b")->GetLinearVelocity());

	// The ends of each range are taken.
	run("setPosition('b', -100000, 100000) setRotation('b', 10000) setVelocity('b', 1e10, -1e10)\n"
		"setAngularVelocity('b', -10000) applyForce('b', 1e10, 0, 100000, 0) applyImpulse('b', 0, -1e10, 0, -100000)");
	EXPECT_EQ(b2Vec2(-100000.f, 100000.f), body("b")->GetPosition());
}

TEST_F(GameObjectOpsTest, ObjectsCannotBeMovedInsideAContactCallback)
{
	run("function birdCollision(p, k) setPosition(k, 0, -30) end\n"
		"createBox('k', '', 0, 10, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('p', '', -0.9, 10, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p', 5, 0)\nsetPhysicsEnabled(true)");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("Cannot move object k during a physics step"));
	EXPECT_FLOAT_EQ(10.f, body("k")->GetPosition().y);
	run("setPosition('k', 0, -30)");
	EXPECT_FLOAT_EQ(-30.f, body("k")->GetPosition().y);
}

TEST_F(GameObjectOpsTest, LevelLimitsAreTruncatedAndFreezeWhatLeavesThem)
{
	host->setLevelLimits(-3.7f, 99.f, 12.9f, 99.f);
	run("createBox('left', '', -3.5, 0, 1, 1, 1, 0, 0, true, false, 0)\n"
		"createBox('inLeft', '', -2.9, 3, 1, 1, 1, 0, 0, true, false, 0)\n"
		"createBox('right', '', 12.5, 6, 1, 1, 1, 0, 0, true, false, 0)\n"
		"createBox('inRight', '', 11.9, 9, 1, 1, 1, 0, 0, true, false, 0)\n"
		"setPhysicsEnabled(true)");
	host->update(FRAME);
	// Limits -3 and 12: -3.5 and 12.5 lie outside, -2.9 and 11.9 inside.
	EXPECT_TRUE(isTrue("objects.world.left.frozen == true and objects.world.right.frozen == true"));
	EXPECT_TRUE(isTrue("objects.world.inLeft.frozen == nil and objects.world.inRight.frozen == nil"));
}

TEST_F(GameObjectOpsTest, SleepingIsSetAndClearedByName)
{
	const struct
	{
		const char* call;
		bool awake;
	} cases[] = {{"setSleeping('b', true)", false}, {"setSleeping('b', false)", true}, {"setSleeping('b', false)", true},
		{"setSleeping('b', true)", false}};
	for (const auto& c : cases)
	{
		run(c.call);
		EXPECT_EQ(c.awake, body("b")->IsAwake()) << c.call;
	}
	// A static body never wakes.
	run("setSleeping('wall', false)");
	EXPECT_FALSE(body("wall")->IsAwake());
}

TEST_F(GameObjectOpsTest, ABodyMadeDynamicWithoutDensityWeighsOne)
{
	// The box, circle and polygon were made static (density 0) and are made dynamic.
	run("createCircle('c', '', 20, 0, 0.5, 0, 0, 0, false, 0)\n"
		"clearVertices() addVertex(0, 0) addVertex(1, 0) addVertex(0, 1)\n"
		"createPolygon('p', '', 30, 0, 1, 1, 0, 0, 0, true, false, 0)\n"
		"setObjectParameter('wall', 2, 1) setObjectParameter('c', 2, 1) setObjectParameter('p', 2, 1)\n"
		"applyImpulse('wall', 3, 0, 10, 0)\n"
		"setPhysicsEnabled(true)");
	for (const char* name : {"wall", "c", "p"})
	{
		EXPECT_EQ(b2_dynamicBody, body(name)->GetType()) << name;
		EXPECT_FLOAT_EQ(1.f, body(name)->GetMass()) << name;
	}
	// A mass of 1 and an impulse of 3: 3 units a second to the right.
	EXPECT_FLOAT_EQ(3.f, body("wall")->GetLinearVelocity().x);
	for (int frame = 0; frame < 15; ++frame)
		host->update(FRAME);
	for (const char* name : {"wall", "c", "p"})
		EXPECT_GT(body(name)->GetPosition().y, 1.f) << name << " falls";
	EXPECT_GT(body("wall")->GetPosition().x, 11.f);
	// A body that had a density keeps the mass it had.
	run("setPhysicsEnabled(false) createBox('heavy', '', 5, 2, 1, 1, 3, 0, 0, true, false, 0)");
	const float heavy = body("heavy")->GetMass();
	ASSERT_GT(heavy, 1.5f);
	run("setObjectParameter('heavy', 2, 0) setObjectParameter('heavy', 2, 1)");
	EXPECT_FLOAT_EQ(heavy, body("heavy")->GetMass());
}
