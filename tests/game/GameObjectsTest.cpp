// The game's named objects as the scripts make and remove them: bodies, mirror
// tables, flags, refused shapes, and what a failed or repeated creation leaves.
#include "support/WorldFixture.h"

#include <lua/LuaException.h>

#include <cmath>

namespace
{

// The tests create objects through script text and then compare up to three views of the same
// object: the Box2D body, the host's record and the script's mirror table under objects.world. A
// creation has to fill all of them, and a refused one must leave none behind.
class GameObjectsTest : public gametest::WorldTest
{
protected:
	/** Number of bodies in the world, counted through a static anchor that is always there. */
	int bodyCount()
	{
		// The first call creates the anchor through the script, so it must come while
		// objects.world is still a usable table. Density 0 makes it static, and it lies far from
		// the objects under test.
		if (!body("anchor"))
			run("createBox('anchor', '', -50, -50, 1, 1, 0, 0, 0, true, false, 0)");
		// The world is reached through the anchor's body, and the anchor itself is taken off the
		// count.
		return body("anchor")->GetWorld()->GetBodyCount() - 1;
	}
};

} // namespace

TEST_F(GameObjectsTest, BoxesWeighDensityTimesAreaAndDensityZeroIsStatic)
{
	const struct
	{
		float density, width, height;
		b2BodyType type;
		// Density times width times height: 2 * 1.5 * 3 = 9 and 0.5 * 4 * 0.25 = 0.5. A static
		// body has mass 0 whatever its size.
		float mass;
	} cases[] = {
		{0.f, 2.f, 1.f, b2_staticBody, 0.f},
		{2.f, 1.5f, 3.f, b2_dynamicBody, 9.f},
		{0.5f, 4.f, 0.25f, b2_dynamicBody, 0.5f},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.density);
		// Each round reuses the name b, so from the second round on the new box also replaces the
		// one before it.
		run("createBox('b', 'crate', 3, 4, " + std::to_string(c.width) + ", " + std::to_string(c.height) + ", " +
			std::to_string(c.density) + ", 0.4, 0.2, true, false, 2.5)");
		ASSERT_NE(nullptr, body("b"));
		EXPECT_EQ(c.type, body("b")->GetType());
		EXPECT_FLOAT_EQ(c.mass, body("b")->GetMass());
		EXPECT_FLOAT_EQ(c.mass, number("objects.world.b.mass"));
		EXPECT_TRUE(isTrue("objects.world.b.name == 'b' and objects.world.b.sprite == 'crate' and "
						   "objects.world.b.type == 'box' and objects.world.b.x == 3 and objects.world.b.y == 4 and "
						   "objects.world.b.angle == 0 and objects.world.b.xVel == 0 and objects.world.b.yVel == 0 and "
						   "objects.world.b.radius == nil and objects.world.b.z_order == 2.5"));
		EXPECT_FLOAT_EQ(c.width, number("objects.world.b.width"));
		EXPECT_FLOAT_EQ(0.4f, number("objects.world.b.friction"));
		EXPECT_FLOAT_EQ(0.2f, number("objects.world.b.restitution"));
		EXPECT_EQ(1.f, body("b")->GetAngularDamping());
		EXPECT_EQ(0.f, body("b")->GetLinearDamping());
	}
	run("createCircle('c', '', 0, 0, 0.5, 1, 0.5, 0.5, false, 0)");
	// The shape decides which size keys exist: a circle's table has a radius and no width, a box's
	// has a width and no radius.
	EXPECT_TRUE(isTrue("objects.world.c.type == 'circle' and objects.world.c.radius == 0.5 and "
					   "objects.world.c.width == nil"));
}

TEST_F(GameObjectsTest, ProjectileCirclesAndPolygonsTurnHarderButProjectileBoxesDoNot)
{
	// The three vertices serve both polygons, since creating one does not empty the list. The last
	// flag before the z order marks a projectile; boxes and polygons have a collision flag in
	// front of it, circles do not.
	run("addVertex(0, 0) addVertex(1, 0) addVertex(0, 1)\n"
		"createBox('box', '', 0, 0, 1, 1, 1, 0.5, 0, true, true, 0)\n"
		"createPolygon('polygon', '', 5, 0, 1, 1, 1, 0.5, 0, true, true, 0)\n"
		"createCircle('circle', '', 10, 0, 0.5, 1, 0.5, 0, true, 0)\n"
		"createPolygon('block', '', 15, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createCircle('ball', '', 20, 0, 0.5, 1, 0.5, 0, false, 0)\n");
	const struct
	{
		const char* name;
		float damping;
	} cases[] = {{"box", 1.f}, {"polygon", 2.f}, {"circle", 2.f}, {"block", 1.f}, {"ball", 1.f}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.damping, body(c.name)->GetAngularDamping());
	}
}

