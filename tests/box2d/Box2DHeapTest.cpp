// Bodies heaped together in the game's Box2D (cmake/box2d/heap-pairs.patch): a heap costs
// about what as many bodies side by side cost, stays on the ground it lies on, and leaves
// the rest of the world as it would be without it. That ordinary worlds keep the
// library's results, Box2DSideBySideTest shows.
#include "GameScenes.h"

#include <support/FloatBits.h>
#include <support/ProgramRun.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using box2dscenes::Scene;

const box2dscenes::SceneKind& kindOf(const char* name)
{
	const box2dscenes::SceneKind* kind = box2dscenes::findSceneKind(name);
	if (!kind)
		throw std::runtime_error(std::string("no scene ") + name);
	return *kind;
}

/** A scene of the game's world built by hand, stepped as the game steps. */
box2dscenes::SceneKind gameWorld(std::function<void(Scene&)> build)
{
	return box2dscenes::SceneKind{"by hand", 0, std::move(build), true};
}

using testsupport::bitsOf;

/** A body's place, angle and speeds, bit for bit. */
std::vector<uint32_t> stateOf(const b2Body* body)
{
	const b2Vec2 p = body->GetPosition();
	const b2Vec2 v = body->GetLinearVelocity();
	return {bitsOf(p.x), bitsOf(p.y), bitsOf(body->GetAngle()), bitsOf(v.x), bitsOf(v.y), bitsOf(body->GetAngularVelocity())};
}

// The most contacts a heaped body has: those with other heaped bodies, those with bodies
// that are not heaped (a body that reaches more heaped bodies is heaped itself), and the
// ground's.
const int MOST_CONTACTS_A_BODY = b2_heapedPartners + b2_heapNeighbours + 1;

/** A dynamic body's place, by its number in the scene. */
struct Place
{
	int number;
	float x;
	float y;
};

/** The dynamic bodies' places after the last step of the scene, in the game's Box2D. */
std::vector<Place> placesAfter(const box2dscenes::SceneKind& kind, int lastStep)
{
	Scene scene(1);
	box2dscenes::buildScene(kind, scene);
	for (int step = 0; step <= lastStep; ++step)
	{
		scene.runBeforeStep(step);
		box2dscenes::stepScene(kind, scene);
	}
	std::vector<Place> places;
	for (const b2Body* body : scene.bodies())
	{
		if (body && body->GetType() == b2_dynamicBody)
			places.push_back(Place{Scene::numberOf(body), body->GetPosition().x, body->GetPosition().y});
	}
	return places;
}

/** The same in Box2D with the tunings alone, from its scene runner. */
std::vector<Place> tuningsPlacesAfter(const std::string& name, int lastStep)
{
	testsupport::TempFolder folder;
	const testsupport::ProgramOutcome outcome =
		testsupport::runProgram({ZO_BOX2D_TUNINGS_SCENES, name, "1", "--bodies", std::to_string(lastStep)}, {}, folder, 300);
	if (outcome.status != 0)
		throw std::runtime_error(name + ": " + outcome.err);
	std::vector<Place> places;
	std::istringstream in(outcome.out);
	for (Place place{}; in >> place.number >> place.x >> place.y;)
		places.push_back(place);
	return places;
}

/**
 * The bodies numbered from the first on that end below y = 0 within the half width about
 * x = 0; walled, those that end below it or outside the half width.
 */
int belowTheTop(const std::vector<Place>& places, int first, float halfWidth, bool walled)
{
	int count = 0;
	for (const Place& place : places)
	{
		const bool beside = std::fabs(place.x) >= halfWidth;
		if (place.number >= first && (walled ? place.y > 0.0f || beside : place.y > 0.0f && !beside))
			++count;
	}
	return count;
}

/** The contacts of the body with bodies of the type. */
int contactsWith(const b2Body* body, b2BodyType type)
{
	int count = 0;
	for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
	{
		if (edge->other->GetType() == type)
			++count;
	}
	return count;
}

} // namespace

TEST(Box2DHeaps, StaticsHoldWhatFallsOntoThemAsBox2DAloneDoes)
{
	// A heap made inside the ground, beside which another falls onto it; a heap resting
	// on a beam, onto which another falls; a heap in a U; a heap on a stack of 16 beams,
	// on a fan of 48, and in the corner of a U of tiles, where each heaped body keeps a
	// contact with no more than two of the statics it reaches. Box2D alone loses a few
	// boxes of a heap through a thin static by tunnelling; the game's loses no more.
	struct Case
	{
		const char* scene;
		int firstCounted;
		float halfWidth;
		bool walled;
	};
	const Case cases[] = {
		{"heap-in-ground", 401, box2dscenes::GROUND_HALF_WIDTH, false},
		{"heap-on-beam", 1, box2dscenes::BEAM_HALF_WIDTH, false},
		{"heap-in-u", 3, box2dscenes::BEAM_HALF_WIDTH, false},
		{"heap-on-stack", 16, box2dscenes::BEAM_HALF_WIDTH, false},
		{"heap-on-fan", 48, box2dscenes::BEAM_HALF_WIDTH, false},
		{"heap-in-tiled-u", 43, box2dscenes::TILED_U_HALF_WIDTH, true},
	};
	const int lastStep = 99;
	std::vector<std::future<std::vector<Place>>> tunings;
	for (const Case& c : cases)
		tunings.push_back(std::async(std::launch::async, tuningsPlacesAfter, std::string(c.scene), lastStep));
	for (size_t i = 0; i < std::size(cases); ++i)
	{
		const Case& c = cases[i];
		SCOPED_TRACE(c.scene);
		const int lost = belowTheTop(placesAfter(kindOf(c.scene), lastStep), c.firstCounted, c.halfWidth, c.walled);
		const int lostAlone = belowTheTop(tunings[i].get(), c.firstCounted, c.halfWidth, c.walled);
		EXPECT_LE(lost, lostAlone);
	}
}

