// Welds and slides by what a player sees, against their near twins: the scan of the reach
// program's "--seen" modes (JointReach.cpp), which tests/box2d/Box2DAnchorSweepTest.cpp
// compares between the game's Box2D and Box2D alone.
#include "JointReach.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace jointreach
{

namespace twins
{

namespace
{

/** A 2 x 2 box on a slide along y, its point the arm down the slope, to the ground or to a
 * floating box beside it, limited to -4..0 and driven up at 1.5 a second as the options
 * say, struck by a thrown box. */
void slideFeatured(b2World& world, float arm, bool floating, bool limit, bool motor)
{
	b2Body* base = ground(world);
	if (floating)
	{
		// 4.2 units from the held box: the twin's point lies within the slides' reach of both.
		base = box(world, b2_dynamicBody, b2Vec2(-3.0f, -13.0f), 1.0f);
		base->SetGravityScale(0.0f);
	}
	b2Body* held = box(world, b2_dynamicBody, b2Vec2(0.0f, -10.0f), 1.0f);
	held->SetGravityScale(floating ? 0.0f : 1.0f);
	b2PrismaticJointDef def;
	def.Initialize(base, held, held->GetPosition() + arm * towards(45.0f), b2Vec2(0.0f, 1.0f));
	def.enableLimit = limit;
	def.lowerTranslation = -4.0f;
	def.upperTranslation = 0.0f;
	def.enableMotor = motor;
	def.motorSpeed = -1.5f;
	def.maxMotorForce = 500.0f;
	world.CreateJoint(&def);
	throwBox(world, -10.0f);
}

void slideLimit(b2World& world, float arm) { slideFeatured(world, arm, false, true, false); }
void slideMotor(b2World& world, float arm) { slideFeatured(world, arm, false, false, true); }
void slideOfTwoBoxes(b2World& world, float arm) { slideFeatured(world, arm, true, true, true); }

/** The demo's second level's lift: a light plank on a slide up its shaft, limited to -4..0
 * and driven back and forth at 1.5 a second, a light box riding it; its point the arm from
 * the plank towards the world's origin, where an editor puts it (the level's own is the
 * plank's centre). */
void levelLift(b2World& world, float arm)
{
	b2PolygonShape floor;
	floor.SetAsBox(40.0f, 1.0f);
	add(world, b2_staticBody, b2Vec2(15.0f, 1.0f), floor);
	b2PolygonShape post;
	post.SetAsBox(0.25f, 1.5f);
	b2Body* shaft = add(world, b2_staticBody, b2Vec2(23.5f, -1.5f), post);
	b2PolygonShape plank;
	plank.SetAsBox(2.0f, 0.25f);
	b2Body* lift = add(world, b2_dynamicBody, b2Vec2(23.5f, -3.25f), plank);
	box(world, b2_dynamicBody, b2Vec2(23.5f, -4.5f), 1.0f);
	b2Vec2 toOrigin = -lift->GetPosition();
	toOrigin.Normalize();
	b2PrismaticJointDef def;
	def.Initialize(shaft, lift, lift->GetPosition() + arm * toOrigin, b2Vec2(0.0f, 1.0f));
	def.enableLimit = true;
	def.lowerTranslation = -4.0f;
	def.upperTranslation = 0.0f;
	def.enableMotor = true;
	def.motorSpeed = -1.5f;
	def.maxMotorForce = 500.0f;
	world.CreateJoint(&def);
}

/** What a block of the demo's is made of (data/scripts/blocks.lua), and its ball. */
struct Material
{
	float density;
	float friction;
	float restitution;
};

const Material STONE = {2.5f, 0.9f, 0.0f};
const Material WOOD = {1.0f, 0.7f, 0.1f};
const Material BALL = {3.0f, 0.5f, 0.3f};

b2Body* block(b2World& world, const b2Vec2& at, const b2Shape& shape, const Material& material)
{
	b2BodyDef def;
	def.type = b2_dynamicBody;
	def.position = at;
	def.angularDamping = 1.0f;
	b2Body* body = world.CreateBody(&def);
	b2FixtureDef fixture;
	fixture.shape = &shape;
	fixture.density = material.density;
	fixture.friction = material.friction;
	fixture.restitution = material.restitution;
	body->CreateFixture(&fixture);
	return body;
}

/** The demo's ball (gamelogic.lua's BALL) thrown level at the launcher's full pull, 27
 * units a second, at a block at (0, -10) from 10.4 units to its left and a unit above, at
 * the start of the scene and again 3 s later. The game makes a thrown ball a bullet, with
 * an angular damping of 2. A bullet that reaches a body within a step, as this one reaches
 * the box's side and the plank's end, strikes it at its time of impact, where Box2D
 * solves the two bodies without their joints; one that touches it at a step's start
 * strikes it in the step, with the joints. */
void ballTwice(b2World& world, int step)
{
	if (step != 0 && step != 90)
		return;
	b2CircleShape shape;
	shape.m_radius = 0.75f;
	b2Body* ball = block(world, b2Vec2(-10.4f, -11.0f), shape, BALL);
	ball->SetAngularDamping(2.0f);
	ball->SetBullet(true);
	ball->SetLinearVelocity(b2Vec2(27.0f, 0.0f));
}

/** A block of the demo's (half its width and height, its material) on a slide along x
 * above the ground, limited to 0..upper, its point the arm down the slope. */
void blockOnSlide(b2World& world, float arm, float halfWidth, float halfHeight, const Material& material, float upper)
{
	b2PolygonShape shape;
	shape.SetAsBox(halfWidth, halfHeight);
	b2Body* held = block(world, b2Vec2(0.0f, -10.0f), shape, material);
	b2PrismaticJointDef def;
	def.Initialize(ground(world), held, held->GetPosition() + arm * towards(45.0f), b2Vec2(1.0f, 0.0f));
	def.enableLimit = true;
	def.lowerTranslation = 0.0f;
	def.upperTranslation = upper;
	world.CreateJoint(&def);
}

/** The demo's stone box limited to 0..4: the ball drives it to its limit and strikes it there. */
void stoneOnLimit(b2World& world, float arm)
{
	blockOnSlide(world, arm, 1.0f, 1.0f, STONE, 4.0f);
}

/** The demo's wooden plank laid flat along its slide, locked (limited to 0..0): the ball strikes its end. */
void lockedPlank(b2World& world, float arm)
{
	blockOnSlide(world, arm, 2.0f, 0.25f, WOOD, 0.0f);
}

// What a player sees of a weld or a slide, measured against its near twin (the same joint
// with its point on the body), over 300 steps: 10 s, four turns of the lift.
const int SEEN_STEPS = 300;
// A weld or slide fails where it passes a limit, slips or turns this much more than its
// twin, where its motor's speed lies this part from its twin's (or MORE_SEEN, for a twin
// at rest), or where a body leaps.
const float MORE_SEEN = 0.05f;
const float MOTOR_OFF = 0.25f;

struct Seen
{
	float passed = 0.0f; // most the body's centre passed the slide's limits
	float speed = 0.0f;  // how far the body's centre slid over the last second, but for a lift's
	float slip = 0.0f;   // most the body's centre left the weld's place or the slide's axis
	float turn = 0.0f;   // most the held angle turned
	float moved = 0.0f;  // most a body moved in a step
};

struct SeenScene
{
	const char* name;
	void (*build)(b2World&, float);
	float gyration;
	// Whether its motor turns at its limits, as the game's checkJointLimits turns a lift's.
	bool backAndForth = false;
	// What happens to the scene before each step, if anything.
	void (*during)(b2World&, int step) = nullptr;
};

const SeenScene kSeenScenes[] = {
	{"weld-free", weldGround, BOX_GYRATION},
	{"weld-two-bodies", weldBoxes, BOX_GYRATION},
	{"prismatic-free", slideFree, BOX_GYRATION},
	{"prismatic-limit", slideLimit, BOX_GYRATION},
	{"prismatic-motor", slideMotor, BOX_GYRATION},
	{"prismatic-limit-and-motor", slideLift, BOX_GYRATION},
	{"prismatic-two-bodies", slideOfTwoBoxes, BOX_GYRATION},
	// A 4 x 0.5 plank's radius of gyration.
	{"prismatic-level-lift", levelLift, 1.1637866f, true},
};

// Slides struck by the demo's ball, measured arm by arm (tests/box2d/Box2DAnchorSweepTest.cpp)
// and left out of the scan: off its centre, Box2D alone plays each otherwise than its twin
// from the first arm on, within the slides' reach too, so they tell nothing of where a
// float's rounding lets a slide go.
const SeenScene kStruckScenes[] = {
	{"prismatic-stone-struck", stoneOnLimit, BOX_GYRATION, false, ballTwice},
	{"prismatic-plank-locked", lockedPlank, 1.1637866f, false, ballTwice},
};

/** Turns a driven slide at its limits, as the game's checkJointLimits does for a lift. */
void reverseAtLimits(b2PrismaticJoint* slide)
{
	const float s = slide->GetMotorSpeed();
	const float translation = slide->GetJointTranslation();
	if (slide->IsLimitEnabled() && slide->IsMotorEnabled() &&
		((s > 0.0f && translation >= slide->GetUpperLimit()) || (s < 0.0f && translation <= slide->GetLowerLimit())))
		slide->SetMotorSpeed(-s);
}

/** What a player sees of the scene's joint (the one made last) with the arm. */
Seen see(const SeenScene& scene, float arm)
{
	b2World world(GRAVITY);
	scene.build(world, arm);
	b2Joint* joint = world.GetJointList();
	const b2Body* a = joint->GetBodyA();
	const b2Body* b = joint->GetBodyB();
	const b2Vec2 start = a->GetLocalPoint(b->GetPosition());
	const float angle = b->GetAngle() - a->GetAngle();
	b2PrismaticJoint* slide = joint->GetType() == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
	std::vector<b2Vec2> before;
	for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
		before.push_back(body->GetPosition());
	Seen seen;
	float along = 0.0f;
	for (int step = 0; step < SEEN_STEPS; ++step)
	{
		if (slide && scene.backAndForth)
			reverseAtLimits(slide);
		if (scene.during)
		{
			scene.during(world, step);
			// The world lists a body made since the last step first.
			before.clear();
			for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
				before.push_back(body->GetPosition());
		}
		world.Step(STEP, 10, 10);
		size_t i = 0;
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext(), ++i)
		{
			seen.moved = std::max(seen.moved, (body->GetPosition() - before[i]).Length());
			before[i] = body->GetPosition();
		}
		const b2Vec2 off = a->GetLocalPoint(b->GetPosition()) - start;
		seen.turn = std::max(seen.turn, std::abs(b->GetAngle() - a->GetAngle() - angle));
		if (!slide)
		{
			seen.slip = std::max(seen.slip, off.Length());
			continue;
		}
		const b2Vec2 axis = slide->GetLocalAxisA();
		seen.slip = std::max(seen.slip, std::abs(b2Cross(axis, off)));
		const float now = b2Dot(axis, off);
		if (slide->IsLimitEnabled())
			seen.passed = std::max({seen.passed, now - slide->GetUpperLimit(), slide->GetLowerLimit() - now});
		// A lift turned back and forth turns a step sooner or later as a float rounds its
		// translation at the limit: its speed is no measure of its motor.
		if (step >= SEEN_STEPS - 30 && !scene.backAndForth)
			seen.speed += std::abs(now - along);
		along = now;
	}
	return seen;
}

const char* const SEEN_MEASURES[] = {"a body leaps", "passes its limit", "slides at another speed", "slips", "turns"};

/** Whether the arm's play fails each measure against its twin's, in SEEN_MEASURES' order. */
void fails(const Seen& far, const Seen& twin, bool* failed)
{
	failed[0] = !(far.moved <= MOST_MOVE);
	failed[1] = !(far.passed <= twin.passed + MORE_SEEN);
	failed[2] = !(std::abs(far.speed - twin.speed) <= std::max(MOTOR_OFF * twin.speed, MORE_SEEN));
	failed[3] = !(far.slip <= twin.slip + MORE_SEEN);
	failed[4] = !(far.turn <= twin.turn + MORE_SEEN);
}

void printSeen(const SeenScene& scene, float arm, const char* format)
{
	const Seen seen = see(scene, arm);
	std::printf(format, scene.name, static_cast<double>(arm), static_cast<double>(seen.passed), static_cast<double>(seen.speed),
		static_cast<double>(seen.slip), static_cast<double>(seen.turn), static_cast<double>(seen.moved));
}

/** The shortest arm at which the scene's play fails against its twin's, by any measure
 * and by each, in radii of gyration ("-" where no arm fails it). */
void scanSeen(const SeenScene& scene)
{
	const Seen twin = see(scene, 0.0f);
	float first[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
	float any = 0.0f;
	const char* why = "held";
	for (float arm = 4.0f; arm <= 140000.0f; arm *= 1.04427378f)
	{
		bool failed[5];
		fails(see(scene, arm), twin, failed);
		for (int m = 0; m < 5; ++m)
		{
			if (!failed[m] || first[m] > 0.0f)
				continue;
			first[m] = arm;
			if (any == 0.0f)
			{
				any = arm;
				why = SEEN_MEASURES[m];
			}
		}
	}
	std::printf("%s %.4f %.1f %.1f %s;", scene.name, static_cast<double>(scene.gyration),
		static_cast<double>(any / scene.gyration), static_cast<double>(any), why);
	for (int m = 0; m < 5; ++m)
		std::printf(first[m] > 0.0f ? " %s from %.1f" : " %s: -", SEEN_MEASURES[m], static_cast<double>(first[m] / scene.gyration));
	std::printf("\n");
	std::fflush(stdout);
}

/** The scene's measures at each arm "<scene> --seen <arm>..." names, if it names the scene. */
void printArms(const SeenScene& scene, int argc, char** argv)
{
	for (int i = 3; i < argc && std::strcmp(argv[1], scene.name) == 0; ++i)
		printSeen(scene, static_cast<float>(std::atof(argv[i])), "%s %a %a %a %a %a %a\n");
}

} // namespace

int run(int argc, char** argv)
{
	if (argc < 2 || std::strcmp(argv[argc > 2 ? 2 : 1], "--seen") != 0)
		return -1;
	for (const SeenScene& scene : kSeenScenes)
	{
		if (argc == 2)
			scanSeen(scene);
		printArms(scene, argc, argv);
	}
	for (const SeenScene& scene : kStruckScenes)
		printArms(scene, argc, argv);
	return 0;
}

} // namespace twins

} // namespace jointreach
