// Bodies that overlap: Box2D's broad phase passes over pairs of static and kinematic
// proxies, which never collide; a pair of bodies that both have many contacts finds its
// contact through an index, and two bodies their joints by the shorter of their lists;
// bodies side by side never count as heaped (tests/box2d holds what heaps get). A
// buffer's size is worked out in full width, and memory Box2D cannot have ends the step
// as the game's own failure.
#include "support/DebugCapture.h"
#include "support/WorldFixture.h"

#include <box2d/box2d.h>
#include <lang/OutOfMemoryException.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace
{

const float kStep = 1.0f / 60.0f;

/**
 * Collects the pairs a broad phase reports, as the user data given to each proxy; its
 * proxies have no shapes, so none holds another's centroid.
 */
struct PairList
{
	std::vector<std::pair<intptr_t, intptr_t> > pairs;

	uint32 Overlap(void*, void*) const { return 0; }
	bool IsPastHeapAllowance() const { return false; }
	void AddPair(void* a, void* b, bool)
	{
		const intptr_t x = reinterpret_cast<intptr_t>(a);
		const intptr_t y = reinterpret_cast<intptr_t>(b);
		pairs.emplace_back(std::min(x, y), std::max(x, y));
	}
};

/** A proxy of a 1-by-1 box at (x, y), whose user data is its number. */
int32 addProxy(b2BroadPhase& broadPhase, intptr_t number, float x, float y, bool dynamic)
{
	b2AABB box;
	box.lowerBound.Set(x - 0.5f, y - 0.5f);
	box.upperBound.Set(x + 0.5f, y + 0.5f);
	return broadPhase.CreateProxy(box, reinterpret_cast<void*>(number), dynamic);
}

/** A square box, or a disc, of the given half size; a ground is as wide as it says. */
b2Body* addBody(b2World& world, b2BodyType type, const b2Vec2& centre, float halfSize, bool circle = false,
	float halfWidth = 0.0f)
{
	b2BodyDef def;
	def.type = type;
	def.position = centre;
	b2Body* body = world.CreateBody(&def);
	b2PolygonShape box;
	box.SetAsBox(halfWidth > 0.0f ? halfWidth : halfSize, halfSize);
	b2CircleShape disc;
	disc.m_radius = halfSize;
	body->CreateFixture(circle ? static_cast<const b2Shape*>(&disc) : &box, 1.0f);
	return body;
}

/** How many contacts each pair of bodies has. */
std::map<std::pair<const b2Body*, const b2Body*>, int> contactsByPair(b2World& world)
{
	std::map<std::pair<const b2Body*, const b2Body*>, int> count;
	for (b2Contact* c = world.GetContactList(); c; c = c->GetNext())
	{
		const b2Body* a = c->GetFixtureA()->GetBody();
		const b2Body* b = c->GetFixtureB()->GetBody();
		++count[std::make_pair(std::min(a, b), std::max(a, b))];
	}
	return count;
}

int mostContactsOfOnePair(b2World& world)
{
	int most = 0;
	for (const auto& entry : contactsByPair(world))
		most = std::max(most, entry.second);
	return most;
}

bool haveContact(b2World& world, const b2Body* a, const b2Body* b)
{
	return contactsByPair(world).count(std::make_pair(std::min(a, b), std::max(a, b))) != 0;
}

int bad_allocCalls = 0;

int failAllocation(lua_State*)
{
	++bad_allocCalls;
	throw std::bad_alloc();
}

} // namespace

TEST(Box2DOverlaps, StaticAndKinematicProxiesHeapedAtOneSpotNeverPair)
{
	// Thirty thousand proxies that are not dynamic, all at one spot: their queries pass
	// over each other entirely. The one dynamic proxy among them pairs with each, once.
	const int heap = 30000;
	b2BroadPhase broadPhase;
	for (int i = 0; i < heap; ++i)
		addProxy(broadPhase, i, 0.0f, 0.0f, false);
	PairList first;
	broadPhase.UpdatePairs(&first);
	EXPECT_TRUE(first.pairs.empty());

	addProxy(broadPhase, heap, 0.2f, 0.1f, true);
	// A static proxy made after it finds it from its own query.
	addProxy(broadPhase, heap + 1, 0.0f, 0.0f, false);
	PairList second;
	broadPhase.UpdatePairs(&second);
	EXPECT_FALSE(broadPhase.HasCut());
	std::set<std::pair<intptr_t, intptr_t> > distinct(second.pairs.begin(), second.pairs.end());
	EXPECT_EQ(static_cast<size_t>(heap + 1), second.pairs.size());
	EXPECT_EQ(second.pairs.size(), distinct.size());
	for (const auto& pair : distinct)
		ASSERT_TRUE(pair.first == heap || pair.second == heap) << pair.first << ", " << pair.second;
}

