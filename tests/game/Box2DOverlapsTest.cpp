// Bodies that overlap: Box2D's broad phase passes over pairs of static and kinematic
// proxies, which never collide; a step looks at, and the world holds, no more near
// pairs (bodies heaped together) than a budget that grows with its proxies; a pair of
// bodies that both have many contacts finds its contact through an index, and two
// bodies their joints by the shorter of their lists. Memory Box2D cannot have ends
// the step as the game's own failure.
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

/** Collects the pairs a broad phase reports, as the user data given to each proxy. */
struct PairList
{
	std::vector<std::pair<intptr_t, intptr_t> > pairs;

	void AddPair(void* a, void* b)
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
	// over each other entirely, so the step looks at nothing and stays far within its
	// budget. The one dynamic proxy among them pairs with each, once.
	const int heap = 30000;
	b2BroadPhase broadPhase;
	for (int i = 0; i < heap; ++i)
		addProxy(broadPhase, i, 0.0f, 0.0f, false);
	PairList first;
	broadPhase.RefillBudget(false);
	broadPhase.UpdatePairs(&first);
	EXPECT_TRUE(first.pairs.empty());
	EXPECT_FALSE(broadPhase.IsOverBudget());

	addProxy(broadPhase, heap, 0.2f, 0.1f, true);
	// A static proxy made after it finds it from its own query.
	addProxy(broadPhase, heap + 1, 0.0f, 0.0f, false);
	PairList second;
	broadPhase.RefillBudget(false);
	broadPhase.UpdatePairs(&second);
	EXPECT_FALSE(broadPhase.IsOverBudget());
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

namespace
{

/** The proxies of 1-by-1 boxes at the points, numbered in order, their AABBs where they are. */
std::vector<int32> addProxies(b2BroadPhase& broadPhase, const std::vector<b2Vec2>& points)
{
	std::vector<int32> proxies;
	for (size_t i = 0; i < points.size(); ++i)
		proxies.push_back(addProxy(broadPhase, static_cast<intptr_t>(i), points[i].x, points[i].y, true));
	return proxies;
}

/** n points at one spot: every pair of them deep. */
std::vector<b2Vec2> heap(int n)
{
	return std::vector<b2Vec2>(static_cast<size_t>(n), b2Vec2(0.0f, 0.0f));
}

/**
 * A square lattice, side by side, 0.55 apart: each box is near the 24 around it, none
 * deeply, twelve near pairs a box (fewer at the edges).
 */
std::vector<b2Vec2> lattice(int side)
{
	std::vector<b2Vec2> points;
	for (int i = 0; i < side * side; ++i)
		points.push_back(b2Vec2(0.55f * static_cast<float>(i % side), 0.55f * static_cast<float>(i / side)));
	return points;
}

/** The pairs among the boxes at the points that the broad phase would make: near ones, or all. */
int pairsAmong(const std::vector<b2Vec2>& points, float reach)
{
	int pairs = 0;
	for (size_t i = 0; i < points.size(); ++i)
	{
		for (size_t j = i + 1; j < points.size(); ++j)
		{
			const b2Vec2 d = points[i] - points[j];
			if (std::fabs(d.x) <= 1.0f + reach && std::fabs(d.y) <= 1.0f + reach)
				++pairs;
		}
	}
	return pairs;
}

} // namespace

TEST(Box2DOverlaps, EachBudgetStopsTheStepAtItsKindOfPair)
{
	// New proxies are met by each other's queries both ways: a step looks at twice their
	// pairs. A heap's pairs are all deep; a lattice's all near, none deep; a column of
	// boxes apart that fall fast has pairs only their motion makes. A crowded step counts
	// every pair against its own, smaller budget. Each kind comes just within its budget
	// and just past it.
	struct Case
	{
		const char* what;
		std::vector<b2Vec2> points;
		bool falling;
		bool crowded;
		int pairsPerProxy;
	};
	const auto column = [](int n) {
		std::vector<b2Vec2> points;
		for (int i = 0; i < n; ++i)
			points.push_back(b2Vec2(0.0f, 1.5f * static_cast<float>(i)));
		return points;
	};
	const Case cases[] = {
		{"a heap of 92", heap(92), false, false, b2_deepPairsPerProxy},
		{"a heap of 93", heap(93), false, false, b2_deepPairsPerProxy},
		{"a lattice of 35 by 35", lattice(35), false, false, b2_nearPairsPerProxy},
		{"a lattice of 40 by 40", lattice(40), false, false, b2_nearPairsPerProxy},
		{"a falling column of 128", column(128), true, false, b2_pairsPerProxy},
		{"a falling column of 130", column(130), true, false, b2_pairsPerProxy},
		{"a heap of 95, crowded", heap(95), false, true, b2_crowdedPairsPerProxy},
		{"a heap of 96, crowded", heap(96), false, true, b2_crowdedPairsPerProxy},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		b2BroadPhase broadPhase;
		const std::vector<int32> proxies = addProxies(broadPhase, c.points);
		const int count = static_cast<int>(c.points.size());
		int pairs = pairsAmong(c.points, 2.0f * b2_aabbExtension);
		if (c.falling)
		{
			// Apart, the boxes make no pair; then each moves down half a unit in a step
			// that carries it 60: its fat AABB reaches past the whole column, its own
			// stays a unit square.
			ASSERT_EQ(0, pairs);
			PairList none;
			broadPhase.UpdatePairs(&none);
			ASSERT_TRUE(none.pairs.empty());
			for (size_t i = 0; i < proxies.size(); ++i)
			{
				b2AABB box;
				box.lowerBound = c.points[i] + b2Vec2(-0.5f, 0.0f);
				box.upperBound = c.points[i] + b2Vec2(0.5f, 1.0f);
				broadPhase.MoveProxy(proxies[i], box, b2Vec2(0.0f, 60.0f), box);
			}
			pairs = count * (count - 1) / 2;
		}
		const bool over = pairs > b2PairBudget(c.pairsPerProxy, count);
		PairList found;
		broadPhase.RefillBudget(c.crowded);
		broadPhase.UpdatePairs(&found);
		EXPECT_EQ(over, broadPhase.IsOverBudget()) << pairs << " pairs";
		if (over)
			EXPECT_LT(found.pairs.size(), static_cast<size_t>(pairs));
		else
			EXPECT_EQ(static_cast<size_t>(pairs), found.pairs.size());
	}
}

TEST(Box2DOverlaps, ThePairUpdatesOfAStepShareItsBudget)
{
	// 92 proxies at one spot fit the budget once, not twice: a second update, as after
	// a time-of-impact event, gets what the first left, and a new step a new budget.
	b2BroadPhase broadPhase;
	const std::vector<int32> proxies = addProxies(broadPhase, heap(92));
	PairList pairs;
	broadPhase.RefillBudget(false);
	broadPhase.UpdatePairs(&pairs);
	ASSERT_FALSE(broadPhase.IsOverBudget());
	for (const int32 proxy : proxies)
		broadPhase.TouchProxy(proxy);
	broadPhase.UpdatePairs(&pairs);
	EXPECT_TRUE(broadPhase.IsOverBudget());

	for (const int32 proxy : proxies)
		broadPhase.TouchProxy(proxy);
	broadPhase.RefillBudget(false);
	broadPhase.UpdatePairs(&pairs);
	EXPECT_FALSE(broadPhase.IsOverBudget());
}

TEST(Box2DOverlaps, EachStepLooksWithinItsBudgetThoughNoPairBecomesAContact)
{
	// Bodies the contact filter keeps apart make no contact, yet each overlap costs a
	// look: heaped at one spot, every step of theirs stops at the budget.
	struct NoneTouch : b2ContactFilter
	{
		bool ShouldCollide(b2Fixture*, b2Fixture*) override { return false; }
	} noneTouch;
	b2World world(b2Vec2(0.0f, 0.0f));
	world.SetContactFilter(&noneTouch);
	std::vector<b2Body*> heap;
	for (int i = 0; i < 200; ++i)
		heap.push_back(addBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.0f), 1.0f));
	for (int step = 0; step < 3; ++step)
	{
		for (b2Body* body : heap)
			body->SetTransform(b2Vec2(0.0f, static_cast<float>(step)), 0.0f);
		world.Step(kStep, 8, 3);
		EXPECT_TRUE(world.IsCrowded()) << "step " << step;
		EXPECT_EQ(0, world.GetContactCount());
	}
}

