// Sprite particle effects through the host that owns them: definitions from the
// scripts' particleTable, the limits of both lists, ageing, animation and drawing.
#include "support/GameFixture.h"

#include <ChunkWriter.h>
#include <Particles.h>

#include <game/LuaResources.h>
#include <game/Resources.h>
#include <math/RandomUtil.h>
#include <toolkit/support/DrawingContext.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Every draw of the generator gives one half, so each random range gives its middle.
int half()
{
	return 1 << 30;
}

// The largest output, which the generator scales to exactly 1.
int largest()
{
	return INT_MAX;
}

/**
 * A host drawing into a recording context, with a sheet "fx" of four sprites
 * (8 by 8, pivot (4, 2)) and particle definitions in its particleTable.
 */
class ParticlesTest : public gametest::HostFixture
{
protected:
	lang::Ptr<toolkittest::DrawingContext> drawing = new toolkittest::DrawingContext;
	Particles* particles = nullptr;

	ParticlesTest()
	{
		folder.write("data/fx.png", "picture");
		folder.write("data/fx.dat", datatool::chunk::sheetFile("fx.png",
			{{"s1", 0, 0, 8, 8, 4, 2}, {"s2", 8, 0, 8, 8, 4, 2}, {"s3", 16, 0, 8, 8, 4, 2}, {"s4", 24, 0, 8, 8, 4, 2}}));
		app.reset(new gametest::IdleApp(&os));
		resources = new game::LuaResources(lua, drawing);
		resources->setPath(dataPath().c_str());
		host = new GameLua(app.get(), resources->getResources(), lua, drawing, keys);
		particles = host->getParticles();
		math::RandomUtil::setGenerator(half);
		run("function calculatePlaytime() end\n"
			"_G.res.createSpriteSheet('fx.dat')\n"
			"particleTable = {particles = {\n"
			"  long = {sheet = 'fx', sprites = {'s1', 's2', 's3'}, lifeTime = 100},\n"
			"  moving = {sheet = 'fx', sprites = {'s1'}, lifeTime = 10, minVelX = 10, maxVelX = 10,\n"
			"    minVelY = -4, maxVelY = -4, gravityY = 2, minAngleVel = 1, maxAngleVel = 1,\n"
			"    minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 3, maxScaleEnd = 3,\n"
			"    angleMinEmitter = 90, angleMaxEmitter = 90, randomizeBirthPosition = false},\n"
			"  animated = {sheet = 'fx', sprites = {'s1', 's2', 's3', 's4'}, lifeTime = 2, animation = 'lifeTime',\n"
			"    minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1},\n"
			"  notAnimated = {sheet = 'fx', sprites = {'s1', 's2', 's3', 's4'}, lifeTime = 2, animation = 'LifeTime'},\n"
			"  instant = {sheet = 'fx', sprites = {'s1'}, lifeTime = 0, minScaleBegin = 1, maxScaleBegin = 1},\n"
			"  flat = {sheet = 'fx', sprites = {'s1'}, lifeTime = 10},\n"
			"  empty = {sheet = 'fx', sprites = {}, lifeTime = 1},\n"
			"  noSprites = {sheet = 'fx', lifeTime = 1},\n"
			"  unknownSprite = {sheet = 'fx', sprites = {'nothing'}, lifeTime = 1},\n"
			"  unknownSheet = {sheet = 'nosheet', sprites = {'s1'}, lifeTime = 1},\n"
			"  missingFrame = {sheet = 'fx', sprites = {'s1', 'gone'}, lifeTime = 2, animation = 'lifeTime'},\n"
			"}}\n");
	}

	~ParticlesTest() override
	{
		// Everything that draws goes before the context it draws into.
		destroyHost();
		resources = nullptr;
		math::RandomUtil::setGenerator(nullptr);
	}

	int count() const { return particles->getParticles().size(); }
	int weatherCount() const { return particles->getWeatherParticles().size(); }
	const ParticleData& first() const { return particles->getParticles()[0]; }

	/** Fills the main list with n long-lived particles, past any limit. */
	void fill(int n, bool weather = false)
	{
		particles->addParticles("long", static_cast<float>(n), 0, 0, 0, 0, 0, true, weather);
	}
};

} // namespace

