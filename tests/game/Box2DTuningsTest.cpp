// The game's Box2D is built from source with its own tunings; these tests show the
// tunings in the compiled library, not only in the header.
#include <box2d/box2d.h>

#include <gtest/gtest.h>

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
