// The scenes the side-by-side test runs through the game's Box2D and through Box2D with
// the tunings alone. To add one: write a function that builds it (bodies, joints, and
// what happens before each step or in the contact listener, through Scene), add a row
// to the table at the end, and a row with its seeds to the table of
// tests/box2d/Box2DSideBySideTest.cpp. A scene draws every choice from its Scene, so the
// same seed makes the same scene in both programs.
//
// Each part takes an origin, so that the mixed scene can set them side by side; a part
// that destroys or moves bodies chooses among its own.
#include "GameScenes.h"
#include "JointDecisionScenes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace box2dscenes
{

namespace
{

using Group = std::shared_ptr<std::vector<b2Body*>>;

Group newGroup()
{
	return std::make_shared<std::vector<b2Body*>>();
}

b2Body* staticBox(Scene& scene, const b2Vec2& centre, float halfWidth, float halfHeight, float angle = 0.0f)
{
	return scene.box(b2_staticBody, centre, halfWidth, halfHeight, angle);
}

b2Body* circle(Scene& scene, b2BodyType type, const b2Vec2& centre, float radius, const b2Vec2& velocity)
{
	return scene.disc(type, centre, radius, velocity);
}

b2Body* plank(Scene& scene, b2BodyType type, const b2Vec2& centre, float halfHeight)
{
	return scene.box(type, centre, 0.05f, halfHeight);
}

// A ground 40 wide with a wall at each end, the floor's top at origin.y.
void bin(Scene& scene, const b2Vec2& origin)
{
	staticBox(scene, origin + b2Vec2(0.0f, -0.5f), 20.0f, 0.5f);
	staticBox(scene, origin + b2Vec2(-20.5f, 10.0f), 0.5f, 10.0f);
	staticBox(scene, origin + b2Vec2(20.5f, 10.0f), 0.5f, 10.0f);
}

b2Body* anyOf(Scene& scene, const Group& group)
{
	if (group->empty())
		return nullptr;
	return (*group)[static_cast<size_t>(scene.integer(0, static_cast<int>(group->size()) - 1))];
}

void forget(const Group& group, b2Body* body)
{
	group->erase(std::find(group->begin(), group->end(), body));
}

// Bullets and fast bodies against thin static walls and thin dynamic planks.
void bullets(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	for (int i = 0; i < 4; ++i)
		plank(scene, b2_staticBody, origin + b2Vec2(4.0f + 3.0f * static_cast<float>(i), 4.0f), 4.0f);
	for (int i = 0; i < 4; ++i)
		plank(scene, b2_dynamicBody, origin + b2Vec2(-4.0f - 3.0f * static_cast<float>(i), 1.0f), 1.0f);
	for (int i = 0; i < 10; ++i)
	{
		const float direction = scene.chance(0.5f) ? 1.0f : -1.0f;
		b2Body* body = circle(scene, b2_dynamicBody, origin + b2Vec2(scene.uniform(-2.0f, 2.0f), scene.uniform(0.5f, 7.0f)),
			scene.uniform(0.1f, 0.3f), b2Vec2(direction * scene.uniform(40.0f, 200.0f), scene.uniform(-5.0f, 5.0f)));
		body->SetBullet(i % 3 != 2);
		body->GetFixtureList()->SetRestitution(scene.uniform(0.0f, 1.0f));
	}
}

// Shapes dropped into a bin.
void pile(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	for (int i = 0; i < 50; ++i)
		scene.addShape(origin + b2Vec2(scene.uniform(-6.0f, 6.0f), scene.uniform(1.0f, 25.0f)), scene.uniform(0.4f, 1.6f));
}

// Bodies made and destroyed between steps, some where others lie, some made and destroyed
// before the same step, some destroyed while they touch others.
void churn(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	Group group = newGroup();
	for (int i = 0; i < 20; ++i)
		group->push_back(scene.addShape(origin + b2Vec2(scene.uniform(-5.0f, 5.0f), scene.uniform(1.0f, 10.0f)), 1.0f));
	scene.beforeStep([&scene, origin, group](int) {
		const int made = scene.integer(0, 3);
		for (int i = 0; i < made; ++i)
			group->push_back(scene.addShape(origin + b2Vec2(scene.uniform(-5.0f, 5.0f), scene.uniform(0.5f, 6.0f)), scene.uniform(0.5f, 1.5f)));
		if (scene.chance(0.3f))
		{
			// Made where others lie and gone before the step.
			b2Body* brief = scene.addShape(origin + b2Vec2(scene.uniform(-5.0f, 5.0f), scene.uniform(0.5f, 3.0f)), 1.0f);
			if (scene.chance(0.5f))
				brief->SetTransform(origin + b2Vec2(scene.uniform(-5.0f, 5.0f), scene.uniform(0.5f, 3.0f)), 0.0f);
			scene.destroy(brief);
		}
		const int gone = group->size() > 25 ? scene.integer(1, 3) : scene.integer(0, 1);
		for (int i = 0; i < gone; ++i)
		{
			b2Body* body = anyOf(scene, group);
			if (!body)
				break;
			// A moved body is in the broad phase's move buffer when it goes.
			if (scene.chance(0.3f))
				body->SetTransform(body->GetPosition() + b2Vec2(scene.uniform(-1.0f, 1.0f), 0.0f), 0.0f);
			forget(group, body);
			scene.destroy(body);
		}
	});
}

// Static sensor zones, dynamic bodies with a sensor around them, a fast body through a sensor.
void sensors(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	for (int i = 0; i < 3; ++i)
	{
		b2Body* zone = staticBox(scene, origin + b2Vec2(-8.0f + 8.0f * static_cast<float>(i), 4.0f), 2.5f, 2.0f);
		zone->GetFixtureList()->SetSensor(true);
	}
	for (int i = 0; i < 20; ++i)
	{
		b2Body* body = scene.addShape(origin + b2Vec2(scene.uniform(-12.0f, 12.0f), scene.uniform(2.0f, 20.0f)), 0.8f);
		if (i % 4 == 0)
		{
			b2CircleShape around;
			around.m_radius = scene.uniform(1.0f, 2.5f);
			b2FixtureDef def;
			def.shape = &around;
			def.isSensor = true;
			body->CreateFixture(&def);
		}
	}
	b2Body* fast = circle(scene, b2_dynamicBody, origin + b2Vec2(-15.0f, 4.0f), 0.2f, b2Vec2(scene.uniform(60.0f, 150.0f), 0.0f));
	fast->SetBullet(scene.chance(0.5f));
	fast->SetGravityScale(0.0f);
}

// A bridge, a hanging chain, a motorised slider, a weld, a wheel and distance joints; a
// joint breaks and new ones are made while the world runs.
void joints(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	b2Body* left = staticBox(scene, origin + b2Vec2(-10.0f, 8.0f), 0.5f, 0.5f);
	b2Body* right = staticBox(scene, origin + b2Vec2(3.0f, 8.0f), 0.5f, 0.5f);
	auto bridgeJoints = std::make_shared<std::vector<b2Joint*>>();
	b2Body* previous = left;
	for (int i = 0; i < 12; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position = origin + b2Vec2(-9.0f + static_cast<float>(i), 8.0f);
		b2PolygonShape link;
		link.SetAsBox(0.5f, 0.125f);
		b2Body* body = scene.add(def, link, 20.0f);
		b2RevoluteJointDef joint;
		joint.Initialize(previous, body, origin + b2Vec2(-9.5f + static_cast<float>(i), 8.0f));
		bridgeJoints->push_back(scene.world.CreateJoint(&joint));
		previous = body;
	}
	b2RevoluteJointDef last;
	last.Initialize(previous, right, origin + b2Vec2(2.5f, 8.0f));
	bridgeJoints->push_back(scene.world.CreateJoint(&last));

	b2Body* hook = staticBox(scene, origin + b2Vec2(10.0f, 18.0f), 0.2f, 0.2f);
	previous = hook;
	for (int i = 0; i < 6; ++i)
	{
		b2Body* link = circle(scene, b2_dynamicBody, origin + b2Vec2(10.0f + 0.8f * static_cast<float>(i + 1), 18.0f), 0.3f, b2Vec2_zero);
		b2RevoluteJointDef joint;
		joint.Initialize(previous, link, previous->GetPosition());
		joint.collideConnected = i % 2 == 0;
		scene.world.CreateJoint(&joint);
		previous = link;
	}

	b2Body* slider = scene.addShape(origin + b2Vec2(15.0f, 2.0f), 1.0f);
	b2PrismaticJointDef prismatic;
	prismatic.Initialize(hook, slider, slider->GetPosition(), b2Vec2(1.0f, 0.0f));
	prismatic.enableLimit = true;
	prismatic.lowerTranslation = -3.0f;
	prismatic.upperTranslation = 3.0f;
	prismatic.enableMotor = true;
	prismatic.maxMotorForce = 500.0f;
	prismatic.motorSpeed = scene.uniform(-5.0f, 5.0f);
	scene.world.CreateJoint(&prismatic);

	b2Body* weldA = scene.addShape(origin + b2Vec2(-15.0f, 3.0f), 1.0f);
	b2Body* weldB = scene.addShape(origin + b2Vec2(-14.0f, 3.0f), 1.0f);
	b2WeldJointDef weld;
	weld.Initialize(weldA, weldB, origin + b2Vec2(-14.5f, 3.0f));
	scene.world.CreateJoint(&weld);

	b2Body* chassis = staticBox(scene, origin + b2Vec2(-5.0f, 3.0f), 0.3f, 0.3f);
	b2Body* wheel = circle(scene, b2_dynamicBody, origin + b2Vec2(-5.0f, 2.0f), 0.5f, b2Vec2_zero);
	b2WheelJointDef wheelJoint;
	wheelJoint.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
	wheelJoint.enableMotor = true;
	wheelJoint.maxMotorTorque = 20.0f;
	wheelJoint.motorSpeed = scene.uniform(-10.0f, 10.0f);
	b2LinearStiffness(wheelJoint.stiffness, wheelJoint.damping, 4.0f, 0.7f, chassis, wheel);
	scene.world.CreateJoint(&wheelJoint);

	Group dropped = newGroup();
	for (int i = 0; i < 8; ++i)
		dropped->push_back(scene.addShape(origin + b2Vec2(scene.uniform(-8.0f, 2.0f), scene.uniform(10.0f, 16.0f)), 0.8f));
	const int breakAt = scene.integer(30, 90);
	scene.beforeStep([&scene, bridgeJoints, dropped, breakAt](int step) {
		if (step == breakAt)
		{
			const size_t i = static_cast<size_t>(scene.integer(0, static_cast<int>(bridgeJoints->size()) - 1));
			scene.world.DestroyJoint((*bridgeJoints)[i]);
			bridgeJoints->erase(bridgeJoints->begin() + static_cast<long>(i));
		}
		if (step % 20 == 10)
		{
			b2Body* a = anyOf(scene, dropped);
			b2Body* b = anyOf(scene, dropped);
			if (a != b)
			{
				b2DistanceJointDef distance;
				distance.Initialize(a, b, a->GetPosition(), b->GetPosition());
				distance.collideConnected = scene.chance(0.5f);
				scene.world.CreateJoint(&distance);
			}
		}
	});
}

// Stacks that come to rest and sleep; pushed awake, and put to sleep by hand, now and then.
void sleep(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	Group group = newGroup();
	for (int column = 0; column < 4; ++column)
	{
		for (int row = 0; row < 4; ++row)
		{
			b2PolygonShape box;
			box.SetAsBox(0.5f, 0.5f);
			const float x = -6.0f + 4.0f * static_cast<float>(column) + scene.uniform(-0.1f, 0.1f);
			group->push_back(scene.add(b2_dynamicBody, origin + b2Vec2(x, 0.5f + 1.05f * static_cast<float>(row)), box));
		}
	}
	scene.beforeStep([&scene, group](int step) {
		if (step > 60 && step % 40 == 0)
		{
			b2Body* body = anyOf(scene, group);
			body->ApplyLinearImpulseToCenter(b2Vec2(scene.uniform(-5.0f, 5.0f), scene.uniform(0.0f, 8.0f)), true);
		}
		if (step > 60 && step % 40 == 20)
			anyOf(scene, group)->SetAwake(false);
	});
}

// Bodies moved by hand between steps: onto others, far away and back, with new velocities.
void teleports(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	Group group = newGroup();
	for (int i = 0; i < 20; ++i)
		group->push_back(scene.addShape(origin + b2Vec2(scene.uniform(-8.0f, 8.0f), scene.uniform(1.0f, 12.0f)), 1.0f));
	scene.beforeStep([&scene, origin, group](int step) {
		if (step % 4 != 0)
			return;
		b2Body* body = anyOf(scene, group);
		const float away = scene.chance(0.2f) ? 60.0f : 0.0f;
		body->SetTransform(origin + b2Vec2(scene.uniform(-8.0f, 8.0f) + away, scene.uniform(0.5f, 6.0f)), scene.uniform(-3.0f, 3.0f));
		if (scene.chance(0.5f))
			body->SetLinearVelocity(b2Vec2(scene.uniform(-10.0f, 10.0f), scene.uniform(-10.0f, 10.0f)));
	});
}

// Lanes without gravity, each a thin static wall with a bullet about to hit it and,
// further along, a circle about to cross a thin plank within the same step. When the
// bullet's contact begins (a time-of-impact event), the listener changes what the circle
// and the plank are: the circle becomes a bullet, or the plank stops being a sensor, so
// that the crossing is now an event of the step too; or the other way round. Or it
// disables the crossing's contact, and a second bullet's contact enables it again.
enum class Turn
{
	bullet,
	sensor,
	contact
};

b2Contact* contactBetween(b2Body* a, b2Body* b)
{
	for (b2ContactEdge* edge = a->GetContactList(); edge; edge = edge->next)
	{
		if (edge->other == b)
			return edge->contact;
	}
	return nullptr;
}

// Calls action once, at the first contact of the body that begins.
void atFirstContactOf(Scene& scene, b2Body* body, std::function<void()> action)
{
	auto done = std::make_shared<bool>(false);
	scene.onBegin([body, action, done](b2Contact* contact) {
		if (*done || (contact->GetFixtureA()->GetBody() != body && contact->GetFixtureB()->GetBody() != body))
			return;
		*done = true;
		action();
	});
}

// A thin static wall at (5, y) and a bullet that hits it within the first step.
b2Body* bulletAtWall(Scene& scene, const b2PolygonShape& wall, float halfWidth, float radius, float y)
{
	scene.add(b2_staticBody, b2Vec2(5.0f, y), wall);
	b2Body* bullet = circle(scene, b2_dynamicBody, b2Vec2(scene.uniform(4.0f, 4.6f) - halfWidth, y), radius,
		b2Vec2(scene.uniform(60.0f, 150.0f), 0.0f));
	bullet->SetBullet(true);
	return bullet;
}

template <Turn turn>
void listenerLanes(Scene& scene)
{
	scene.world.SetGravity(b2Vec2(0.0f, 0.0f));
	for (int lane = 0; lane < 3; ++lane)
	{
		const float y = 8.0f * static_cast<float>(lane);
		const float halfWidth = scene.uniform(0.05f, 0.25f);
		const float radius = scene.uniform(0.1f, 0.3f);
		b2PolygonShape box;
		box.SetAsBox(halfWidth, 1.0f);
		b2Body* bullet = bulletAtWall(scene, box, halfWidth, radius, y);
		b2Body* crossing = circle(scene, b2_dynamicBody, b2Vec2(scene.uniform(-4.2f, -3.6f), y + scene.uniform(-0.5f, 0.5f)),
			radius, b2Vec2(-scene.uniform(60.0f, 150.0f), 0.0f));
		const bool staticPlank = turn != Turn::bullet && scene.chance(0.5f);
		b2Body* plank = scene.add(staticPlank ? b2_staticBody : b2_dynamicBody, b2Vec2(-5.0f, y), box);
		b2Fixture* plankFixture = plank->GetFixtureList();
		switch (turn)
		{
		case Turn::bullet:
		{
			// One lane in four turns the other way, away from a crossing that counts.
			const bool towards = scene.chance(0.75f);
			crossing->SetBullet(!towards);
			atFirstContactOf(scene, bullet, [crossing, towards] { crossing->SetBullet(towards); });
			break;
		}
		case Turn::sensor:
			// Only towards: a plank that turns into a sensor within a step keeps the time of
			// impact it had as a solid, and Box2D's solver stops at the touching contact
			// without points that the crossing then has.
			plankFixture->SetSensor(true);
			crossing->SetBullet(!staticPlank);
			atFirstContactOf(scene, bullet, [plankFixture] { plankFixture->SetSensor(false); });
			break;
		case Turn::contact:
		{
			crossing->SetBullet(!staticPlank);
			b2Body* second = bulletAtWall(scene, box, halfWidth, radius, y + 2.5f);
			atFirstContactOf(scene, bullet, [crossing, plank] {
				if (b2Contact* contact = contactBetween(crossing, plank))
					contact->SetEnabled(false);
			});
			atFirstContactOf(scene, second, [crossing, plank] {
				if (b2Contact* contact = contactBetween(crossing, plank))
					contact->SetEnabled(true);
			});
			break;
		}
		}
	}
}

// Lanes without gravity, each a thin static wall with a bullet about to hit it and,
// further along, a body made asleep against a block: a static one, or, when the sleeper is
// a bullet, a dynamic one asleep too. When the bullet's contact begins (a time-of-impact
// event), the listener wakes the sleeper, or pushes it, which wakes it as well. The pass
// went over the sleeper's contact with the block while both slept; now the contact has a
// time of impact, at the start of the step.
void wakeLanes(Scene& scene)
{
	scene.world.SetGravity(b2Vec2(0.0f, 0.0f));
	for (int lane = 0; lane < 3; ++lane)
	{
		const float y = 8.0f * static_cast<float>(lane);
		const float halfWidth = scene.uniform(0.05f, 0.25f);
		b2PolygonShape wall;
		wall.SetAsBox(halfWidth, 1.0f);
		b2Body* bullet = bulletAtWall(scene, wall, halfWidth, scene.uniform(0.1f, 0.3f), y);

		const bool bulletSleeper = scene.chance(0.5f);
		b2BodyDef def;
		def.awake = false;
		def.type = bulletSleeper && scene.chance(0.5f) ? b2_dynamicBody : b2_staticBody;
		def.position = b2Vec2(-5.0f, y);
		const float blockHalfWidth = scene.uniform(0.2f, 0.6f);
		b2PolygonShape block;
		block.SetAsBox(blockHalfWidth, 1.0f);
		scene.add(def, block);

		// The sleeper's right side at the block's left: a box a hair away (within the
		// polygons' skins), or a circle sunk in by less than its radius. Either is nearer
		// than the time-of-impact target distance (bodies at rest stay further apart), so the
		// contact's time of impact is the step's start; but their cores stay apart, as
		// b2TimeOfImpact gives no time to shapes whose cores overlap.
		const float halfSize = scene.uniform(0.2f, 0.5f);
		const bool round = scene.chance(0.5f);
		const float gap = round ? -scene.uniform(0.05f, 0.15f) : scene.uniform(0.005f, 0.05f);
		def.type = b2_dynamicBody;
		def.bullet = bulletSleeper;
		def.position = b2Vec2(-5.0f - blockHalfWidth - halfSize - gap, y + scene.uniform(-0.5f, 0.5f));
		b2Body* sleeper;
		if (round)
		{
			b2CircleShape shape;
			shape.m_radius = halfSize;
			sleeper = scene.add(def, shape);
		}
		else
		{
			b2PolygonShape shape;
			shape.SetAsBox(halfSize, scene.uniform(0.2f, 0.5f));
			sleeper = scene.add(def, shape);
		}
		const bool push = scene.chance(0.5f);
		const b2Vec2 impulse(scene.uniform(-2.0f, 2.0f), scene.uniform(-2.0f, 2.0f));
		atFirstContactOf(scene, bullet, [sleeper, push, impulse] {
			if (push)
				sleeper->ApplyLinearImpulseToCenter(impulse, true);
			else
				sleeper->SetAwake(true);
		});
	}
}

// Static cells in a grid, cell (column, row) centred at origin + (column, -row).
b2Body* cell(Scene& scene, const b2Vec2& origin, int index, int columns)
{
	return staticBox(scene, origin + b2Vec2(static_cast<float>(index % columns), -static_cast<float>(index / columns)), 0.4f, 0.4f);
}

// Many proxies made, destroyed, disabled and enabled between steps, in batches as large as
// the tree-rebuild batch that the broad phase must not take for a level's worth of new
// proxies: their net growth before any step stays below it. A pile falls meanwhile, so
// that the order of its new pairs shows the tree it was found in.
void batches(Scene& scene)
{
	pile(scene, b2Vec2(0.0f, 0.0f));
	const b2Vec2 grid(-40.0f, -20.0f);
	auto cells = newGroup();
	scene.beforeStep([&scene, grid, cells](int step) {
		// 4,500 cells grown 900 a step.
		if (step < 5)
		{
			for (int i = 0; i < 900; ++i)
				cells->push_back(cell(scene, grid, static_cast<int>(cells->size()), 90));
		}
		// Made and destroyed again.
		if (step == 20)
		{
			std::vector<b2Body*> brief;
			for (int i = 0; i < 4200; ++i)
				brief.push_back(cell(scene, grid + b2Vec2(0.0f, -60.0f), i, 90));
			for (b2Body* body : brief)
				scene.destroy(body);
		}
		// Disabled and enabled again.
		if (step == 40)
		{
			for (b2Body* body : *cells)
				body->SetEnabled(false);
			for (b2Body* body : *cells)
				body->SetEnabled(true);
		}
		// Half the grid destroyed and made again where it was.
		if (step == 60)
		{
			for (size_t i = 0; i < cells->size(); i += 2)
			{
				scene.destroy((*cells)[i]);
				(*cells)[i] = cell(scene, grid, static_cast<int>(i), 90);
			}
		}
	});
}

// A level's worth of proxies made in one batch (4,200 static cells in rows 2 apart, more
// than b2_treeRebuildBatch and most of the tree), small bodies dropped a little onto
// cells, each with a sensor that overlaps the cells around it; a second wave of them at
// step 30. Its results are not the library's: see the side-by-side test.
void level(Scene& scene)
{
	const int columns = 70;
	const auto centre = [columns](int i) {
		return b2Vec2(static_cast<float>(i % columns), -2.0f * static_cast<float>(i / columns));
	};
	std::vector<int> order;
	for (int i = 0; i < 4200; ++i)
		order.push_back(i);
	for (int i = 4199; i > 0; --i)
		std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(scene.integer(0, i))]);
	for (int i : order)
		staticBox(scene, centre(i), 0.4f, 0.4f);
	// Each on a cell of its own (the first of the shuffled order), so that every island
	// is one body and the one contact it rests on.
	auto dropped = std::make_shared<size_t>(0);
	const auto drop = [&scene, centre, order, dropped]() {
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position = centre(order[(*dropped)++]) + b2Vec2(0.0f, 0.7f + scene.uniform(0.1f, 0.5f));
		b2PolygonShape box;
		box.SetAsBox(0.3f, 0.3f);
		b2Body* body = scene.add(def, box);
		b2CircleShape around;
		around.m_radius = 1.2f;
		b2FixtureDef sensor;
		sensor.shape = &around;
		sensor.isSensor = true;
		body->CreateFixture(&sensor);
	};
	for (int i = 0; i < 30; ++i)
		drop();
	scene.beforeStep([drop](int step) {
		if (step == 30)
		{
			for (int i = 0; i < 20; ++i)
				drop();
		}
	});
}