TEST_F(GameObjectsTest, CirclesAlwaysCollideAndRollAndOnlyZOrder999AvoidsImmovables)
{
	const struct
	{
		// Kept as Lua source, so that 0/0 can stand for a value that is not a number.
		const char* zOrder;
		bool filter;
	} cases[] = {{"999.7", true}, {"999", true}, {"1000", false}, {"998.9", false}, {"-999", false}, {"1e30", false},
		{"0/0", false}};
	// The fraction is dropped before the comparison: 999.7 counts as 999 and sets the flag, 998.9
	// counts as 998 and does not. 1e30 and 0/0 fit no int, so they must give false without relying
	// on a plain conversion, which C++ leaves undefined.
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.zOrder);
		run(std::string("createCircle('c', '', 0, 0, 1, 1, 0, 0, false, ") + c.zOrder + ")");
		EXPECT_EQ(c.filter, record("c")->filterFlag);
		EXPECT_TRUE(record("c")->collisionFlag);
		EXPECT_TRUE(record("c")->rolling);
		EXPECT_FLOAT_EQ(1.f, record("c")->radius);
	}
	// The same z order of 999 on a box leaves the filter flag off, so the rule belongs to circles
	// alone. Collision is passed as false and projectile as true, to show that each flag lands in
	// its own field.
	run("createBox('b', '', 0, 0, 1, 1, 1, 0, 0, false, true, 999)");
	EXPECT_FALSE(record("b")->filterFlag);
	EXPECT_FALSE(record("b")->collisionFlag);
	EXPECT_FALSE(record("b")->rolling);
	EXPECT_TRUE(record("b")->isBird);
	// A box has no radius, and its record says so with -1 instead of 0.
	EXPECT_EQ(-1.f, record("b")->radius);
}

TEST_F(GameObjectsTest, PolygonsTakeEveryCollectedVertexUpToEight)
{
	// The corners of an octagon, four at a time, so every point is a corner of the hull.
	run("clearVertices()\naddVertex(1, 0)\naddVertex(0, 1)\naddVertex(-1, 0)\naddVertex(0, -1)\n"
		"createPolygon('p4', 'none', 0, 0, 2, 2, 1, 0.5, 0, true, false, 0)\n"
		"local d = _G.math.sqrt(0.5)\n"
		"addVertex(d, d)\naddVertex(-d, d)\naddVertex(-d, -d)\naddVertex(d, -d)\n"
		"createPolygon('p8', '', 0, 0, 2, 2, 1, 0.5, 0, true, false, 0)\n");
	const auto vertexCount = [&](const char* name) {
		// The cast holds only for objects made by createPolygon, whose fixture carries a polygon
		// shape. m_count is the number of corners Box2D kept after building the hull, not the
		// number of points handed in.
		return static_cast<const b2PolygonShape*>(body(name)->GetFixtureList()->GetShape())->m_count;
	};
	EXPECT_EQ(4, vertexCount("p4"));
	// Without clearVertices the second polygon takes the points of both.
	EXPECT_EQ(8, vertexCount("p8"));
	EXPECT_TRUE(isTrue("objects.world.p8.type == 'polygon' and objects.world.p8.width == 2"));
	// The sprite name 'none' leaves the record without a sprite.
	EXPECT_EQ(nullptr, record("p4")->sprite);
}

