// The game's Box2D is built from source with its own tunings; these tests show the
// tunings in the compiled library, not only in the header. Its time-of-impact pass
// looks again only at the contacts an event changed: every event must still be met;
// and its broad phase forgets a destroyed proxy without looking for it: no pair may
// come of one. A level's worth of new bodies (the tree's net growth since the last
// step) gets its broad-phase tree built for it at once, as good whatever their order,
// and every overlap among them is still found; smaller batches keep the tree they grew.
// (tests/box2d runs whole scenes through this Box2D and Box2D with the tunings alone.)
#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace
{

// Sets b2_maxTranslation for one test and puts the old value back, whatever happens.
class MaxTranslation
{
public:
	explicit MaxTranslation(float value) : m_old(b2_maxTranslation) { b2_maxTranslation = value; }
	~MaxTranslation() { b2_maxTranslation = m_old; }
	MaxTranslation(const MaxTranslation&) = delete;
	MaxTranslation& operator=(const MaxTranslation&) = delete;

private:
	float m_old;
};

b2Body* addBall(b2World& world, const b2Vec2& velocity)
{
	b2BodyDef def;
	def.type = b2_dynamicBody;
	def.linearVelocity = velocity;
	b2Body* body = world.CreateBody(&def);
	b2CircleShape circle;
	circle.m_radius = 0.5f;
	body->CreateFixture(&circle, 1.0f);
	return body;
}

const float kStep = 1.0f / 60.0f;

b2Body* addBox(b2World& world, b2BodyType type, const b2Vec2& centre, float halfWidth, float halfHeight)
{
	b2BodyDef def;
	def.type = type;
	def.position = centre;
	b2Body* body = world.CreateBody(&def);
	b2PolygonShape box;
	box.SetAsBox(halfWidth, halfHeight);
	body->CreateFixture(&box, 1.0f);
	return body;
}

/** Notes every body a beginning contact names that is not among the living. */
class LivingOnly : public b2ContactListener
{
public:
	std::set<const b2Body*> living;
	int strangers = 0;

	void BeginContact(b2Contact* contact) override
	{
		for (const b2Fixture* fixture : {contact->GetFixtureA(), contact->GetFixtureB()})
		{
			if (!living.count(fixture->GetBody()))
				++strangers;
		}
	}
};

/** Wakes a sleeping body whenever a contact begins, as a game's callbacks may. */
class Waker : public b2ContactListener
{
public:
	std::vector<b2Body*> sleepers;

	void BeginContact(b2Contact*) override
	{
		if (!sleepers.empty())
		{
			sleepers.back()->SetLinearVelocity(b2Vec2(0.0f, -1.0f));
			sleepers.pop_back();
		}
	}
};

b2Vec2 rowCentre(int i)
{
	return b2Vec2(1.5f * static_cast<float>(i % 100), -1.5f * static_cast<float>(i / 100));
}

/**
 * Static boxes first..first+count-1 of rows of 100, apart, made in row order or
 * shuffled (the same shuffle for the same first); returns them as made.
 */
std::vector<b2Body*> addStaticRows(b2World& world, int first, int count, bool shuffled)
{
	std::vector<int> order(static_cast<size_t>(count));
	for (int i = 0; i < count; ++i)
		order[static_cast<size_t>(i)] = first + i;
	if (shuffled)
		std::shuffle(order.begin(), order.end(), std::mt19937(static_cast<unsigned>(first) + 7u));
	std::vector<b2Body*> bodies;
	for (int i : order)
		bodies.push_back(addBox(world, b2_staticBody, rowCentre(i), 0.5f, 0.5f));
	return bodies;
}

/**
 * Static boxes apart in rows of 100, made in row order or shuffled, and on every
 * eighth a small sleeping dynamic box it overlaps, made after them.
 */
void addRows(b2World& world, int count, bool shuffled, bool withDynamic)
{
	addStaticRows(world, 0, count, shuffled);
	// Asleep, they stay where they are, and so do their contacts' counts.
	for (int i = 0; withDynamic && i < count; i += 8)
		addBox(world, b2_dynamicBody, rowCentre(i), 0.2f, 0.2f)->SetAwake(false);
}

} // namespace

TEST(Box2DTunings, ToleranceValues)
{
	EXPECT_EQ(b2_linearSlop, 0.05f);
	EXPECT_EQ(b2_linearSleepTolerance, 0.1f);
	EXPECT_EQ(b2_timeToSleep, 0.25f);
	EXPECT_EQ(b2_maxTranslation, 2.0f);
	// The polygon skin is derived from the slop inside the library's own code.
	b2PolygonShape box;
	EXPECT_FLOAT_EQ(box.m_radius, 2.0f * 0.05f);
}

