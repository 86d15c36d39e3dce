// The script host's frame: fixed steps, drawn poses between the last two steps,
// the states published for the scripts, touches, rolling sounds and determinism.
#include "support/WorldFixture.h"

#include <game/Resources.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

const float FRAME = 1.f / 30.f;

/** A tenth of a second of 16-bit mono silence at 22,050 Hz as a WAV file. */
std::string silentWav()
{
	const uint32_t samples = 2205;
	const uint32_t dataSize = samples * 2;
	std::string wav = "RIFF";
	const auto put = [&](uint32_t value, int bytes) {
		for (int i = 0; i < bytes; ++i)
			wav += static_cast<char>((value >> (8 * i)) & 0xFF);
	};
	put(36 + dataSize, 4);
	wav += "WAVEfmt ";
	put(16, 4);
	put(1, 2);          // PCM
	put(1, 2);          // channels
	put(22050, 4);      // rate
	put(22050 * 2, 4);  // bytes a second
	put(2, 2);          // bytes a frame
	put(16, 2);         // bits
	wav += "data";
	put(dataSize, 4);
	wav += std::string(dataSize, '\0');
	return wav;
}

class GameUpdateTest : public gametest::WorldTest
{
protected:
	GameUpdateTest()
	{
		run("steps = 0\nfunction removeBlocks() steps = steps + 1 end\n"
			"frames = 0\nfunction update(dt1, dt2) frames = frames + 1 lastDt = dt1 + dt2 end");
	}

	/** Steps taken by one frame of dt. */
	int stepsOf(float dt)
	{
		const double before = number("steps");
		host->update(dt);
		return static_cast<int>(number("steps") - before);
	}

	/** Makes the named object kinematic: it moves at its set speeds, untouched by gravity and damping. */
	void kinematic(const char* name, const b2Vec2& velocity, float angularVelocity)
	{
		body(name)->SetType(b2_kinematicBody);
		body(name)->SetLinearVelocity(velocity);
		body(name)->SetAngularVelocity(angularVelocity);
	}
};

} // namespace

TEST_F(GameUpdateTest, FixedStepsOfAThirtiethCarryTheRemainderToTheNextFrame)
{
	run("setPhysicsEnabled(true)");
	// 0.1 s leaves 0.0333333276 s, just under a step, for the next frame.
	EXPECT_EQ(2, stepsOf(0.1f));
	EXPECT_EQ(3, stepsOf(0.1f));
	EXPECT_EQ(0, stepsOf(0.f));
	EXPECT_EQ(1, stepsOf(0.01f));
	run("setPhysicsEnabled(false)");
	EXPECT_EQ(0, stepsOf(0.1f));
	// Switching physics off keeps what was owed.
	run("setPhysicsEnabled(true)");
	EXPECT_EQ(3, stepsOf(0.1f));
	EXPECT_EQ(6, number("frames"));
	EXPECT_FLOAT_EQ(0.2f, number("lastDt"));
}

TEST_F(GameUpdateTest, DrawnPosesInterpolateBetweenTheLastTwoStepsTheShortWayRound)
{
	// A projectile (its "angle" is published) turning 0.0832 rad a step that
	// passes from 3.1 to -3.1 (3.1832 wrapped) between the two recorded steps.
	const float turn = 0.0832f;
	run("createBox('spinner', '', 5, 5, 1, 1, 1, 0, 0, true, true, 0)\nsetPhysicsEnabled(true)");
	kinematic("spinner", b2Vec2(3.f, 0.f), turn * 30.f);
	body("spinner")->SetTransform(b2Vec2(5.f, 5.f), 3.1f - turn);

	host->update(FRAME);
	// A whole step with nothing left over: alpha is 0, so the object is drawn at the
	// older of the two poses, here the one it was created with.
	EXPECT_EQ(0.0, number("objects.world.spinner.angle"));
	EXPECT_EQ(5.0, number("objects.world.spinner.x"));

	// Half a step left over: drawn half way between the two recorded steps.
	host->update(0.05f);
	EXPECT_NEAR(M_PI, std::fabs(number("objects.world.spinner.angle")), 1e-3);
	EXPECT_NEAR(5.15, number("objects.world.spinner.x"), 1e-3);
	EXPECT_NEAR(5.0, number("objects.world.spinner.y"), 1e-5);
}

