// Pins near and far in one world, and welds and a pin made far then brought within reach
// (JointDecisionScenes.h). A 2 x 2 box's radius of gyration is 0.82 units.
#include "JointDecisionScenes.h"

#include "Scene.h"

#include <cmath>
#include <vector>

namespace box2dscenes
{

namespace
{

/** A direction the degrees from the x axis (down is +y). */
b2Vec2 towards(float degrees)
{
	const float radians = degrees * 0.0174532925f;
	return b2Vec2(std::cos(radians), std::sin(radians));
}

/** A 2 x 2 box at x, pinned to a post the arm up the slope from it, released 45 degrees from the bottom. */
b2Joint* pendulum(Scene& scene, float x, float arm)
{
	const b2Vec2 centre(x, -10.0f);
	const b2Vec2 pin = centre + arm * towards(-135.0f);
	b2Body* post = scene.box(b2_staticBody, pin, 0.5f, 0.5f);
	b2Body* swing = scene.box(b2_dynamicBody, centre, 1.0f, 1.0f);
	b2RevoluteJointDef def;
	def.Initialize(post, swing, pin);
	return scene.world.CreateJoint(&def);
}

enum class Pins
{
	nearFirst,
	farFirst,
	farAlone
};

template <Pins pins>
void nearAndFarPins(Scene& scene)
{
	const float nearArm = scene.uniform(1500.0f, 2400.0f);
	const float farArm = scene.uniform(2500.0f, 3200.0f);
	if (pins == Pins::nearFirst)
		pendulum(scene, 1000.0f, nearArm);
	pendulum(scene, 0.0f, farArm);
	if (pins == Pins::farFirst)
		pendulum(scene, 1000.0f, nearArm);
}

/** What is changed before CHANGE_STEP. */
enum class Change
{
	stiffness, // the weld made soft
	inertia, // the far box's rotational inertia made nine times its own (its radius of gyration three times)
	fixedRotation, // the far box's rotation fixed
	type // the other box made kinematic, moving and turning slowly
};

/**
 * Puts each body back where the scene made it, each dynamic one at a velocity of its own,
 * with the world's warm start off for the step, after the change.
 */
void changeThenStartAgain(Scene& scene, b2Joint* joint, Change change)
{
	struct Made
	{
		b2Body* body;
		b2Vec2 position;
		float angle;
	};
	std::vector<Made> made;
	for (b2Body* body : scene.bodies())
		made.push_back(Made{body, body->GetPosition(), body->GetAngle()});
	scene.beforeStep([&scene, joint, change, made](int step) {
		if (step == CHANGE_STEP + 1)
			scene.world.SetWarmStarting(true);
		if (step != CHANGE_STEP)
			return;
		b2Body* far = joint->GetBodyB();
		switch (change)
		{
		case Change::stiffness:
		{
			b2WeldJoint* weld = static_cast<b2WeldJoint*>(joint);
			float stiffness = 0.0f, damping = 0.0f;
			b2AngularStiffness(stiffness, damping, 2.0f, 0.5f, weld->GetBodyA(), far);
			weld->SetStiffness(stiffness);
			weld->SetDamping(damping);
			break;
		}
		case Change::inertia:
		{
			b2MassData mass;
			far->GetMassData(&mass);
			mass.I *= 9.0f;
			far->SetMassData(&mass);
			break;
		}
		case Change::fixedRotation:
			far->SetFixedRotation(true);
			break;
		case Change::type:
			joint->GetBodyA()->SetType(b2_kinematicBody);
			break;
		}
		float turn = 1.5f;
		for (const Made& m : made)
		{
			// Box2D alone's far weld throws its post too, through the island it writes
			// back: a static body's velocity is set again only by making it static.
			if (m.body->GetType() == b2_staticBody)
			{
				m.body->SetType(b2_kinematicBody);
				m.body->SetType(b2_staticBody);
			}
			m.body->SetTransform(m.position, m.angle);
			if (m.body->GetType() == b2_kinematicBody)
			{
				// Slowly enough that its box, 150 units away, moves no faster than 2 units a second.
				m.body->SetLinearVelocity(b2Vec2(1.0f, 0.5f));
				m.body->SetAngularVelocity(0.005f);
			}
			if (m.body->GetType() != b2_dynamicBody)
				continue;
			m.body->SetLinearVelocity(b2Vec2(turn, -2.0f * turn));
			if (!m.body->IsFixedRotation())
				m.body->SetAngularVelocity(turn);
			turn = -turn;
		}
		scene.world.SetWarmStarting(false);
	});
}

// A 2 x 2 box welded to a post 66 to 100 units down the slope from it (81 to 122 radii of
// gyration: the patch solves it far, Box2D alone throws it from 72). Its inertia nine
// times its own puts the post within 41 radii, where Box2D alone holds it.
template <Change change>
void weldToPost(Scene& scene)
{
	const b2Vec2 centre(0.0f, -10.0f);
	const b2Vec2 anchor = centre + scene.uniform(66.0f, 100.0f) * towards(45.0f);
	b2Body* post = scene.box(b2_staticBody, anchor, 0.5f, 0.5f);
	b2Body* box = scene.box(b2_dynamicBody, centre, 1.0f, 1.0f);
	b2WeldJointDef def;
	def.Initialize(post, box, anchor);
	changeThenStartAgain(scene, scene.world.CreateJoint(&def), change);
}

// Two 2 x 2 boxes 110 to 150 units apart, welded at a point 3.6 units from the second's
// centre (4.4 radii of gyration): the point between them where the weld's angle parts from
// its point lies 67 to 92 radii from both, so the patch solves that point as far too. The
// first box made kinematic carries the second, welded to it near its own centre.
template <Change change>
void weldOfTwoBoxes(Scene& scene)
{
	const b2Vec2 first(0.0f, -10.0f);
	const b2Vec2 second = first + b2Vec2(scene.uniform(110.0f, 150.0f), 0.0f);
	b2Body* a = scene.box(b2_dynamicBody, first, 1.0f, 1.0f);
	b2Body* b = scene.box(b2_dynamicBody, second, 1.0f, 1.0f);
	b->SetAngularVelocity(1.0f);
	b2WeldJointDef def;
	def.Initialize(a, b, second + b2Vec2(3.0f, 2.0f));
	changeThenStartAgain(scene, scene.world.CreateJoint(&def), change);
}

// The far pin of the scenes above, its box's inertia then made nine times its own: the
// pin lies 1,020 to 1,310 radii of gyration from it, within the pin's reach.
void pinToPostTurningHarder(Scene& scene)
{
	changeThenStartAgain(scene, pendulum(scene, 0.0f, scene.uniform(2500.0f, 3200.0f)), Change::inertia);
}

} // namespace

const std::vector<SceneKind>& jointDecisionSceneKinds()
{
	static const std::vector<SceneKind> kinds = {
		{"pins-near-first", 90, nearAndFarPins<Pins::nearFirst>, true},
		{"pins-far-first", 90, nearAndFarPins<Pins::farFirst>, true},
		{"pin-far-alone", 90, nearAndFarPins<Pins::farAlone>, true},
		{"weld-far-then-soft", 90, weldToPost<Change::stiffness>, true},
		{"weld-far-then-inertia", 90, weldToPost<Change::inertia>, true},
		{"weld-far-then-fixed-rotation", 90, weldToPost<Change::fixedRotation>, true},
		{"welded-boxes-far-then-soft", 90, weldOfTwoBoxes<Change::stiffness>, true},
		{"welded-boxes-far-then-kinematic", 90, weldOfTwoBoxes<Change::type>, true},
		{"pin-far-then-inertia", 90, pinToPostTurningHarder, true},
	};
	return kinds;
}

} // box2dscenes
