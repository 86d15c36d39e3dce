// Joints whose anchor lies far from a body that turns (cmake/box2d/joint-anchors.patch).
// Weld and prismatic joints solved at the anchor, a float's rounding threw the bodies
// apart; solved where their angle parts from their linear rows, they hold as a joint
// whose anchor lies on its body does. Revolute joints, and welds and slides of bodies
// far apart, solved as blocks, threw their bodies across the world; with their point
// solved in closed form, its error mended a little at a time, and a revolute joint's
// point started afresh each step, they move no body farther in a step than the world
// moves one, and a ball driven by its motor on such a pin turns as in Box2D alone. The
// joints whose anchors lie within reach, soft welds and bodies that do not turn keep the
// library's results: the side-by-side scenes "joint-anchors", "far-limits", "far-rope",
// "far-motor" and "far-reaches" hold those, and fail with a reach halved; the cases just
// beyond each reach here (the weld just beyond it, the pendulum of 3,000) fail with it
// doubled, and Box2DAnchorSweep holds the slides' reach. Pins far from both of their
// bodies are Box2D's own at every arm (Box2DPinSweep); the game leaves out those the
// world cannot hold.
#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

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
	{"WeldFromTheGroundFarther", Kind::weld, Far::fromB, 30000.0f},
	{"WeldOnTheGround", Kind::weld, Far::fromA, 360.0f},
	{"WeldOfTwoBoxes", Kind::weld, Far::fromBoth, 360.0f},
	{"PrismaticOfTwoBoxes", Kind::prismatic, Far::fromBoth, 3000.0f},
	// Just beyond the welds' reach (64 radii of gyration, 52 units from a 2 x 2 box), where
	// Box2D alone throws such boxes from 64 units on; far beyond the slides' (9.5).
	{"PrismaticFromTheGroundJustBeyondReach", Kind::prismatic, Far::fromB, 70.0f},
	{"WeldFromTheGroundJustBeyondReach", Kind::weld, Far::fromB, 70.0f},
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

