// Measures, for each kind of joint the game makes, the shortest arm at which the Box2D it
// is built against throws the joint's bodies apart: the reach cmake/box2d/joint-anchors.patch
// follows (docs/physics.md gives the figures). Each scene is the game's world (gravity 20
// down the y axis, steps of 1/30 s, 10 and 10 iterations, angular damping 1), its joint's
// arm scanned from 4 to 140,000 units (the farthest an anchor lies from a body within the
// range of positions), a sixteenth of an octave at a time.
//
//   box2d-joint-reach [scene...]
//     one line a scene: "<scene> <radius of gyration> <first arm thrown, in radii of
//     gyration> <in units> <what threw it>", or "held" where no arm throws it.
//   box2d-joint-reach <scene> --arm <units>
//     "<scene> <arm> <most parted> <most moved> <joint speed> <turned>": how far the scene's
//     joints' anchors parted, how far a body moved in a step, and the last revolute joint's
//     speed averaged over the last second and the angle it turned in that second, with the
//     arm given. The two part where a float rounds the speed to garbage, or where the world
//     moves the body no faster than b2_maxTranslation a step.
//   box2d-joint-reach --seen
//     welds and slides by what a player sees against their near twins (the same joint with
//     its point on the body): the shortest arm at which each fails any measure, and each.
//   box2d-joint-reach <scene> --seen <arm>...
//     "<scene> <arm> <passed> <speed> <slip> <turn> <moved>" an arm a line, in hexadecimal
//     floats, which tests/box2d/Box2DAnchorSweepTest.cpp compares bit for bit; also for the
//     slides struck by the demo's ball, prismatic-stone-struck and prismatic-plank-locked,
//     which the scan leaves out.
//   box2d-joint-reach --seen-pins [scene...]
//     the same scan for the pins, by what a player sees against the same scene at its
//     first arm, the first of the scan 12 radii of gyration long or more (within every
//     pin's reach): "<scene> <first arm failed, in radii of gyration> <in units> <what
//     failed>", or "held". A pin fails where a body leaps, its limit is passed by 0.05 more, its motor turns it more than 25% faster or
//     slower, or a link of its chain stretches more than twice as much, + 0.05.
//   box2d-joint-reach --seen-pins --sweep
//     the measures of each of those scenes at arms from 4 to 140,000 units, a sixteenth of
//     an octave apart near the pin reaches, in 150 steps (tests/box2d/Box2DPinSweepTest.cpp).
//   box2d-joint-reach --seen-pins <scene> --arm <units>
//     "<scene> <arm> <most moved> <most stretched> <limit passed> <motor's turn a second>".
#include "ArmPin.h"
#include "JointReach.h"

#include <box2d/box2d.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace jointreach
{

extern const b2Vec2 GRAVITY(0.0f, 20.0f);
extern const float STEP = 1.0f / 30.0f;
extern const int STEPS = 150;
// A step moves a body at most b2_maxTranslation (2) and its corrections a little more.
extern const float MOST_MOVE = 4.0f;
// A joint whose anchors part, or whose held angle turns, this far has let its bodies go.
const float MOST_PARTED = 1.0f;
const float MOST_TURNED = 0.5f;

b2Vec2 towards(float degrees)
{
	const float radians = degrees * 0.0174532925f;
	return b2Vec2(std::cos(radians), std::sin(radians));
}

b2Body* add(b2World& world, b2BodyType type, const b2Vec2& at, const b2Shape& shape)
{
	b2BodyDef def;
	def.type = type;
	def.position = at;
	def.angularDamping = 1.0f;
	b2Body* body = world.CreateBody(&def);
	b2FixtureDef fixture;
	fixture.shape = &shape;
	fixture.density = type == b2_dynamicBody ? 0.5f : 0.0f;
	fixture.friction = 0.3f;
	fixture.restitution = 0.2f;
	body->CreateFixture(&fixture);
	return body;
}

b2Body* box(b2World& world, b2BodyType type, const b2Vec2& at, float half)
{
	b2PolygonShape shape;
	shape.SetAsBox(half, half);
	return add(world, type, at, shape);
}

b2Body* ball(b2World& world, const b2Vec2& at, float radius)
{
	b2CircleShape shape;
	shape.m_radius = radius;
	return add(world, b2_dynamicBody, at, shape);
}

// The radii of gyration of a 2 x 2 box and of a ball of radius 0.25.
extern const float BOX_GYRATION = 0.81649658f;
const float BALL_GYRATION = 0.17677670f;

b2Body* ground(b2World& world)
{
	return box(world, b2_staticBody, b2Vec2(0.0f, 41.0f), 40.0f);
}

/** A 2 x 2 box thrown sideways at the game's fastest into what stands at the height. */
void throwBox(b2World& world, float y)
{
	b2Body* thrown = box(world, b2_dynamicBody, b2Vec2(-12.0f, y), 1.0f);
	thrown->SetLinearVelocity(b2Vec2(60.0f, 0.0f));
	thrown->SetGravityScale(0.0f);
}

void weldGround(b2World& world, float arm)
{
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f);
	b2WeldJointDef weld;
	weld.Initialize(ground(world), held, held->GetPosition() + arm * towards(45.0f));
	world.CreateJoint(&weld);
	throwBox(world, -10.0f);
}

