// Weld and prismatic joints whose anchor lies far from a body that turns
// (cmake/box2d/joint-anchors.patch): solved at the anchor, a float's rounding threw the
// bodies apart; solved at the centre of the body the anchor lies farthest from, they
// hold as a joint whose anchor lies on its body does. The joints whose anchors lie
// within reach, soft welds and bodies that do not turn keep the library's results:
// the side-by-side scene "joint-anchors" holds those.
#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace
{

// The game's world and step.
const b2Vec2 GRAVITY(0.0f, 20.0f);
const float STEP = 1.0f / 30.0f;
const int STEPS = 60;
// Sideways from the bodies, so that the anchor's arm turns the joint's rows.
const float ASIDE = 15.0f;
// How far a held body may be pushed off its place by the boxes thrown at it: a joint
// whose anchor lies on its body gives about a thousandth of a unit.
const float HELD = 0.01f;

enum class Kind
{
	prismatic,
	weld
};

/** Where the anchor lies far from: the box on the ground, the box of the pair, both boxes of two. */
enum class Far
{
	fromB, // the ground first, the box second
	fromA, // the box first, the ground second
	fromBoth // two boxes, the anchor far from each
};

struct AnchorCase
{
	const char* name;
	Kind kind;
	Far far;
	float distance; // from the boxes to the anchor, below them
};

b2Body* box(b2World& world, b2BodyType type, const b2Vec2& at, float halfWidth, float halfHeight)
{
	b2BodyDef def;
	def.type = type;
	def.position = at;
	def.angularDamping = 1.0f;
	b2Body* body = world.CreateBody(&def);
	b2PolygonShape shape;
	shape.SetAsBox(halfWidth, halfHeight);
	b2FixtureDef fixture;
	fixture.shape = &shape;
	fixture.density = type == b2_dynamicBody ? 0.5f : 0.0f;
	fixture.friction = 0.3f;
	fixture.restitution = 0.2f;
	body->CreateFixture(&fixture);
	return body;
}

b2Joint* join(b2World& world, Kind kind, b2Body* a, b2Body* b, const b2Vec2& anchor)
{
	if (kind == Kind::weld)
	{
		b2WeldJointDef def;
		def.Initialize(a, b, anchor);
		return world.CreateJoint(&def);
	}
	// The game's lift: a limit it stands on, a motor driving it away from it.
	b2PrismaticJointDef def;
	def.Initialize(a, b, anchor, b2Vec2(0.0f, 1.0f));
	def.enableLimit = true;
	def.lowerTranslation = -4.0f;
	def.upperTranslation = 0.0f;
	def.enableMotor = true;
	def.motorSpeed = -1.5f;
	def.maxMotorForce = 500.0f;
	return world.CreateJoint(&def);
}

/** Boxes thrown across the world at the height, at the game's fastest (2 units a step), into what stands there. */
void throwBoxes(b2World& world, float y)
{
	for (int i = 0; i < 12; ++i)
	{
		b2Body* thrown = box(world, b2_dynamicBody, b2Vec2(-10.0f - 3.0f * static_cast<float>(i), y - 1.0f + static_cast<float>(i % 3)), 1.0f, 1.0f);
		thrown->SetLinearVelocity(b2Vec2(60.0f, 0.0f));
		thrown->SetGravityScale(0.0f);
	}
}

void PrintTo(const AnchorCase& c, std::ostream* out)
{
	*out << c.name;
}

std::string caseName(const testing::TestParamInfo<AnchorCase>& info)
{
	return info.param.name;
}

class Box2DFarAnchor : public testing::TestWithParam<AnchorCase>
{
};

const AnchorCase kFarAnchors[] = {
	{"PrismaticFromTheGround", Kind::prismatic, Far::fromB, 360.0f},
	{"PrismaticFromTheGroundFarther", Kind::prismatic, Far::fromB, 30000.0f},
	{"PrismaticOnTheGround", Kind::prismatic, Far::fromA, 360.0f},
	{"WeldFromTheGround", Kind::weld, Far::fromB, 360.0f},
	{"WeldOnTheGround", Kind::weld, Far::fromA, 360.0f},
	{"WeldOfTwoBoxes", Kind::weld, Far::fromBoth, 360.0f},
	{"PrismaticOfTwoBoxes", Kind::prismatic, Far::fromBoth, 3000.0f},
};

} // namespace

TEST_P(Box2DFarAnchor, HoldsItsBodiesWhereTheyWereMade)
{
	const AnchorCase& c = GetParam();
	b2World world(GRAVITY);
	b2Body* ground = box(world, b2_staticBody, b2Vec2(0.0f, 1.0f), 40.0f, 1.0f);
	const float y = -c.distance;
	const b2Vec2 anchor(ASIDE, 0.0f);
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, y), 1.0f, 1.0f);
	b2Body* other = ground;
	if (c.far == Far::fromBoth)
	{
		// A beam the box hangs from, of the same mass but four times the turning weight.
		other = box(world, b2_dynamicBody, b2Vec2(-8.0f, y - 6.0f), 4.0f, 0.25f);
		other->SetGravityScale(0.0f);
		held->SetGravityScale(0.0f);
	}
	// Where the box stands on what it is joined to, in that body's frame.
	const b2Vec2 offset = other->GetLocalPoint(held->GetPosition());
	const float angle = held->GetAngle() - other->GetAngle();
	if (c.far == Far::fromA)
		join(world, c.kind, held, other, anchor);
	else
		join(world, c.kind, other, held, anchor);
	throwBoxes(world, y);

	float worst = 0.0f;
	for (int step = 0; step < STEPS; ++step)
	{
		world.Step(STEP, 10, 10);
		const b2Vec2 now = other->GetLocalPoint(held->GetPosition());
		// Along the prismatic joint's axis the box moves as its motor and limit let it.
		const float off = c.kind == Kind::prismatic ? std::abs(now.x - offset.x) : (now - offset).Length();
		const float turned = std::abs(held->GetAngle() - other->GetAngle() - angle);
		ASSERT_TRUE(std::isfinite(off) && std::isfinite(turned)) << "at step " << step;
		worst = std::max(worst, std::max(off, turned));
	}
	EXPECT_LT(worst, HELD);
}

INSTANTIATE_TEST_SUITE_P(Anchors, Box2DFarAnchor, testing::ValuesIn(kFarAnchors), caseName);
