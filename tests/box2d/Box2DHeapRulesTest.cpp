// The rules by which the game's Box2D tells bodies heaped together and bounds their pairs
// (cmake/box2d/heap-pairs.patch, b2_common.h), each held where it is decided: the tree's
// record of where leaves that are not heaped lie, the pairs the broad phase keeps from a
// heaped query, and the world's contacts and IsCrowded. Box2DHeapTest holds what a heap
// does in a level.
#include <box2d/box2d.h>
#include <box2d/b2_broad_phase.h>
#include <box2d/b2_dynamic_tree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

b2AABB boxAround(const b2Vec2& centre, float halfSize)
{
	b2AABB box;
	box.lowerBound = centre - b2Vec2(halfSize, halfSize);
	box.upperBound = centre + b2Vec2(halfSize, halfSize);
	return box;
}

/** Collects what a tree query reports. */
struct Collector
{
	bool QueryCallback(int32 proxyId)
	{
		found.insert(proxyId);
		return true;
	}

	std::set<int32> found;
};

/** Counts what a tree query reports. */
struct Counter
{
	bool QueryCallback(int32)
	{
		++count;
		return true;
	}

	size_t count = 0;
};

/** A world without gravity, so that what is made at one spot stays there a step. */
struct EmptyWorld
{
	b2World world{b2Vec2(0.0f, 0.0f)};

	/** Boxes 1 wide, made a thousandth apart from the centre on. */
	std::vector<b2Body*> boxesAt(const b2Vec2& centre, int count)
	{
		b2PolygonShape box;
		box.SetAsBox(0.5f, 0.5f);
		std::vector<b2Body*> made;
		for (int i = 0; i < count; ++i)
		{
			b2BodyDef def;
			def.type = b2_dynamicBody;
			def.position = centre + b2Vec2(0.001f * static_cast<float>(i), 0.0f);
			made.push_back(world.CreateBody(&def));
			made.back()->CreateFixture(&box, 1.0f);
		}
		return made;
	}

	void step() { world.Step(1.0f / 30.0f, 10, 10); }

	/**
	 * The same, and then the collision pass of the next step alone, where the contacts
	 * whose places a heaped body gave to others after the step's solve go.
	 */
	void stepAndCollide()
	{
		step();
		world.Step(0.0f, 10, 10);
	}
};

/** How many contacts the body has. */
int contactsOf(const b2Body* body)
{
	int count = 0;
	for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
		++count;
	return count;
}

// N proxies make N (N - 1) / 2 pairs.
int pairsOf(int proxies)
{
	return proxies * (proxies - 1) / 2;
}

} // namespace

