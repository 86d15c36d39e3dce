// Memory that runs out in a step of the game's Box2D: each allocation the step makes is
// failed in turn, as SQLite tests its own, over a scene with contacts, joints, islands
// larger than the stack allocator's buffer, time-of-impact events and a heap. Every run
// must end with std::bad_alloc out of the step and leave a world that steps on and goes
// without a fault; the sanitizers watch each one.
#include "GameScenes.h"

#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace
{

using box2dscenes::Scene;

b2Body* box(Scene& scene, b2BodyType type, const b2Vec2& at, float halfWidth, float halfHeight)
{
	b2BodyDef def;
	def.type = type;
	def.position = at;
	b2PolygonShape shape;
	shape.SetAsBox(halfWidth, halfHeight);
	return scene.add(def, shape);
}

/**
 * What a step allocates for: a block of touching boxes, one island whose contacts pass
 * the stack allocator's buffer; thirty discs at one spot, each with more contacts than a
 * body's list is walked for; a chain; and bullets flying into the block.
 */
void bodiesSideBySide(Scene& scene)
{
	box2dscenes::ground(scene, 0.0f, 100.0f);
	for (int i = 0; i < 200; ++i)
		box(scene, b2_dynamicBody, b2Vec2(0.7f * static_cast<float>(i % 20), -0.35f - 0.7f * static_cast<float>(i / 20)), 0.25f, 0.25f);
	for (int i = 0; i < 30; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position.Set(-20.0f + 0.01f * static_cast<float>(i), -1.0f);
		b2CircleShape disc;
		disc.m_radius = 1.0f;
		scene.add(def, disc);
	}
	b2Body* previous = box(scene, b2_staticBody, b2Vec2(-40.0f, -20.0f), 0.2f, 0.2f);
	for (int i = 0; i < 20; ++i)
	{
		b2Body* link = box(scene, b2_dynamicBody, b2Vec2(-40.0f + 0.5f * static_cast<float>(i + 1), -20.0f), 0.25f, 0.1f);
		b2RevoluteJointDef joint;
		joint.Initialize(previous, link, b2Vec2(-39.75f + 0.5f * static_cast<float>(i), -20.0f));
		scene.world.CreateJoint(&joint);
		previous = link;
	}
	for (int i = 0; i < 5; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.bullet = true;
		def.position.Set(-6.0f, -1.0f - 2.0f * static_cast<float>(i));
		def.linearVelocity.Set(150.0f, 0.0f);
		b2CircleShape shot;
		shot.m_radius = 0.1f;
		scene.add(def, shot);
	}
}

/** A heap of 370 boxes at one spot about ten static posts, on the ground. */
void heapAboutPosts(Scene& scene)
{
	box2dscenes::ground(scene, 0.0f, 100.0f);
	for (int i = 0; i < 10; ++i)
		box(scene, b2_staticBody, b2Vec2(0.0f, -1.0f), 0.25f, 1.0f);
	for (int i = 0; i < 370; ++i)
		box(scene, b2_dynamicBody, b2Vec2(0.0f, -1.0f), 1.0f, 1.0f);
}

/** Every contact is on the world's list and on those of both its bodies, once. */
void expectContactsInOrder(b2World& world)
{
	int listed = 0;
	for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
	{
		++listed;
		for (b2Body* body : {c->GetFixtureA()->GetBody(), c->GetFixtureB()->GetBody()})
		{
			int found = 0;
			for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
				found += edge->contact == c ? 1 : 0;
			ASSERT_EQ(1, found);
		}
	}
	EXPECT_EQ(world.GetContactCount(), listed);
}

} // namespace

TEST(Box2DAllocations, EachAllocationOfAStepThatFailsLeavesAWorldThatStepsOn)
{
	struct Case
	{
		const char* what;
		void (*build)(Scene&);
	};
	const Case cases[] = {{"bodies side by side", bodiesSideBySide}, {"a heap", heapAboutPosts}};
	for (const Case& c : cases)
	{
		const box2dscenes::SceneKind kind{c.what, 0, c.build, true};
		// The first step makes every contact, and the second goes on from them.
		for (const int failedStep : {0, 1})
		{
			long failAt = 0;
			for (;; ++failAt)
			{
				SCOPED_TRACE(std::string(c.what) + ", step " + std::to_string(failedStep) + ", allocation " +
					std::to_string(failAt));
				Scene scene(1);
				box2dscenes::buildScene(kind, scene);
				for (int step = 0; step < failedStep; ++step)
					box2dscenes::stepScene(kind, scene);
				bool failed = false;
				{
					testsupport::FailingAllocation failure(failAt);
					try
					{
						box2dscenes::stepScene(kind, scene);
					}
					catch (const std::bad_alloc&)
					{
						failed = true;
					}
					if (!failed)
					{
						// The count passed every allocation of the step: each has failed once.
						EXPECT_EQ(failAt, failure.made());
						break;
					}
				}
				EXPECT_FALSE(scene.world.IsLocked());
				expectContactsInOrder(scene.world);
				box2dscenes::stepScene(kind, scene);
				expectContactsInOrder(scene.world);
			}
			// The first step makes the world's contacts, islands and buffers; the second
			// may find them all.
			if (failedStep == 0)
				EXPECT_GT(failAt, 0) << c.what;
		}
	}
}