void weldBoxes(b2World& world, float arm)
{
	b2Body* beam = box(world, b2_dynamicBody, b2Vec2(-8.0f, -16.0f), 1.0f);
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f);
	beam->SetGravityScale(0.0f);
	held->SetGravityScale(0.0f);
	b2WeldJointDef weld;
	weld.Initialize(beam, held, held->GetPosition() + arm * towards(45.0f));
	world.CreateJoint(&weld);
	throwBox(world, -10.0f);
}

void slide(b2World& world, float arm, bool lift)
{
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f);
	b2PrismaticJointDef def;
	def.Initialize(ground(world), held, held->GetPosition() + arm * towards(45.0f), b2Vec2(0.0f, 1.0f));
	if (lift)
	{
		def.enableLimit = true;
		def.lowerTranslation = -4.0f;
		def.upperTranslation = 0.0f;
		def.enableMotor = true;
		def.motorSpeed = -1.5f;
		def.maxMotorForce = 500.0f;
	}
	world.CreateJoint(&def);
	throwBox(world, -10.0f);
}

void slideFree(b2World& world, float arm) { slide(world, arm, false); }
void slideLift(b2World& world, float arm) { slide(world, arm, true); }

/** A ball of radius 0.25 on a level arm from a post, limited, driven or free. */
void arm(b2World& world, float length, bool limit, bool motor)
{
	b2Body* post = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f);
	b2Body* end = ball(world, post->GetPosition() + b2Vec2(length, 0.0f), 0.25f);
	b2RevoluteJointDef pin;
	pin.Initialize(post, end, post->GetPosition());
	box2dscenes::limitArmPin(pin, limit, motor);
	world.CreateJoint(&pin);
}

void pendulum(b2World& world, float length) { arm(world, length, false, false); }
void limitedArm(b2World& world, float length) { arm(world, length, true, false); }
void drivenArm(b2World& world, float length) { arm(world, length, false, true); }

/** A 2 x 2 box on a pin the arm up the slope from it, released 45 degrees from the bottom. */
void boxPendulum(b2World& world, float length)
{
	b2Body* swing = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f);
	b2RevoluteJointDef pin;
	pin.Initialize(ground(world), swing, swing->GetPosition() + length * towards(-135.0f));
	world.CreateJoint(&pin);
}

/** The same with a ball of radius 0.25: where Box2D alone lets a pin go follows how its body swings, not its shape. */
void ballPendulum(b2World& world, float length)
{
	b2Body* swing = ball(world, b2Vec2(0.0f, -10.0f), 0.25f);
	b2RevoluteJointDef pin;
	pin.Initialize(ground(world), swing, swing->GetPosition() + length * towards(-135.0f));
	world.CreateJoint(&pin);
}

/** The limited arm on a hinge at the centre of a box pinned at its own centre. */
void hinge(b2World& world, float length)
{
	b2Body* post = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f);
	b2Body* middle = box(world, b2_dynamicBody, post->GetPosition(), 1.0f);
	b2RevoluteJointDef centre;
	centre.Initialize(post, middle, post->GetPosition());
	world.CreateJoint(&centre);
	b2Body* end = ball(world, post->GetPosition() + b2Vec2(length, 0.0f), 0.25f);
	b2RevoluteJointDef pin;
	pin.Initialize(middle, end, post->GetPosition());
	box2dscenes::limitArmPin(pin, true, false);
	world.CreateJoint(&pin);
}