TEST(Box2DTunings, MaxTranslationIsAVariableTheStepHonours)
{
	struct Case
	{
		float limit;
	};
	for (Case c : {Case{2.0f}, Case{3.0f}, Case{0.5f}})
	{
		SCOPED_TRACE(c.limit);
		MaxTranslation limit(c.limit);
		b2World world(b2Vec2(0.0f, 0.0f));
		b2Body* ball = addBall(world, b2Vec2(1000.0f, 0.0f));
		world.Step(kStep, 8, 3);
		// Unclamped the ball would move 1000/60 units; it moves exactly the limit.
		EXPECT_NEAR(ball->GetPosition().x, c.limit, 1e-4f);
		EXPECT_LE(ball->GetPosition().x, c.limit + 1e-4f);
	}
	EXPECT_EQ(b2_maxTranslation, 2.0f);
}

TEST(Box2DTunings, SlowBodySleepsAfterAQuarterSecond)
{
	b2World world(b2Vec2(0.0f, 0.0f));
	// Below our sleep tolerance (0.1) but far above Box2D's stock one (0.01).
	b2Body* ball = addBall(world, b2Vec2(0.05f, 0.0f));
	float time = 0.0f;
	while (ball->IsAwake() && time < 2.0f)
	{
		world.Step(kStep, 8, 3);
		time += kStep;
	}
	EXPECT_FALSE(ball->IsAwake());
	EXPECT_GE(time, 0.25f);
	EXPECT_LT(time, 0.25f + 2.0f * kStep);
}

TEST(Box2DTunings, EveryTimeOfImpactIsMetWhereverItIs)
{
	// Balls at 300 units a second (the translation limit cuts a step to 2 units) cross
	// thin walls within a step, at many different times of one step; boxes placed on
	// the ground touch it from the first step on, an event each, and the listener
	// wakes sleeping boxes in between. No ball may pass a wall, no box its ground.
	b2World world(b2Vec2(0.0f, 20.0f));
	Waker waker;
	world.SetContactListener(&waker);
	std::vector<b2Body*> balls;
	for (int i = 0; i < 40; ++i)
	{
		const float y = -2.0f * static_cast<float>(i);
		addBox(world, b2_staticBody, b2Vec2(10.0f, y), 0.05f, 0.9f);
		b2Body* ball = addBall(world, b2Vec2(300.0f, 0.0f));
		ball->SetTransform(b2Vec2(static_cast<float>(i % 7) * 0.3f, y), 0.0f);
		ball->SetGravityScale(0.0f);
		balls.push_back(ball);
	}
	std::vector<b2Body*> boxes;
	for (int row = 0; row < 4; ++row)
	{
		const float ground = 10.0f + 5.0f * static_cast<float>(row);
		addBox(world, b2_staticBody, b2Vec2(30.0f, ground), 30.0f, 0.25f);
		for (int i = 0; i < 30; ++i)
		{
			b2Body* box = addBox(world, b2_dynamicBody, b2Vec2(2.0f * static_cast<float>(i), ground - 0.75f), 0.5f, 0.5f);
			if (i % 3 == 0)
			{
				box->SetAwake(false);
				waker.sleepers.push_back(box);
			}
			boxes.push_back(box);
		}
	}
	// Balls that bounce between two walls 2 units apart meet the second wall within
	// the step in which they left the first.
	std::vector<b2Body*> rattlers;
	for (int i = 0; i < 20; ++i)
	{
		const float y = 10.0f + 2.0f * static_cast<float>(i);
		addBox(world, b2_staticBody, b2Vec2(-81.0f, y), 0.05f, 0.9f);
		addBox(world, b2_staticBody, b2Vec2(-79.0f, y), 0.05f, 0.9f);
		b2Body* ball = addBall(world, b2Vec2(i % 2 ? 300.0f : -300.0f, 0.0f));
		ball->SetTransform(b2Vec2(-80.0f + 0.02f * static_cast<float>(i), y), 0.0f);
		ball->SetGravityScale(0.0f);
		ball->GetFixtureList()->SetRestitution(1.0f);
		rattlers.push_back(ball);
	}
	for (int step = 0; step < 60; ++step)
		world.Step(kStep, 8, 3);
	for (size_t i = 0; i < balls.size(); ++i)
		EXPECT_LT(balls[i]->GetPosition().x, 10.0f) << "ball " << i;
	for (size_t i = 0; i < rattlers.size(); ++i)
	{
		EXPECT_GT(rattlers[i]->GetPosition().x, -81.0f) << "rattler " << i;
		EXPECT_LT(rattlers[i]->GetPosition().x, -79.0f) << "rattler " << i;
	}
	for (size_t i = 0; i < boxes.size(); ++i)
	{
		const float ground = 10.0f + 5.0f * static_cast<float>(i / 30);
		EXPECT_LT(boxes[i]->GetPosition().y, ground - 0.25f) << "box " << i;
	}
	EXPECT_TRUE(waker.sleepers.empty());
}

