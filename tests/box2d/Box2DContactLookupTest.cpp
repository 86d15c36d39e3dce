// How the game's Box2D finds a pair's contact (cmake/box2d/contact-lookup.patch): by a
// walk of body B's contact list (body A's where B's is past b2ContactManager::e_indexAbove
// and A's shorter), or, between two bodies that both have more than e_indexAbove
// contacts, in the contact manager's index of pairs. The side-by-side test holds the results to Box2D's own (the scene "crowds",
// whose bodies are indexed, and every other); these tests hold the index itself.
#include "Scene.h"

#include <box2d/box2d.h>
#include <box2d/b2_contact_manager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

/** A row of n small boxes 0.04 wide on one static body, under a 10 x 0.2 box whose fat AABB each reaches. */
struct Comb
{
	b2World world{b2Vec2(0.0f, 0.0f)};
	b2Body* teeth = nullptr;
	b2Body* bar = nullptr;

	explicit Comb(int n)
	{
		b2BodyDef def;
		teeth = world.CreateBody(&def);
		for (int i = 0; i < n; ++i)
		{
			b2PolygonShape tooth;
			tooth.SetAsBox(0.02f, 0.02f, b2Vec2(-4.9f + 9.8f * static_cast<float>(i) / static_cast<float>(n), 0.25f), 0.0f);
			teeth->CreateFixture(&tooth, 0.0f);
		}
		def.type = b2_dynamicBody;
		bar = world.CreateBody(&def);
		b2PolygonShape box;
		box.SetAsBox(5.0f, 0.1f);
		bar->CreateFixture(&box, 1.0f);
		world.Step(1.0f / 60.0f, 8, 3);
	}
};

/** Every fixture child of the world, as the contact manager keys them. */
struct Child
{
	b2Fixture* fixture;
	int32 index;
};

std::vector<Child> childrenOf(b2World& world)
{
	std::vector<Child> children;
	for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
	{
		for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
		{
			for (int32 i = 0; i < fixture->GetShape()->GetChildCount(); ++i)
				children.push_back(Child{fixture, i});
		}
	}
	return children;
}

bool contactJoins(b2Contact* contact, const Child& a, const Child& b)
{
	const auto joins = [contact](const Child& x, const Child& y) {
		return contact->GetFixtureA() == x.fixture && contact->GetChildIndexA() == x.index &&
			contact->GetFixtureB() == y.fixture && contact->GetChildIndexB() == y.index;
	};
	return joins(a, b) || joins(b, a);
}

} // namespace

TEST(Box2DContactLookup, TwoBodiesEnterTheIndexPastTheirContactsBound)
{
	// Bodies with the bound's count of contacts, 128, are found by a walk: the index
	// stays empty. One more and both enter it, with every contact between them.
	struct Case
	{
		int teeth;
		bool indexed;
	};
	for (const Case& c : {Case{128, false}, Case{129, true}})
	{
		SCOPED_TRACE(c.teeth);
		Comb comb(c.teeth);
		const b2ContactManager& manager = comb.world.GetContactManager();
		ASSERT_EQ(c.teeth, comb.world.GetContactCount());
		EXPECT_EQ(c.teeth, comb.bar->GetContactCount());
		EXPECT_EQ(c.indexed, comb.bar->AreContactsIndexed());
		EXPECT_EQ(c.indexed, comb.teeth->AreContactsIndexed());
		EXPECT_EQ(c.indexed ? c.teeth : 0, manager.GetIndexCount());
	}
}

TEST(Box2DContactLookup, ABodyLeavesTheIndexWithItsLastContact)
{
	// Below the bound again an indexed body stays in the index, so that a body about
	// the bound does not enter and leave it at every contact; with its last contact gone
	// it is out, and its contacts with indexed bodies are found by a walk.
	Comb comb(140);
	const b2ContactManager& manager = comb.world.GetContactManager();
	ASSERT_TRUE(comb.bar->AreContactsIndexed());
	int left = 140;
	while (comb.teeth->GetFixtureList())
	{
		comb.teeth->DestroyFixture(comb.teeth->GetFixtureList());
		--left;
		ASSERT_EQ(left, comb.bar->GetContactCount());
		ASSERT_EQ(left, manager.GetIndexCount());
		ASSERT_EQ(left > 0, comb.bar->AreContactsIndexed());
		ASSERT_EQ(left > 0, comb.teeth->AreContactsIndexed());
	}
}