TEST_F(GameUpdateTest, MovingMeansFasterThanThreeUnitsOrTurningEitherWay)
{
	const struct
	{
		const char* what;
		b2Vec2 velocity;
		float turn;
		bool bird;
		bool moving;
		bool zeroTolerance;
	} cases[] = {
		{"at rest", b2Vec2(0.f, 0.f), 0.f, false, false, false},
		{"slow", b2Vec2(2.f, 0.f), 0.f, false, false, true},
		{"fast", b2Vec2(0.f, 4.f), 0.f, false, true, true},
		{"turning clockwise", b2Vec2(0.f, 0.f), 5.f, false, true, false},
		{"turning anticlockwise", b2Vec2(0.f, 0.f), -5.f, false, true, false},
		{"a slow projectile", b2Vec2(2.f, 0.f), 0.f, true, false, false},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeWorld();
		run(std::string("setPhysicsEnabled(true)\ncreateBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, ") +
			(c.bird ? "true" : "false") + ", 0)");
		kinematic("o", c.velocity, c.turn);
		run("objects.world.o.xVel = nil\nobjects.world.o.angle = nil");
		host->update(FRAME);
		EXPECT_TRUE(isTrue("hasAwakeObjects"));
		EXPECT_EQ(c.moving, isTrue("hasMovingObjects"));
		EXPECT_EQ(c.zeroTolerance, isTrue("hasMovingObjectsZeroTolerance"));
		// Only projectiles publish their speed and angle.
		EXPECT_EQ(c.bird, isTrue("objects.world.o.xVel == " + std::to_string(c.velocity.x) +
								 " and objects.world.o.angle == 0"));
	}
}

TEST_F(GameUpdateTest, StatesAreWrittenOnceMoreAfterABodyFallsAsleep)
{
	run("createBox('ground', '', 0, 10, 40, 2, 0, 0.5, 0, true, false, 0)\n"
		"createBox('crate', '', 0, 8.5, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createBox('deep', '', 0, 30, 1, 1, 0, 0.5, 0, true, false, 0)\n"
		"setPhysicsEnabled(true)");
	// The crate lies on the ground and goes to sleep within a second.
	int frames = 0;
	while (body("crate")->IsAwake() && frames < 60)
	{
		run("objects.world.crate.y = nil");
		host->update(FRAME);
		++frames;
	}
	ASSERT_FALSE(body("crate")->IsAwake());
	// The frame in which it fell asleep still publishes where it lies; then nothing more.
	// Resting on the ground's top at 9, less the polygons' skin.
	EXPECT_NEAR(8.4, number("objects.world.crate.y"), 0.05);
	EXPECT_TRUE(isTrue("hasAwakeObjects"));
	run("objects.world.crate.y = nil");
	host->update(FRAME);
	EXPECT_TRUE(isTrue("objects.world.crate.y == nil"));
	EXPECT_TRUE(isTrue("hasAwakeObjects == false and hasMovingObjects == false"));
	// Static bodies never sleep and wake, and are never frozen, however deep.
	EXPECT_TRUE(isTrue("objects.world.deep.frozen == nil"));
}

TEST_F(GameUpdateTest, FallenBodiesAreFrozen)
{
	run("createBox('falling', '', 0, 19.5, 1, 1, 1, 0, 0, true, false, 0)\nsetPhysicsEnabled(true)");
	// The level limits are both 0 until the scripts set them: x = 0 is inside.
	host->update(FRAME);
	EXPECT_TRUE(isTrue("objects.world.falling.frozen == nil"));
	for (int i = 0; i < 10; ++i)
		host->update(FRAME);
	EXPECT_TRUE(isTrue("objects.world.falling.frozen == true"));
}

