// Static bodies in the game's Box2D: they pair as Box2D alone pairs them, however many a
// level stacks at one spot or lays side by side (how deep the game lets them stand is
// the game's bound, tests/game/StaticDepthTest.cpp). Their tree stays whole, and a body
// keeps its contacts with the statics it touches.
#include "GameScenes.h"

#include <support/ProgramRun.h>
#include <support/TempFolder.h>

#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/** Counts the times a query reports each fixture, by the number its body was made with. */
struct Reports : b2QueryCallback
{
	std::vector<int> times;

	bool ReportFixture(b2Fixture* fixture) override
	{
		++times[static_cast<size_t>(fixture->GetBody()->GetUserData().pointer)];
		return true;
	}
};

/** A world of bodies numbered as they are made, with what a level does to them. */
class NumberedWorld
{
public:
	explicit NumberedWorld(uint32_t seed) : m_random(seed) {}

	b2World world{b2Vec2(0.0f, -10.0f)};

	b2Body* beam(b2BodyType type, const b2Vec2& at, float angle = 0.0f)
	{
		b2BodyDef def;
		def.type = type;
		def.position = at;
		def.angle = angle;
		def.userData.pointer = m_made.size();
		b2PolygonShape shape;
		shape.SetAsBox(2.0f, 0.25f);
		b2Body* body = world.CreateBody(&def);
		body->CreateFixture(&shape, 1.0f);
		m_made.push_back(body);
		return body;
	}

	void destroy(b2Body* body)
	{
		m_made[body->GetUserData().pointer] = nullptr;
		world.DestroyBody(body);
	}

	/** A living body of the type at random, or null. */
	b2Body* any(b2BodyType type)
	{
		std::vector<b2Body*> found;
		for (b2Body* body : m_made)
		{
			if (body && body->GetType() == type)
				found.push_back(body);
		}
		return found.empty() ? nullptr : found[integer(0, static_cast<int>(found.size()) - 1)];
	}

	int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
	float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_random); }
	std::mt19937& random() { return m_random; }

	/** Whether a query over the whole world reports every living fixture once, and no other. */
	::testing::AssertionResult isWhole()
	{
		Reports reports;
		reports.times.assign(m_made.size(), 0);
		b2AABB all;
		all.lowerBound.Set(-1e5f, -1e5f);
		all.upperBound.Set(1e5f, 1e5f);
		world.QueryAABB(&reports, all);
		for (size_t i = 0; i < m_made.size(); ++i)
		{
			const int expected = m_made[i] ? 1 : 0;
			if (reports.times[i] != expected)
			{
				return ::testing::AssertionFailure() << "body " << i << " reported " << reports.times[i] << " times, not "
													 << expected;
			}
		}
		return ::testing::AssertionSuccess();
	}

private:
	std::mt19937 m_random;
	std::vector<b2Body*> m_made;
};

} // namespace

TEST(Box2DStatics, NoSequenceOfStaticsLosesABodyFromTheTree)
{
	// Stacks of 9 to 200 beams at 2 to 20 spots 30 units apart, and a row of tiles, made
	// in a shuffled order among boxes that fall onto them; then statics moved onto stacks
	// and away, bodies turned static and dynamic, destroyed, and the world stepped. After
	// each action a query over the world meets every body once.
	const int seeds = 6;
	const int actionsAfterBuild = 200;
	for (uint32_t seed = 1; seed <= seeds; ++seed)
	{
		SCOPED_TRACE("seed " + std::to_string(seed));
		NumberedWorld level(seed);
		// The first seed two stacks of 200; the others as many as they draw.
		const int spots = seed == 1 ? 2 : level.integer(2, 20);
		std::vector<b2Vec2> places;
		for (int spot = 0; spot < spots; ++spot)
		{
			const b2Vec2 at(30.0f * static_cast<float>(spot), 0.0f);
			for (int count = seed == 1 ? 200 : level.integer(9, std::min(200, 450 / spots)); count > 0; --count)
				places.push_back(at);
		}
		const float pitch = level.uniform(0.1f, 1.0f);
		for (int tile = 0; tile < 40; ++tile)
			places.push_back(b2Vec2(pitch * static_cast<float>(tile), -20.0f));
		std::shuffle(places.begin(), places.end(), level.random());

		const auto act = [&level, spots, &places]() {
			const b2Vec2 aboveASpot(30.0f * static_cast<float>(level.integer(0, spots - 1)), level.uniform(1.0f, 10.0f));
			switch (level.integer(0, 6))
			{
			case 0:
				level.beam(b2_dynamicBody, aboveASpot, level.uniform(-1.0f, 1.0f));
				break;
			case 1:
				if (b2Body* body = level.any(b2_staticBody))
				{
					const size_t place = static_cast<size_t>(level.integer(0, static_cast<int>(places.size()) - 1));
					body->SetTransform(level.integer(0, 1) ? places[place] : b2Vec2(level.uniform(-100.0f, 700.0f), 50.0f), 0.0f);
				}
				break;
			case 2:
				if (b2Body* body = level.any(b2_dynamicBody))
					body->SetType(b2_staticBody);
				break;
			case 3:
				if (b2Body* body = level.any(b2_staticBody))
					body->SetType(b2_dynamicBody);
				break;
			case 4:
				if (b2Body* body = level.any(level.integer(0, 1) ? b2_staticBody : b2_dynamicBody))
					level.destroy(body);
				break;
			default:
				level.world.Step(1.0f / 30.0f, 10, 10);
				break;
			}
		};
		int action = 0;
		for (const b2Vec2& place : places)
		{
			level.beam(b2_staticBody, place);
			ASSERT_TRUE(level.isWhole()) << "action " << action;
			++action;
			if (level.integer(0, 9) == 0)
			{
				act();
				ASSERT_TRUE(level.isWhole()) << "action " << action;
				++action;
			}
		}
		for (int i = 0; i < actionsAfterBuild; ++i, ++action)
		{
			act();
			ASSERT_TRUE(level.isWhole()) << "action " << action;
		}
	}
}