TEST(Box2DOverlaps, BodiesHeapedAtOneSpotStayWithinTheBudget)
{
	// Every one of 2,000 boxes and discs overlaps every other, deeply: the first step
	// stops at the budget of deep pairs and leaves the world crowded, and the steps after
	// it count every pair against the crowded world's budget each time the heap moves
	// enough to be looked at again. Once the heap is gone, a step within the budget
	// leaves the world as it was.
	b2World world(b2Vec2(0.0f, 20.0f));
	addBody(world, b2_staticBody, b2Vec2(0.0f, 1.0f), 1.0f, false, 20.0f);
	std::vector<b2Body*> heap;
	for (int i = 0; i < 2000; ++i)
		heap.push_back(addBody(world, b2_dynamicBody, b2Vec2(0.0f, -20.0f), 1.0f, i % 2 == 1));
	const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
	const int crowdedBudget = b2PairBudget(b2_crowdedPairsPerProxy, world.GetProxyCount());
	world.Step(kStep, 8, 3);
	EXPECT_TRUE(world.IsCrowded());
	EXPECT_LE(world.GetContactManager().m_deepContactCount, b2PairBudget(b2_deepPairsPerProxy, world.GetProxyCount()));
	int crowdedSteps = 0;
	for (int step = 0; step < 10; ++step)
	{
		world.Step(kStep, 8, 3);
		crowdedSteps += broadPhase.IsCrowded();
		ASSERT_LE(world.GetContactCount(), crowdedBudget) << "step " << step;
	}
	EXPECT_GT(crowdedSteps, 1);
	EXPECT_GT(world.GetContactCount(), 0);
	EXPECT_EQ(1, mostContactsOfOnePair(world));

	for (b2Body* body : heap)
		world.DestroyBody(body);
	world.Step(kStep, 8, 3);
	EXPECT_FALSE(world.IsCrowded());
	world.Step(kStep, 8, 3);
	EXPECT_FALSE(broadPhase.IsCrowded());
}