TEST(Box2DContactLookup, EveryLookupAnswersAsTheContactListsAfterEveryChange)
{
	// Bodies of 1 to 60 fixtures (circles, boxes, edges and chains of several children)
	// crowded together, so that many pass the bound: made, destroyed, given and robbed of
	// fixtures, moved, disabled and enabled, tied and untied, filtered, turned static,
	// kinematic or dynamic, and stepped, at random. After each action every body counts
	// the contacts on its list, each past the bound is in the index and each in it has a
	// contact; the index holds as many contacts as there are between indexed bodies, and a
	// lookup finds each of them both ways round and no pair of children without one.
	std::mt19937 random(88);
	const auto integer = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
	const auto uniform = [&random](float low, float high) {
		return std::uniform_real_distribution<float>(low, high)(random);
	};
	b2World world(b2Vec2(0.0f, 0.0f));
	const b2ContactManager& manager = world.GetContactManager();
	std::vector<b2Body*> bodies;
	std::vector<b2Joint*> joints;
	const auto anyBody = [&]() { return bodies[static_cast<size_t>(integer(0, static_cast<int>(bodies.size()) - 1))]; };
	const auto addFixture = [&](b2Body* body) {
		const b2Vec2 at(uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f));
		const float size = uniform(0.05f, 0.2f);
		switch (integer(0, 3))
		{
		case 0:
		{
			b2CircleShape circle;
			circle.m_p = at;
			circle.m_radius = size;
			body->CreateFixture(&circle, 1.0f);
			break;
		}
		case 1:
		{
			b2PolygonShape box;
			box.SetAsBox(size, size, at, uniform(0.0f, 3.0f));
			body->CreateFixture(&box, 1.0f);
			break;
		}
		case 2:
		{
			b2EdgeShape edge;
			edge.SetTwoSided(at, at + b2Vec2(size, size));
			body->CreateFixture(&edge, 0.0f);
			break;
		}
		default:
		{
			b2Vec2 points[5];
			for (int i = 0; i < 5; ++i)
				points[i] = at + b2Vec2((0.1f + size) * static_cast<float>(i), 0.3f * size * static_cast<float>(i % 2));
			b2ChainShape chain;
			chain.CreateChain(points, 5, points[0] - b2Vec2(size, 0.0f), points[4] + b2Vec2(size, 0.0f));
			body->CreateFixture(&chain, 0.0f);
			break;
		}
		}
	};
	const auto anyType = [&]() {
		const int type = integer(0, 19);
		return type < 12 ? b2_dynamicBody : type < 17 ? b2_staticBody : b2_kinematicBody;
	};

	int largestIndex = 0;
	const auto check = [&](int action) {
		SCOPED_TRACE("action " + std::to_string(action));
		int between = 0;
		std::vector<b2Contact*> contacts;
		for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext())
		{
			contacts.push_back(contact);
			between += contact->GetFixtureA()->GetBody()->AreContactsIndexed() &&
				contact->GetFixtureB()->GetBody()->AreContactsIndexed();
		}
		ASSERT_EQ(between, manager.GetIndexCount());
		largestIndex = std::max(largestIndex, between);
		for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
		{
			int listed = 0;
			for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
				++listed;
			ASSERT_EQ(listed, body->GetContactCount());
			ASSERT_TRUE(listed <= b2ContactManager::e_indexAbove || body->AreContactsIndexed());
			ASSERT_TRUE(listed > 0 || body->AreContactsIndexed() == false);
		}
		for (b2Contact* contact : contacts)
		{
			ASSERT_TRUE(manager.HasContact(contact->GetFixtureA(), contact->GetChildIndexA(), contact->GetFixtureB(),
				contact->GetChildIndexB()));
			ASSERT_TRUE(manager.HasContact(contact->GetFixtureB(), contact->GetChildIndexB(), contact->GetFixtureA(),
				contact->GetChildIndexA()));
		}
		// Pairs of children of two bodies that touch, one from each, and pairs of any two:
		// a lookup finds a contact where one of the world's joins them, and only there.
		const std::vector<Child> children = childrenOf(world);
		for (int i = 0; i < 300 && children.size() > 1; ++i)
		{
			Child a = children[static_cast<size_t>(integer(0, static_cast<int>(children.size()) - 1))];
			Child b = children[static_cast<size_t>(integer(0, static_cast<int>(children.size()) - 1))];
			if (i % 2 == 0 && contacts.empty() == false)
			{
				b2Contact* near = contacts[static_cast<size_t>(integer(0, static_cast<int>(contacts.size()) - 1))];
				const b2Body* bodyB = near->GetFixtureB()->GetBody();
				a = Child{near->GetFixtureA(), near->GetChildIndexA()};
				do
					b = children[static_cast<size_t>(integer(0, static_cast<int>(children.size()) - 1))];
				while (b.fixture->GetBody() != bodyB);
			}
			if (a.fixture->GetBody() == b.fixture->GetBody())
				continue;
			const bool joined =
				std::any_of(contacts.begin(), contacts.end(), [&](b2Contact* contact) { return contactJoins(contact, a, b); });
			ASSERT_EQ(joined, manager.HasContact(a.fixture, a.index, b.fixture, b.index));
		}
	};

	for (int action = 0; action < 400; ++action)
	{
		const int kind = bodies.size() < 4 ? 0 : integer(0, 12);
		if (kind == 0 && bodies.size() < 18)
		{
			b2BodyDef def;
			def.type = anyType();
			def.position.Set(uniform(-2.0f, 2.0f), uniform(-2.0f, 2.0f));
			def.angle = uniform(0.0f, 3.0f);
			b2Body* body = world.CreateBody(&def);
			const int fixtures = integer(1, 60);
			for (int i = 0; i < fixtures; ++i)
				addFixture(body);
			bodies.push_back(body);
		}
		else if (kind <= 1)
		{
			b2Body* body = anyBody();
			for (b2JointEdge* edge = body->GetJointList(); edge; edge = edge->next)
				joints.erase(std::find(joints.begin(), joints.end(), edge->joint));
			world.DestroyBody(body);
			bodies.erase(std::find(bodies.begin(), bodies.end(), body));
		}
		else if (kind == 2)
		{
			b2Body* body = anyBody();
			if (body->GetFixtureList()->GetNext())
				body->DestroyFixture(body->GetFixtureList());
		}
		else if (kind == 3)
		{
			addFixture(anyBody());
		}
		else if (kind == 4)
		{
			anyBody()->SetTransform(b2Vec2(uniform(-2.0f, 2.0f), uniform(-2.0f, 2.0f)), uniform(0.0f, 3.0f));
		}
		else if (kind == 5)
		{
			b2Body* body = anyBody();
			body->SetEnabled(body->IsEnabled() == false);
		}
		else if (kind == 6 && joints.empty() == false && integer(0, 1) == 0)
		{
			b2Joint* joint = joints[static_cast<size_t>(integer(0, static_cast<int>(joints.size()) - 1))];
			world.DestroyJoint(joint);
			joints.erase(std::find(joints.begin(), joints.end(), joint));
		}
		else if (kind == 6)
		{
			b2Body* a = anyBody();
			b2Body* b = anyBody();
			if (a != b)
			{
				b2WeldJointDef def;
				def.Initialize(a, b, a->GetPosition());
				def.collideConnected = integer(0, 2) == 0;
				joints.push_back(world.CreateJoint(&def));
			}
		}
		else if (kind == 7)
		{
			b2Fixture* fixture = anyBody()->GetFixtureList();
			b2Filter filter;
			filter.categoryBits = static_cast<uint16>(1 << integer(0, 2));
			filter.maskBits = static_cast<uint16>(integer(0, 1) == 0 ? 0xffff : 0x5);
			fixture->SetFilterData(filter);
		}
		else if (kind == 8)
		{
			anyBody()->SetType(anyType());
		}
		else
		{
			world.Step(1.0f / 60.0f, 8, 3);
		}
		check(action);
		if (HasFatalFailure())
			return;
	}
	// The index held the contacts of many bodies past the bound.
	EXPECT_GT(largestIndex, 1000);
}

TEST(Box2DContactLookup, TheCrowdsSceneLooksUpItsPairsInTheIndex)
{
	// The side-by-side scene that holds the index to Box2D's results: its planks and
	// floor enter the index, and the upper plank, lifted off, leaves it.
	const box2dscenes::SceneKind* kind = box2dscenes::findSceneKind("crowds");
	ASSERT_NE(nullptr, kind);
	for (uint32_t seed = 1; seed <= 6; ++seed)
	{
		SCOPED_TRACE(seed);
		box2dscenes::Scene scene(seed);
		box2dscenes::buildScene(*kind, scene);
		b2Body* upper = scene.bodies()[2];
		int largestIndex = 0;
		bool left = false;
		for (int step = 0; step < kind->steps; ++step)
		{
			scene.runBeforeStep(step);
			box2dscenes::stepScene(*kind, scene);
			largestIndex = std::max(largestIndex, scene.world.GetContactManager().GetIndexCount());
			left = left || (step > 110 && upper->AreContactsIndexed() == false);
		}
		EXPECT_GT(largestIndex, 128);
		EXPECT_TRUE(left);
	}
}