TEST(Box2DTunings, BodiesDestroyedBetweenStepsLeaveNoPairBehind)
{
	// Twenty boxes on a ground, every other destroyed before any step, and as many made
	// far away in their stead (on the freed proxies); then the far ones move onto the
	// ground between the others, and some of them go again before the step that would
	// pair them.
	b2World world(b2Vec2(0.0f, 0.0f));
	LivingOnly listener;
	world.SetContactListener(&listener);
	listener.living.insert(addBox(world, b2_staticBody, b2Vec2(0.0f, 0.0f), 20.0f, 0.5f));
	std::vector<b2Body*> kept;
	for (int i = 0; i < 20; ++i)
	{
		b2Body* box = addBox(world, b2_dynamicBody, b2Vec2(-19.0f + 2.0f * static_cast<float>(i), -0.9f), 0.5f, 0.5f);
		if (i % 2)
			world.DestroyBody(box);
		else
			kept.push_back(box);
	}
	std::vector<b2Body*> far;
	for (int i = 0; i < 10; ++i)
		far.push_back(addBox(world, b2_dynamicBody, b2Vec2(100.0f + 2.0f * static_cast<float>(i), 50.0f), 0.5f, 0.5f));
	listener.living.insert(kept.begin(), kept.end());
	listener.living.insert(far.begin(), far.end());
	world.Step(kStep, 8, 3);
	EXPECT_EQ(10, world.GetContactCount());
	for (b2Body* body : far)
		EXPECT_EQ(nullptr, body->GetContactList());

	for (int i = 0; i < 10; ++i)
		far[i]->SetTransform(b2Vec2(-17.0f + 4.0f * static_cast<float>(i), -0.9f), 0.0f);
	for (int i = 0; i < 10; i += 3)
	{
		listener.living.erase(far[i]);
		world.DestroyBody(far[i]);
	}
	world.Step(kStep, 8, 3);
	// The ten kept boxes and the six far ones left each touch the ground.
	EXPECT_EQ(16, world.GetContactCount());
	for (b2Body* body : kept)
		EXPECT_NE(nullptr, body->GetContactList());
	EXPECT_EQ(0, listener.strangers);
}

TEST(Box2DTunings, ALevelsWorthOfNewBodiesGetsATreeAsGoodWhateverTheirOrder)
{
	// Grown one shuffled box at a time, the tree's boxes overlap far more than for the
	// same boxes made in order; the first step builds it again for the batch.
	const int count = 8192;
	b2World inOrder(b2Vec2(0.0f, 0.0f));
	addRows(inOrder, count, false, false);
	inOrder.Step(kStep, 8, 3);
	b2World shuffled(b2Vec2(0.0f, 0.0f));
	addRows(shuffled, count, true, false);
	const float grown = shuffled.GetTreeQuality();
	shuffled.Step(kStep, 8, 3);
	EXPECT_LT(shuffled.GetTreeQuality(), 0.9f * grown);
	EXPECT_LT(shuffled.GetTreeQuality(), 1.05f * inOrder.GetTreeQuality());
	EXPECT_LE(shuffled.GetTreeHeight(), static_cast<int>(std::ceil(std::log2(count))));
}

TEST(Box2DTunings, ASmallBatchKeepsTheTreeItGrew)
{
	b2World world(b2Vec2(0.0f, 0.0f));
	addRows(world, 1024, true, false);
	const float grown = world.GetTreeQuality();
	const int height = world.GetTreeHeight();
	world.Step(kStep, 8, 3);
	EXPECT_EQ(grown, world.GetTreeQuality());
	EXPECT_EQ(height, world.GetTreeHeight());
}