/** Ten beads of radius 0.25, each pinned at the centre of the one before, released level. */
void rope(b2World& world, float link)
{
	b2Body* before = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f);
	for (int i = 1; i <= 10; ++i)
	{
		b2Body* bead = ball(world, before->GetPosition() + b2Vec2(link, 0.0f), 0.25f);
		b2RevoluteJointDef pin;
		pin.Initialize(before, bead, before->GetPosition());
		world.CreateJoint(&pin);
		before = bead;
	}
}

/** Ten 2 x 2 boxes 3 apart, the first pinned at its centre to a post, each other pinned to the one before at a point the arm down the slope from both, released level. */
void chain(b2World& world, float arm)
{
	b2Body* post = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f);
	b2Body* before = box(world, b2_dynamicBody, post->GetPosition(), 1.0f);
	b2RevoluteJointDef top;
	top.Initialize(post, before, post->GetPosition());
	world.CreateJoint(&top);
	for (int i = 1; i < 10; ++i)
	{
		b2Body* link = box(world, b2_dynamicBody, post->GetPosition() + b2Vec2(3.0f * static_cast<float>(i), 0.0f), 1.0f);
		b2RevoluteJointDef pin;
		pin.Initialize(before, link, link->GetPosition() + arm * towards(45.0f));
		world.CreateJoint(&pin);
		before = link;
	}
}

/** The ball on a level arm, limited and driven at once. */
void limitedDrivenArm(b2World& world, float length) { arm(world, length, true, true); }

/** Ten 2 x 2 boxes the arm twice apart in a row, the first pinned at its centre to a post, each other pinned to the one before at their midpoint, released level or the degrees below. */
void rods(b2World& world, float arm, float degrees, int count)
{
	b2Body* post = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f);
	b2Body* before = box(world, b2_dynamicBody, post->GetPosition(), 1.0f);
	b2RevoluteJointDef top;
	top.Initialize(post, before, post->GetPosition());
	world.CreateJoint(&top);
	for (int i = 1; i < count; ++i)
	{
		b2Body* link = box(world, b2_dynamicBody, post->GetPosition() + (2.0f * arm * static_cast<float>(i)) * towards(degrees), 1.0f);
		b2RevoluteJointDef pin;
		pin.Initialize(before, link, before->GetPosition() + arm * towards(degrees));
		world.CreateJoint(&pin);
		before = link;
	}
}

void rodsLevel(b2World& world, float arm) { rods(world, arm, 0.0f, 10); }
void rodsFrom30(b2World& world, float arm) { rods(world, arm, 30.0f, 10); }
void fiveRods(b2World& world, float arm) { rods(world, arm, 0.0f, 5); }

/** A 2 x 2 box pinned at its centre to a post, a second 3 aside on a driven pin the arm down the slope from it. */
void motorPair(b2World& world, float arm)
{
	b2Body* post = box(world, b2_staticBody, b2Vec2(0.0f, -20.0f), 0.5f);
	b2Body* first = box(world, b2_dynamicBody, post->GetPosition(), 1.0f);
	b2RevoluteJointDef top;
	top.Initialize(post, first, post->GetPosition());
	world.CreateJoint(&top);
	b2Body* second = box(world, b2_dynamicBody, post->GetPosition() + b2Vec2(3.0f, 0.0f), 1.0f);
	b2RevoluteJointDef pin;
	pin.Initialize(first, second, second->GetPosition() + arm * towards(45.0f));
	box2dscenes::limitArmPin(pin, false, true);
	world.CreateJoint(&pin);
}

struct ReachScene
{
	const char* name;
	void (*build)(b2World&, float);
	float gyration;
	// How far the joint's anchors may part: a chain of boxes swinging on pins away from both stretches
	// by units from short arms on, in every Box2D, and is thrown only when a body leaps.
	float parted = MOST_PARTED;
};

const ReachScene kScenes[] = {
	{"weld-to-ground", weldGround, BOX_GYRATION},
	{"weld-of-two-boxes", weldBoxes, BOX_GYRATION},
	{"prismatic", slideFree, BOX_GYRATION},
	{"prismatic-limit-motor", slideLift, BOX_GYRATION},
	{"revolute", pendulum, BALL_GYRATION},
	{"revolute-box", boxPendulum, BOX_GYRATION},
	{"revolute-ball", ballPendulum, BALL_GYRATION},
	{"revolute-limit", limitedArm, BALL_GYRATION},
	{"revolute-motor", drivenArm, BALL_GYRATION},
	{"revolute-limit-hinge", hinge, BALL_GYRATION},
	{"revolute-rope", rope, BALL_GYRATION},
	{"revolute-chain-both-arms", chain, BOX_GYRATION, 1e9f},
};