namespace
{

// The world moves a body at most b2_maxTranslation (2) a step, and its corrections a
// little more; a body thrown by its joint goes hundreds or thousands of units at once.
const float MOST_MOVE = 4.0f;

/** A direction the degrees from the x axis. */
b2Vec2 towards(float degrees)
{
	const float radians = degrees * 0.0174532925f;
	return b2Vec2(std::cos(radians), std::sin(radians));
}

/** A scene of joints with far anchors, and how long it runs. */
struct FarJointCase
{
	const char* name;
	// Makes the bodies that move and their joints; the world's ground is made already.
	void (*build)(b2World& world, b2Body* ground);
	int steps;
	// The most a joint's two anchors may part, the scene through; negative: not held.
	float held;
};

void PrintTo(const FarJointCase& c, std::ostream* out)
{
	*out << c.name;
}

std::string farJointName(const testing::TestParamInfo<FarJointCase>& info)
{
	return info.param.name;
}

// A box swinging from the ground on a revolute joint whose pin lies far down the slope.
void pendulum(b2World& world, b2Body* ground, float reach)
{
	b2Body* swing = box(world, b2_dynamicBody, b2Vec2(0.0f, -3.0f), 1.0f, 1.0f);
	b2RevoluteJointDef pin;
	pin.Initialize(ground, swing, swing->GetPosition() + reach * towards(45.0f));
	world.CreateJoint(&pin);
}

void pendulumOf3000(b2World& world, b2Body* ground)
{
	pendulum(world, ground, 3000.0f);
}

void pendulumOf99000(b2World& world, b2Body* ground)
{
	pendulum(world, ground, 99000.0f);
}

// The same with the box first in the joint and the ground second.
void pendulumOf99000FromItsBox(b2World& world, b2Body* ground)
{
	b2Body* swing = box(world, b2_dynamicBody, b2Vec2(0.0f, -3.0f), 1.0f, 1.0f);
	b2RevoluteJointDef pin;
	pin.Initialize(swing, ground, swing->GetPosition() + 99000.0f * towards(45.0f));
	world.CreateJoint(&pin);
}

// Thirty boxes in a row, each pinned to the one before at a point 2,500 units down the
// slope, beyond the pin's reach from both, falling onto the ground. The game leaves such
// pins out; the world still throws nothing with them: without the far pin's clamped
// correction a body leaps.
void chainOfFarPins(b2World& world, b2Body*)
{
	b2Body* before = nullptr;
	for (int i = 0; i < 30; ++i)
	{
		b2Body* link = box(world, b2_dynamicBody, b2Vec2(3.0f * static_cast<float>(i), -3.0f), 1.0f, 1.0f);
		if (before)
		{
			b2RevoluteJointDef pin;
			pin.Initialize(before, link, link->GetPosition() + 2500.0f * towards(45.0f));
			world.CreateJoint(&pin);
		}
		before = link;
	}
}

// Two boxes floating, welded at a point 150 units down the slope from both, struck by a
// box thrown at the game's fastest.
void struckWeldOfTwoBoxes(b2World& world, b2Body*)
{
	b2Body* beam = box(world, b2_dynamicBody, b2Vec2(-8.0f, -16.0f), 1.0f, 1.0f);
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f, 1.0f);
	beam->SetGravityScale(0.0f);
	held->SetGravityScale(0.0f);
	b2WeldJointDef weld;
	weld.Initialize(beam, held, held->GetPosition() + 150.0f * towards(45.0f));
	world.CreateJoint(&weld);
	b2Body* thrown = box(world, b2_dynamicBody, b2Vec2(-12.0f, -10.0f), 1.0f, 1.0f);
	thrown->SetLinearVelocity(b2Vec2(60.0f, 0.0f));
	thrown->SetGravityScale(0.0f);
}

// A box above the ground welded, at their midpoint, to a box 30,000 units up the slope.
void weldOfBoxesFarApart(b2World& world, b2Body*)
{
	b2Body* low = box(world, b2_dynamicBody, b2Vec2(0.0f, -3.0f), 1.0f, 1.0f);
	b2Body* high = box(world, b2_dynamicBody, low->GetPosition() + 30000.0f * towards(-45.0f), 1.0f, 1.0f);
	b2WeldJointDef weld;
	weld.Initialize(low, high, 0.5f * (low->GetPosition() + high->GetPosition()));
	world.CreateJoint(&weld);
}

// A box above the ground at x, on a slide along y to a box that far up the slope, which
// it leaves at once: its limit is 1 unit.
void slideFarApart(b2World& world, float x, float reach)
{
	b2Body* low = box(world, b2_dynamicBody, b2Vec2(x, -3.0f), 1.0f, 1.0f);
	b2Body* high = box(world, b2_dynamicBody, low->GetPosition() + reach * towards(-45.0f), 1.0f, 1.0f);
	b2PrismaticJointDef slide;
	slide.Initialize(low, high, low->GetPosition(), b2Vec2(0.0f, 1.0f));
	slide.enableLimit = true;
	slide.lowerTranslation = -1.0f;
	slide.upperTranslation = 0.0f;
	world.CreateJoint(&slide);
}

// The same with the box 99,000 units away.
void slideOfBoxesFarApart(b2World& world, b2Body*)
{
	slideFarApart(world, 0.0f, 99000.0f);
}

// Sixty boxes in a row above the ground, each on such a slide to a box of its own 30,000
// units up the slope.
void slidesOfBoxesFarApart(b2World& world, b2Body*)
{
	for (int i = 0; i < 60; ++i)
		slideFarApart(world, 3.0f * static_cast<float>(i), 30000.0f);
}

class Box2DFarJoint : public testing::TestWithParam<FarJointCase>
{
};