TEST_F(GameObjectsTest, PolygonsBox2DCannotTakeAreRefusedAndLeaveNothing)
{
	const struct
	{
		// Lua source that fills the vertex list before the creation is tried.
		const char* vertices;
		const char* message;
	} cases[] = {
		{"", "Polygon p needs 3 to 8 vertices, not 0"},
		{"addVertex(0, 0) addVertex(1, 0)", "Polygon p needs 3 to 8 vertices, not 2"},
		{"for i = 0, 8 do addVertex(_G.math.cos(i), _G.math.sin(i)) end", "Polygon p needs 3 to 8 vertices, not 9"},
		{"addVertex(0, 0) addVertex(1, 0) addVertex(2, 0)", "Polygon p has no area"},
		// Points within half a slop of each other are one point to Box2D.
		{"addVertex(0, 0) addVertex(1, 0) addVertex(1.01, 0.01)", "Polygon p has no area"},
		{"addVertex(0, 0) addVertex(1, 0) addVertex(0/0, 1)", "vertex 3 x of polygon p is not a number from -100000 to 100000"},
		{"addVertex(0, 0) addVertex(1e30, 0) addVertex(0, 1)", "vertex 2 x of polygon p is not a number from -100000 to 100000"},
		{"addVertex(0, 0) addVertex(1, 0) addVertex(0, -2e5)", "vertex 3 y of polygon p is not a number from -100000 to 100000"},
	};
	// Taken before the loop, so the anchor already exists and every later count can be compared
	// with this one.
	const int before = bodyCount();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.vertices);
		// Vertices stay collected from one script call to the next, so each case must empty the
		// list or it would add to the points of the case before.
		run(std::string("clearVertices() ") + c.vertices);
		EXPECT_EQ(c.message, runFailure("createPolygon('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)"));
		EXPECT_EQ(nullptr, body("p"));
		// The lookup by name above would miss a body that was created and then lost its name; the
		// count finds it.
		EXPECT_EQ(before, bodyCount());
		// The level loader's native entry refuses the same list.
		GameLua::RenderObjectData scratch{};
		// This call bypasses the script function and its argument checks, so the native function
		// has to refuse the list by itself. Only the type of the exception is checked here, not
		// its text.
		EXPECT_THROW(host->createPolygon(&scratch, "p", 0.f, 0.f, 1.f, 1.f, 1.f, 0.5f, 0.f), lua::LuaException);
		EXPECT_EQ(before, bodyCount());
		// The script side must not see a refused polygon either: no mirror table may be left under
		// its name.
		EXPECT_TRUE(isTrue("objects.world.p == nil"));
	}
}

TEST_F(GameObjectsTest, NumbersTheWorldCannotHoldAreRefusedByKeyAndLeaveNothing)
{
	const struct
	{
		// In Lua 0/0 is not a number and 1/0 is infinity, so the cases cover both, along with
		// finite values beyond a range, such as -100001 for y.
		const char* call;
		// Sizes can fail in two ways. A width of 1e6 is outside the range and is refused by key,
		// while 0 and -2 lie inside it and get the message about the shape. A box of 1e-5 by 1e-5
		// gets that message too, although both sides are above 0.
		const char* message;
	} cases[] = {
		{"createBox('o', '', 0/0, 0, 1, 1, 1, 0, 0, true, false, 0)", "x of object o is not a number from -100000 to 100000"},
		{"createBox('o', '', 0, 1/0, 1, 1, 1, 0, 0, true, false, 0)", "y of object o is not a number from -100000 to 100000"},
		{"createCircle('o', '', 1e30, 0, 1, 1, 0, 0, false, 0)", "x of object o is not a number from -100000 to 100000"},
		{"createPolygon('o', '', 0, -100001, 1, 1, 1, 0, 0, true, false, 0)",
			"y of object o is not a number from -100000 to 100000"},
		{"createCircle('o', '', 0, 0, 1, -1/0, 0, 0, false, 0)", "density of object o is not a number from -10000 to 10000"},
		{"createBox('o', '', 0, 0, 1, 1, 1e30, 0, 0, true, false, 0)", "density of object o is not a number from -10000 to 10000"},
		{"createBox('o', '', 0, 0, 1, 1, 1, 0/0, 0, true, false, 0)", "friction of object o is not a number from -10000 to 10000"},
		{"createCircle('o', '', 0, 0, 1, 1, 0, 0/0, false, 0)", "restitution of object o is not a number from -10000 to 10000"},
		{"createBox('o', '', 0, 0, 1e6, 1, 1, 0, 0, true, false, 0)", "width of object o is not a number from -100000 to 100000"},
		{"createBox('o', '', 0, 0, 1, 0/0, 1, 0, 0, true, false, 0)", "height of object o is not a number from -100000 to 100000"},
		{"createBox('o', '', 0, 0, 0, 1, 1, 0, 0, true, false, 0)", "Box o needs a width and height greater than 0"},
		{"createBox('o', '', 0, 0, 1, -2, 0, 0, 0, true, false, 0)", "Box o needs a width and height greater than 0"},
		{"createBox('o', '', 0, 0, 1e-5, 1e-5, 1, 0, 0, true, false, 0)", "Box o needs a width and height greater than 0"},
		{"createCircle('o', '', 0, 0, 0, 1, 0, 0, false, 0)", "Circle o needs a radius greater than 0"},
		{"createCircle('o', '', 0, 0, 1/0, 1, 0, 0, false, 0)", "radius of object o is not a number from -100000 to 100000"},
	};
	const int before = bodyCount();
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.call);
		// The whole message is compared, so it must name the right key and object and print the
		// right range.
		EXPECT_EQ(c.message, runFailure(c.call));
		EXPECT_EQ(nullptr, body("o"));
		EXPECT_EQ(before, bodyCount());
	}
	// The ends of each range are taken.
	run("createBox('o', '', 100000, -100000, 100000, 1, 10000, -10000, 10000, true, false, 0)");
	// Position, width, density, friction and restitution each sit exactly on a limit here, so the
	// limits themselves count as valid.
	EXPECT_NE(nullptr, body("o"));
}