// The pins by what a player sees, against the same scene within reach.
namespace pins
{

/** What a player sees of a scene's pins: the most a body moved in a step, a link stretched and a limit was passed, and the driven pin's turn a second. */
struct Seen
{
	float moved = 0.0f;
	float stretched = 0.0f;
	float passed = 0.0f;
	float driven = 0.0f;
};

const int SEEN_STEPS = 300;
const float SEEN_REFERENCE = 12.0f;

const ReachScene kSeenScenes[] = {
	{"revolute-box", boxPendulum, BOX_GYRATION},
	{"revolute-ball", ballPendulum, BALL_GYRATION},
	{"revolute-limit", limitedArm, BALL_GYRATION},
	{"revolute-motor", drivenArm, BALL_GYRATION},
	{"revolute-limit-motor", limitedDrivenArm, BALL_GYRATION},
	{"revolute-limit-hinge", hinge, BALL_GYRATION},
	{"revolute-rope", rope, BALL_GYRATION},
	{"revolute-chain-both-arms", chain, BOX_GYRATION},
	{"revolute-rods", rodsLevel, BOX_GYRATION},
	{"revolute-rods-from-30", rodsFrom30, BOX_GYRATION},
	{"revolute-five-rods", fiveRods, BOX_GYRATION},
	{"revolute-motor-pair", motorPair, BOX_GYRATION},
};

Seen seen(const ReachScene& scene, float arm, int steps = SEEN_STEPS)
{
	b2World world(GRAVITY);
	scene.build(world, arm);
	std::vector<b2Vec2> before;
	for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
		before.push_back(body->GetPosition());
	Seen result;
	b2RevoluteJoint* driven = nullptr;
	for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
	{
		if (static_cast<b2RevoluteJoint*>(joint)->IsMotorEnabled())
			driven = static_cast<b2RevoluteJoint*>(joint);
	}
	for (int step = 0; step < steps; ++step)
	{
		world.Step(STEP, 10, 10);
		size_t i = 0;
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++i)
		{
			const float moved = (body->GetPosition() - before[i]).Length();
			result.moved = std::isnan(moved) ? INFINITY : std::max(result.moved, moved);
			before[i] = body->GetPosition();
		}
		for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
		{
			// A link stretches by as much as its pin's two anchors part.
			b2RevoluteJoint* pin = static_cast<b2RevoluteJoint*>(joint);
			result.stretched = std::max(result.stretched, (pin->GetAnchorB() - pin->GetAnchorA()).Length());
			if (pin->IsLimitEnabled())
			{
				const float angle = pin->GetJointAngle();
				result.passed = std::max({result.passed, angle - pin->GetUpperLimit(), pin->GetLowerLimit() - angle});
			}
		}
	}
	if (driven)
		result.driven = driven->GetJointAngle() / (STEP * static_cast<float>(steps));
	return result;
}

/** What a player sees fail in the scene with the arm, against the same with the arm 12 radii of gyration long, or empty. */
std::string seenFailing(const ReachScene& scene, const Seen& within, float arm)
{
	const Seen now = seen(scene, arm);
	char why[160];
	if (!(now.moved <= MOST_MOVE))
		std::snprintf(why, sizeof why, "a body leapt %g", static_cast<double>(now.moved));
	else if (!(now.passed <= within.passed + 0.05f))
		std::snprintf(why, sizeof why, "its limit passed by %g (%g within reach)", static_cast<double>(now.passed), static_cast<double>(within.passed));
	else if (!(std::abs(now.driven - within.driven) <= 0.25f * std::abs(within.driven)))
		std::snprintf(why, sizeof why, "its motor turned it %g a second (%g within reach)", static_cast<double>(now.driven), static_cast<double>(within.driven));
	else if (!(now.stretched <= 2.0f * within.stretched + 0.05f))
		std::snprintf(why, sizeof why, "a link stretched %g (%g within reach)", static_cast<double>(now.stretched), static_cast<double>(within.stretched));
	else
		return std::string();
	return why;
}