// Static and kinematic boxes heaped at one spot, which never pair with each other, with
// shapes dropped into them; a heap of discs that all touch one another (more contacts
// each than a body keeps on its list alone), pushed about; now and then a body turns
// static, kinematic or dynamic. Eight of the boxes are static: more statics overlapping
// at one spot would be a stack, which the game's Box2D pairs with a few bodies only.
void heaps(Scene& scene, const b2Vec2& origin)
{
	bin(scene, origin);
	Group group = newGroup();
	for (int i = 0; i < 60; ++i)
	{
		b2BodyDef def;
		def.type = i % 8 == 0 ? b2_staticBody : b2_kinematicBody;
		def.position = origin + b2Vec2(-8.0f + scene.uniform(-0.3f, 0.3f), 3.0f + scene.uniform(-0.3f, 0.3f));
		def.angle = scene.uniform(-1.0f, 1.0f);
		def.linearVelocity = def.type == b2_kinematicBody ? b2Vec2(scene.uniform(-0.2f, 0.2f), 0.0f) : b2Vec2_zero;
		b2PolygonShape box;
		box.SetAsBox(scene.uniform(0.3f, 1.5f), scene.uniform(0.3f, 1.5f));
		group->push_back(scene.add(def, box));
	}
	for (int i = 0; i < 15; ++i)
		group->push_back(scene.addShape(origin + b2Vec2(-8.0f + scene.uniform(-2.0f, 2.0f), scene.uniform(8.0f, 16.0f)), 0.6f));
	for (int i = 0; i < 30; ++i)
		group->push_back(circle(scene, b2_dynamicBody, origin + b2Vec2(6.0f + scene.uniform(-0.2f, 0.2f), 6.0f + scene.uniform(-0.2f, 0.2f)),
			scene.uniform(1.0f, 1.5f), b2Vec2_zero));
	scene.beforeStep([&scene, group](int step) {
		if (step % 15 == 7)
		{
			b2Body* body = anyOf(scene, group);
			const int type = scene.integer(0, 2);
			body->SetType(type == 0 ? b2_staticBody : type == 1 ? b2_kinematicBody : b2_dynamicBody);
		}
		if (step % 10 == 3)
			anyOf(scene, group)->ApplyLinearImpulseToCenter(b2Vec2(scene.uniform(-20.0f, 20.0f), scene.uniform(0.0f, 20.0f)), true);
	});
}