TEST(Box2DHeapRules, TheTreeKnowsWhereEachKindOfLeafLies)
{
	// Leaves of dynamic bodies and of static ones, the statics stacked by the hundred at
	// four spots and laid in a row of tiles 0.4 apart: made, moved far enough to be
	// inserted again (and the tree balanced) or onto a stack, made heaped or not, dynamic
	// or not, and destroyed, at random. After each action a walk from the root reaches
	// every leaf, and the tree counts the heaped ones; every hundred, a query for leaves
	// that are not heaped, one for dynamic
	// leaves and one for the others find every one of them that they reach, as a walk
	// over every leaf does, and the tree is valid.
	std::mt19937 random(62);
	std::uniform_real_distribution<float> place(-50.0f, 50.0f);
	const b2Vec2 spots[] = {{-40.0f, -40.0f}, {-10.0f, 40.0f}, {20.0f, -40.0f}, {45.0f, 40.0f}};
	const auto anyOf = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
	b2DynamicTree tree;
	std::vector<int32> leaves;
	std::set<int32> heaped;
	std::set<int32> dynamic;
	int tiles = 0;
	const auto check = [&](int action) {
		for (int query = 0; query < 20; ++query)
		{
			// The first over every leaf, the others over a part of the field.
			const b2AABB area =
				query == 0 ? boxAround(b2Vec2_zero, 100.0f) : boxAround(b2Vec2(place(random), place(random)), 15.0f);
			std::set<int32> open;
			std::set<int32> moving;
			std::set<int32> fixed;
			for (const int32 leaf : leaves)
			{
				if (b2TestOverlap(tree.GetFatAABB(leaf), area))
				{
					if (heaped.count(leaf) == 0)
						open.insert(leaf);
					if (dynamic.count(leaf) == 1)
						moving.insert(leaf);
					else
						fixed.insert(leaf);
				}
			}
			Collector openFound;
			tree.Query(&openFound, area, false, false, true);
			ASSERT_EQ(open, openFound.found) << "action " << action << ", query " << query;
			Collector movingFound;
			tree.Query(&movingFound, area, true);
			ASSERT_EQ(moving, movingFound.found) << "action " << action << ", query " << query;
			Collector fixedFound;
			tree.Query(&fixedFound, area, false, true);
			ASSERT_EQ(fixed, fixedFound.found) << "action " << action << ", query " << query;
		}
		for (const int32 leaf : leaves)
		{
			ASSERT_EQ(heaped.count(leaf) == 1, tree.IsHeaped(leaf)) << "action " << action;
			ASSERT_EQ(dynamic.count(leaf) == 1, tree.IsDynamic(leaf)) << "action " << action;
		}
		tree.Validate();
	};
	for (int action = 0; action < 3000; ++action)
	{
		const int kind = std::uniform_int_distribution<int>(0, 11)(random);
		if (leaves.size() < 20 || (kind < 4 && leaves.size() < 600))
		{
			// A dynamic leaf anywhere, a static one on a stack, or the next tile.
			const int made = std::uniform_int_distribution<int>(0, 2)(random);
			const b2Vec2 at = made == 0 ? b2Vec2(place(random), place(random))
				: made == 1			 ? spots[anyOf(std::size(spots))]
									 : b2Vec2(-48.0f + 0.4f * static_cast<float>(tiles++ % 240), 0.0f);
			leaves.push_back(tree.CreateProxy(boxAround(at, 1.0f), nullptr, made == 0));
			if (made == 0)
				dynamic.insert(leaves.back());
		}
		else
		{
			const size_t which = anyOf(leaves.size());
			const int32 leaf = leaves[which];
			if (kind < 6)
			{
				const bool heap = heaped.count(leaf) == 0;
				tree.SetHeaped(leaf, heap);
				if (heap)
					heaped.insert(leaf);
				else
					heaped.erase(leaf);
			}
			else if (kind < 8)
			{
				const bool makeDynamic = dynamic.count(leaf) == 0;
				tree.SetDynamic(leaf, makeDynamic);
				if (makeDynamic)
					dynamic.insert(leaf);
				else
					dynamic.erase(leaf);
			}
			else if (kind < 11)
			{
				const b2Vec2 to = kind == 8 ? spots[anyOf(std::size(spots))] : b2Vec2(place(random), place(random));
				tree.MoveProxy(leaf, boxAround(to, 1.0f), b2Vec2_zero);
			}
			else
			{
				tree.DestroyProxy(leaf);
				heaped.erase(leaf);
				dynamic.erase(leaf);
				leaves[which] = leaves.back();
				leaves.pop_back();
			}
		}
		Counter reached;
		tree.Query(&reached, boxAround(b2Vec2_zero, 100.0f));
		ASSERT_EQ(leaves.size(), reached.count) << "action " << action;
		ASSERT_EQ(static_cast<int32>(heaped.size()), tree.GetHeapedCount()) << "action " << action;
		if (action % 100 == 99)
		{
			check(action);
			if (HasFatalFailure())
				return;
		}
	}
}

namespace
{

/**
 * The broad phase's pair callback for proxies of boxes, each its own body: counts the
 * Overlap calls of each query and the deep pairs of each proxy. A box holds the centre
 * of another when it lies inside it.
 */
struct BoxPairs
{
	uint32 Overlap(void* proxyUserDataA, void* proxyUserDataB)
	{
		const size_t a = indexOf(proxyUserDataA);
		const size_t b = indexOf(proxyUserDataB);
		++overlaps[a];
		uint32 overlap = 0;
		if (b2TestOverlap(boxes[a], centreBox(boxes[b])))
			overlap |= b2BroadPhase::e_holdsOther;
		if (b2TestOverlap(boxes[b], centreBox(boxes[a])))
			overlap |= b2BroadPhase::e_heldByOther;
		return overlap;
	}

	bool IsPastHeapAllowance() const { return false; }

	void AddPair(void* proxyUserDataA, void* proxyUserDataB, bool deep)
	{
		if (!deep)
			return;
		++deepPairs[indexOf(proxyUserDataA)];
		++deepPairs[indexOf(proxyUserDataB)];
		++deepPairCount;
	}