TEST(Box2DOverlaps, ABodyThatChangesTypePairsAsItsNewType)
{
	// Two static boxes overlap a third: they pair with it only while it is dynamic.
	b2World world(b2Vec2(0.0f, 0.0f));
	b2Body* left = addBody(world, b2_staticBody, b2Vec2(-0.5f, 0.0f), 0.5f);
	b2Body* right = addBody(world, b2_staticBody, b2Vec2(0.5f, 0.0f), 0.5f);
	b2Body* middle = addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 0.5f);
	world.Step(kStep, 8, 3);
	EXPECT_EQ(0, world.GetContactCount());

	middle->SetType(b2_dynamicBody);
	world.Step(kStep, 8, 3);
	EXPECT_TRUE(haveContact(world, left, middle));
	EXPECT_TRUE(haveContact(world, right, middle));
	EXPECT_EQ(2, world.GetContactCount());

	middle->SetType(b2_kinematicBody);
	world.Step(kStep, 8, 3);
	EXPECT_EQ(0, world.GetContactCount());
	// Turned dynamic again after a step that left it alone, it finds them again.
	middle->SetType(b2_dynamicBody);
	world.Step(kStep, 8, 3);
	EXPECT_EQ(2, world.GetContactCount());
}

TEST(Box2DOverlaps, BodiesSideBySideAreNeverCrowded)
{
	// The densest of ordinary levels: a wall of touching boxes on a ground, each box
	// near its eight neighbours, and a chain of boxes that overlap where they are tied;
	// 10,000 boxes, whose four near pairs a box the first step meets at once, and what
	// the allowance leaves over is a tenth of them.
	b2World world(b2Vec2(0.0f, 20.0f));
	addBody(world, b2_staticBody, b2Vec2(0.0f, 1.0f), 1.0f, false, 150.0f);
	for (int row = 0; row < 100; ++row)
	{
		for (int column = 0; column < 100; ++column)
			addBody(world, b2_dynamicBody, b2Vec2(2.0f * column - 100.0f, -1.0f - 2.0f * row), 1.0f);
	}
	b2Body* previous = addBody(world, b2_staticBody, b2Vec2(120.0f, -30.0f), 0.5f);
	for (int i = 0; i < 40; ++i)
	{
		b2Body* link = addBody(world, b2_dynamicBody, b2Vec2(120.0f + 0.8f * (i + 1), -30.0f), 0.5f);
		b2RevoluteJointDef joint;
		joint.Initialize(previous, link, b2Vec2(120.0f + 0.8f * i + 0.4f, -30.0f));
		world.CreateJoint(&joint);
		previous = link;
	}
	for (int step = 0; step < 3; ++step)
	{
		world.Step(kStep, 8, 3);
		ASSERT_FALSE(world.IsCrowded()) << "step " << step;
	}
	EXPECT_GT(world.GetContactCount(), 3 * 10000);
	EXPECT_LT(world.GetContactCount(), 4 * world.GetBodyCount());
}