// A refusal is read on one line, and the screen shows only its first: a name that is
// empty or holds a control character is written as Lua writes it as a table's key, every
// other name as it is.
TEST_F(GameObjectsTest, ARefusalWritesANameThatWouldBreakItsLineAsLuaWritesAKey)
{
	const struct
	{
		/** The name, as Lua source. */
		const char* name;
		// The name as the message shows it. Both columns are escaped once for C++, and the first
		// once more for Lua: 'x\\ny' reaches Lua as x\ny, which is a real line break, and the
		// message must show it as a backslash and an n.
		const char* written;
	} cases[] = {
		{"'crown'", "crown"},
		{"'a b'", "a b"},
		{"'say \"hi\"'", "say \"hi\""},
		{"'1'", "1"},
		{"''", "[\"\"]"},
		{"'x\\ny'", "[\"x\\ny\"]"},
		{"'a\\127'", "[\"a\\127\"]"},
		// Every escape Lua names by a letter, a quote and a backslash, and the other control
		// characters in three digits, so that a digit after one stays a digit of the name.
		{"'q\"\\\\\\a\\b\\t\\n\\v\\f\\r\\0011\\127'", "[\"q\\\"\\\\\\a\\b\\t\\n\\v\\f\\r\\0011\\127\"]"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.written);
		// The bad x is only a means to get a refusal that carries the name. Nothing is created, so
		// the cases cannot affect one another.
		EXPECT_EQ(std::string("x of object ") + c.written + " is not a number from -100000 to 100000",
			runFailure(std::string("createBox(") + c.name + ", '', 0/0, 0, 1, 1, 1, 0, 0, true, false, 0)"));
	}
}

TEST_F(GameObjectsTest, AMissingWorldTableFailsTheCreationBeforeAnythingIsMade)
{
	// Must come before objects.world is overwritten, because the first count creates the anchor
	// through the same script function that is about to fail.
	const int before = bodyCount();
	run("objects.world = 5");
	EXPECT_NE(std::string::npos,
		runFailure("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)").find("Tried to get value world from table"));
	// No body under the name and an unchanged count together show that the failure came before the
	// body was made, or that it was taken back completely.
	EXPECT_EQ(nullptr, body("o"));
	EXPECT_EQ(before, bodyCount());
	// The update loop never meets a record without a body.
	run("setPhysicsEnabled(true)");
	// The frame runs while objects.world is still 5, and an empty message means it went through
	// without an error.
	EXPECT_EQ("", frameFailure(0.1f));
}

TEST_F(GameObjectsTest, ANameInUseGetsTheNewObjectAndTheOldOneGoes)
{
	// The script keeps the first mirror table in the global old, so that it can still be compared
	// after the name has passed to the circle.
	const int before = bodyCount();
	run("createBox('o', 'first', 0, 0, 1, 1, 1, 0, 0, true, false, 0)\n"
		"old = objects.world.o\n"
		"createCircle('o', 'second', 4, 0, 1, 0, 0, 0, false, 0)");
	// Two creations under one name add one body: the box is gone and only the circle counts.
	EXPECT_EQ(before + 1, bodyCount());
	// The first object had density 1 and was dynamic. The circle has density 0, so a static body
	// proves this is not the old one reused.
	EXPECT_EQ(b2_staticBody, body("o")->GetType());
	// The replacement gets a table of its own; the old one is not rewritten, so a script still
	// holding it reads the old values.
	EXPECT_TRUE(isTrue("objects.world.o ~= old and objects.world.o.sprite == 'second' and old.sprite == 'first'"));
	EXPECT_TRUE(record("o")->rolling);

	// A physics joint on the old body goes with it.
	run("createBox('other', '', 10, 0, 1, 1, 1, 0, 0, true, false, 0)");
	// Fetched before o is replaced below, since the body it is read from is destroyed then while
	// the world stays.
	b2World* world = body("o")->GetWorld();
	b2WeldJointDef weld;
	weld.Initialize(body("o"), body("other"), b2Vec2(7.f, 0.f));
	// Created directly in Box2D, so the host has no name for this joint. It can only disappear
	// because Box2D destroys the joints of a body together with that body.
	world->CreateJoint(&weld);
	run("createBox('o', 'third', 4, 0, 1, 1, 1, 0, 0, true, false, 0)");
	EXPECT_EQ(0, world->GetJointCount());
	// The replaced o and other make two bodies more than at the start.
	EXPECT_EQ(before + 2, bodyCount());
}