// A ground made after the boxes on it and a hub made after the bodies tied to it, some of
// them kept apart by their joints and some not; joints come and go between bodies that
// touch many others.
void hubs(Scene& scene, const b2Vec2& origin)
{
	Group boxes = newGroup();
	for (int i = 0; i < 40; ++i)
	{
		b2PolygonShape box;
		box.SetAsBox(0.45f, 0.45f);
		boxes->push_back(scene.add(b2_dynamicBody, origin + b2Vec2(-18.0f + 0.9f * static_cast<float>(i), 0.46f), box));
	}
	staticBox(scene, origin + b2Vec2(0.0f, -0.5f), 20.0f, 0.5f);

	Group spokes = newGroup();
	for (int i = 0; i < 24; ++i)
	{
		const float angle = 0.26f * static_cast<float>(i);
		spokes->push_back(scene.addShape(origin + b2Vec2(5.0f + 1.2f * std::cos(angle), 8.0f + 1.2f * std::sin(angle)), 0.7f));
	}
	b2Body* hub = circle(scene, b2_dynamicBody, origin + b2Vec2(5.0f, 8.0f), 1.0f, b2Vec2_zero);
	for (b2Body* spoke : *spokes)
	{
		b2DistanceJointDef tie;
		tie.Initialize(hub, spoke, hub->GetPosition(), spoke->GetPosition());
		tie.collideConnected = scene.chance(0.5f);
		scene.world.CreateJoint(&tie);
	}
	auto made = std::make_shared<std::vector<b2Joint*>>();
	scene.beforeStep([&scene, spokes, made, hub](int step) {
		if (step % 12 == 5)
		{
			b2Body* a = anyOf(scene, spokes);
			b2WeldJointDef weld;
			weld.Initialize(hub, a, a->GetPosition());
			weld.collideConnected = scene.chance(0.3f);
			made->push_back(scene.world.CreateJoint(&weld));
		}
		if (step % 12 == 11 && !made->empty())
		{
			scene.world.DestroyJoint(made->front());
			made->erase(made->begin());
		}
	});
}