TEST(Box2DOverlaps, ATowerThatFallsIsNeverCrowded)
{
	// A tower of 1,200 boxes, 10 wide, whose bottom row goes: as it falls, the fat AABBs
	// of its fast boxes reach far ahead of them, near eighteen pairs a box at the worst
	// (about its 72nd step), and hardly any two boxes are heaped.
	b2World world(b2Vec2(0.0f, 20.0f));
	addBody(world, b2_staticBody, b2Vec2(0.0f, 1.0f), 1.0f, false, 500.0f);
	std::vector<b2Body*> bottom;
	for (int row = 0; row < 120; ++row)
	{
		for (int column = 0; column < 10; ++column)
		{
			b2Body* box = addBody(world, b2_dynamicBody, b2Vec2(static_cast<float>(column), -0.5f - row), 0.5f);
			if (row == 0)
				bottom.push_back(box);
		}
	}
	for (int step = 0; step < 10; ++step)
		world.Step(1.0f / 30.0f, 10, 10);
	for (b2Body* box : bottom)
		world.DestroyBody(box);
	int most = 0;
	for (int step = 0; step < 80; ++step)
	{
		world.Step(1.0f / 30.0f, 10, 10);
		ASSERT_FALSE(world.IsCrowded()) << "step " << step;
		most = std::max(most, world.GetContactCount());
	}
	EXPECT_GT(most, 15 * world.GetBodyCount());
}

TEST(Box2DOverlaps, PairsOfBodiesWithManyContactsHaveOneContactEach)
{
	// Sixty discs at one spot touch each other: each has 59 contacts, and they are
	// looked up by pair. Moving every other disc a little makes its pairs come again
	// (one contact each still); moving them away ends their contacts, and bringing them
	// back makes them anew.
	b2World world(b2Vec2(0.0f, 0.0f));
	std::vector<b2Body*> discs;
	for (int i = 0; i < 60; ++i)
		discs.push_back(addBody(world, b2_dynamicBody, b2Vec2(0.01f * i, 0.0f), 1.0f, true));
	const int all = 60 * 59 / 2;
	// Without position iterations, and at rest, the discs stay where they are put.
	world.Step(kStep, 8, 0);
	ASSERT_EQ(all, world.GetContactCount());

	for (int round = 0; round < 3; ++round)
	{
		for (size_t i = 0; i < discs.size(); i += 2)
			discs[i]->SetTransform(b2Vec2(0.01f * static_cast<float>(i), 0.2f * static_cast<float>(round + 1)), 0.0f);
		world.Step(kStep, 8, 0);
		EXPECT_EQ(1, mostContactsOfOnePair(world)) << "round " << round;
	}

	for (size_t i = 0; i < discs.size(); i += 2)
		discs[i]->SetTransform(b2Vec2(500.0f + 5.0f * static_cast<float>(i), 0.0f), 0.0f);
	world.Step(kStep, 8, 0);
	ASSERT_EQ(30 * 29 / 2, world.GetContactCount());
	for (size_t i = 0; i < discs.size(); i += 2)
		discs[i]->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
	world.Step(kStep, 8, 0);
	EXPECT_EQ(all, world.GetContactCount());
	EXPECT_EQ(1, mostContactsOfOnePair(world));
}

TEST(Box2DOverlaps, AJointKeepsApartTwoBodiesThatHaveManyContacts)
{
	// "a" and "b" lie in a heap of forty discs, so each has more contacts than the walk
	// takes, and their contact is found through the index: a weld between them ends that
	// contact, and only that one.
	b2World world(b2Vec2(0.0f, 0.0f));
	std::vector<b2Body*> heap;
	for (int i = 0; i < 40; ++i)
		heap.push_back(addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 1.0f, true));
	b2Body* a = heap[0];
	b2Body* b = heap[1];
	world.Step(kStep, 8, 0);
	ASSERT_TRUE(haveContact(world, a, b));

	b2WeldJointDef weld;
	weld.Initialize(a, b, b2Vec2(0.0f, 0.0f));
	world.CreateJoint(&weld);
	world.Step(kStep, 8, 0);
	EXPECT_FALSE(haveContact(world, a, b));
	EXPECT_TRUE(haveContact(world, a, heap[2]));
}

