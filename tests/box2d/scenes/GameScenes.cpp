// Scenes of the game's world: gravity 20 down the y axis, steps of 1/30 s with 10
// velocity and 10 position iterations, the ground's top at y = 0 (up is -y). Widths are
// a body's own; every polygon carries Box2D's skin of 0.1 around it besides, so that
// boxes side by side stand their width plus 0.2 apart. The ordinary ones are bodies side
// by side that a level of the game may hold, down to the smallest the game's tunings
// allow (0.2 wide): they must keep the library's results.
#include "GameScenes.h"

#include "ArmPin.h"

#include <cmath>
#include <memory>
#include <vector>

namespace box2dscenes
{

namespace
{

// Boxes side by side, their skins touching, stand this much further apart than wide.
const float SKINS = 2.0f * b2_polygonRadius;

/** A box or a disc as wide, at random. */
b2Body* piece(Scene& scene, const b2Vec2& centre, float width)
{
	if (scene.chance(0.5f))
		return scene.disc(b2_dynamicBody, centre, 0.5f * width);
	return scene.box(b2_dynamicBody, centre, 0.5f * width, 0.5f * width, scene.uniform(-0.5f, 0.5f));
}

/** A ground with a wall of the height at each end. */
void container(Scene& scene, float x, float halfWidth, float height)
{
	ground(scene, x, halfWidth);
	scene.box(b2_staticBody, b2Vec2(x - halfWidth - 0.5f, -0.5f * height), 0.5f, 0.5f * height);
	scene.box(b2_staticBody, b2Vec2(x + halfWidth + 0.5f, -0.5f * height), 0.5f, 0.5f * height);
}

/** A heavy ball thrown at the step, as a projectile is: a bullet. */
void throwBall(Scene& scene, int atStep, const b2Vec2& from, const b2Vec2& velocity, float radius)
{
	scene.beforeStep([&scene, atStep, from, velocity, radius](int step) {
		if (step != atStep)
			return;
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position = from;
		def.linearVelocity = velocity;
		def.bullet = true;
		b2CircleShape shape;
		shape.m_radius = radius;
		scene.add(def, shape, 5.0f);
	});
}

// A tower of boxes 0.5 wide, so many columns of the rows, a ball thrown at its foot: it
// falls over, its boxes tumbling onto each other and the ground.
template <int rows, int columns>
void tower(Scene& scene)
{
	ground(scene, 0.0f, 150.0f);
	for (int row = 0; row < rows; ++row)
	{
		for (int column = 0; column < columns; ++column)
			scene.box(b2_dynamicBody, b2Vec2(0.5f * static_cast<float>(column), -0.25f - 0.5f * static_cast<float>(row)), 0.25f, 0.25f);
	}
	throwBall(scene, 20, b2Vec2(-15.0f, -3.0f), b2Vec2(scene.uniform(40.0f, 60.0f), -2.0f), 1.0f);
}

// Discs poured into a container from above, twenty a step.
template <int count, int hundredthsWide>
void pour(Scene& scene)
{
	container(scene, 0.0f, 6.0f, 40.0f);
	const float width = 0.01f * static_cast<float>(hundredthsWide);
	auto poured = std::make_shared<int>(0);
	scene.beforeStep([&scene, poured, width](int) {
		for (int i = 0; i < 20 && *poured < count; ++i, ++*poured)
			scene.disc(b2_dynamicBody, b2Vec2(scene.uniform(-4.0f, 4.0f), scene.uniform(-45.0f, -40.0f)), 0.5f * width);
	});
}

// A pyramid of boxes 0.3 wide, so many at its base.
template <int base>
void pyramid(Scene& scene)
{
	ground(scene, 0.0f, 40.0f);
	const float pitch = 0.3f + SKINS;
	for (int row = 0; row < base; ++row)
	{
		for (int i = 0; i < base - row; ++i)
		{
			const float x = pitch * (static_cast<float>(i) + 0.5f * static_cast<float>(row)) + scene.uniform(-0.01f, 0.01f);
			scene.box(b2_dynamicBody, b2Vec2(x, -0.5f * pitch - pitch * static_cast<float>(row)), 0.15f, 0.15f);
		}
	}
}

// Stacks of boxes 0.2 wide, 30 high.
template <int count>
void stacks(Scene& scene)
{
	ground(scene, 0.0f, 80.0f);
	const float pitch = 0.2f + SKINS;
	for (int stack = 0; stack < count; ++stack)
	{
		const float x = -60.0f + 1.2f * static_cast<float>(stack) + scene.uniform(-0.05f, 0.05f);
		for (int row = 0; row < 30; ++row)
			scene.box(b2_dynamicBody, b2Vec2(x, -0.5f * pitch - pitch * static_cast<float>(row)), 0.1f, 0.1f);
	}
}

// Ragdolls of ten parts 0.2 wide (a torso, a head, and two parts to each arm and leg,
// joined where they meet and kept apart there) dropped in clusters into a container.
template <int count>
void ragdolls(Scene& scene)
{
	container(scene, 0.0f, 20.0f, 30.0f);
	for (int doll = 0; doll < count; ++doll)
	{
		const b2Vec2 at(-16.0f + 1.6f * static_cast<float>(doll % 20) + scene.uniform(-0.2f, 0.2f),
			-6.0f - 2.4f * static_cast<float>(doll / 20));
		b2Body* torso = scene.box(b2_dynamicBody, at, 0.1f, 0.3f);
		b2Body* head = scene.disc(b2_dynamicBody, at + b2Vec2(0.0f, -0.45f), 0.1f);
		std::vector<std::pair<b2Body*, b2Vec2>> joints = {{head, at + b2Vec2(0.0f, -0.35f)}};
		for (const float side : {-1.0f, 1.0f})
		{
			// An arm from the shoulder, a leg from the hip, each in two parts.
			const b2Vec2 shoulder = at + b2Vec2(0.1f * side, -0.25f);
			b2Body* upperArm = scene.box(b2_dynamicBody, shoulder + b2Vec2(0.2f * side, 0.0f), 0.2f, 0.1f);
			b2Body* lowerArm = scene.box(b2_dynamicBody, shoulder + b2Vec2(0.6f * side, 0.0f), 0.2f, 0.1f);
			const b2Vec2 hip = at + b2Vec2(0.06f * side, 0.3f);
			b2Body* upperLeg = scene.box(b2_dynamicBody, hip + b2Vec2(0.0f, 0.2f), 0.1f, 0.2f);
			b2Body* lowerLeg = scene.box(b2_dynamicBody, hip + b2Vec2(0.0f, 0.6f), 0.1f, 0.2f);
			joints.push_back({upperArm, shoulder});
			joints.push_back({upperLeg, hip});
			b2RevoluteJointDef elbow;
			elbow.Initialize(upperArm, lowerArm, shoulder + b2Vec2(0.4f * side, 0.0f));
			scene.world.CreateJoint(&elbow);
			b2RevoluteJointDef knee;
			knee.Initialize(upperLeg, lowerLeg, hip + b2Vec2(0.0f, 0.4f));
			scene.world.CreateJoint(&knee);
		}
		for (const auto& limb : joints)
		{
			b2RevoluteJointDef joint;
			joint.Initialize(torso, limb.first, limb.second);
			scene.world.CreateJoint(&joint);
		}
	}
}

// Bodies 0.2 wide poured through a funnel onto the ground.
template <int count>
void funnel(Scene& scene)
{
	container(scene, 0.0f, 15.0f, 12.0f);
	// The funnel's sides, leaning in to a neck 1.2 wide.
	scene.box(b2_staticBody, b2Vec2(-4.6f, -14.0f), 4.5f, 0.2f, 0.6f);
	scene.box(b2_staticBody, b2Vec2(4.6f, -14.0f), 4.5f, 0.2f, -0.6f);
	for (int i = 0; i < count; ++i)
	{
		const b2Vec2 at(-5.0f + 0.5f * static_cast<float>(i % 20) + scene.uniform(-0.05f, 0.05f),
			-19.0f - 0.5f * static_cast<float>(i / 20));
		piece(scene, at, 0.2f);
	}
}

// A pit of discs 0.3 wide, shaken: its container is a kinematic body whose speed turns
// every fifteen steps.
template <int count>
void ballPit(Scene& scene)
{
	b2BodyDef def;
	def.type = b2_kinematicBody;
	b2PolygonShape part;
	part.SetAsBox(10.0f, 0.5f, b2Vec2(0.0f, 0.5f), 0.0f);
	b2Body* pit = scene.add(def, part);
	for (const float side : {-1.0f, 1.0f})
	{
		part.SetAsBox(0.5f, 10.0f, b2Vec2(10.5f * side, -10.0f), 0.0f);
		pit->CreateFixture(&part, 1.0f);
	}
	const float pitch = 0.3f + 0.05f;
	for (int i = 0; i < count; ++i)
	{
		const b2Vec2 at(-9.5f + pitch * static_cast<float>(i % 54) + scene.uniform(-0.02f, 0.02f),
			-0.2f - pitch * static_cast<float>(i / 54));
		scene.disc(b2_dynamicBody, at, 0.15f);
	}
	scene.beforeStep([&scene, pit](int step) {
		if (step % 15 == 0)
			pit->SetLinearVelocity(b2Vec2(scene.uniform(-3.0f, 3.0f), scene.uniform(-2.0f, 2.0f)));
	});
}

// A wall of boxes 0.5 wide, 40 long and the rows high, their skins touching, knocked by a
// ball.
template <int rows>
void wall(Scene& scene)
{
	ground(scene, 0.0f, 80.0f);
	const float pitch = 0.5f + SKINS;
	for (int row = 0; row < rows; ++row)
	{
		for (int column = 0; column < 40; ++column)
			scene.box(b2_dynamicBody, b2Vec2(pitch * static_cast<float>(column), -0.5f * pitch - pitch * static_cast<float>(row)), 0.25f, 0.25f);
	}
	throwBall(scene, 10, b2Vec2(-10.0f, -4.0f), b2Vec2(scene.uniform(30.0f, 50.0f), -1.0f), 1.5f);
}

// Forty chains of 25 links hanging from a bar, swung, with debris of pieces 0.2 to 1
// wide falling through them onto the ground.
void chains(Scene& scene)
{
	ground(scene, 0.0f, 60.0f);
	b2Body* bar = scene.box(b2_staticBody, b2Vec2(0.0f, -30.0f), 30.0f, 0.2f);
	for (int chain = 0; chain < 40; ++chain)
	{
		const float x = -28.0f + 1.4f * static_cast<float>(chain);
		b2Body* previous = bar;
		for (int link = 0; link < 25; ++link)
		{
			b2Body* next = scene.box(b2_dynamicBody, b2Vec2(x, -29.6f + 0.4f * static_cast<float>(link)), 0.05f, 0.2f);
			b2RevoluteJointDef joint;
			joint.Initialize(previous, next, b2Vec2(x, -29.8f + 0.4f * static_cast<float>(link)));
			scene.world.CreateJoint(&joint);
			previous = next;
		}
		previous->SetLinearVelocity(b2Vec2(scene.uniform(-10.0f, 10.0f), 0.0f));
	}
	for (int i = 0; i < 200; ++i)
		piece(scene, b2Vec2(scene.uniform(-28.0f, 28.0f), scene.uniform(-60.0f, -35.0f)), scene.uniform(0.2f, 1.0f));
}

// Pieces 0.2 to 0.6 wide, on a grid a unit apart in the air, raining onto the ground: as
// many as a tree-rebuild batch, and more.
template <int count>
void rain(Scene& scene)
{
	ground(scene, 0.0f, 100.0f);
	for (int i = 0; i < count; ++i)
	{
		const b2Vec2 at(-60.0f + static_cast<float>(i % 120) + scene.uniform(-0.1f, 0.1f), -3.0f - static_cast<float>(i / 120));
		piece(scene, at, scene.uniform(0.2f, 0.6f));
	}
}

// Sixty small bullets flying about a box 4 by 3, without gravity: 64 proxies.
void fastBox(Scene& scene)
{
	scene.world.SetGravity(b2Vec2(0.0f, 0.0f));
	scene.box(b2_staticBody, b2Vec2(0.0f, 0.1f), 2.2f, 0.1f);
	scene.box(b2_staticBody, b2Vec2(0.0f, -3.1f), 2.2f, 0.1f);
	scene.box(b2_staticBody, b2Vec2(-2.1f, -1.5f), 0.1f, 1.7f);
	scene.box(b2_staticBody, b2Vec2(2.1f, -1.5f), 0.1f, 1.7f);
	for (int i = 0; i < 60; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position.Set(scene.uniform(-1.8f, 1.8f), scene.uniform(-2.8f, -0.2f));
		const float angle = scene.uniform(0.0f, 6.28f);
		const float speed = scene.uniform(20.0f, 120.0f);
		def.linearVelocity.Set(speed * std::cos(angle), speed * std::sin(angle));
		def.bullet = true;
		b2CircleShape shape;
		shape.m_radius = scene.uniform(0.03f, 0.1f);
		scene.add(def, shape)->GetFixtureList()->SetRestitution(scene.uniform(0.5f, 1.0f));
	}
}

// An anchor within this of a 2 x 2 box's centre is within 32 of its radii of gyration
// (0.82 each), where the library solves every joint at its anchor.
const float WITHIN_REACH = 25.0f;
// A slide's anchor within this of a 2 x 2 box's centre is within its reach, 9.5 radii.
const float SLIDE_WITHIN_REACH = 6.0f;

/** A point up to the distance from the centre, in any direction. */
b2Vec2 near(Scene& scene, const b2Vec2& centre, float distance)
{
	const float angle = scene.uniform(0.0f, 6.28f);
	const float r = scene.uniform(0.0f, distance);
	return centre + b2Vec2(r * std::cos(angle), r * std::sin(angle));
}

// Boxes 2 x 2 on prismatic joints to the ground, welded to boxes above them, hung from
// the ground on revolute joints with a box hung from each, and held by soft welds, each
// anchor up to 25 units from its boxes (a slide's up to 6); beside them boxes that do not turn, on slides
// and pins whose anchors lie hundreds of units away; balls thrown through them all.
void jointAnchors(Scene& scene)
{
	b2Body* floor = ground(scene, 0.0f, 60.0f);
	for (int i = 0; i < 8; ++i)
	{
		const float x = -35.0f + 10.0f * static_cast<float>(i);
		b2Body* slider = scene.box(b2_dynamicBody, b2Vec2(x, -4.0f), 1.0f, 1.0f);
		b2PrismaticJointDef prismatic;
		prismatic.Initialize(floor, slider, near(scene, slider->GetPosition(), SLIDE_WITHIN_REACH), b2Vec2(0.0f, 1.0f));
		prismatic.enableLimit = true;
		prismatic.lowerTranslation = -3.0f;
		prismatic.upperTranslation = 0.0f;
		prismatic.enableMotor = true;
		prismatic.maxMotorForce = 500.0f;
		prismatic.motorSpeed = scene.uniform(-2.0f, 2.0f);
		scene.world.CreateJoint(&prismatic);

		// Both anchors of the weld lie within reach: the rider's within 20, the slider 5 away.
		b2Body* rider = scene.box(b2_dynamicBody, b2Vec2(x, -9.0f), 1.0f, 1.0f);
		b2WeldJointDef weld;
		weld.Initialize(slider, rider, near(scene, rider->GetPosition(), WITHIN_REACH - 5.0f));
		scene.world.CreateJoint(&weld);

		b2Body* swing = scene.box(b2_dynamicBody, b2Vec2(x + 4.0f, -14.0f), 1.0f, 1.0f);
		b2RevoluteJointDef pin;
		pin.Initialize(floor, swing, near(scene, swing->GetPosition(), WITHIN_REACH));
		pin.enableLimit = scene.chance(0.5f);
		pin.lowerAngle = -1.0f;
		pin.upperAngle = 1.0f;
		pin.enableMotor = scene.chance(0.5f);
		pin.motorSpeed = scene.uniform(-2.0f, 2.0f);
		pin.maxMotorTorque = 1000.0f;
		scene.world.CreateJoint(&pin);

		b2Body* hung = scene.box(b2_dynamicBody, b2Vec2(x + 4.0f, -18.0f), 1.0f, 1.0f);
		b2RevoluteJointDef link;
		link.Initialize(swing, hung, near(scene, b2Vec2(x + 4.0f, -16.0f), 5.0f));
		scene.world.CreateJoint(&link);

		b2Body* sprung = scene.box(b2_dynamicBody, b2Vec2(x + 4.0f, -3.0f), 1.0f, 1.0f);
		b2WeldJointDef soft;
		soft.Initialize(floor, sprung, near(scene, sprung->GetPosition(), WITHIN_REACH));
		b2AngularStiffness(soft.stiffness, soft.damping, 2.0f, 0.5f, floor, sprung);
		scene.world.CreateJoint(&soft);

		b2Body* upright = scene.box(b2_dynamicBody, b2Vec2(x + 4.0f, -8.0f), 1.0f, 1.0f);
		upright->SetFixedRotation(true);
		b2PrismaticJointDef far;
		far.Initialize(floor, upright, upright->GetPosition() + b2Vec2(15.0f, 300.0f), b2Vec2(0.0f, 1.0f));
		far.enableLimit = true;
		far.lowerTranslation = -2.0f;
		far.upperTranslation = 0.0f;
		scene.world.CreateJoint(&far);

		b2Body* pinned = scene.box(b2_dynamicBody, b2Vec2(x + 2.0f, -22.0f), 0.5f, 0.5f);
		pinned->SetFixedRotation(true);
		b2RevoluteJointDef farPin;
		farPin.Initialize(floor, pinned, pinned->GetPosition() + b2Vec2(-200.0f, 150.0f));
		scene.world.CreateJoint(&farPin);
	}
	throwBall(scene, 5, b2Vec2(-50.0f, -5.0f), b2Vec2(60.0f, 0.0f), 0.5f);
	throwBall(scene, 20, b2Vec2(50.0f, -8.0f), b2Vec2(-60.0f, 0.0f), 0.5f);
	throwBall(scene, 35, b2Vec2(50.0f, -16.0f), b2Vec2(-60.0f, 0.0f), 0.5f);
}

/** A direction the degrees from the x axis (down is +y). */
b2Vec2 towards(float degrees)
{
	const float radians = degrees * 0.0174532925f;
	return b2Vec2(std::cos(radians), std::sin(radians));
}

/** A ball of radius 0.25 hung from a post, on a level pin the arm long, with the limit or motor. */
b2Body* armFromPost(Scene& scene, const b2Vec2& post, float arm, bool limit, bool motor)
{
	b2Body* fixed = scene.box(b2_staticBody, post, 0.5f, 0.5f);
	b2Body* end = scene.disc(b2_dynamicBody, post + b2Vec2(arm, 0.0f), 0.25f);
	b2RevoluteJointDef pin;
	pin.Initialize(fixed, end, post);
	limitArmPin(pin, limit, motor);
	scene.world.CreateJoint(&pin);
	return end;
}

// Balls of radius 0.25 (0.18 of gyration) on limited arms 6 to 20 long, from a post and
// on a hinge at the centre of a box pinned at its own centre.
void farLimits(Scene& scene)
{
	armFromPost(scene, b2Vec2(0.0f, -30.0f), scene.uniform(6.0f, 20.0f), true, false);
	b2Body* post = scene.box(b2_staticBody, b2Vec2(100.0f, -30.0f), 0.5f, 0.5f);
	b2Body* middle = scene.box(b2_dynamicBody, post->GetPosition(), 1.0f, 1.0f);
	b2RevoluteJointDef centre;
	centre.Initialize(post, middle, post->GetPosition());
	scene.world.CreateJoint(&centre);
	b2Body* end = scene.disc(b2_dynamicBody, post->GetPosition() + b2Vec2(scene.uniform(6.0f, 20.0f), 0.0f), 0.25f);
	b2RevoluteJointDef hinge;
	hinge.Initialize(middle, end, post->GetPosition());
	limitArmPin(hinge, true, false);
	scene.world.CreateJoint(&hinge);
}

// Twenty such balls hung from a post, each pinned at the centre of the one before, 5 to 8
// apart, released level.
void farRope(Scene& scene)
{
	b2Body* before = scene.box(b2_staticBody, b2Vec2(0.0f, -30.0f), 0.5f, 0.5f);
	const float link = scene.uniform(5.0f, 8.0f);
	for (int i = 0; i < 20; ++i)
	{
		b2Body* bead = scene.disc(b2_dynamicBody, before->GetPosition() + b2Vec2(link, 0.0f), 0.25f);
		b2RevoluteJointDef pin;
		pin.Initialize(before, bead, before->GetPosition());
		scene.world.CreateJoint(&pin);
		before = bead;
	}
}

// Such a ball on an arm 6 to 12 long, driven by its motor.
void farMotor(Scene& scene)
{
	armFromPost(scene, b2Vec2(0.0f, -30.0f), scene.uniform(6.0f, 12.0f), false, true);
}

// Joints whose anchors lie just within the reaches of cmake/box2d/joint-anchors.patch: a
// box's pendulum 2,200 to 2,940 radii of gyration long, a ball's limited arm 1,700 to 2,830;
// a weld from the ground 37 to 61 radii of gyration from its box, a slide 4.9 to 7.3, a pin
// between two boxes 7 to 12 from both; and a soft weld whose anchor lies 300 units away.
void farReaches(Scene& scene)
{
	armFromPost(scene, b2Vec2(-600.0f, -30.0f), scene.uniform(300.0f, 500.0f), true, false);

	b2Body* floor = ground(scene, 400.0f, 100.0f);
	b2Body* swing = scene.box(b2_dynamicBody, b2Vec2(400.0f, -10.0f), 1.0f, 1.0f);
	b2RevoluteJointDef pendulum;
	pendulum.Initialize(floor, swing, swing->GetPosition() + scene.uniform(1800.0f, 2400.0f) * towards(-135.0f));
	scene.world.CreateJoint(&pendulum);

	b2Body* welded = scene.box(b2_dynamicBody, b2Vec2(340.0f, -10.0f), 1.0f, 1.0f);
	b2WeldJointDef weld;
	weld.Initialize(floor, welded, welded->GetPosition() + scene.uniform(30.0f, 50.0f) * towards(45.0f));
	scene.world.CreateJoint(&weld);

	b2Body* lift = scene.box(b2_dynamicBody, b2Vec2(360.0f, -10.0f), 1.0f, 1.0f);
	b2PrismaticJointDef slide;
	slide.Initialize(floor, lift, lift->GetPosition() + scene.uniform(4.0f, 6.0f) * towards(45.0f), b2Vec2(0.0f, 1.0f));
	slide.enableLimit = true;
	slide.lowerTranslation = -4.0f;
	slide.upperTranslation = 0.0f;
	slide.enableMotor = true;
	slide.motorSpeed = -1.5f;
	slide.maxMotorForce = 500.0f;
	scene.world.CreateJoint(&slide);

	b2Body* left = scene.box(b2_dynamicBody, b2Vec2(420.0f, -10.0f), 1.0f, 1.0f);
	b2Body* right = scene.box(b2_dynamicBody, b2Vec2(423.0f, -10.0f), 1.0f, 1.0f);
	b2RevoluteJointDef pin;
	pin.Initialize(left, right, right->GetPosition() + scene.uniform(6.0f, 7.5f) * towards(45.0f));
	scene.world.CreateJoint(&pin);

	b2Body* sprung = scene.box(b2_dynamicBody, b2Vec2(440.0f, -10.0f), 1.0f, 1.0f);
	b2WeldJointDef soft;
	soft.Initialize(floor, sprung, sprung->GetPosition() + 300.0f * towards(45.0f));
	b2AngularStiffness(soft.stiffness, soft.damping, 2.0f, 0.5f, floor, sprung);
	scene.world.CreateJoint(&soft);
}

// Ten 2 x 2 boxes in a row from a post, each pinned to the one before at their midpoint,
// 12.1 to 15.4 radii of gyration from both (a chain Box2D alone holds up to 18), released
// level or 30 degrees down; and a box pinned at its centre to a post with a second box on
// a motor pin as far from both (which Box2D alone turns as it does nearer, up to 27).
void farPairs(Scene& scene)
{
	const float gyration = 0.81649658f;
	const float arm = scene.uniform(12.1f, 15.4f) * gyration;
	const float degrees = scene.uniform(0.0f, 1.0f) < 0.5f ? 0.0f : 30.0f;
	b2Body* post = scene.box(b2_staticBody, b2Vec2(0.0f, -30.0f), 0.5f, 0.5f);
	b2Body* before = scene.box(b2_dynamicBody, post->GetPosition(), 1.0f, 1.0f);
	b2RevoluteJointDef top;
	top.Initialize(post, before, post->GetPosition());
	scene.world.CreateJoint(&top);
	for (int i = 1; i < 10; ++i)
	{
		b2Body* link = scene.box(b2_dynamicBody, post->GetPosition() + (2.0f * arm * static_cast<float>(i)) * towards(degrees), 1.0f, 1.0f);
		b2RevoluteJointDef pin;
		pin.Initialize(before, link, before->GetPosition() + arm * towards(degrees));
		scene.world.CreateJoint(&pin);
		before = link;
	}

	b2Body* motorPost = scene.box(b2_staticBody, b2Vec2(-100.0f, -30.0f), 0.5f, 0.5f);
	b2Body* first = scene.box(b2_dynamicBody, motorPost->GetPosition(), 1.0f, 1.0f);
	b2RevoluteJointDef centre;
	centre.Initialize(motorPost, first, motorPost->GetPosition());
	scene.world.CreateJoint(&centre);
	b2Body* second = scene.box(b2_dynamicBody, motorPost->GetPosition() + b2Vec2(3.0f, 0.0f), 1.0f, 1.0f);
	b2RevoluteJointDef driven;
	driven.Initialize(first, second, second->GetPosition() + scene.uniform(12.1f, 15.4f) * gyration * towards(45.0f));
	limitArmPin(driven, false, true);
	scene.world.CreateJoint(&driven);
}

template <void (*build)(Scene&, int), int count>
void sized(Scene& scene)
{
	build(scene, count);
}

// Tiles every tenths / 10 units.
template <int tenths>
void laid(Scene& scene)
{
	tiles(scene, 0.1f * static_cast<float>(tenths));
}

template <int count>
void atOneSpot(Scene& scene)
{
	bodiesAtOneSpot(scene, count, 0.5f);
}

} // namespace

b2Body* ground(Scene& scene, float x, float halfWidth)
{
	return scene.box(b2_staticBody, b2Vec2(x, 0.5f), halfWidth, 0.5f);
}

void fallingBlock(Scene& scene, int count)
{
	ground(scene, 0.0f, 150.0f);
	const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
	const float pitch = 0.5f + SKINS;
	for (int i = 0; i < count; ++i)
	{
		const b2Vec2 at(pitch * static_cast<float>(i % side - side / 2), -75.0f - pitch * static_cast<float>(i / side));
		scene.box(b2_dynamicBody, at, 0.25f, 0.25f);
	}
}

void bodiesAtOneSpot(Scene& scene, int count, float width, int posts)
{
	ground(scene, 0.0f, 50.0f);
	for (int i = 0; i < posts; ++i)
		scene.box(b2_staticBody, b2Vec2(0.0f, -width), 0.1f, width);
	const auto heap = [&scene, count, width]() {
		for (int i = 0; i < count; ++i)
			piece(scene, b2Vec2(scene.uniform(-0.01f, 0.01f), -0.5f * width - SKINS), width);
	};
	if (posts == 0)
	{
		heap();
		return;
	}
	scene.beforeStep([heap](int step) {
		if (step == 1)
			heap();
	});
}

void towerAndFarHeap(Scene& scene, int heapCount)
{
	ground(scene, 0.0f, 20.0f);
	for (int i = 0; i < 10; ++i)
		scene.box(b2_dynamicBody, b2Vec2(0.0f, -0.5f - (1.0f + SKINS) * static_cast<float>(i)), 0.5f, 0.5f);
	for (int i = 0; i < heapCount; ++i)
		scene.box(b2_dynamicBody, b2Vec2(280.0f, -50.0f), 1.0f, 1.0f);
	scene.beforeStep([&scene](int step) {
		if (step == TOWER_BALL_STEP)
			scene.disc(b2_dynamicBody, b2Vec2(0.3f, -25.0f), 0.8f);
	});
}

void boxesAtOneSpot(Scene& scene, const b2Vec2& at, int count)
{
	for (int i = 0; i < count; ++i)
		scene.box(b2_dynamicBody, at + b2Vec2(scene.uniform(-0.01f, 0.01f), scene.uniform(-0.01f, 0.01f)), 0.25f, 0.25f);
}

void heapInGroundAndDropped(Scene& scene, int count)
{
	scene.box(b2_staticBody, b2Vec2(0.0f, 1.0f), GROUND_HALF_WIDTH, 1.0f);
	boxesAtOneSpot(scene, b2Vec2(0.0f, 1.0f), count);
	boxesAtOneSpot(scene, b2Vec2(25.0f, -30.0f), count);
}

void heapOnBeamAndDropped(Scene& scene, int count)
{
	scene.box(b2_staticBody, b2Vec2(0.0f, 0.25f), BEAM_HALF_WIDTH, 0.25f);
	boxesAtOneSpot(scene, b2Vec2(0.0f, -0.25f - SKINS), count);
	scene.beforeStep([&scene, count](int step) {
		if (step == 30)
			boxesAtOneSpot(scene, b2Vec2(0.0f, -30.0f), count);
	});
}

void heapInU(Scene& scene, int count)
{
	scene.box(b2_staticBody, b2Vec2(0.0f, 0.25f), BEAM_HALF_WIDTH, 0.25f);
	scene.box(b2_staticBody, b2Vec2(-BEAM_HALF_WIDTH - 0.25f, -1.5f), 0.25f, 2.0f);
	scene.box(b2_staticBody, b2Vec2(BEAM_HALF_WIDTH + 0.25f, -1.5f), 0.25f, 2.0f);
	boxesAtOneSpot(scene, b2Vec2(0.0f, -0.25f - SKINS), count);
}

void heapOnStack(Scene& scene, int count)
{
	for (int i = 0; i < 16; ++i)
		scene.box(b2_staticBody, b2Vec2(0.0f, 0.25f), BEAM_HALF_WIDTH, 0.25f);
	boxesAtOneSpot(scene, b2Vec2(0.0f, -0.25f - SKINS), count);
}

void heapOnFan(Scene& scene, int count)
{
	// Each beam reaches 0.1 past the point, so that the point lies inside every one.
	const int beams = 48;
	for (int i = 0; i < beams; ++i)
	{
		const float angle = b2_pi * static_cast<float>(i) / static_cast<float>(beams - 1);
		const b2Vec2 along(std::cos(angle), std::sin(angle));
		scene.box(b2_staticBody, b2Vec2(0.0f, 0.25f) + (BEAM_HALF_WIDTH - 0.1f) * along, BEAM_HALF_WIDTH, 0.25f, angle);
	}
	boxesAtOneSpot(scene, b2Vec2(0.0f, -0.25f - SKINS), count);
}

void heapBetweenPostsOntoBeam(Scene& scene, int count)
{
	scene.box(b2_staticBody, b2Vec2(0.0f, 0.25f), BEAM_HALF_WIDTH, 0.25f);
	for (const float side : {-1.0f, 1.0f})
		scene.box(b2_staticBody, b2Vec2(side * (POSTS_HALF_GAP + 0.05f), -10.5f), 0.05f, 10.0f);
	boxesAtOneSpot(scene, b2Vec2(0.0f, -20.0f), count);
}

void heapInTiledU(Scene& scene, int count)
{
	const float spacing = 0.4f;
	const float inner = TILED_U_HALF_WIDTH - BEAM_HALF_WIDTH;
	for (float x = -inner; x <= inner + 0.01f; x += spacing)
		scene.box(b2_staticBody, b2Vec2(x, 0.25f), BEAM_HALF_WIDTH, 0.25f);
	for (const float side : {-1.0f, 1.0f})
	{
		// The walls reach down beside the floor's ends, to its bottom.
		for (float y = 0.5f - BEAM_HALF_WIDTH; y >= -7.5f + BEAM_HALF_WIDTH - 0.01f; y -= spacing)
			scene.box(b2_staticBody, b2Vec2(side * (TILED_U_HALF_WIDTH + 0.25f), y), BEAM_HALF_WIDTH, 0.25f, 0.5f * b2_pi);
	}
	boxesAtOneSpot(scene, b2Vec2(0.5f - TILED_U_HALF_WIDTH, -0.25f - SKINS), count);
}

void manyHeaps(Scene& scene, int heaps, int count)
{
	ground(scene, 0.0f, 2.5f * static_cast<float>(heaps) + 5.0f);
	for (int heap = 0; heap < heaps; ++heap)
		boxesAtOneSpot(scene, b2Vec2(5.0f * static_cast<float>(heap - heaps / 2), -0.25f - SKINS), count);
}

void tiles(Scene& scene, float spacing)
{
	ground(scene, 0.0f, 100.0f);
	struct Tile
	{
		b2Vec2 at;
		float angle;
	};
	std::vector<Tile> made;
	const b2Vec2 up(std::cos(TILES_RAMP_ANGLE), -std::sin(TILES_RAMP_ANGLE));
	for (int i = 0; i < 30; ++i)
	{
		const float along = spacing * static_cast<float>(i);
		made.push_back(Tile{b2Vec2(20.0f + along, -6.25f), 0.0f});
		made.push_back(Tile{b2Vec2(TILES_RAMP_FOOT, -0.25f) + (2.0f + along) * up, -TILES_RAMP_ANGLE});
		made.push_back(Tile{b2Vec2(50.0f, -2.0f - along), 0.5f * b2_pi});
	}
	for (size_t i = made.size() - 1; i > 0; --i)
		std::swap(made[i], made[static_cast<size_t>(scene.integer(0, static_cast<int>(i)))]);
	for (const Tile& tile : made)
		scene.box(b2_staticBody, tile.at, BEAM_HALF_WIDTH, 0.25f, tile.angle);

	for (int i = 0; i < 6; ++i)
	{
		const b2Vec2 at(20.0f + 2.2f * static_cast<float>(i) + scene.uniform(0.0f, 0.5f), -12.0f);
		scene.box(b2_dynamicBody, at, 1.0f, 1.0f);
	}
	// Light boxes at the ramp's top, their faces on its surface.
	const b2Vec2 above(-up.y, up.x);
	for (int i = 0; i < TILES_LIGHT_BOXES; ++i)
	{
		const float along = 3.0f + spacing * 29.0f - 2.5f * static_cast<float>(i);
		b2Body* box = scene.box(b2_dynamicBody, b2Vec2(TILES_RAMP_FOOT, -0.25f) + along * up - 1.45f * above, 1.0f, 1.0f,
			-TILES_RAMP_ANGLE);
		b2Fixture* fixture = box->GetFixtureList();
		fixture->SetDensity(0.5f);
		fixture->SetFriction(0.3f);
		fixture->SetRestitution(0.2f);
		box->ResetMassData();
	}
	throwBall(scene, 10, b2Vec2(40.0f, -4.0f), b2Vec2(30.0f, -2.0f), 0.75f);
}

const std::vector<SceneKind>& gameSceneKinds()
{
	// Each scene at a size the sanitizers' build runs in the tests' time (some of them
	// larger than a pair budget for the whole world took); where larger, at the size of
	// its kind that such a budget crowded ("-full"), and the falling block at the most
	// bodies a level holds. Last, the heaps on statics whose boxes the heap tests count
	// against Box2D with the tunings alone.
	static const std::vector<SceneKind> kinds = {
		{"tower", 100, tower<60, 10>, true},
		{"tower-full", 240, tower<200, 10>, true},
		{"falling-block", 95, sized<fallingBlock, 1000>, true},
		{"falling-block-full", 150, sized<fallingBlock, 3000>, true},
		{"falling-block-10000", 150, sized<fallingBlock, 10000>, true},
		{"falling-block-100000", 150, sized<fallingBlock, 100000>, true},
		{"pour-0.3", 110, pour<500, 30>, true},
		{"pour-0.3-full", 200, pour<1500, 30>, true},
		{"pour-0.2", 110, pour<600, 20>, true},
		{"pour-0.2-full", 200, pour<2000, 20>, true},
		{"pyramid", 100, pyramid<30>, true},
		{"pyramid-full", 150, pyramid<62>, true},
		{"stacks", 100, stacks<20>, true},
		{"stacks-full", 150, stacks<100>, true},
		{"ragdolls", 120, ragdolls<50>, true},
		{"ragdolls-full", 200, ragdolls<200>, true},
		{"funnel", 60, funnel<800>, true},
		{"funnel-full", 200, funnel<2000>, true},
		{"ball-pit", 40, ballPit<1300>, true},
		{"ball-pit-full", 200, ballPit<2000>, true},
		{"wall", 150, wall<15>, true},
		{"chains", 150, chains, true},
		{"spot-150", 150, atOneSpot<150>, true},
		{"spot-300", 150, atOneSpot<300>, true},
		{"fast-box", 60, fastBox, true},
		{"joint-anchors", 90, jointAnchors, true},
		{"far-limits", 90, farLimits, true},
		{"far-rope", 90, farRope, true},
		{"far-motor", 90, farMotor, true},
		{"far-reaches", 90, farReaches, true},
		{"far-pairs", 150, farPairs, true},
		{"rain", 25, rain<4500>, true},
		{"heap-in-ground", 100, sized<heapInGroundAndDropped, 400>, true},
		{"heap-on-beam", 100, sized<heapOnBeamAndDropped, 400>, true},
		{"heap-in-u", 100, sized<heapInU, 400>, true},
		{"heap-on-stack", 100, sized<heapOnStack, 400>, true},
		{"heap-on-fan", 100, sized<heapOnFan, 400>, true},
		{"heap-in-tiled-u", 100, sized<heapInTiledU, 400>, true},
		{"heap-between-posts", 100, sized<heapBetweenPostsOntoBeam, 400>, true},
		{"tiles-1.0", 120, laid<10>, true},
		{"tiles-0.8", 120, laid<8>, true},
		{"tiles-0.4", 120, laid<4>, true},
		{"tiles-0.1", 120, laid<1>, true},
	};
	return kinds;
}

} // box2dscenes
