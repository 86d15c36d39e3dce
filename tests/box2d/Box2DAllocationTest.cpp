// Memory that runs out in a step of the game's Box2D: each allocation the step makes is
// failed in turn, as SQLite tests its own, over a scene with contacts, joints, islands
// larger than the stack allocator's buffer, time-of-impact events and a heap. Every run
// must end with std::bad_alloc out of the step and leave a world that steps on and goes
// without a fault; the sanitizers watch each one.
#include "GameScenes.h"

#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using box2dscenes::Scene;

/**
 * What a step allocates for: a block of touching boxes, one island whose contacts pass
 * the stack allocator's buffer; twenty discs at one spot, each with more contacts than a
 * body's list is walked for; a chain; bullets flying into the block; and static posts
 * apart, enough that the pieces of the step's island for all the world's bodies pass it
 * too.
 */
void bodiesSideBySide(Scene& scene)
{
	box2dscenes::ground(scene, 0.0f, 100.0f);
	for (int i = 0; i < 3000; ++i)
		scene.box(b2_staticBody, b2Vec2(-500.0f + 2.0f * static_cast<float>(i % 100), -50.0f - 2.0f * static_cast<float>(i / 100)), 0.5f, 0.5f);
	for (int i = 0; i < 200; ++i)
		scene.box(b2_dynamicBody, b2Vec2(0.7f * static_cast<float>(i % 20), -0.35f - 0.7f * static_cast<float>(i / 20)), 0.25f, 0.25f);
	for (int i = 0; i < 20; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position.Set(-20.0f + 0.01f * static_cast<float>(i), -1.0f);
		b2CircleShape disc;
		disc.m_radius = 1.0f;
		scene.add(def, disc);
	}
	b2Body* previous = scene.box(b2_staticBody, b2Vec2(-40.0f, -20.0f), 0.2f, 0.2f);
	for (int i = 0; i < 20; ++i)
	{
		b2Body* link = scene.box(b2_dynamicBody, b2Vec2(-40.0f + 0.5f * static_cast<float>(i + 1), -20.0f), 0.25f, 0.1f);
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
		// At their speed they cover two units a step: into the block in the first step and
		// the second, as time-of-impact events.
		def.position.Set(-0.9f - 0.8f * static_cast<float>(i), -0.35f - 1.4f * static_cast<float>(i));
		def.linearVelocity.Set(150.0f, 0.0f);
		b2CircleShape shot;
		shot.m_radius = 0.1f;
		scene.add(def, shot);
	}
}

/**
 * A heap of 370 boxes at one spot about three static posts, on the ground (each box keeps
 * a contact with each post); beside it, boxes resting on twenty beams at one spot, each
 * box touching every beam.
 */
void heapAboutPosts(Scene& scene)
{
	box2dscenes::ground(scene, 0.0f, 100.0f);
	for (int i = 0; i < 3; ++i)
		scene.box(b2_staticBody, b2Vec2(0.0f, -1.0f), 0.25f, 1.0f);
	for (int i = 0; i < 370; ++i)
		scene.box(b2_dynamicBody, b2Vec2(0.0f, -1.0f), 1.0f, 1.0f);
	for (int i = 0; i < 20; ++i)
		scene.box(b2_staticBody, b2Vec2(50.0f, -5.0f), 2.0f, 0.25f);
	for (int i = 0; i < 6; ++i)
		scene.box(b2_dynamicBody, b2Vec2(48.5f + 0.6f * static_cast<float>(i), -5.5f), 0.25f, 0.25f);
}

/** Every contact is on the world's list and on those of both its bodies, once, and no two
 * join the same fixture children. */
void expectContactsInOrder(b2World& world)
{
	int listed = 0;
	std::set<std::tuple<const b2Fixture*, int32, const b2Fixture*, int32>> joined;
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
		auto a = std::make_pair(c->GetFixtureA(), c->GetChildIndexA());
		auto b = std::make_pair(c->GetFixtureB(), c->GetChildIndexB());
		if (b < a)
			std::swap(a, b);
		ASSERT_TRUE(joined.insert(std::make_tuple(a.first, a.second, b.first, b.second)).second);
	}
	EXPECT_EQ(world.GetContactCount(), listed);
}

} // namespace