const FarJointCase kFarJoints[] = {
	{"PendulumOf3000", pendulumOf3000, 90, 0.01f},
	{"PendulumOf99000", pendulumOf99000, 90, 0.05f},
	{"PendulumOf99000FromItsBox", pendulumOf99000FromItsBox, 90, 0.05f},
	{"ChainOfFarPins", chainOfFarPins, 90, -1.0f},
	{"WeldOfBoxesFarApart", weldOfBoxesFarApart, 120, -1.0f},
	{"StruckWeldOfTwoBoxes", struckWeldOfTwoBoxes, 150, 0.001f},
	{"SlideOfBoxesFarApart", slideOfBoxesFarApart, 150, -1.0f},
	{"SlidesOfBoxesFarApart", slidesOfBoxesFarApart, 60, -1.0f},
};

} // namespace

TEST_P(Box2DFarJoint, MovesNoBodyFartherThanTheWorldMovesOne)
{
	const FarJointCase& c = GetParam();
	b2World world(GRAVITY);
	b2Body* ground = box(world, b2_staticBody, b2Vec2(0.0f, 1.0f), 40.0f, 1.0f);
	c.build(world, ground);
	std::vector<b2Vec2> before;
	for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
		before.push_back(body->GetPosition());

	float parted = 0.0f;
	for (int step = 0; step < c.steps; ++step)
	{
		world.Step(STEP, 10, 10);
		size_t i = 0;
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++i)
		{
			const b2Vec2 at = body->GetPosition();
			const float moved = (at - before[i]).Length();
			ASSERT_TRUE(moved <= MOST_MOVE) << "body " << i << " moved " << moved << " at step " << step;
			before[i] = at;
		}
		for (const b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
			parted = std::max(parted, (joint->GetAnchorB() - joint->GetAnchorA()).Length());
	}
	if (c.held >= 0.0f)
	{
		EXPECT_LT(parted, c.held);
	}
}

INSTANTIATE_TEST_SUITE_P(Anchors, Box2DFarJoint, testing::ValuesIn(kFarJoints), farJointName);

namespace
{

/** A scene box2d-joint-reach scans, built with its joint's arm. */
struct ScanCase
{
	const char* name;
	void (*build)(b2World& world, float arm);
	float farthest;
};

void PrintTo(const ScanCase& c, std::ostream* out)
{
	*out << c.name;
}

std::string scanName(const testing::TestParamInfo<ScanCase>& info)
{
	return info.param.name;
}

// A 2 x 2 box on a free slide along y to the ground, its point the arm down the slope,
// struck by a box thrown at the game's fastest. Solved at the anchor, the slide's
// velocities went NaN at 7,512 units.
void struckSlide(b2World& world, float arm)
{
	b2Body* ground = box(world, b2_staticBody, b2Vec2(0.0f, 41.0f), 40.0f, 40.0f);
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f, 1.0f);
	b2PrismaticJointDef slide;
	slide.Initialize(ground, held, held->GetPosition() + arm * towards(45.0f), b2Vec2(0.0f, 1.0f));
	world.CreateJoint(&slide);
	b2Body* thrown = box(world, b2_dynamicBody, b2Vec2(-12.0f, -10.0f), 1.0f, 1.0f);
	thrown->SetLinearVelocity(b2Vec2(60.0f, 0.0f));
	thrown->SetGravityScale(0.0f);
}

class Box2DFarScan : public testing::TestWithParam<ScanCase>
{
};

const ScanCase kScans[] = {
	{"StruckSlide", struckSlide, 140000.0f},
};

} // namespace