	static size_t indexOf(void* proxyUserData) { return *static_cast<size_t*>(proxyUserData); }
	static b2AABB centreBox(const b2AABB& box) { return boxAround(box.GetCenter(), 0.0f); }

	// Each box by its index, and the index as the user data of its proxy (a deque keeps
	// the indices where they are as boxes are added).
	std::vector<b2AABB> boxes;
	std::deque<size_t> indices;
	std::vector<int> overlaps;
	std::vector<int> deepPairs;
	int deepPairCount = 0;
};

/** A broad phase of boxes, and the pairs of its updates. */
struct BroadPhaseBoxes
{
	/** Adds boxes 1 wide at one spot, a thousandth apart from the centre on. */
	void heapAt(const b2Vec2& centre, int count)
	{
		for (int i = 0; i < count; ++i)
			add(boxAround(centre + b2Vec2(0.001f * static_cast<float>(i), 0.0f), 0.5f));
	}

	void add(const b2AABB& box, bool dynamic = true)
	{
		pairs.indices.push_back(pairs.boxes.size());
		pairs.boxes.push_back(box);
		proxies.push_back(broadPhase.CreateProxy(box, &pairs.indices.back(), dynamic));
	}

	void move(size_t index, const b2Vec2& centre)
	{
		const b2Vec2 half = 0.5f * (pairs.boxes[index].upperBound - pairs.boxes[index].lowerBound);
		pairs.boxes[index].lowerBound = centre - half;
		pairs.boxes[index].upperBound = centre + half;
		broadPhase.MoveProxy(proxies[index], pairs.boxes[index], b2Vec2_zero, pairs.boxes[index]);
	}

	/** Pairs as a step after every proxy moved. */
	void updateAll()
	{
		for (const int32 proxy : proxies)
			broadPhase.TouchProxy(proxy);
		update();
	}

	void update()
	{
		pairs.overlaps.assign(pairs.boxes.size(), 0);
		pairs.deepPairs.assign(pairs.boxes.size(), 0);
		pairs.deepPairCount = 0;
		broadPhase.UpdatePairs(&pairs);
	}

	bool isHeaped(size_t index) const { return broadPhase.IsHeaped(proxies[index]); }

	b2BroadPhase broadPhase;
	BoxPairs pairs;
	std::vector<int32> proxies;
};

} // namespace

TEST(Box2DHeapRules, AHeapedQueryKeepsAFewDeepPairsSpreadOverTheHeap)
{
	// 400 proxies at one spot, as they are found heaped and when all of them are heaped
	// already: each keeps at most 8 deep pairs from its own query and gets at most 8 from
	// the queries of others, and as they are found heaped, the heap keeps a pair for each
	// of them at least.
	BroadPhaseBoxes heap;
	heap.heapAt(b2Vec2_zero, 400);
	for (int update = 0; update < 2; ++update)
	{
		SCOPED_TRACE("update " + std::to_string(update));
		if (update == 0)
		{
			heap.update();
			EXPECT_GE(heap.pairs.deepPairCount, 400);
		}
		else
		{
			heap.updateAll();
		}
		const auto most = std::max_element(heap.pairs.deepPairs.begin(), heap.pairs.deepPairs.end());
		EXPECT_LE(*most, 2 * 8) << "proxy " << most - heap.pairs.deepPairs.begin();
	}
}

TEST(Box2DHeapRules, AHeapedQueryStopsAtWhatAHeapedProxyMeets)
{
	// Once heaped, a proxy's query stops where it has met more than 16 proxies: it tests
	// no more of them for their centroids, though hundreds lie there.
	BroadPhaseBoxes heap;
	heap.heapAt(b2Vec2_zero, 400);
	heap.update();
	heap.updateAll();
	for (size_t proxy = 0; proxy < heap.proxies.size(); ++proxy)
	{
		ASSERT_TRUE(heap.isHeaped(proxy)) << "proxy " << proxy;
		ASSERT_LE(heap.pairs.overlaps[proxy], 17) << "proxy " << proxy;
	}
}