TEST(Box2DAllocations, ABlockAllocatorWhoseMemoryRunsOutKeepsItsBlocks)
{
	// Enough blocks that the list of chunks grows too; after a failure the allocator goes
	// on, and every block it handed out is whole.
	const int blocks = 9000;
	for (long failAt = 0;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		b2BlockAllocator allocator;
		std::vector<void*> taken;
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				while (static_cast<int>(taken.size()) < blocks)
					taken.push_back(allocator.Allocate(256));
			}
			catch (const std::bad_alloc&)
			{
				failed = true;
			}
		}
		while (static_cast<int>(taken.size()) < blocks)
			taken.push_back(allocator.Allocate(256));
		for (void* block : taken)
			std::memset(block, 0x5a, 256);
		for (void* block : taken)
			allocator.Free(block, 256);
		if (!failed)
		{
			EXPECT_GT(failAt, 128);
			break;
		}
	}
}

TEST(Box2DAllocations, AProxyIsMadeWholeOrNotAtAll)
{
	// Proxies made one after another while memory runs out: those made before the failure
	// are whole, the one that failed is not there, and once memory is had again the
	// broad phase pairs them all as if nothing had failed.
	const int count = 40;
	const auto boxAt = [](int i) {
		b2AABB box;
		box.lowerBound.Set(0.5f * static_cast<float>(i), 0.0f);
		box.upperBound.Set(0.5f * static_cast<float>(i) + 1.0f, 1.0f);
		return box;
	};
	struct Pairs
	{
		std::vector<std::pair<intptr_t, intptr_t>> found;
		uint32 Overlap(void*, void*) const { return 0; }
		bool IsPastHeapAllowance() const { return false; }
		void AddPair(void* a, void* b, bool)
		{
			found.emplace_back(std::min(reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b)),
				std::max(reinterpret_cast<intptr_t>(a), reinterpret_cast<intptr_t>(b)));
		}
	};
	const auto pairsOf = [](b2BroadPhase& broadPhase) {
		Pairs pairs;
		broadPhase.UpdatePairs(&pairs);
		std::sort(pairs.found.begin(), pairs.found.end());
		return pairs.found;
	};
	b2BroadPhase reference;
	for (int i = 0; i < count; ++i)
		reference.CreateProxy(boxAt(i), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
	const std::vector<std::pair<intptr_t, intptr_t>> expected = pairsOf(reference);
	for (long failAt = 0;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		b2BroadPhase broadPhase;
		int made = 0;
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				for (; made < count; ++made)
					broadPhase.CreateProxy(boxAt(made), reinterpret_cast<void*>(static_cast<intptr_t>(made)));
			}
			catch (const std::bad_alloc&)
			{
				failed = true;
			}
		}
		EXPECT_EQ(made, broadPhase.GetProxyCount());
		for (; made < count; ++made)
			broadPhase.CreateProxy(boxAt(made), reinterpret_cast<void*>(static_cast<intptr_t>(made)));
		EXPECT_EQ(expected, pairsOf(broadPhase));
		if (!failed)
		{
			EXPECT_GT(failAt, 0);
			break;
		}
	}
}

TEST(Box2DAllocations, AFixtureWhoseProxiesCannotBeHadLeavesItsBodyAsItWas)
{
	// A chain of fifty edges makes a proxy an edge.
	std::vector<b2Vec2> points;
	for (int i = 0; i < 51; ++i)
		points.push_back(b2Vec2(static_cast<float>(i), 0.1f * static_cast<float>(i % 2)));
	b2ChainShape chain;
	chain.CreateChain(points.data(), static_cast<int32>(points.size()), points.front(), points.back());
	for (long failAt = 0;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		b2World world(b2Vec2(0.0f, 20.0f));
		b2BodyDef def;
		b2Body* ground = world.CreateBody(&def);
		bool failed = false;
		{
			testsupport::FailingAllocation failure(failAt);
			try
			{
				ground->CreateFixture(&chain, 0.0f);
			}
			catch (const std::bad_alloc&)
			{
				failed = true;
			}
		}
		if (!failed)
		{
			EXPECT_GT(failAt, 0);
			EXPECT_EQ(50, world.GetProxyCount());
			break;
		}
		EXPECT_EQ(nullptr, ground->GetFixtureList());
		EXPECT_EQ(0, world.GetProxyCount());
		// Made again with memory to spare, the chain holds up a box as it should.
		ground->CreateFixture(&chain, 0.0f);
		def.type = b2_dynamicBody;
		def.position.Set(10.0f, -1.0f);
		b2PolygonShape box;
		box.SetAsBox(0.5f, 0.5f);
		b2Body* body = world.CreateBody(&def);
		body->CreateFixture(&box, 1.0f);
		for (int step = 0; step < 60; ++step)
			world.Step(1.0f / 30.0f, 10, 10);
		EXPECT_LT(body->GetPosition().y, 0.0f);
	}
}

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
			{
				EXPECT_GT(failAt, 0) << c.what;
			}
		}
	}
}