TEST_P(Box2DFarScan, NoArmThrowsABody)
{
	// Each arm from 4 units on a sixteenth of an octave apart, as box2d-joint-reach scans
	// them: near the arm where Box2D alone first throws a kind of joint, it throws it at
	// some arms and holds it at others.
	const ScanCase& c = GetParam();
	for (float arm = 4.0f; arm <= c.farthest; arm *= 1.04427378f)
	{
		SCOPED_TRACE(arm);
		b2World world(GRAVITY);
		c.build(world, arm);
		std::vector<b2Vec2> before;
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
			before.push_back(body->GetPosition());
		for (int step = 0; step < 150; ++step)
		{
			world.Step(STEP, 10, 10);
			size_t i = 0;
			for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++i)
			{
				const float moved = (body->GetPosition() - before[i]).Length();
				ASSERT_TRUE(moved <= MOST_MOVE) << "body " << i << " moved " << moved << " at step " << step;
				before[i] = body->GetPosition();
			}
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Anchors, Box2DFarScan, testing::ValuesIn(kScans), scanName);

namespace
{

/** A driven ball's arm, and how far Box2D alone turns the ball on it in 150 steps. */
struct MotorCase
{
	float arm;
	float aloneTurns;
};

void PrintTo(const MotorCase& c, std::ostream* out)
{
	*out << c.arm;
}

std::string motorName(const testing::TestParamInfo<MotorCase>& info)
{
	return "Arm" + std::to_string(static_cast<int>(info.param.arm));
}

class Box2DFarMotor : public testing::TestWithParam<MotorCase>
{
};

// Arms beyond the pin's reach (530 units from a ball of radius 0.25), up to where Box2D
// alone throws the driven ball (25,267); its turns measured with box2d-joint-reach-box2d-tunings.
const MotorCase kMotorArms[] = {
	{600.0f, 0.3597f},
	{2000.0f, 0.1063f},
	{10000.0f, 0.02113f},
};

} // namespace

TEST_P(Box2DFarMotor, TurnsTheBallAsBox2DAloneDoes)
{
	// A ball of radius 0.25 on a level arm from a post, its motor at 2.5 rad/s and at most
	// 3,000 (box2d-joint-reach's "revolute-motor"). So far out, in Box2D alone the motor
	// adds at most 2.3% to the turn gravity gives, and the ball soon moves as fast as the
	// world moves a body, b2_maxTranslation (2) a step. The speed the joint reports is
	// no measure there: Box2D alone's is a float's rounding (0.047 rad/s on the arm of
	// 10,000, where the ball turns 0.006).
	const MotorCase& c = GetParam();
	b2World world(GRAVITY);
	b2Body* post = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f, 0.5f);
	b2BodyDef at;
	at.type = b2_dynamicBody;
	at.position = post->GetPosition() + b2Vec2(c.arm, 0.0f);
	at.angularDamping = 1.0f;
	b2Body* ball = world.CreateBody(&at);
	b2CircleShape shape;
	shape.m_radius = 0.25f;
	ball->CreateFixture(&shape, 0.5f);
	b2RevoluteJointDef driven;
	driven.Initialize(post, ball, post->GetPosition());
	driven.enableMotor = true;
	driven.motorSpeed = 2.5f;
	driven.maxMotorTorque = 3000.0f;
	b2RevoluteJoint* pin = static_cast<b2RevoluteJoint*>(world.CreateJoint(&driven));

	float parted = 0.0f, lastSecond = 0.0f;
	for (int step = 0; step < 150; ++step)
	{
		if (step == 120)
			lastSecond = pin->GetJointAngle();
		world.Step(STEP, 10, 10);
		parted = std::max(parted, (pin->GetAnchorB() - pin->GetAnchorA()).Length());
	}
	const float turned = pin->GetJointAngle();
	EXPECT_NEAR(turned, c.aloneTurns, 0.05f * c.aloneTurns);
	const float bound = 30.0f * b2_maxTranslation / c.arm;
	EXPECT_NEAR(turned - lastSecond, bound, 0.01f * bound);
	EXPECT_LT(parted, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Anchors, Box2DFarMotor, testing::ValuesIn(kMotorArms), motorName);