TEST(Box2DHeapRules, AStaticProxyMeetsEveryBodyAtItsSpot)
{
	// 400 bodies at one spot, heaped, then 40 statics made there, which find their pairs
	// with the bodies made before them: each static's query goes on to the end and tests
	// every body for its centroid, as the ground meets every body on it.
	BroadPhaseBoxes heap;
	heap.heapAt(b2Vec2_zero, 400);
	heap.update();
	heap.updateAll();
	ASSERT_TRUE(heap.isHeaped(0));
	for (int i = 0; i < 40; ++i)
		heap.add(boxAround(b2Vec2_zero, 2.0f), false);
	heap.update();
	for (size_t proxy = 400; proxy < heap.proxies.size(); ++proxy)
	{
		ASSERT_FALSE(heap.isHeaped(proxy)) << "static " << proxy - 400;
		ASSERT_EQ(400, heap.pairs.overlaps[proxy]) << "static " << proxy - 400;
	}
}

TEST(Box2DHeapRules, AHeapedProxyStaysHeapedWhileItReachesMoreThanSixteenOthers)
{
	// A proxy of a heap moved among small boxes that lie side by side around it, none
	// holding another's centre: it stays heaped while it reaches more than 16 of them, and
	// is a proxy like any other among fewer, or alone.
	for (const int around : {0, 12, 20})
	{
		SCOPED_TRACE(std::to_string(around) + " boxes around it");
		BroadPhaseBoxes heap;
		heap.heapAt(b2Vec2_zero, 400);
		heap.update();
		heap.updateAll();
		ASSERT_TRUE(heap.isHeaped(0));
		// Small boxes on a square 1.2 wide around the heaped box (which is 1 wide), inside
		// its fat box.
		const b2Vec2 centre(100.0f, 0.0f);
		for (int i = 0; i < around; ++i)
		{
			const float along = 4.8f * static_cast<float>(i) / static_cast<float>(around);
			const float offset = std::fmod(along, 1.2f) - 0.6f;
			const b2Vec2 onSide[] = {{offset, -0.6f}, {0.6f, offset}, {-offset, 0.6f}, {-0.6f, -offset}};
			heap.add(boxAround(centre + onSide[static_cast<int>(along / 1.2f)], 0.1f));
		}
		heap.move(0, centre);
		heap.update();
		EXPECT_EQ(0, heap.pairs.deepPairCount);
		EXPECT_EQ(around > 16, heap.isHeaped(0));
	}
}

TEST(Box2DHeapRules, AHeapedBodyKeepsAtMostEightContactsWithTheHeap)
{
	// Each heaped body keeps at most 8 contacts with the others, the number the docs give:
	// in a heap of 400 at one spot, where each body meets hundreds, some body has 8 and
	// none has more.
	EmptyWorld empty;
	const std::vector<b2Body*> boxes = empty.boxesAt(b2Vec2_zero, 400);
	for (int step = 0; step < 3; ++step)
	{
		empty.step();
		int most = 0;
		for (const b2Body* body : boxes)
			most = std::max(most, contactsOf(body));
		EXPECT_EQ(8, most) << "step " << step;
	}
}

TEST(Box2DHeapRules, BoxesAtOneSpotPastTheAllowanceAreCrowded)
{
	// However the world came to hold more pairs than its allowance, the step that would
	// make them all is crowded and keeps fewer.
	struct Case
	{
		const char* scene;
		// The pairs of the boxes where they are in the step the case is about.
		int pairs;
		// Builds the world, and steps it up to that step.
		void (*arrange)(EmptyWorld&);
	};
	const Case cases[] = {
		{"two heaps of 362, 100 units apart, each within the allowance alone", 2 * pairsOf(362),
			[](EmptyWorld& empty) {
				empty.boxesAt(b2Vec2(-50.0f, 0.0f), 362);
				empty.boxesAt(b2Vec2(50.0f, 0.0f), 362);
			}},
		{"400 boxes made apart, then moved to one spot", pairsOf(400),
			[](EmptyWorld& empty) {
				std::vector<b2Body*> boxes;
				for (int i = 0; i < 400; ++i)
				{
					const b2Vec2 at(3.0f * static_cast<float>(i % 20), 3.0f * static_cast<float>(i / 20));
					boxes.push_back(empty.boxesAt(at, 1).front());
				}
				empty.step();
				ASSERT_FALSE(empty.world.IsCrowded());
				ASSERT_EQ(0, empty.world.GetContactCount());
				for (size_t i = 0; i < boxes.size(); ++i)
					boxes[i]->SetTransform(b2Vec2(0.001f * static_cast<float>(i), 0.0f), 0.0f);
			}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.scene);
		EmptyWorld empty;
		c.arrange(empty);
		if (HasFatalFailure())
			return;
		empty.step();
		EXPECT_TRUE(empty.world.IsCrowded());
		EXPECT_LT(empty.world.GetContactCount(), c.pairs);
	}
}