TEST(Box2DOverlaps, AJointKeepsApartAHubAndTheBodyItWasTiedToFirst)
{
	// "hub" is tied to "loner" first, then to forty boxes around it that may touch it,
	// so their joint is the last of the hub's list. Whichever of the two the broad phase
	// names second, they never touch; the hub touches the forty.
	for (const bool lonerFirst : {true, false})
	{
		SCOPED_TRACE(lonerFirst ? "loner made first" : "hub made first");
		b2World world(b2Vec2(0.0f, 0.0f));
		b2Body* loner = nullptr;
		if (lonerFirst)
			loner = addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.5f), 1.0f);
		b2Body* hub = addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 1.0f);
		if (!lonerFirst)
			loner = addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.5f), 1.0f);
		b2DistanceJointDef tie;
		tie.Initialize(hub, loner, hub->GetPosition(), loner->GetPosition());
		world.CreateJoint(&tie);
		std::vector<b2Body*> spokes;
		for (int i = 0; i < 40; ++i)
		{
			spokes.push_back(addBody(world, b2_dynamicBody, b2Vec2(0.04f * i - 0.8f, -0.5f), 0.5f));
			b2DistanceJointDef spoke;
			spoke.Initialize(hub, spokes.back(), hub->GetPosition(), spokes.back()->GetPosition());
			spoke.collideConnected = true;
			world.CreateJoint(&spoke);
		}
		world.Step(kStep, 8, 0);
		EXPECT_FALSE(haveContact(world, hub, loner));
		for (b2Body* body : spokes)
			ASSERT_TRUE(haveContact(world, hub, body));
	}
}

TEST(Box2DOverlaps, BuffersGrowInAFullWidthAndFailWhatBox2DsAllocatorCannotTake)
{
	// A buffer grows by half, in a width an int32 capacity cannot wrap in.
	EXPECT_EQ(size_t(INT32_MAX) + size_t(INT32_MAX / 2), b2GrownCapacity(INT32_MAX));
	EXPECT_EQ(24u, b2GrownCapacity(16));
	// Counts whose bytes pass what b2Alloc takes fail as memory that cannot be had does:
	// 2^30 + 1 items of 4 bytes wrap to 4 bytes in an int32, which only a check in full
	// width refuses.
	EXPECT_THROW(b2AllocArray((size_t(1) << 30) + 1, 4), std::bad_alloc);
	EXPECT_THROW(b2AllocArray(size_t(INT32_MAX) / 8 + 1, 8), std::bad_alloc);
	EXPECT_THROW(b2AllocArray(SIZE_MAX / 2, 16), std::bad_alloc);
	EXPECT_THROW(b2Alloc(-16), std::bad_alloc);
	void* fits = b2AllocArray(1024, 8);
	EXPECT_NE(nullptr, fits);
	b2Free(fits);
}

namespace
{

class WorldCrowdTest : public gametest::WorldTest
{
};

} // namespace

TEST_F(WorldCrowdTest, ACrowdedWorldIsReportedOnceUntilItIsEmptiedAndPlaysOn)
{
	// 400 boxes at one spot, more than a world holds whole, crowd the world, now and
	// again for five frames, then go; two frames later 400 more do it again.
	gametest::DebugCapture capture;
	const char* heap = "for i = 1, 400 do createBox('b' .. i, '', 0, 0, 2, 2, 1, 0.5, 0, true, false, 0) end";
	run(heap);
	run("setPhysicsEnabled(true)");
	for (int frame = 0; frame < 5; ++frame)
		ASSERT_EQ("", frameFailure(1.f / 30.f));
	run("for i = 1, 400 do removeObject('b' .. i) end");
	for (int frame = 0; frame < 2; ++frame)
		ASSERT_EQ("", frameFailure(1.f / 30.f));
	run(heap);
	for (int frame = 0; frame < 2; ++frame)
		ASSERT_EQ("", frameFailure(1.f / 30.f));
	const std::string text = capture.text();
	const std::string line = "The physics world is crowded";
	size_t reports = 0;
	for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
		++reports;
	EXPECT_EQ(2u, reports) << text;
}

TEST_F(WorldCrowdTest, MemoryThatRunsOutInAStepEndsItAsTheGamesOwnFailure)
{
	lua_pushcfunction(lua->lua(), failAllocation);
	lua_setglobal(lua->lua(), "failAllocation");
	run("createBox('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createBox('q', '', 0.5, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"function blockCollision() _G.failAllocation() end\n"
		"setPhysicsEnabled(true)");
	bad_allocCalls = 0;
	EXPECT_THROW(host->update(1.f / 30.f), lang::OutOfMemoryException);
	EXPECT_EQ(1, bad_allocCalls);
}