TEST_F(GameUpdateTest, TouchesAreKeyedByTheWholeIdentity)
{
	const void* const mouse = reinterpret_cast<const void*>(static_cast<uintptr_t>(1));
	const void* const finger = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x100000002ull));
	app->touchBegan(framework::TouchEvent(mouse, 10, 20));
	app->touchBegan(framework::TouchEvent(finger, 30, 40));
	host->update(FRAME);
	EXPECT_EQ(2, number("touchcount"));
	EXPECT_TRUE(isTrue("touches['1'].x == 10 and touches['1'].y == 20"));
	if (sizeof(void*) == 8)
	{
		EXPECT_TRUE(isTrue("touches['4294967298'].x == 30 and touches['4294967298'].y == 40"));
	}
	app->touchEnded(framework::TouchEvent(mouse, 10, 20));
	host->update(FRAME);
	EXPECT_EQ(1, number("touchcount"));
	EXPECT_TRUE(isTrue("touches['1'] == nil"));
	EXPECT_EQ(480, number("screenWidth"));
	EXPECT_EQ(320, number("screenHeight"));
}

TEST_F(GameUpdateTest, RollingSoundsNeedNoAudioOutput)
{
	ASSERT_EQ(nullptr, resources->getResources()->getAudioOutput());
	run("createCircle('log', '', 0, 0, 1, 1, 0, 0, false, 0)\nsetPhysicsEnabled(true)");
	record("log")->materialCode = GameLua::MATERIAL_WOOD;
	body("log")->SetAngularVelocity(10.f);
	EXPECT_EQ("", frameFailure(FRAME));
	run("setPhysicsEnabled(false)");
	EXPECT_EQ("", frameFailure(FRAME));
}

TEST_F(GameUpdateTest, ATurningWoodenCirclePlaysItsRollingLoopAndProjectilesNever)
{
	folder.write("data/audio/rolling.wav", silentWav());
	run("_G.res.setPath('" + folder.file("data") + "')\n"
		"_G.res.createAudioOutput(1, 16, 22050)\n"
		"_G.res.createAudio('audio/rolling.wav', 'wood_rolling')\n"
		"_G.res.createAudio('audio/rolling.wav', 'rock_rolling')\n"
		"_G.res.startAudioOutput()\n"
		"createCircle('log', '', 0, 0, 1, 1, 0, 0, false, 0)\n"
		"createCircle('ball', '', 5, 0, 1, 1, 0, 0, true, 0)\n"
		"setPhysicsEnabled(true)");
	record("log")->materialCode = GameLua::MATERIAL_WOOD;
	record("ball")->materialCode = GameLua::MATERIAL_ROCK;
	const auto frame = [&](float turn) {
		body("log")->SetAngularVelocity(turn);
		body("ball")->SetAngularVelocity(10.f);
		host->update(FRAME);
	};
	game::Resources* sound = resources->getResources();
	frame(10.f);
	EXPECT_TRUE(sound->isAudioPlaying("wood_rolling"));
	EXPECT_FALSE(sound->isAudioPlaying("rock_rolling"));
	frame(10.f);
	EXPECT_TRUE(sound->isAudioPlaying("wood_rolling"));
	frame(0.f);
	EXPECT_FALSE(sound->isAudioPlaying("wood_rolling"));
	frame(10.f);
	EXPECT_TRUE(sound->isAudioPlaying("wood_rolling"));
	run("setPhysicsEnabled(false)");
	frame(10.f);
	EXPECT_FALSE(sound->isAudioPlaying("wood_rolling"));
	sound->stopAudioOutput();
}