TEST_F(ParticlesTest, LimitsThinAndCapEachEmission)
{
	struct Case { int before; float count; bool ignoreLimits; int emitted; };
	const Case cases[] = {
		{30, 20, false, 10},   // 30 + 20 > 40: halved, and 30 + 10 stays within 125
		{120, 20, false, 5},   // halved to 10, then 120 + 10 > 125: 5
		{130, 20, false, 0},   // halved to 10, then 125 - 130 < 0: none
		{0, 2.5f, false, 3},   // a fraction emits the next whole particle
		{0, 41, false, 21},    // 41 > 40: 20.5, which emits 21
		{200, 20, true, 20},   // ignoring the limits
		{990, 50, true, 10},   // ... but never past the ceiling of a list
		{0, 1e9f, true, Particles::MAX_PARTICLES_PER_LIST},
		{0, std::numeric_limits<float>::infinity(), true, Particles::MAX_PARTICLES_PER_LIST},
		{0, std::numeric_limits<float>::quiet_NaN(), true, 0},
		{0, -3, true, 0},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.before);
		particles->clearAll();
		fill(c.before);
		particles->addParticles("long", c.count, 0, 0, 0, 0, 0, c.ignoreLimits, false);
		EXPECT_EQ(c.before + c.emitted, count());
	}
}

TEST_F(ParticlesTest, AnEmissionThatTheLimitsStopReadsNoDefinition)
{
	fill(130);
	run("particleTable = nil");
	// Nothing to emit: the missing table is never looked at.
	EXPECT_NO_THROW(particles->addParticles("moving", 20, 0, 0, 0, 0, 0, false, false));
	EXPECT_EQ(130, count());
	EXPECT_NE("", runFailure("_G.particles.addParticles('moving', 1, 0, 0, 0, 0, 0, true, false)"));
}

TEST_F(ParticlesTest, ADefinitionIsReadOnceEvenByAnEmissionOfNothing)
{
	particles->addParticles("moving", 0, 0, 0, 0, 0, 0, true, false);
	EXPECT_EQ(0, count());
	run("particleTable.particles.moving.minVelX = 99 particleTable.particles.moving.maxVelX = 99");
	particles->addParticles("moving", 1, 0, 0, 0, 0, 0, true, false);
	EXPECT_FLOAT_EQ(10.f, first().velocityX);
}

TEST_F(ParticlesTest, TheWeatherListKeepsItsOwnLimitsButSharesTheFactor)
{
	run("_G.particles.setSoftLimit(10.9, 0.25)\n_G.particles.setHardLimit(125.7)");
	EXPECT_EQ(10, particles->getSoftLimit());
	EXPECT_FLOAT_EQ(0.25f, particles->getSoftLimitFactor());
	EXPECT_EQ(125, particles->getHardLimit());

	// Main list: 0 + 20 > 10, so a quarter; weather list: 20 <= 40, all of them.
	particles->addParticles("long", 20, 0, 0, 0, 0, 0, false, false);
	particles->addParticles("long", 20, 0, 0, 0, 0, 0, false, true);
	EXPECT_EQ(5, count());
	EXPECT_EQ(20, weatherCount());
	// 20 + 40 > 40: a quarter of 40 for the weather list.
	particles->addParticles("long", 40, 0, 0, 0, 0, 0, false, true);
	EXPECT_EQ(30, weatherCount());
}

TEST_F(ParticlesTest, ScriptArgumentsAreCheckedByTheBridge)
{
	EXPECT_EQ(0u, runFailure("_G.particles.addParticles('long', '1', 0, 0, 0, 0, 0, false, false)")
		.find("Excepted type NUMBER at stack position 2"));
	EXPECT_EQ(0u, runFailure("_G.particles.setHardLimit()").find("Excepted type NUMBER at stack position 1"));
	run("_G.particles.addParticles('long', 2, 0, 0, 0, 0, 0, false, false)");
	EXPECT_EQ(2, count());
}

TEST_F(ParticlesTest, AParticleIsBornFromItsDefinitionAndMoves)
{
	particles->addParticles("moving", 1, 100, 50, 40, 20, 0.5f, false, false);
	ASSERT_EQ(1, count());
	const ParticleData& p = first();
	// Not spread: born at the emission point, start angle 90 degrees.
	EXPECT_FLOAT_EQ(100.f, p.x);
	EXPECT_FLOAT_EQ(50.f, p.y);
	EXPECT_NEAR(1.5707964f, p.angle, 1e-6f);
	EXPECT_FLOAT_EQ(1.f, p.scale);
	EXPECT_EQ("s1", std::string(p.spriteName.c_str()));

	// Gravity first, then the move with the new velocity.
	particles->update(0.5f, false);
	EXPECT_FLOAT_EQ(105.f, first().x);
	EXPECT_FLOAT_EQ(48.5f, first().y);
	EXPECT_NEAR(2.0707964f, first().angle, 1e-6f);
	EXPECT_FLOAT_EQ(1.1f, first().scale);
}