TEST_F(GameObjectsTest, RemovingAnObjectKeepsItsLastTableAndLookupsAddNothing)
{
	const int before = bodyCount();
	run("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)\n"
		"removeObject('o')\n"
		"removeObject('never there')");
	EXPECT_EQ(nullptr, body("o"));
	EXPECT_EQ(before, bodyCount());
	// The table stays in objects.world after the body is gone, so finding an entry there does not
	// prove that the object still exists.
	EXPECT_TRUE(isTrue("objects.world.o.name == 'o'"));

	// Lookups of unknown names leave no empty record for the frame to meet.
	EXPECT_EQ(nullptr, body("ghost"));
	// Setting a velocity on an unknown name must not create a record on the way, or the next frame
	// would come across one without a body.
	run("setVelocity('ghost', 1, 1)\nsetPhysicsEnabled(true)");
	host->update(0.1f);
	// With o removed, only the static anchor is left, and it counts neither as awake nor as
	// moving.
	EXPECT_TRUE(isTrue("hasAwakeObjects == false and hasMovingObjects == false"));
}

TEST_F(GameObjectsTest, PhysicsIsOffUntilTheScriptsSwitchItOn)
{
	EXPECT_TRUE(isTrue("isPhysicsEnabled() == false"));
	run("setPhysicsEnabled(true)");
	EXPECT_TRUE(isTrue("isPhysicsEnabled() == true"));
	run("setPhysicsEnabled(false)");
	EXPECT_TRUE(isTrue("isPhysicsEnabled() == false"));
}

TEST_F(GameObjectsTest, MaxTranslationLimitsEveryStepOfAFastBody)
{
	run("setMaxTranslation(3)\n"
		"createCircle('ball', '', 0, 0, 0.5, 1, 0, 0, false, 0)\n"
		"setVelocity('ball', 1000, 0)\n"
		"setPhysicsEnabled(true)");
	// The limit is a global of the physics library and not a field of one world, so it applies to
	// every world that steps in this process.
	EXPECT_EQ(3.f, b2_maxTranslation);
	// Holds the position after the previous step, so that each step is measured by itself and not
	// as a total from the start.
	b2Vec2 position(0.f, 0.f);
	for (int step = 1; step <= 3; ++step)
	{
		host->update(1.f / 30.f);
		// Unlimited, the ball would move 33 units a step.
		const float moved = (body("ball")->GetPosition() - position).Length();
		position = body("ball")->GetPosition();
		SCOPED_TRACE(step);
		// The limit applies to the length of the whole move, not to each axis. Any pull of gravity
		// can therefore turn the step a little, but not make it longer than 3.
		EXPECT_NEAR(3.f, moved, 1e-4f);
	}

	// 100001 is finite and above 0 but is refused as well, with the same message, so the setting
	// also has an upper end.
	for (const char* value : {"0", "-1", "0/0", "1/0", "100001"})
	{
		SCOPED_TRACE(value);
		EXPECT_NE(std::string::npos, runFailure(std::string("setMaxTranslation(") + value + ")")
										 .find("setMaxTranslation needs a finite number greater than 0"));
		// A refused value leaves the limit of 3 from the start of the test in force.
		EXPECT_EQ(3.f, b2_maxTranslation);
	}
}

TEST_F(GameObjectsTest, AVelocityWakesASleepingBodyAndLeavesAStaticOneAlone)
{
	run("createCircle('ball', '', 0, 0, 0.5, 1, 0, 0, false, 0)\n"
		"createBox('wall', '', 5, 0, 1, 1, 0, 0, 0, true, false, 0)");
	// Put to sleep directly in Box2D, so that only the setVelocity call that follows can have
	// woken it.
	body("ball")->SetAwake(false);
	run("setVelocity('ball', 2, -1)\nsetVelocity('wall', 2, -1)");
	EXPECT_TRUE(body("ball")->IsAwake());
	EXPECT_EQ(b2Vec2(2.f, -1.f), body("ball")->GetLinearVelocity());
	// Box2D ignores a velocity given to a static body, so the call raises no error and changes
	// nothing.
	EXPECT_EQ(b2Vec2(0.f, 0.f), body("wall")->GetLinearVelocity());
	// Only x is bad here, and the message names that component.
	EXPECT_EQ("velocity x of object ball is not a number from -1e+10 to 1e+10", runFailure("setVelocity('ball', 0/0, 0)"));
}