TEST(Box2DHeapRules, NoHeapTakesTheAllowanceFromTheHeapsAfterIt)
{
	// Three heaps of 360 boxes, each one short of heaped alone and within the allowance,
	// together past it: the heap whose bodies come first keeps no more than a heaped body
	// keeps, as the others do.
	EmptyWorld empty;
	std::vector<std::vector<b2Body*>> heaps;
	for (const float x : {-100.0f, 0.0f, 100.0f})
		heaps.push_back(empty.boxesAt(b2Vec2(x, 0.0f), 360));
	empty.step();
	EXPECT_TRUE(empty.world.IsCrowded());
	for (size_t heap = 0; heap < heaps.size(); ++heap)
	{
		for (size_t body = 0; body < heaps[heap].size(); ++body)
			ASSERT_LE(contactsOf(heaps[heap][body]), 8) << "heap " << heap << ", body " << body;
	}
}

TEST(Box2DHeapRules, ContactsOfAHeapThatIsGoneCountNoLonger)
{
	// A heap within the allowance, destroyed, leaves the allowance whole: a heap made
	// after it keeps every pair, as the first did.
	EmptyWorld empty;
	for (const int count : {362, 40})
	{
		SCOPED_TRACE(std::to_string(count) + " boxes");
		const std::vector<b2Body*> boxes = empty.boxesAt(b2Vec2_zero, count);
		empty.step();
		EXPECT_FALSE(empty.world.IsCrowded());
		EXPECT_EQ(pairsOf(count), empty.world.GetContactCount());
		for (b2Body* body : boxes)
			empty.world.DestroyBody(body);
	}
}

TEST(Box2DHeapRules, ContactsOfDeepPairsCountWhereNoBodyIsHeaped)
{
	// Where no body is heaped, the pair update does not tell which pairs are deep; the
	// contacts made of them are told so all the same, and the world counts them towards
	// its allowance: six boxes at one spot, every pair deep, and six side by side, each
	// touching the next, none deep.
	EmptyWorld empty;
	empty.boxesAt(b2Vec2_zero, 6);
	b2PolygonShape box;
	box.SetAsBox(0.5f, 0.5f);
	for (int i = 0; i < 6; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position.Set(10.0f + 1.05f * static_cast<float>(i), 0.0f);
		empty.world.CreateBody(&def)->CreateFixture(&box, 1.0f);
	}
	empty.step();
	EXPECT_FALSE(empty.world.IsCrowded());
	EXPECT_EQ(pairsOf(6) + 5, empty.world.GetContactCount());
	EXPECT_EQ(pairsOf(6), empty.world.GetContactManager().m_deepContactCount);
}

TEST(Box2DHeapRules, AQueryThatMeetsMoreThanAHeapsPartnersIsMadeAgainTellingDepth)
{
	// 362 boxes at one spot, asleep, so that no step moves them: within the bound, every
	// pair is kept. One more made there is alone in the step's queries, and meets 362
	// pairs where no body is heaped: more than a query may be deep in, so its query is
	// made again, telling depth, and every contact of the 363, all deep, counts towards the
	// world's allowance.
	EmptyWorld empty;
	for (b2Body* box : empty.boxesAt(b2Vec2_zero, 362))
		box->SetAwake(false);
	empty.step();
	ASSERT_FALSE(empty.world.IsCrowded());
	ASSERT_EQ(pairsOf(362), empty.world.GetContactCount());

	empty.boxesAt(b2Vec2(0.0005f, 0.0f), 1);
	empty.step();
	EXPECT_EQ(pairsOf(363), empty.world.GetContactCount());
	EXPECT_EQ(pairsOf(363), empty.world.GetContactManager().m_deepContactCount);
}