TEST_F(ParticlesTest, SpreadBirthsFillTheTurnedRectangle)
{
	math::RandomUtil::setGenerator(largest);
	// With the draw at 1: (+20, +10) from the centre, turned a quarter.
	particles->addParticles("long", 1, 100, 50, 40, 20, 1.5707964f, false, false);
	EXPECT_NEAR(90.f, first().x, 1e-4f);
	EXPECT_NEAR(70.f, first().y, 1e-4f);
	// A draw of exactly 1 picks the last sprite, not one past it.
	EXPECT_EQ("s3", std::string(first().spriteName.c_str()));
}

TEST_F(ParticlesTest, AgeingRemovesParticlesPastTheirLifeAndBelowTheGround)
{
	particles->addParticles("animated", 1, 0, -10, 0, 0, 0, false, false);
	particles->update(2.f, false);
	EXPECT_EQ(1, count()) << "an age equal to the lifetime stays for that frame";
	particles->update(0.001f, false);
	EXPECT_EQ(0, count());

	particles->addParticles("moving", 1, 0, 0.5f, 0, 0, 0, false, false);
	particles->update(0.1f, false);
	EXPECT_EQ(1, count()) << "without the ground it keeps moving";
	EXPECT_LT(first().y, 0.5f);
	particles->clearAll();
	particles->addParticles("moving", 1, 0, 0.5f, 0, 0, 0, false, true);
	particles->update(0.1f, true);
	EXPECT_EQ(0, weatherCount()) << "below the ground before it moves";
}

TEST_F(ParticlesTest, AnimatedParticlesStepThroughTheirSprites)
{
	struct Case { float age; int frame; const char* sprite; };
	const Case cases[] = {{0.1f, 1, "s1"}, {0.6f, 2, "s2"}, {1.1f, 3, "s3"}, {2.f, 4, "s4"}};
	particles->addParticles("animated", 1, 0, -10, 0, 0, 0, false, false);
	particles->addParticles("notAnimated", 1, 0, -10, 0, 0, 0, false, false);
	float age = 0.f;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.age);
		particles->update(c.age - age, false);
		age = c.age;
		ASSERT_EQ(2, count());
		EXPECT_EQ(c.frame, first().frame);
		EXPECT_EQ(c.sprite, std::string(first().spriteName.c_str()));
		EXPECT_EQ("s3", std::string(particles->getParticles()[1].spriteName.c_str())) << "its birth sprite for life";
	}
}

TEST_F(ParticlesTest, NoLifetimeNoScaleAndNoSpritesNeverGoWrong)
{
	// Lifetime 0: a frame without time leaves it at the end of its life, not at 0 / 0.
	particles->addParticles("instant", 1, 0, -10, 0, 0, 0, false, false);
	particles->update(0.f, false);
	ASSERT_EQ(1, count());
	EXPECT_TRUE(std::isfinite(first().scale));
	particles->update(0.01f, false);
	EXPECT_EQ(0, count());

	// Scale 0 (the definition gives none): kept, but not drawn.
	particles->addParticles("flat", 1, 10, -10, 0, 0, 0, false, false);
	particles->draw(drawing, false);
	particles->draw(drawing, true);
	EXPECT_TRUE(drawing->draws.empty());

	EXPECT_EQ("Particle definition empty has no sprites", runFailure("_G.particles.addParticles('empty', 1, 0, 0, 0, 0, 0, false, false)"));
	EXPECT_NE(std::string::npos,
		runFailure("_G.particles.addParticles('noSprites', 1, 0, 0, 0, 0, 0, false, false)").find("Tried to get value sprites"));
	// Unknown sprites or sheets make no particles at all.
	particles->clearAll();
	particles->addParticles("unknownSprite", 3, 0, 0, 0, 0, 0, false, false);
	particles->addParticles("unknownSheet", 3, 0, 0, 0, 0, 0, false, false);
	EXPECT_EQ(0, count());
	// A frame the sheet lacks ends the particle when it is due.
	particles->addParticles("missingFrame", 1, 0, -10, 0, 0, 0, false, false);
	particles->update(0.5f, false);
	EXPECT_EQ(1, count());
	particles->update(1.f, false);
	EXPECT_EQ(0, count());
}

TEST_F(ParticlesTest, ADefinitionThatFailsIsNotKept)
{
	EXPECT_NE("", runFailure("_G.particles.addParticles('later', 1, 0, 0, 0, 0, 0, false, false)"));
	run("particleTable.particles.later = {sheet = 'fx', sprites = {'s2'}, lifeTime = 1}");
	particles->addParticles("later", 1, 0, 0, 0, 0, 0, false, false);
	EXPECT_EQ(1, count());
}