// Two planks of many pieces sliding over a floor of many tiles, the second falling onto the
// first: each body touches more fixtures than the contact manager finds by a walk, so the
// pairs between them are looked up in its index (cmake/box2d/contact-lookup.patch). Pieces
// come off and go back, a weld ties the planks a while and the upper plank is lifted off
// and dropped again, so that contacts between indexed bodies come and go, and bodies leave
// the index and enter it again.
void crowds(Scene& scene, const b2Vec2& origin)
{
	b2PolygonShape tile;
	tile.SetAsBox(0.25f, 0.25f, b2Vec2(-50.0f, -0.25f), 0.0f);
	b2BodyDef floorDef;
	floorDef.position = origin;
	b2Body* floor = scene.add(floorDef, tile);
	for (int i = 1; i < 200; ++i)
	{
		tile.SetAsBox(0.25f, 0.25f, b2Vec2(-50.0f + 0.5f * static_cast<float>(i), -0.25f), 0.0f);
		floor->CreateFixture(&tile, 0.0f);
	}

	Group planks = newGroup();
	for (int p = 0; p < 2; ++p)
	{
		const int pieces = scene.integer(44, 60);
		const float direction = p == 0 ? 1.0f : -1.0f;
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position = origin + b2Vec2(-12.0f + 2.0f * static_cast<float>(p), 0.11f + 0.4f * static_cast<float>(p));
		def.linearVelocity.Set(direction * scene.uniform(1.0f, 3.0f), 0.0f);
		b2PolygonShape piece;
		piece.SetAsBox(0.25f, 0.1f, b2Vec2(0.0f, 0.1f), 0.0f);
		b2Body* plankBody = scene.add(def, piece);
		for (int i = 1; i < pieces; ++i)
		{
			piece.SetAsBox(0.25f, 0.1f, b2Vec2(0.5f * static_cast<float>(i), 0.1f), 0.0f);
			plankBody->CreateFixture(&piece, 1.0f);
		}
		planks->push_back(plankBody);
	}

	auto weld = std::make_shared<b2Joint*>(nullptr);
	scene.beforeStep([&scene, planks, weld](int step) {
		b2Body* plankBody = anyOf(scene, planks);
		if (step % 10 == 4 && plankBody->GetFixtureList()->GetNext())
		{
			// Any piece but the last.
			int skip = scene.integer(0, 8);
			b2Fixture* piece = plankBody->GetFixtureList();
			while (skip-- > 0 && piece->GetNext())
				piece = piece->GetNext();
			plankBody->DestroyFixture(piece);
		}
		if (step % 15 == 9)
		{
			b2PolygonShape piece;
			piece.SetAsBox(0.25f, 0.1f, b2Vec2(0.5f * static_cast<float>(scene.integer(-2, 62)), 0.1f), 0.0f);
			plankBody->CreateFixture(&piece, 1.0f);
		}
		if (step == 40)
		{
			b2WeldJointDef def;
			def.Initialize((*planks)[0], (*planks)[1], (*planks)[1]->GetPosition());
			*weld = scene.world.CreateJoint(&def);
		}
		if (step == 90)
		{
			scene.world.DestroyJoint(*weld);
			*weld = nullptr;
		}
		if (step == 110)
		{
			b2Body* upper = (*planks)[1];
			upper->SetTransform(upper->GetPosition() + b2Vec2(0.0f, 6.0f), 0.0f);
		}
	});
}