TEST(Box2DHeapRules, AStepThatComesPastTheAllowanceWhereNoBodyIsHeapedRefusesDeepPairsFromThere)
{
	// 362 boxes at one spot, asleep, hold 65,341 contacts of deep pairs, 195 short of the
	// allowance. 30 more made at one spot far away are alone in the step's queries, which
	// meet 29 pairs each, and no body is heaped: the pair update does not tell depth. Its
	// 435 deep pairs take the world past the allowance: every one up to it gets a contact,
	// and from there on a pair of bodies that already have 8 deep contacts gets none, as
	// where the update tells depth.
	EmptyWorld empty;
	for (b2Body* box : empty.boxesAt(b2Vec2_zero, 362))
		box->SetAwake(false);
	empty.step();
	ASSERT_EQ(pairsOf(362), empty.world.GetContactManager().m_deepContactCount);

	empty.boxesAt(b2Vec2(50.0f, 0.0f), 30);
	empty.step();
	EXPECT_TRUE(empty.world.IsCrowded());
	EXPECT_LT(empty.world.GetContactCount(), pairsOf(362) + pairsOf(30));
	EXPECT_GE(empty.world.GetContactManager().m_deepContactCount, b2_heapAllowance);
}

TEST(Box2DHeapRules, AHeapThatPartsIsNoLongerCrowded)
{
	// 400 boxes at one spot push each other apart: IsCrowded tells the last step only, and
	// a step after they have parted is no longer crowded.
	EmptyWorld empty;
	empty.boxesAt(b2Vec2_zero, 400);
	empty.step();
	ASSERT_TRUE(empty.world.IsCrowded());
	int step = 1;
	for (; step < 150 && empty.world.IsCrowded(); ++step)
		empty.step();
	EXPECT_FALSE(empty.world.IsCrowded()) << "after " << step << " steps";
}

namespace
{

/** A static box of the half sizes at the centre. */
b2Body* staticBox(b2World& world, const b2Vec2& centre, float halfWidth, float halfHeight)
{
	b2BodyDef def;
	def.position = centre;
	b2PolygonShape shape;
	shape.SetAsBox(halfWidth, halfHeight);
	b2Body* body = world.CreateBody(&def);
	body->CreateFixture(&shape, 0.0f);
	return body;
}

/** How many contacts the body has with static bodies, and whether one is with the static given. */
int staticContactsOf(const b2Body* body, const b2Body* with, bool& withIt)
{
	int count = 0;
	withIt = false;
	for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
	{
		if (edge->other->GetType() == b2_staticBody)
		{
			++count;
			withIt = withIt || edge->other == with;
		}
	}
	return count;
}

} // namespace

TEST(Box2DHeapRules, AHeapedBodyKeepsAContactWithTwoStaticsAtMostOneForEachSideOfIt)
{
	// 400 boxes 1 wide at one spot (0 to 0.4 along x), among statics: 16 beams stacked
	// through the heap, whose shapes all hold its bodies' centroids; a floor under the heap
	// and a wall beside it, both touching it; and the same with a ceiling and a second
	// wall, a closed box about the heap. Each heaped body keeps a contact with one static
	// for each point of them nearest its centroid, and with two at most.
	struct Case
	{
		const char* statics;
		void (*make)(b2World&);
		int most;
	};
	const Case cases[] = {
		{"16 beams stacked through the heap",
			[](b2World& world) {
				for (int i = 0; i < 16; ++i)
					staticBox(world, b2Vec2(0.2f, 0.0f), 2.0f, 0.25f);
			},
			1},
		{"a floor and a wall", [](b2World& world) {
			 staticBox(world, b2Vec2(0.2f, 0.75f), 3.0f, 0.25f);
			 staticBox(world, b2Vec2(-0.75f, -1.0f), 0.25f, 2.0f);
		 },
			2},
		{"a floor, two walls and a ceiling", [](b2World& world) {
			 staticBox(world, b2Vec2(0.2f, 0.75f), 3.0f, 0.25f);
			 staticBox(world, b2Vec2(0.2f, -0.75f), 3.0f, 0.25f);
			 staticBox(world, b2Vec2(-0.75f, 0.0f), 0.25f, 2.0f);
			 staticBox(world, b2Vec2(1.15f, 0.0f), 0.25f, 2.0f);
		 },
			2},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.statics);
		EmptyWorld empty;
		c.make(empty.world);
		const std::vector<b2Body*> boxes = empty.boxesAt(b2Vec2_zero, 400);
		for (int step = 0; step < 3; ++step)
		{
			empty.stepAndCollide();
			int most = 0;
			for (const b2Body* body : boxes)
			{
				bool unused = false;
				most = std::max(most, staticContactsOf(body, nullptr, unused));
			}
			EXPECT_EQ(c.most, most) << "step " << step;
		}
	}
}