TEST(Box2DStatics, ABodyLandsOnABeamWithStaticsStackedBesideItsPath)
{
	// A beam 4 x 0.5 on twelve posts stacked under each end, and thirty posts stacked at
	// one spot 0.05 units beside the path of a box, or a ball, dropped onto the beam: the
	// body rests on the beam, whatever order the statics were made in. The game's world:
	// gravity 20 down the y axis, the beam's top at y = -0.25.
	for (const bool ball : {false, true})
	{
		for (uint32_t order = 0; order < 12; ++order)
		{
			SCOPED_TRACE(std::string(ball ? "a ball" : "a box") + ", order " + std::to_string(order));
			// Beams 4 x 0.5 and posts 0.5 x 3, as b2Vec2(half width, half height), and where.
			struct Static
			{
				b2Vec2 half;
				b2Vec2 at;
			};
			std::vector<Static> statics;
			statics.push_back({b2Vec2(2.0f, 0.25f), b2Vec2(0.0f, 0.0f)});
			for (int i = 0; i < 24; ++i)
				statics.push_back({b2Vec2(0.25f, 1.5f), b2Vec2(i % 2 ? 1.75f : -1.75f, 1.5f)});
			const float besidePath = ball ? 0.75f : 1.0f;
			for (int i = 0; i < 30; ++i)
				statics.push_back({b2Vec2(0.25f, 1.5f), b2Vec2(besidePath + 0.05f + 0.25f, -2.0f)});
			// Order 0 as written, 1 reversed, the rest shuffled.
			if (order == 1)
				std::reverse(statics.begin(), statics.end());
			else if (order > 1)
				std::shuffle(statics.begin(), statics.end(), std::mt19937(order));

			b2World world(b2Vec2(0.0f, 20.0f));
			for (const Static& s : statics)
			{
				b2BodyDef def;
				def.position = s.at;
				b2PolygonShape shape;
				shape.SetAsBox(s.half.x, s.half.y);
				world.CreateBody(&def)->CreateFixture(&shape, 0.0f);
			}
			b2BodyDef def;
			def.type = b2_dynamicBody;
			def.position.Set(0.0f, -10.0f);
			b2Body* body = world.CreateBody(&def);
			b2PolygonShape box;
			box.SetAsBox(1.0f, 1.0f);
			b2CircleShape disc;
			disc.m_radius = 0.75f;
			body->CreateFixture(ball ? static_cast<const b2Shape*>(&disc) : &box, 1.0f);
			for (int step = 0; step < 60; ++step)
				world.Step(1.0f / 30.0f, 10, 10);
			EXPECT_LT(body->GetPosition().y, -0.25f);
			EXPECT_GT(body->GetPosition().y, -0.25f - (ball ? 0.75f : 1.0f) - 0.2f);
		}
	}
}