TEST_F(GameUpdateTest, TheSameScriptAndInputsGiveTheSamePosesBitForBit)
{
	const std::string scene = R"(
setPhysicsEnabled(true)
createBox('ground', '', 12, 15, 40, 2, 0, 0.5, 0, true, false, 0)
for i = 0, 59 do
  createBox('b' .. i, '', 4 + (i % 10) * 1.05, 13 - _G.math.floor(i / 10) * 1.05, 1, 1, 1, 0.5, 0.1, true, false, 0)
end
createCircle('ball', '', -5, 8, 0.5, 4, 0.5, 0.2, true, 0)
setVelocity('ball', 25, -3)
names = {'ball'}
for i = 0, 59 do names[#names + 1] = 'b' .. i end
function readPoses()
  local out = {}
  for _, name in _G.ipairs(names) do
    local body = objects.world[name]
    out[#out + 1] = _G.string.format('%.17g %.17g', body.x, body.y)
  end
  return _G.table.concat(out, ' ')
end
)";
	const auto play = [&]() {
		makeWorld();
		run(scene);
		const float dts[] = {0.016f, 0.1f, 0.033f, 0.05f, 0.0f, 0.07f};
		for (int i = 0; i < 90; ++i)
			host->update(dts[i % 6]);
		run("poses = readPoses()");
		return std::string(host->getString("poses").c_str());
	};
	const std::string first = play();
	const std::string second = play();
	EXPECT_EQ(first, second);
	EXPECT_NE(std::string::npos, first.find(' '));
}

// A projectile is a bullet from the step after the one it was thrown before, however
// the frames fall: a ball flying at a thin plank meets it at its second step, whether
// that step came in a frame of its own or in a long frame with two more.
TEST_F(GameUpdateTest, AProjectileIsABulletAfterEveryStepWhateverTheFrames)
{
	const std::string scene = R"(
steps = 0
function removeBlocks() steps = steps + 1 end
setPhysicsEnabled(true)
createBox('plank', '', 3, -10, 0.1, 4, 50, 0.5, 0, true, false, 0)
createCircle('ball', '', 0, -10, 0.25, 1, 0.5, 0.2, true, 0)
setVelocity('ball', 57, 0)
)";
	struct Case { const char* frames; std::vector<float> dts; };
	const Case cases[] = {
		{"a step a frame", std::vector<float>(10, FRAME)},
		{"three steps in the first frame", {0.12f, FRAME, FRAME, FRAME, FRAME, FRAME, FRAME, FRAME}},
	};
	std::vector<b2Vec2> ends;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.frames);
		makeWorld();
		run(scene);
		for (float dt : c.dts)
			host->update(dt);
		ASSERT_EQ(10, static_cast<int>(number("steps")));
		EXPECT_TRUE(body("ball")->IsBullet());
		// The ball stops at the plank instead of passing through it.
		EXPECT_LT(body("ball")->GetPosition().x, 3.f);
		ends.push_back(body("ball")->GetPosition());
	}
	EXPECT_EQ(ends[0].x, ends[1].x);
	EXPECT_EQ(ends[0].y, ends[1].y);
}

