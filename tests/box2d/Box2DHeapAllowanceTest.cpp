// The heap allowance of the game's Box2D (cmake/box2d/heap-pairs.patch, b2_common.h): once
// a world holds many contacts of deep pairs, or a step meets twice as many, dynamic bodies
// deep in more than a few others are heaped. The rule bounds dynamic bodies only, and a
// step that heaps bodies for it says so.
#include <box2d/box2d.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const float STEP = 1.0f / 30.0f;

/** Boxes of the half size made at the places, with the filter group; sensors, if asked. */
std::vector<b2Body*> boxesAt(b2World& world, const std::vector<b2Vec2>& places, float halfSize, int16 group = 0,
	bool sensors = false)
{
	b2PolygonShape shape;
	shape.SetAsBox(halfSize, halfSize);
	b2FixtureDef fixture;
	fixture.shape = &shape;
	fixture.density = 1.0f;
	fixture.filter.groupIndex = group;
	fixture.isSensor = sensors;
	std::vector<b2Body*> made;
	for (const b2Vec2& place : places)
	{
		b2BodyDef def;
		def.type = b2_dynamicBody;
		def.position = place;
		made.push_back(world.CreateBody(&def));
		made.back()->CreateFixture(&fixture);
	}
	return made;
}

/** Places a thousandth apart from the centre on: every body there holds the centroid of every other. */
std::vector<b2Vec2> oneSpot(const b2Vec2& centre, int count)
{
	std::vector<b2Vec2> places;
	for (int i = 0; i < count; ++i)
		places.push_back(centre + b2Vec2(0.001f * static_cast<float>(i), 0.0f));
	return places;
}

bool hasContactWith(const b2Body* body, const b2Body* other)
{
	for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
	{
		if (edge->other == other && edge->contact->IsTouching())
			return true;
	}
	return false;
}

} // namespace

TEST(Box2DHeapAllowance, AKinematicBodyPastTheAllowanceKeepsEveryBodyDeepInIt)
{
	// A world past the allowance: a heap of 362 boxes, as many as one spot holds whole, and
	// a step later 21 more elsewhere, all of them sensors, which keep their contacts
	// without pushing each other apart, so that no step meets their pairs again. Then a
	// kinematic holder with 400 boxes side by side inside it, each deep in the holder
	// alone: like a static body, the holder is never bound, and keeps a contact with
	// every one of them, made kinematic or turned so.
	b2World world(b2Vec2(0.0f, 0.0f));
	boxesAt(world, oneSpot(b2Vec2(-100.0f, 0.0f), 362), 0.5f, 0, true);
	world.Step(STEP, 10, 10);
	boxesAt(world, oneSpot(b2Vec2(100.0f, 0.0f), 21), 0.5f, 0, true);
	world.Step(STEP, 10, 10);
	ASSERT_GE(world.GetContactCount(), b2_heapAllowance);

	for (const bool turned : {false, true})
	{
		SCOPED_TRACE(turned ? "turned kinematic" : "made kinematic");
		const b2Vec2 centre(0.0f, turned ? 100.0f : -100.0f);
		b2BodyDef def;
		def.type = turned ? b2_dynamicBody : b2_kinematicBody;
		def.position = centre;
		b2Body* holder = world.CreateBody(&def);
		b2PolygonShape shape;
		shape.SetAsBox(10.5f, 10.5f);
		holder->CreateFixture(&shape, 1.0f);
		if (turned)
			holder->SetType(b2_kinematicBody);
		std::vector<b2Vec2> grid;
		for (int i = 0; i < 400; ++i)
			grid.push_back(centre + b2Vec2(static_cast<float>(i % 20) - 9.5f, static_cast<float>(i / 20) - 9.5f));
		const std::vector<b2Body*> boxes = boxesAt(world, grid, 0.25f);
		world.Step(STEP, 10, 10);

		int without = 0;
		for (const b2Body* box : boxes)
			without += hasContactWith(box, holder) ? 0 : 1;
		EXPECT_EQ(0, without) << "of 400 boxes in the holder";
	}
}

TEST(Box2DHeapAllowance, AStepThatHeapsBodiesOnlyOnceItHasMetTwiceTheAllowanceIsCrowded)
{
	// 362 boxes at one spot, as many as one spot holds whole, whose queries come first
	// and meet 361 deep pairs each: 130,682 in all, 390 short of twice the allowance
	// (b2_heapAllowance, 65,536). Groups of 9 boxes
	// at one spot elsewhere, whose queries meet 8 deep pairs each, no more than a heaped
	// body keeps: with 6 of them the step passes twice the allowance, in their queries,
	// and the heap of 362 is heaped once every query is done, none cut short. The heap's
	// bodies are of one group that never collides, so no contact is refused them: the
	// step is crowded for the heap alone.
	struct Case
	{
		int groups;
		bool crowded;
	};
	const Case cases[] = {{0, false}, {6, true}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.groups) + " groups of 9");
		b2World world(b2Vec2(0.0f, 0.0f));
		boxesAt(world, oneSpot(b2Vec2_zero, 362), 0.5f, -1);
		for (int group = 0; group < c.groups; ++group)
			boxesAt(world, oneSpot(b2Vec2(50.0f * static_cast<float>(group + 1), 0.0f), 9), 0.5f);
		world.Step(STEP, 10, 10);
		EXPECT_EQ(c.crowded, world.IsCrowded());
		// Each group keeps all its pairs.
		EXPECT_EQ(36 * c.groups, world.GetContactCount());
	}
}