/** Which measures the scene fails with the arm, a letter each: leapt, limit, motor, stretched; "-" for none. */
std::string failedMeasures(const Seen& within, const Seen& now)
{
	std::string failed;
	if (!(now.moved <= MOST_MOVE))
		failed += 'L';
	if (!(now.passed <= within.passed + 0.05f))
		failed += 'i';
	if (!(std::abs(now.driven - within.driven) <= 0.25f * std::abs(within.driven)))
		failed += 'm';
	if (!(now.stretched <= 2.0f * within.stretched + 0.05f))
		failed += 's';
	return failed.empty() ? "-" : failed;
}

/**
 * "<scene> <arm> <moved> <stretched> <passed> <driven> <failed>" for each arm from 4 units to
 * 140,000, the measures exact, a sixteenth of an octave apart within a quarter of an octave
 * of each pin reach and an octave apart elsewhere; 150 steps an arm, to stay cheap.
 */
int sweepSeen()
{
	const int steps = SEEN_STEPS / 2;
	for (const ReachScene& scene : kSeenScenes)
	{
		float arm = 4.0f;
		while (arm < SEEN_REFERENCE * scene.gyration)
			arm *= 1.04427378f;
		const Seen within = seen(scene, arm, steps);
		// The scan's arms, each sixteenth kept and those near a reach.
		arm = 4.0f;
		for (int i = 0; arm <= 140000.0f; ++i, arm *= 1.04427378f)
		{
			bool near = false;
			// The game's reach for pins far from both of their bodies, which it leaves out
			// beyond it, and b2_pinReach, which Box2D alone does not define.
			for (float reach : {15.5f, 3000.0f})
			{
				const float at = reach * scene.gyration;
				near = near || (arm >= at * 0.84089642f && arm <= at * 1.18920712f);
			}
			if (!near && i % 16 != 0)
				continue;
			const Seen now = seen(scene, arm, steps);
			std::printf("%s %a %a %a %a %a %s\n", scene.name, static_cast<double>(arm), static_cast<double>(now.moved),
				static_cast<double>(now.stretched), static_cast<double>(now.passed), static_cast<double>(now.driven),
				failedMeasures(within, now).c_str());
		}
	}
	return 0;
}

int scanSeen(int argc, char** argv)
{
	if (argc == 3 && std::strcmp(argv[2], "--sweep") == 0)
		return sweepSeen();
	if (argc == 5 && std::strcmp(argv[3], "--arm") == 0)
	{
		for (const ReachScene& scene : kSeenScenes)
		{
			if (std::strcmp(argv[2], scene.name) != 0)
				continue;
			const float arm = static_cast<float>(std::atof(argv[4]));
			const Seen s = seen(scene, arm);
			std::printf("%s %g %g %g %g %g\n", scene.name, static_cast<double>(arm), static_cast<double>(s.moved),
				static_cast<double>(s.stretched), static_cast<double>(s.passed), static_cast<double>(s.driven));
		}
		return 0;
	}
	for (const ReachScene& scene : kSeenScenes)
	{
		bool wanted = argc < 3;
		for (int i = 2; i < argc; ++i)
			wanted = wanted || std::strcmp(argv[i], scene.name) == 0;
		if (!wanted)
			continue;
		// Shorter arms are within reach, and differ from the reference by their shape alone.
		std::string why;
		float arm = 4.0f;
		while (arm < SEEN_REFERENCE * scene.gyration)
			arm *= 1.04427378f;
		const Seen within = seen(scene, arm);
		for (; arm <= 140000.0f; arm *= 1.04427378f)
		{
			why = seenFailing(scene, within, arm);
			if (!why.empty())
				break;
		}
		if (why.empty())
			std::printf("%s %.4f held\n", scene.name, static_cast<double>(scene.gyration));
		else
			std::printf("%s %.4f %.1f %.1f %s\n", scene.name, static_cast<double>(scene.gyration),
				static_cast<double>(arm / scene.gyration), static_cast<double>(arm), why.c_str());
		std::fflush(stdout);
	}
	return 0;
}

} // namespace pins