TEST(Box2DOverlaps, TheWorldHoldsNoMoreContactsThanItsBudget)
{
	// Two boxes dropped into 20,000 posts that stand at one spot: each box meets every
	// post deeply, one look a pair, for more contacts than the world holds of such pairs
	// and fewer looks than the step may take.
	b2World world(b2Vec2(0.0f, 0.0f));
	for (int i = 0; i < 20000; ++i)
		addBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 0.5f);
	world.Step(kStep, 8, 3);
	EXPECT_FALSE(world.IsCrowded());
	for (int i = 0; i < 2; ++i)
		addBody(world, b2_dynamicBody, b2Vec2(0.1f * i, 0.0f), 0.5f);
	world.Step(kStep, 8, 3);
	EXPECT_TRUE(world.IsCrowded());
	EXPECT_FALSE(world.GetContactManager().m_broadPhase.IsOverBudget());
	EXPECT_EQ(b2PairBudget(b2_deepPairsPerProxy, world.GetProxyCount()), world.GetContactManager().m_deepContactCount);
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

TEST(Box2DOverlaps, AllocationsBox2DCannotHaveThrowInsteadOfReturningNull)
{
	// The pair buffer's size is worked out in full width: a count whose bytes pass
	// what b2Alloc takes fails as memory that cannot be had does.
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
	// 300 boxes at one spot crowd the world, now and again for five frames, then go; two
	// frames later 300 more do it again.
	gametest::DebugCapture capture;
	const char* heap = "for i = 1, 300 do createBox('b' .. i, '', 0, 0, 2, 2, 1, 0.5, 0, true, false, 0) end";
	run(heap);
	run("setPhysicsEnabled(true)");
	for (int frame = 0; frame < 5; ++frame)
		ASSERT_EQ("", frameFailure(1.f / 30.f));
	run("for i = 1, 300 do removeObject('b' .. i) end");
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