TEST(Box2DTunings, TheTreeBuiltForABatchFindsEveryOverlap)
{
	b2World world(b2Vec2(0.0f, 0.0f));
	addRows(world, 8192, true, true);
	world.Step(kStep, 8, 3);
	// Each small box and the one it lies on, once; no two static boxes.
	EXPECT_EQ(8192 / 8, world.GetContactCount());
	for (const b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
		EXPECT_NE(contact->GetFixtureA()->GetBody()->GetType(), contact->GetFixtureB()->GetBody()->GetType());
}

TEST(Box2DTunings, ABodyDestroyedBeforeTheStepPairsWithNothing)
{
	// A body that moved into the broad phase's record of moved proxies (made, or moved by
	// hand) onto a body lying still, and destroyed before the step: the record must go
	// with it, or the step pairs the other body with the destroyed one's remains. Nothing
	// is made after it, so its proxy's id is not taken again.
	struct Case
	{
		const char* name;
		bool made;		 // made on the other body, or made far away and moved onto it
		bool moved;		 // moved again, by hand, before it goes
	};
	for (Case c : {Case{"made on it", true, false}, Case{"made on it and moved", true, true},
			 Case{"moved onto it", false, false}})
	{
		SCOPED_TRACE(c.name);
		b2World world(b2Vec2(0.0f, 0.0f));
		LivingOnly listener;
		world.SetContactListener(&listener);
		std::vector<b2Body*> lying;
		for (int i = 0; i < 3; ++i)
			lying.push_back(addBox(world, b2_dynamicBody, b2Vec2(3.0f * static_cast<float>(i), 0.0f), 0.5f, 0.5f));
		b2Body* far = c.made ? nullptr : addBox(world, b2_dynamicBody, b2Vec2(50.0f, 50.0f), 0.5f, 0.5f);
		listener.living.insert(lying.begin(), lying.end());
		world.Step(kStep, 8, 3);
		ASSERT_EQ(0, world.GetContactCount());

		b2Body* going = far ? far : addBox(world, b2_dynamicBody, b2Vec2(3.2f, 0.1f), 0.5f, 0.5f);
		if (far)
			far->SetTransform(b2Vec2(3.2f, 0.1f), 0.0f);
		if (c.moved)
			going->SetTransform(b2Vec2(3.1f, -0.1f), 0.0f);
		world.DestroyBody(going);
		world.Step(kStep, 8, 3);
		EXPECT_EQ(0, world.GetContactCount());
		EXPECT_EQ(0, listener.strangers);
		for (b2Body* body : lying)
			EXPECT_EQ(nullptr, body->GetContactList());
	}
}

TEST(Box2DTunings, TheTreeIsBuiltAgainForANetGrowthOfABatchThatIsMostOfIt)
{
	// A world of static boxes grown in batches below b2_treeRebuildBatch, one step after
	// each; then, before one more step, proxies made, destroyed, or disabled and enabled
	// again. The tree is built again at that step only when the proxies made less those
	// destroyed are at least 4,096 and more than half of them all.
	struct Case
	{
		const char* name;
		int grown;		// boxes in the world before, made 2,500 a step
		int made;		// boxes made before the step
		int destroyed;	// of those, destroyed again before the step
		bool toggled;	// every box grown disabled and enabled again before the step
		bool rebuilt;
	};
	const Case cases[] = {
		{"a batch that is most of the tree", 100, 4200, 0, false, true},
		{"exactly the batch", 100, 4096, 0, false, true},
		{"one short of the batch", 100, 4096 + 100, 101, false, false},
		{"a batch under half the tree", 10000, 4200, 0, false, false},
		{"made and destroyed again", 1000, 4200, 4200, false, false},
		{"disabled and enabled again", 4200, 0, 0, true, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		b2World world(b2Vec2(0.0f, 0.0f));
		std::vector<b2Body*> grown;
		for (int first = 0; first < c.grown; first += 2500)
		{
			const std::vector<b2Body*> batch = addStaticRows(world, first, std::min(2500, c.grown - first), true);
			grown.insert(grown.end(), batch.begin(), batch.end());
			world.Step(kStep, 8, 3);
		}
		std::vector<b2Body*> made = addStaticRows(world, c.grown, c.made, true);
		for (int i = 0; i < c.destroyed; ++i)
			world.DestroyBody(made[static_cast<size_t>(i)]);
		if (c.toggled)
		{
			for (b2Body* body : grown)
				body->SetEnabled(false);
			for (b2Body* body : grown)
				body->SetEnabled(true);
		}
		const float quality = world.GetTreeQuality();
		const int height = world.GetTreeHeight();
		world.Step(kStep, 8, 3);
		if (c.rebuilt)
		{
			EXPECT_NE(quality, world.GetTreeQuality());
			EXPECT_LE(world.GetTreeHeight(), static_cast<int>(std::ceil(std::log2(world.GetProxyCount()))));
		}
		else
		{
			EXPECT_EQ(quality, world.GetTreeQuality());
			EXPECT_EQ(height, world.GetTreeHeight());
		}
	}
}

TEST(Box2DTunings, TheStackAllocatorHandsOutAlignedPieces)
{
	// The island solver asks for 12 bytes a body (velocities, positions), then stores
	// pointers in the next piece: it must start aligned for them whatever came before.
	b2StackAllocator stack;
	std::vector<void*> pieces;
	for (const int32 size : {12, 24, 4, 8, 36})
	{
		pieces.push_back(stack.Allocate(size));
		EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(pieces.back()) % 16) << size;
	}
	for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
		stack.Free(*piece);
}