void mixed(Scene& scene)
{
	bullets(scene, b2Vec2(0.0f, 0.0f));
	pile(scene, b2Vec2(200.0f, 0.0f));
	churn(scene, b2Vec2(400.0f, 0.0f));
	sensors(scene, b2Vec2(600.0f, 0.0f));
	joints(scene, b2Vec2(800.0f, 0.0f));
	sleep(scene, b2Vec2(1000.0f, 0.0f));
	teleports(scene, b2Vec2(1200.0f, 0.0f));
}

template <void (*part)(Scene&, const b2Vec2&)>
void alone(Scene& scene)
{
	part(scene, b2Vec2(0.0f, 0.0f));
}

} // namespace

const std::vector<SceneKind>& sceneKinds()
{
	static const std::vector<SceneKind> kinds = {
		{"bullets", 90, alone<bullets>},
		{"pile", 180, alone<pile>},
		{"churn", 150, alone<churn>},
		{"sensors", 150, alone<sensors>},
		{"joints", 150, alone<joints>},
		{"sleep", 240, alone<sleep>},
		{"teleports", 150, alone<teleports>},
		{"mixed", 150, mixed},
		{"bullet-listener", 30, listenerLanes<Turn::bullet>},
		{"sensor-listener", 30, listenerLanes<Turn::sensor>},
		{"contact-listener", 30, listenerLanes<Turn::contact>},
		{"wake-listener", 30, wakeLanes},
		{"batches", 100, batches},
		{"level", 60, level},
		{"heaps", 150, alone<heaps>},
		{"hubs", 150, alone<hubs>},
		{"crowds", 150, alone<crowds>},
	};
	static const std::vector<SceneKind> all = [] {
		std::vector<SceneKind> table = kinds;
		table.insert(table.end(), gameSceneKinds().begin(), gameSceneKinds().end());
		table.insert(table.end(), jointDecisionSceneKinds().begin(), jointDecisionSceneKinds().end());
		return table;
	}();
	return all;
}

} // box2dscenes