TEST(Box2DStatics, TilesLaidEveryTenthPlayInBox2DAloneAsTheGameThinnedPlaysThem)
{
	// The outcome the game's thinned tiles are held to (tests/game/StaticDepthTest.cpp), in
	// Box2D with the tunings alone, tiles whole, in several orders: the first light box
	// slides down the ramp onto the ground past its foot, and the ball thrown at the wall
	// bounces back from it.
	for (const char* seed : {"1", "2", "3"})
	{
		SCOPED_TRACE(std::string("seed ") + seed);
		testsupport::TempFolder folder;
		const testsupport::ProgramOutcome outcome =
			testsupport::runProgram({ZO_BOX2D_TUNINGS_SCENES, "tiles-0.1", seed, "--bodies", "119"}, {}, folder, 300);
		ASSERT_EQ(0, outcome.status) << outcome.err;
		std::istringstream in(outcome.out);
		std::vector<b2Vec2> places;
		int number = 0;
		for (b2Vec2 p; in >> number >> p.x >> p.y;)
			places.push_back(p);
		// The ball is the last body made, the light boxes the ones before it.
		ASSERT_GE(places.size(), 1u + box2dscenes::TILES_LIGHT_BOXES);
		const b2Vec2 light = places[places.size() - 1 - box2dscenes::TILES_LIGHT_BOXES];
		EXPECT_LT(light.x, box2dscenes::TILES_RAMP_FOOT);
		EXPECT_NEAR(-1.1f, light.y, 0.15f);
		EXPECT_LT(places.back().x, 50.0f - 0.25f);
	}
}

namespace
{

/** Counts the fixtures a world query reports. */
struct Counted : b2QueryCallback
{
	int count = 0;

	bool ReportFixture(b2Fixture*) override
	{
		++count;
		return true;
	}
};

} // namespace

TEST(Box2DStatics, AQueryForStaticsPassesOverTheBodiesHeapedAboutThem)
{
	// Five beams, a kinematic one among them, in a heap of 400 boxes, one beam moved away
	// and back and one turned dynamic: the query for statics reports every static and
	// kinematic fixture it reaches, and the callback hears of nothing else.
	NumberedWorld level(1);
	std::vector<b2Body*> beams;
	for (int i = 0; i < 5; ++i)
		beams.push_back(level.beam(i == 2 ? b2_kinematicBody : b2_staticBody, b2Vec2(0.0f, 0.0f)));
	for (int i = 0; i < 400; ++i)
		level.beam(b2_dynamicBody, b2Vec2(0.001f * static_cast<float>(i), 0.0f));
	beams[0]->SetTransform(b2Vec2(100.0f, 0.0f), 0.0f);
	beams[0]->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
	beams[4]->SetType(b2_dynamicBody);
	b2AABB spot;
	spot.lowerBound.Set(-0.1f, -0.1f);
	spot.upperBound.Set(0.1f, 0.1f);
	Counted fixed;
	level.world.QueryFixedAABB(&fixed, spot);
	EXPECT_EQ(4, fixed.count);
	Counted all;
	level.world.QueryAABB(&all, spot);
	EXPECT_EQ(405, all.count);
}

TEST(Box2DStatics, ABeamOfAStackMovedUnderARowOfBoxesTouchesEveryOne)
{
	// Ten beams at one spot, and a row of twenty boxes resting on the ground beside: one
	// of the beams moved under the row, into the ground's top, touches every box.
	NumberedWorld level(1);
	b2BodyDef def;
	def.position.Set(0.0f, 1.0f);
	b2PolygonShape ground;
	ground.SetAsBox(50.0f, 1.0f);
	level.world.CreateBody(&def)->CreateFixture(&ground, 0.0f);
	level.world.SetGravity(b2Vec2(0.0f, 20.0f));
	std::vector<b2Body*> stacked;
	for (int i = 0; i < 10; ++i)
		stacked.push_back(level.beam(b2_staticBody, b2Vec2(-30.0f, -10.0f)));
	std::vector<b2Body*> row;
	for (int i = 0; i < 20; ++i)
	{
		b2BodyDef boxDef;
		boxDef.type = b2_dynamicBody;
		boxDef.position.Set(-1.9f + 0.2f * static_cast<float>(i), -0.1f);
		b2PolygonShape box;
		box.SetAsBox(0.05f, 0.05f);
		row.push_back(level.world.CreateBody(&boxDef));
		row.back()->CreateFixture(&box, 1.0f);
	}
	// Before they fall asleep; a step finds the beam's pairs, the next one whether they touch.
	for (int step = 0; step < 4; ++step)
		level.world.Step(1.0f / 30.0f, 10, 10);
	stacked[3]->SetTransform(b2Vec2(0.0f, 0.25f), 0.0f);
	for (int step = 0; step < 2; ++step)
		level.world.Step(1.0f / 30.0f, 10, 10);
	int touched = 0;
	for (const b2ContactEdge* edge = stacked[3]->GetContactList(); edge; edge = edge->next)
		touched += edge->contact->IsTouching() ? 1 : 0;
	EXPECT_EQ(20, touched);
}