/** Why the scene's bodies were thrown apart, or empty where they held. */
std::string thrown(const ReachScene& scene, float arm)
{
	b2World world(GRAVITY);
	scene.build(world, arm);
	std::vector<b2Vec2> before;
	for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
		before.push_back(body->GetPosition());
	char why[160];
	for (int step = 0; step < STEPS; ++step)
	{
		world.Step(STEP, 10, 10);
		size_t i = 0;
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++i)
		{
			const float moved = (body->GetPosition() - before[i]).Length();
			if (!(moved <= MOST_MOVE))
			{
				std::snprintf(why, sizeof why, "a body moved %g at step %d", static_cast<double>(moved), step);
				return why;
			}
			before[i] = body->GetPosition();
		}
		for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
		{
			b2Vec2 parted = joint->GetAnchorB() - joint->GetAnchorA();
			float turned = 0.0f;
			const float angle = joint->GetBodyB()->GetAngle() - joint->GetBodyA()->GetAngle();
			if (joint->GetType() == e_prismaticJoint)
			{
				b2PrismaticJoint* p = static_cast<b2PrismaticJoint*>(joint);
				const b2Vec2 axis = p->GetBodyA()->GetWorldVector(p->GetLocalAxisA());
				parted = b2Vec2(b2Cross(axis, parted), 0.0f);
				turned = std::abs(angle - p->GetReferenceAngle());
			}
			else if (joint->GetType() == e_weldJoint)
			{
				turned = std::abs(angle - static_cast<const b2WeldJoint*>(joint)->GetReferenceAngle());
			}
			if (!(parted.Length() <= scene.parted && turned <= MOST_TURNED))
			{
				std::snprintf(why, sizeof why, "anchors parted %g, turned %g at step %d",
					static_cast<double>(parted.Length()), static_cast<double>(turned), step);
				return why;
			}
		}
	}
	return std::string();
}


} // namespace jointreach

using namespace jointreach;

/** What the scene with the arm does: how far anchors part and bodies move, and how fast its last pin turns. */
void measure(const ReachScene& scene, float arm)
{
	b2World world(GRAVITY);
	scene.build(world, arm);
	std::vector<b2Vec2> before;
	for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
		before.push_back(body->GetPosition());
	float parted = 0.0f, moved = 0.0f, turned = 0.0f, swept = 0.0f;
	for (int step = 0; step < STEPS; ++step)
	{
		// The world lists the joint made last first.
		b2Joint* last = world.GetJointList();
		const float angle = last && last->GetType() == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(last)->GetJointAngle() : 0.0f;
		world.Step(STEP, 10, 10);
		size_t i = 0;
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++i)
		{
			moved = std::max(moved, (body->GetPosition() - before[i]).Length());
			before[i] = body->GetPosition();
		}
		for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext())
		{
			parted = std::max(parted, (joint->GetAnchorB() - joint->GetAnchorA()).Length());
			if (joint->GetType() == e_revoluteJoint && joint == world.GetJointList() && step >= STEPS - 30)
			{
				turned += static_cast<b2RevoluteJoint*>(joint)->GetJointSpeed() / 30.0f;
				swept += static_cast<b2RevoluteJoint*>(joint)->GetJointAngle() - angle;
			}
		}
	}
	std::printf("%s %g %g %g %g %g\n", scene.name, static_cast<double>(arm), static_cast<double>(parted),
		static_cast<double>(moved), static_cast<double>(turned), static_cast<double>(swept));
}

int main(int argc, char** argv)
{
	// Welds and slides by what a player sees (JointReachTwins.cpp).
	const int seen = twins::run(argc, argv);
	if (seen >= 0)
		return seen;
	// Pins by what a player sees: "--seen-pins [scene...]", "--seen-pins --sweep".
	if (argc >= 2 && std::strcmp(argv[1], "--seen-pins") == 0)
		return pins::scanSeen(argc, argv);
	if (argc == 4 && std::strcmp(argv[2], "--arm") == 0)
	{
		for (const ReachScene& scene : kScenes)
		{
			if (std::strcmp(argv[1], scene.name) == 0)
				measure(scene, static_cast<float>(std::atof(argv[3])));
		}
		return 0;
	}
	for (const ReachScene& scene : kScenes)
	{
		bool wanted = argc < 2;
		for (int i = 1; i < argc; ++i)
			wanted = wanted || std::strcmp(argv[i], scene.name) == 0;
		if (!wanted)
			continue;
		std::string why;
		float arm = 4.0f;
		for (; arm <= 140000.0f; arm *= 1.04427378f)
		{
			why = thrown(scene, arm);
			if (!why.empty())
				break;
		}
		if (why.empty())
			std::printf("%s %.4f held\n", scene.name, static_cast<double>(scene.gyration));
		else
			std::printf("%s %.4f %.0f %.1f %s\n", scene.name, static_cast<double>(scene.gyration),
				static_cast<double>(arm / scene.gyration), static_cast<double>(arm), why.c_str());
		std::fflush(stdout);
	}
	return 0;
}
