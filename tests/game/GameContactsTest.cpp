// The contact filter and the damage model, driven through real steps of the world:
// each case places two objects already touching with chosen masses and speeds, so
// the first step's contact sees exactly those. Also the world lock: failures and
// removals inside the callbacks.
#include "support/WorldFixture.h"

#include <lua/LuaException.h>

namespace
{

const float FRAME = 1.f / 30.f;

// The callbacks note their arguments in "hits", one row each.
const char* const s_recorder = R"(
hits = {}
function birdCollision(a, b, impact, damage) hits[#hits + 1] = {a, b, impact, damage} end
function blockCollision(a, b, impact, damaged) hits[#hits + 1] = {a, b, impact, damaged} end
)";

class GameContactsTest : public gametest::WorldTest
{
protected:
	GameContactsTest()
	{
		run(s_recorder);
		run("setPhysicsEnabled(true)");
	}

	/**
	 * A static block "k" at the origin and, overlapping it from the left, a
	 * projectile "p" of mass 2 moving right at speed.
	 */
	void projectileMeetsBlock(float speed, const std::string& blockKeys, const std::string& projectileKeys = "")
	{
		run("createBox('k', '', 0, 0, 1, 4, 0, 0.5, 0, true, false, 0)\n"
			"createBox('p', '', -1.4, 0, 2, 1, 1, 0.5, 0, true, true, 0)\n"
			"objects.world.k.material = 'wood'\n"
			"for key, value in _G.pairs({" + blockKeys + "}) do objects.world.k[key] = value end\n"
			"for key, value in _G.pairs({" + projectileKeys + "}) do objects.world.p[key] = value end\n"
			"setVelocity('p', " + std::to_string(speed) + ", 0)\n");
	}

	int hitCount() { return static_cast<int>(number("#hits")); }
};

} // namespace

TEST_F(GameContactsTest, AProjectileDamagesABlockAsTheWorkedExamplesSay)
{
	// Projectile mass 2: the impact is 0.2 x its speed against a static block.
	const struct
	{
		const char* what;
		float speed;
		const char* block;
		const char* projectile;
		float impact;
		const char* strength;  // "nil" when it must stay unwritten or absent
		float damage;
		bool passes;           // the block broke and the projectile flies through
		float xVel;            // the projectile's speed after the step when it passes
	} cases[] = {
		{"strength 10, defence 2, impact 5", 25.f, "strength = 10, defence = 2", "", 5.f, "7", 3.f, false, 0.f},
		{"impact below the defence", 5.f, "strength = 10, defence = 2", "", 1.f, "10", -1.f, false, 0.f},
		{"no strength", 25.f, "defence = 2", "", 5.f, "nil", 0.f, false, 0.f},
		{"a strength as text counts", 25.f, "strength = '10', defence = '2'", "", 5.f, "7", 3.f, false, 0.f},
		{"strength exactly used up", 15.f, "strength = 3", "", 3.f, "0", 3.f, false, 0.f},
		{"breaks: the projectile keeps 0.8 of its speed", 50.f, "strength = 2, defence = 0", "", 10.f, "-8", 2.f, true,
			40.f},
		{"the material's multipliers: impact x2, kept speed x0.5", 25.f, "strength = 2", "damageFactors = 'heavy'",
			10.f, "-8", 2.f, true, 10.f},
		{"a material without multipliers takes 1", 50.f, "strength = 2, material = 'stone'",
			"damageFactors = 'heavy'", 10.f, "-8", 2.f, true, 40.f},
		{"legacy: f = min(17.5 x 8 / (10 x 2), 1) keeps the speed", 50.f, "strength = 2",
			"useLegacyCollisionPath = false", 10.f, "-8", 2.f, true, 50.f},
		{"legacy: f = 17.5 x 0.5 / (10 x 2) = 0.4375", 50.f, "strength = 9.5", "useLegacyCollisionPath = true", 10.f,
			"-0.5", 9.f, true, 21.875f},
		{"a negative defence breaks without impact; the speed stays", 0.f, "strength = 1, defence = -2", "", 0.f, "-1",
			1.f, true, 0.f},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeWorld();
		run(s_recorder);
		run("setPhysicsEnabled(true)\n"
			"blockTable.damageFactors.heavy = {damageMultiplier = {wood = 2, rock = 3}, "
			"velocityMultiplier = {wood = 0.5}}");
		// Speeds stay below 60: beyond, the translation limit (2 a step) would slow the projectile itself.
		projectileMeetsBlock(c.speed, c.block, c.projectile);
		host->update(FRAME);

		ASSERT_EQ(1, hitCount());
		EXPECT_TRUE(isTrue("hits[1][1] == 'p' and hits[1][2] == 'k'"));
		EXPECT_FLOAT_EQ(c.impact, number("hits[1][3]"));
		EXPECT_FLOAT_EQ(c.damage, number("hits[1][4]"));
		EXPECT_TRUE(isTrue(std::string("objects.world.k.strength == ") + c.strength)) << number("objects.world.k.strength");
		if (c.passes)
		{
			EXPECT_FLOAT_EQ(c.xVel, number("objects.world.p.xVel"));
			// The disabled contact let it through: no push back from the block.
			EXPECT_GE(body("p")->GetPosition().x, -1.4f + 0.9f * c.xVel * FRAME);
		}
		else
		{
			// The block stopped it.
			EXPECT_LT(number("objects.world.p.xVel"), 0.5 * c.speed);
		}
	}
}

TEST_F(GameContactsTest, BlocksDamageEachOtherAndEarnTenPointsADamageUnit)
{
	// A dynamic block "a" of mass 1 at speed 30 against a static block "b": impact 3.
	const struct
	{
		const char* what;
		const char* a;
		const char* b;
		const char* strengthA;
		const char* strengthB;
		bool damaged;
		float score;
	} cases[] = {
		{"A loses 3, B has no strength", "strength = 5", "", "2", "nil", true, 30.f},
		{"both defend", "strength = 5, defence = 10", "strength = 5, defence = 10", "5", "5", false, 0.f},
		{"impact equal to the defence", "strength = 5, defence = 3", "strength = 1, defence = 10", "5", "1", true, 0.f},
		{"a total of 2.9 earns 20", "strength = 5, defence = 0.1", "strength = 1, defence = 10", "2.1", "1", true, 20.f},
		{"a broken block adds the strength it had", "strength = 1.5", "strength = 8, defence = 2", "-1.5", "7", true,
			20.f},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeWorld();
		run(s_recorder);
		run("setPhysicsEnabled(true)\nscoreTable.blocks.score = 100\n"
			"createBox('a', '', -0.9, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 0, 0, 1, 4, 0, 0.5, 0, true, false, 0)\n"
			"for key, value in _G.pairs({" + std::string(c.a) + "}) do objects.world.a[key] = value end\n"
			"for key, value in _G.pairs({" + std::string(c.b) + "}) do objects.world.b[key] = value end\n"
			"setVelocity('a', 30, 0)\n");
		host->update(FRAME);

		ASSERT_EQ(1, hitCount());
		EXPECT_TRUE(isTrue("hits[1][1] == 'a' and hits[1][2] == 'b'"));
		EXPECT_FLOAT_EQ(3.f, number("hits[1][3]"));
		EXPECT_EQ(c.damaged, isTrue("hits[1][4]"));
		EXPECT_TRUE(isTrue(std::string("_G.math.abs(objects.world.a.strength - ") + c.strengthA + ") < 1e-5"));
		EXPECT_TRUE(isTrue(std::string("objects.world.b.strength == ") + c.strengthB));
		EXPECT_FLOAT_EQ(100.f + c.score, number("scoreTable.blocks.score"));
	}
}

TEST_F(GameContactsTest, AProjectileWithoutMassBreaksThroughWithoutDividingByIt)
{
	// A kinematic projectile has no mass: the legacy rule's fraction would be 17.5 x 1 / 0.
	run("createBox('k', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createBox('p', '', -0.9, 0, 1, 1, 1, 0.5, 0, true, true, 0)\n"
		"objects.world.k.strength = 1\nobjects.world.p.useLegacyCollisionPath = true\n");
	body("p")->SetType(b2_kinematicBody);
	body("p")->SetLinearVelocity(b2Vec2(3.f, 0.f));
	body("k")->SetLinearVelocity(b2Vec2(-20.f, 0.f));
	host->update(FRAME);
	ASSERT_EQ(1, hitCount());
	EXPECT_FLOAT_EQ(2.f, number("hits[1][3]"));
	EXPECT_TRUE(isTrue("objects.world.k.strength == -1"));
	EXPECT_EQ(b2Vec2(3.f, 0.f), body("p")->GetLinearVelocity());
}

TEST_F(GameContactsTest, OfTwoProjectilesTheFasterGivesTheImpactAndAtEqualSpeedTheSecond)
{
	run("createBox('a', '', -0.45, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"createBox('b', '', 0.45, 0, 2, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('a', 10, 0)\nsetVelocity('b', -10, 0)\n");
	host->update(FRAME);
	ASSERT_EQ(1, hitCount());
	EXPECT_TRUE(isTrue("hits[1][4] == 0"));
	const bool aFirst = isTrue("hits[1][1] == 'a'");
	// Impact 0.1 x mass x speed of the second fixture's projectile.
	EXPECT_FLOAT_EQ(aFirst ? 2.f : 1.f, number("hits[1][3]"));
}

TEST_F(GameContactsTest, TheFilterKeepsApartWhatMayNotTouch)
{
	const struct
	{
		const char* what;
		const char* objects;
		bool touch;
	} cases[] = {
		{"two colliding boxes", "createBox('x', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)", true},
		{"one box without the flag", "createBox('x', '', 0, 0, 1, 1, 1, 0, 0, false, false, 0)", false},
		{"a z-999 circle and an immovable box",
			"createCircle('x', '', 0, 0, 0.5, 1, 0, 0, false, 999) objects.world.y.material = 'immovable'", false},
		{"an ordinary circle and an immovable box",
			"createCircle('x', '', 0, 0, 0.5, 1, 0, 0, false, 5) objects.world.y.material = 'immovable'", true},
		{"a z-999 circle and a wooden box",
			"createCircle('x', '', 0, 0, 0.5, 1, 0, 0, false, 999) objects.world.y.material = 'Immovable'", true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeWorld();
		run(s_recorder);
		run(std::string("setPhysicsEnabled(true)\n"
						"createBox('y', '', 0.5, 0, 1, 1, 0, 0, 0, true, false, 0)\n") +
			c.objects);
		host->update(FRAME);
		EXPECT_EQ(c.touch ? 1 : 0, hitCount());
	}
}

TEST_F(GameContactsTest, AScriptErrorInACallbackEndsTheFrameAndTheWorldStaysUsable)
{
	run("calls = 0\n"
		"function birdCollision() calls = calls + 1 _G.error('the bird hit a snag') end\n"
		"createBox('k1', '', 0, 0, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('k2', '', 0, 10, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('p1', '', -0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"createBox('p2', '', -0.9, 10, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p1', 5, 0)\nsetVelocity('p2', 5, 0)\n");
	const std::string snag = frameFailure(FRAME);
	EXPECT_NE(std::string::npos, snag.find("the bird hit a snag")) << snag;
	// The second contact of that step did nothing.
	EXPECT_EQ(1, number("calls"));
	EXPECT_FALSE(body("k1")->GetWorld()->IsLocked());

	// A type error of the damage model ends the frame the same way.
	run("blockTable = nil\ncreateBox('p3', '', -0.9, 20, 1, 1, 1, 0, 0, true, true, 0)\n"
		"createBox('k3', '', 0, 20, 1, 4, 0, 0, 0, true, false, 0)\n");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("Tried to get value blockTable from table"));

	run("blockTable = {damageFactors = {[''] = {damageMultiplier = {}, velocityMultiplier = {}}}}\n"
		"function birdCollision() calls = calls + 1 end\n"
		"createCircle('late', '', 0, -20, 0.5, 1, 0, 0, false, 0)");
	ASSERT_NE(nullptr, body("late"));
	for (int i = 0; i < 10; ++i)
		host->update(FRAME);
	EXPECT_GT(number("objects.world.late.y"), -20.0);
}

TEST_F(GameContactsTest, ObjectsRemovedInsideACallbackGoAfterTheStep)
{
	run("function birdCollision(p, k) removeObject(k) removeObject(k) hits[#hits + 1] = k end\n"
		"createBox('k', '', 0, 0, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('p', '', -0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		// A second projectile touching the same block in the same step.
		"createBox('q', '', 0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p', 5, 0)\nsetVelocity('q', -5, 0)\n");
	b2World* world = body("k")->GetWorld();
	const int bodies = world->GetBodyCount();
	host->update(FRAME);
	EXPECT_EQ(nullptr, body("k"));
	EXPECT_EQ(bodies - 1, world->GetBodyCount());
	// The block took part in no contact after its removal.
	EXPECT_EQ(1, hitCount());
	EXPECT_TRUE(isTrue("objects.world.k.name == 'k'"));
	for (int i = 0; i < 5; ++i)
		host->update(FRAME);
}

TEST_F(GameContactsTest, AnObjectWhoseRemovalFailsAfterTheStepTakesPartAgain)
{
	// "k" is welded to "m", so its removal needs objects.joints, which the first
	// callback takes away: the removal fails after the step and "k" stays.
	run("function birdCollision(p, k) hits[#hits + 1] = k removeObject(k) objects.joints = nil end\n"
		"createBox('k', '', 0, 0, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('m', '', 5, 0, 1, 1, 0, 0, 0, true, false, 0)\n"
		"createJoint({type = 2, name = 'w', end1 = 'k', end2 = 'm'})\n"
		"createBox('p', '', -0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p', 5, 0)\n");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("Tried to get value joints"));
	ASSERT_NE(nullptr, body("k"));
	EXPECT_EQ(1, hitCount());

	// No longer waiting to go, it meets the next projectile and goes this time.
	run("objects.joints = {}\n"
		"function birdCollision(p, k) hits[#hits + 1] = k removeObject(k) end\n"
		"createBox('q', '', 0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('q', -5, 0)\n");
	EXPECT_EQ("", frameFailure(FRAME));
	EXPECT_EQ(2, hitCount());
	EXPECT_EQ(nullptr, body("k"));
	EXPECT_EQ(0, body("m")->GetWorld()->GetJointCount()) << "the weld went with it";
}

TEST_F(GameContactsTest, ObjectsCannotBeCreatedInsideACallback)
{
	run("function birdCollision() createCircle('spark', '', 0, -5, 0.2, 1, 0, 0, false, 0) end\n"
		"createBox('k', '', 0, 0, 1, 4, 0, 0, 0, true, false, 0)\n"
		"createBox('p', '', -0.9, 0, 1, 1, 1, 0, 0, true, true, 0)\n"
		"setVelocity('p', 5, 0)\n");
	EXPECT_NE(std::string::npos, frameFailure(FRAME).find("Cannot create object spark during a physics step"));
	EXPECT_EQ(nullptr, body("spark"));
	run("createCircle('spark', '', 0, -5, 0.2, 1, 0, 0, false, 0)");
	EXPECT_NE(nullptr, body("spark"));
}