TEST(Box2DHeaps, AHeapFallingBetweenPostsOntoABeamRestsOnIt)
{
	// 400 boxes falling 20 units at one spot between two posts 0.1 units beside their
	// path, onto a beam: the posts are the statics nearest the heaped bodies all the way
	// down, and the beam must take a place from them before the bodies reach it. Box2D
	// alone lets none through (it takes a minute to tell under the sanitizers).
	EXPECT_EQ(0, belowTheTop(placesAfter(kindOf("heap-between-posts"), 99), 3, box2dscenes::POSTS_HALF_GAP, false));
}

TEST(Box2DHeaps, AHeapFallingOntoTheGroundStaysOnIt)
{
	// 3,000 boxes made at one spot 30 units above the middle of the ground: none ends up
	// below its top, in any step.
	const box2dscenes::SceneKind kind = gameWorld([](Scene& scene) {
		box2dscenes::ground(scene, 0.0f, 50.0f);
		box2dscenes::boxesAtOneSpot(scene, b2Vec2(0.0f, -30.0f), 3000);
	});
	Scene scene(3);
	box2dscenes::buildScene(kind, scene);
	for (int step = 0; step < 100; ++step)
	{
		box2dscenes::stepScene(kind, scene);
		for (const b2Body* body : scene.bodies())
		{
			if (body->GetType() != b2_dynamicBody)
				continue;
			ASSERT_LT(body->GetPosition().y, 0.0f) << "body " << Scene::numberOf(body) << ", step " << step;
		}
	}
}

TEST(Box2DHeaps, AStaticBodyKeepsEveryBodyHeapedInIt)
{
	// 400 boxes at one spot inside a static box, made static or turned static after a
	// heap it was in: it is never heaped itself, and keeps a contact with each of them.
	for (const bool turned : {false, true})
	{
		SCOPED_TRACE(turned ? "turned static" : "made static");
		b2World world(b2Vec2(0.0f, 0.0f));
		b2PolygonShape shape;
		shape.SetAsBox(2.0f, 2.0f);
		b2BodyDef def;
		def.type = turned ? b2_dynamicBody : b2_staticBody;
		b2Body* holder = world.CreateBody(&def);
		holder->CreateFixture(&shape, 1.0f);
		shape.SetAsBox(0.25f, 0.25f);
		def.type = b2_dynamicBody;
		std::vector<b2Body*> boxes;
		const auto heap = [&]() {
			for (int i = 0; i < 400; ++i)
			{
				def.position.Set(0.001f * static_cast<float>(i % 10), 0.001f * static_cast<float>(i / 10));
				boxes.push_back(world.CreateBody(&def));
				boxes.back()->CreateFixture(&shape, 1.0f);
			}
		};
		heap();
		world.Step(1.0f / 30.0f, 10, 10);
		ASSERT_TRUE(world.IsCrowded());
		if (turned)
		{
			// The holder was heaped with the boxes; a new heap takes their place.
			for (b2Body* body : boxes)
				world.DestroyBody(body);
			boxes.clear();
			holder->SetType(b2_staticBody);
			heap();
			world.Step(1.0f / 30.0f, 10, 10);
		}
		EXPECT_EQ(400, contactsWith(holder, b2_dynamicBody));
	}
}