namespace
{

// 400 boxes 1 wide at one spot, 0 to 0.04 along x.
std::vector<b2Body*> boxesAtOneSpot(b2World& world)
{
	b2PolygonShape shape;
	shape.SetAsBox(0.5f, 0.5f);
	std::vector<b2Body*> boxes;
	for (int i = 0; i < 400; ++i)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position.Set(0.0001f * static_cast<float>(i), 0.0f);
		boxes.push_back(world.CreateBody(&def));
		boxes.back()->CreateFixture(&shape, 1.0f);
	}
	return boxes;
}

} // namespace

TEST(Box2DHeapRules, AHeapedBodyGivesThePlaceOfAStaticItLiesFartherFromToANearerOne)
{
	// 400 boxes 1 wide at one spot (0 to 0.04 along x), between two posts, their shapes
	// 0.05 to 0.09 away on either side: the boxes' fat boxes reach them, and each heaped
	// body keeps a contact with both. A beam made through the heap, holding every body's
	// centroid, takes the place of one of them.
	EmptyWorld empty;
	staticBox(empty.world, b2Vec2(-0.6f, 0.0f), 0.05f, 0.5f);
	staticBox(empty.world, b2Vec2(0.64f + 0.05f + 0.05f, 0.0f), 0.05f, 0.5f);
	const std::vector<b2Body*> boxes = boxesAtOneSpot(empty.world);
	empty.step();
	ASSERT_TRUE(empty.world.IsCrowded());
	empty.world.Step(0.0f, 10, 10);
	for (size_t i = 0; i < boxes.size(); ++i)
	{
		bool unused = false;
		ASSERT_EQ(2, staticContactsOf(boxes[i], nullptr, unused)) << "box " << i;
	}
	// The beam's pairs are found at the next step, whose collision pass drops the
	// contacts whose places it took; there it holds every body's centroid.
	const b2Body* beam = staticBox(empty.world, b2Vec2(0.02f, 0.0f), 2.0f, 0.25f);
	empty.world.Step(0.0f, 10, 10);
	for (size_t i = 0; i < boxes.size(); ++i)
	{
		bool withBeam = false;
		const int contacts = staticContactsOf(boxes[i], beam, withBeam);
		ASSERT_TRUE(withBeam) << "box " << i;
		ASSERT_EQ(2, contacts) << "box " << i;
	}
}

TEST(Box2DHeapRules, AHeapedBodyKeepsItsStaticsWhereAnotherLiesAboutAsNear)
{
	// 400 boxes 1 wide at one spot (0 to 0.04 along x) on a floor and against a wall on the
	// left, both 0.05 from the boxes' sides: each heaped body keeps a contact with both. A
	// wall made on the right, 0.05 from the boxes' sides too, lies nearer to the centroids
	// right of the middle than the left wall does, by less than the slop: no body gives a
	// place to it, so contacts do not change hands among statics about as near at each
	// query. Only collision passes run, so that no body moves.
	EmptyWorld empty;
	const b2Body* floor = staticBox(empty.world, b2Vec2(0.02f, 0.8f), 3.0f, 0.25f);
	const b2Body* left = staticBox(empty.world, b2Vec2(-0.8f, 0.0f), 0.25f, 2.0f);
	const std::vector<b2Body*> boxes = boxesAtOneSpot(empty.world);
	empty.world.Step(0.0f, 10, 10);
	ASSERT_TRUE(empty.world.IsCrowded());
	const b2Body* right = staticBox(empty.world, b2Vec2(0.04f + 0.5f + 0.05f + 0.25f, 0.0f), 0.25f, 2.0f);
	empty.world.Step(0.0f, 10, 10);
	for (size_t i = 0; i < boxes.size(); ++i)
	{
		bool withFloor = false;
		bool withLeft = false;
		bool withRight = false;
		ASSERT_EQ(2, staticContactsOf(boxes[i], floor, withFloor)) << "box " << i;
		staticContactsOf(boxes[i], left, withLeft);
		staticContactsOf(boxes[i], right, withRight);
		ASSERT_TRUE(withFloor && withLeft && !withRight) << "box " << i;
	}
}