TEST_F(ParticlesTest, ScreenModeDrawsTheMainListAndWorldModeBothPlacedByTheView)
{
	particles->addParticles("moving", 1, 100, 40, 0, 0, 0, false, false);
	particles->addParticles("moving", 1, 300, 60, 0, 0, 0, false, true);
	particles->update(0.f, false);
	particles->update(1.f, false);
	// Scale 1 + (3 - 1) * 0.1 = 1.2; the main particle is at (110, 38), the weather one at (310, 58).
	const float s = 1.2f;

	particles->draw(drawing, false);
	ASSERT_EQ(1u, drawing->draws.size());
	gr::RenderState2D& state = drawing->getRenderState2D();
	EXPECT_FLOAT_EQ(s, state.scale.x);
	EXPECT_NEAR(110.f / s - 4.f, drawing->draws[0].x, 1e-4f);
	EXPECT_NEAR(38.f / s - 2.f, drawing->draws[0].y, 1e-4f);
	EXPECT_FLOAT_EQ(4.f, state.pivot.x);
	EXPECT_FLOAT_EQ(2.f, state.pivot.y);
	EXPECT_FLOAT_EQ(std::cos(state.angle), state.rotation[0][0]);
	EXPECT_FLOAT_EQ(std::sin(state.angle), state.rotation[0][1]);
	EXPECT_FLOAT_EQ(-std::sin(state.angle), state.rotation[1][0]);

	// The view at its start: top-left corner (0, 0), world scale 1.
	drawing->draws.clear();
	state.translation = math::float2(5.f, 5.f);
	particles->draw(drawing, true);
	ASSERT_EQ(2u, drawing->draws.size());
	EXPECT_NEAR(310.f / s - 4.f, drawing->draws[1].x, 1e-4f) << "weather over the main list";
	EXPECT_FLOAT_EQ(s, state.scale.x);
	EXPECT_FLOAT_EQ(0.f, state.translation.x);
	EXPECT_FLOAT_EQ(0.f, state.translation.y);
}

TEST_F(ParticlesTest, ParticlesOutliveTheSheetTheScriptsRelease)
{
	particles->addParticles("animated", 2, 0, -10, 0, 0, 0, false, false);
	run("_G.res.releaseSpriteSheet('fx.dat')");
	particles->draw(drawing, false);
	EXPECT_EQ(2u, drawing->draws.size());
	// The next frames need the sheet again: without it the particles end.
	particles->update(1.f, false);
	EXPECT_EQ(0, count());
}

TEST_F(ParticlesTest, TheFrameAdvancesParticlesWhileTheWorldRunsAndOnMenusWhenAsked)
{
	run("function update() end\nfunction removeBlocks() end\nobjects.world = {}\nobjects.joints = {}");
	particles->addParticles("long", 1, 0, -10, 0, 0, 0, false, false);
	struct Case { bool physics; bool menu; float age; };
	const Case cases[] = {{false, false, 0.f}, {true, false, 0.1f}, {false, true, 0.2f}, {true, true, 0.4f}};
	for (const Case& c : cases)
	{
		run(std::string("setPhysicsEnabled(") + (c.physics ? "true" : "false") + ") enableMenuParticles = " +
			(c.menu ? "true" : "'yes'"));
		host->update(0.1f);
		EXPECT_NEAR(c.age, first().age, 1e-5f);
	}
}

TEST_F(ParticlesTest, ParticlesThatEndLeaveTheOthersInTheirOrder)
{
	// Born at x = 1, 2, ... in this order; after 1.2 seconds those without a
	// lifetime, the one below the ground and the one whose next frame is missing
	// have ended.
	struct Case { const char* definition; float y; bool lives; };
	const Case cases[] = {
		{"instant", -10.f, false}, {"long", -10.f, true}, {"animated", -10.f, true}, {"missingFrame", -10.f, false},
		{"long", -10.f, true}, {"instant", -10.f, false}, {"instant", -10.f, false}, {"long", 1.f, false},
		{"flat", -10.f, true}, {"long", -10.f, true}, {"instant", -10.f, false},
	};
	for (bool weather : {false, true})
	{
		SCOPED_TRACE(weather ? "weather" : "main");
		particles->clearAll();
		std::vector<float> living;
		for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
		{
			const float x = static_cast<float>(i + 1);
			particles->addParticles(cases[i].definition, 1, x, cases[i].y, 0, 0, 0, true, weather);
			if (cases[i].lives)
				living.push_back(x);
		}
		particles->update(1.2f, true);
		const lang::Array<ParticleData>& list = weather ? particles->getWeatherParticles() : particles->getParticles();
		std::vector<float> left;
		for (const ParticleData& p : list)
			left.push_back(p.x);
		EXPECT_EQ(living, left);
	}
}
