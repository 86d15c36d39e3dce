// The world's own queries in the game's Box2D: QueryAABB and RayCast report every fixture
// they reach, as Box2D alone does, however the broad phase keeps the statics it holds
// apart from pair queries (cmake/box2d/heap-pairs.patch).
#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <set>

namespace
{

/** Collects the fixtures a world query or ray cast reports, each once; the ray goes on to its end. */
struct Reported : b2QueryCallback, b2RayCastCallback
{
	bool ReportFixture(b2Fixture* fixture) override
	{
		fixtures.insert(fixture);
		return true;
	}

	float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
	{
		fixtures.insert(fixture);
		return 1.0f;
	}

	std::set<const b2Fixture*> fixtures;
};

} // namespace

TEST(Box2DWorldQueries, QueryAABBAndRayCastReportEveryStaticStackedAtOneSpot)
{
	// 40 static beams 4 x 0.5 at one spot, made there, or made dynamic 10 units apart,
	// turned static and moved there: a query over the spot and a ray down through it
	// meet every one of them.
	for (const bool moved : {false, true})
	{
		SCOPED_TRACE(moved ? "made dynamic apart, turned static and moved to one spot" : "made static at one spot");
		b2World world(b2Vec2(0.0f, 0.0f));
		b2PolygonShape beam;
		beam.SetAsBox(2.0f, 0.25f);
		const size_t beams = 40;
		for (size_t i = 0; i < beams; ++i)
		{
			b2BodyDef def;
			def.type = moved ? b2_dynamicBody : b2_staticBody;
			def.position.Set(moved ? 10.0f * static_cast<float>(i + 1) : 0.0f, 0.0f);
			b2Body* body = world.CreateBody(&def);
			body->CreateFixture(&beam, 1.0f);
			if (moved)
			{
				body->SetType(b2_staticBody);
				body->SetTransform(b2Vec2_zero, 0.0f);
			}
		}
		world.Step(1.0f / 30.0f, 10, 10);

		Reported queried;
		b2AABB spot;
		spot.lowerBound.Set(-0.5f, -0.5f);
		spot.upperBound.Set(0.5f, 0.5f);
		world.QueryAABB(&queried, spot);
		EXPECT_EQ(beams, queried.fixtures.size()) << "fixtures the query reported";

		Reported cast;
		world.RayCast(&cast, b2Vec2(0.5f, -5.0f), b2Vec2(0.5f, 5.0f));
		EXPECT_EQ(beams, cast.fixtures.size()) << "fixtures the ray cast reported";
	}
}