TEST_F(GameUpdateTest, ABodyTheWorldCannotHoldIsRemovedBeforeTheStep)
{
	struct Case
	{
		const char* what;
		b2Vec2 position;
		b2Vec2 velocity;
		float spin;
		bool removed;
	};
	const Case cases[] = {
		{"a NaN velocity", b2Vec2(3.f, 4.f), b2Vec2(std::nanf(""), 0.f), 0.f, true},
		{"an infinite spin", b2Vec2(3.f, 4.f), b2Vec2(0.f, 0.f), INFINITY, true},
		{"beyond the range", b2Vec2(2e5f, 4.f), b2Vec2(0.f, 0.f), 0.f, true},
		{"far beyond the range", b2Vec2(3.f, -1e30f), b2Vec2(0.f, 0.f), 0.f, true},
		{"at the edge of the range", b2Vec2(3.f, -1e5f), b2Vec2(1.f, 0.f), 1.f, false},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		makeWorld();
		// "b" hangs from the static "a" by a rod, and "c" from "b".
		run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 0)\n"
			"createBox('b', '', 3, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createBox('c', '', 6, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
			"createJoint({type = 1, name = 'ab', end1 = 'a', end2 = 'b', frequency = 0})\n"
			"createJoint({type = 1, name = 'bc', end1 = 'b', end2 = 'c', frequency = 0})\n"
			"setPhysicsEnabled(true)");
		b2Body* forced = body("b");
		forced->SetTransform(c.position, 0.f);
		forced->SetLinearVelocity(c.velocity);
		forced->SetAngularVelocity(c.spin);
		for (int frame = 0; frame < 10; ++frame)
			ASSERT_EQ("", frameFailure(FRAME));
		EXPECT_EQ(c.removed, body("b") == nullptr);
		EXPECT_EQ(c.removed, isTrue("objects.world.b.frozen == true and objects.joints.ab == nil and objects.joints.bc == nil"));
		// Nothing it was tied to is pulled after it.
		for (const char* name : {"a", "c"})
		{
			SCOPED_TRACE(name);
			ASSERT_NE(nullptr, body(name));
			EXPECT_TRUE(body(name)->GetPosition().IsValid());
			EXPECT_TRUE(body(name)->GetLinearVelocity().IsValid());
			EXPECT_TRUE(std::isfinite(body(name)->GetAngle()));
		}
		EXPECT_TRUE(isTrue("objects.world.c.x == objects.world.c.x and objects.world.c.y == objects.world.c.y"));
	}
}

TEST_F(GameUpdateTest, ABodyTheStepCarriesOutOfRangeIsGoneBeforeTheScriptsSeeIt)
{
	// Right at the edge and as fast as a script may throw it: after the step it
	// lies beyond what a level may hold, so a level saved then could not be loaded.
	makeWorld();
	run("createBox('b', '', 99999.9, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"setVelocity('b', 10000, 0)\n"
		"setPhysicsEnabled(true)");
	ASSERT_NE(nullptr, body("b"));
	ASSERT_EQ("", frameFailure(FRAME));
	EXPECT_EQ(nullptr, body("b"));
	EXPECT_TRUE(isTrue("objects.world.b.frozen == true"));
}

TEST_F(GameUpdateTest, AStrayThatCannotGoLeavesTheStepsOwnErrorAndIsNotFrozen)
{
	// "far" slides freely along a prismatic joint and leaves the range in the step in
	// which "p" and "q" start touching and the scripts' contact callback fails. Its
	// removal fails too: the scripts took objects.joints away.
	makeWorld();
	run("createBox('anchor', '', 99990, 4, 1, 1, 0, 0.5, 0, true, false, 0)\n"
		"createBox('far', '', 99999.9, 4, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createJoint({type = 4, name = 'slide', end1 = 'anchor', end2 = 'far', worldAxisX = 1, limit = false,\n"
		"  motor = false})\n"
		"createBox('p', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"createBox('q', '', 0.5, 0, 1, 1, 1, 0.5, 0, true, false, 0)\n"
		"function blockCollision() _G.error('the contact failed') end\n"
		"setVelocity('far', 10000, 0)\n"
		"setMaxTranslation(1000)\n"
		"setPhysicsEnabled(true)\n"
		"objects.joints = false");
	const std::string failure = frameFailure(FRAME);
	EXPECT_NE(std::string::npos, failure.find("the contact failed")) << failure;
	ASSERT_NE(nullptr, body("far"));
	EXPECT_GT(body("far")->GetPosition().x, 1e5f);
	EXPECT_TRUE(isTrue("objects.world.far.frozen == nil"));

	// With the table back it goes before the next step, and only then is frozen.
	run("objects.joints = {} function blockCollision() end");
	ASSERT_EQ("", frameFailure(FRAME));
	EXPECT_EQ(nullptr, body("far"));
	EXPECT_TRUE(isTrue("objects.world.far.frozen == true"));
}