TEST(Box2DHeaps, BodiesAtOneSpotOnTheGroundStayOnItAndCostWhatBodiesSideBySideCost)
{
	// A heap past what a world holds whole: its bodies pass through each other, each
	// keeping a few contacts with the others, but none passes through the ground. Static
	// posts at the heap's spot keep a contact with each body that reaches them.
	struct Case
	{
		int count;
		float width;
		int posts;
	};
	const Case cases[] = {{400, 0.5f, 0}, {1000, 0.5f, 0}, {3000, 2.0f, 0}, {1000, 2.0f, 12}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(std::to_string(c.count) + " bodies " + std::to_string(c.width) + " wide, " + std::to_string(c.posts) +
			" posts");
		const box2dscenes::SceneKind kind = gameWorld([&c](Scene& scene) {
			box2dscenes::bodiesAtOneSpot(scene, c.count, c.width, c.posts);
		});
		Scene scene(7);
		box2dscenes::buildScene(kind, scene);
		const int heapStep = c.posts == 0 ? 0 : 1;
		for (int step = 0; step < 150; ++step)
		{
			scene.runBeforeStep(step);
			box2dscenes::stepScene(kind, scene);
			if (step == heapStep)
			{
				EXPECT_TRUE(scene.world.IsCrowded());
			}
			ASSERT_LE(scene.world.GetContactCount(), (MOST_CONTACTS_A_BODY + c.posts) * c.count) << "step " << step;
			for (const b2Body* body : scene.bodies())
			{
				if (body->GetType() == b2_dynamicBody)
				{
					ASSERT_LT(body->GetPosition().y, 0.0f) << "body " << Scene::numberOf(body) << ", step " << step;
				}
			}
		}
	}
}

TEST(Box2DHeaps, AWorldThatCannotHoldMorePairsThanItsAllowanceIsNeverLimited)
{
	// 362 bodies at one spot make as many pairs as the allowance takes, and every one of
	// them gets its contact; one more body, and the heap keeps a few of its pairs.
	for (const int count : {362, 363})
	{
		SCOPED_TRACE(std::to_string(count) + " bodies");
		b2World world(b2Vec2(0.0f, 0.0f));
		b2PolygonShape box;
		box.SetAsBox(0.5f, 0.5f);
		for (int i = 0; i < count; ++i)
		{
			b2BodyDef def;
			def.type = b2_dynamicBody;
			def.position.Set(0.001f * static_cast<float>(i), 0.0f);
			world.CreateBody(&def)->CreateFixture(&box, 1.0f);
		}
		world.Step(1.0f / 30.0f, 10, 10);
		const int pairs = count * (count - 1) / 2;
		ASSERT_LE(362 * 361 / 2, b2_heapAllowance);
		if (count == 362)
		{
			EXPECT_FALSE(world.IsCrowded());
			EXPECT_EQ(pairs, world.GetContactCount());
		}
		else
		{
			EXPECT_TRUE(world.IsCrowded());
			EXPECT_LE(world.GetContactCount(), b2_heapedPartners * count);
		}
	}
}

TEST(Box2DHeaps, SixtyBulletsInABoxAreNeverLimited)
{
	// 64 proxies can form 2,016 pairs: whatever time-of-impact events they have, no step
	// limits them (their results are the library's, as the side-by-side test shows).
	const box2dscenes::SceneKind& kind = kindOf("fast-box");
	for (uint32_t seed = 1; seed <= 12; ++seed)
	{
		Scene scene(seed);
		box2dscenes::buildScene(kind, scene);
		for (int step = 0; step < kind.steps; ++step)
		{
			box2dscenes::stepScene(kind, scene);
			ASSERT_FALSE(scene.world.IsCrowded()) << "seed " << seed << ", step " << step;
		}
	}
}

TEST(Box2DHeaps, AHeapFarAwayLeavesATowerAndItsBallAsTheyWouldBeWithoutIt)
{
	// Every step of the tower and the ball, bit for bit, is what it is without the heap,
	// however large the heap, which falls for ever 280 units away.
	const auto run = [](int heap, bool& crowded) {
		const box2dscenes::SceneKind kind = gameWorld([heap](Scene& scene) { box2dscenes::towerAndFarHeap(scene, heap); });
		Scene scene(1);
		box2dscenes::buildScene(kind, scene);
		std::vector<std::vector<uint32_t>> steps;
		crowded = false;
		for (int step = 0; step < box2dscenes::TOWER_BALL_STEP + 90; ++step)
		{
			scene.runBeforeStep(step);
			box2dscenes::stepScene(kind, scene);
			crowded = crowded || scene.world.IsCrowded();
			std::vector<uint32_t> state;
			for (int i = 1; i <= 10; ++i)
			{
				const std::vector<uint32_t> body = stateOf(scene.bodies()[static_cast<size_t>(i)]);
				state.insert(state.end(), body.begin(), body.end());
			}
			if (step >= box2dscenes::TOWER_BALL_STEP)
			{
				const std::vector<uint32_t> ball = stateOf(scene.bodies().back());
				state.insert(state.end(), ball.begin(), ball.end());
			}
			steps.push_back(state);
		}
		return steps;
	};
	bool crowded = false;
	const std::vector<std::vector<uint32_t>> alone = run(0, crowded);
	ASSERT_FALSE(crowded);
	for (const int heap : {400, 800, 3000})
	{
		SCOPED_TRACE(std::to_string(heap) + " boxes in the heap");
		const std::vector<std::vector<uint32_t>> beside = run(heap, crowded);
		// Fewer than 363 at one spot make no more pairs than a world holds whole.
		EXPECT_EQ(heap > 362, crowded);
		for (size_t step = 0; step < alone.size(); ++step)
			ASSERT_EQ(alone[step], beside[step]) << "step " << step;
	}
}
