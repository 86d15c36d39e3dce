// The game's frame input, observed where the scripts see it: the key tables, the
// cursor's wheel, the zoom, the volume and the orientation and resolution the frame
// asks the OS interface for.
#include "support/GameFixture.h"

#include "GameApp.h"

#include <GameLua.h>

#include <lua/LuaState.h>
#include <pf/AccelerometerImpl.h>
#include <pf/OrientationObserver.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

/** Turns the context as the platform does, and records what the game asks for. */
class RecordingOS : public frameworktest::FakeOSInterface
{
public:
	// The context is borrowed, not owned, and must outlive this object.
	RecordingOS(const lang::String& dataPath, gr::Context* context) :
		frameworktest::FakeOSInterface(dataPath), m_context(context)
	{
	}

	std::vector<int> orientations;
	std::vector<std::pair<int, int>> resolutions;

	void setOrientation(gr::Context::OrientationType orientation) override
	{
		orientations.push_back(orientation);
		// Passing the request on lets the tests read the outcome from the context as well as from
		// the list.
		m_context->setOrientation(orientation);
	}
	// Only recorded: the context keeps its size.
	void setResolution(int width, int height) override { resolutions.push_back(std::make_pair(width, height)); }

private:
	gr::Context* m_context;
};

class RecordingObserver : public pf::OrientationObserver
{
public:
	std::vector<int> orientations;
	void onOrientationChanged(OrientationType orientation) override { orientations.push_back(orientation); }
};

// The least game logic these tests run on. It opens an audio output at start-up, which gives the
// master volume something to act on; the test without an output writes its own version.
const char* const s_gameLogic = R"(
function updateValues() end
function createStartUpAssets() _G.res.createAudioOutput(2, 16, 22050) end
function calculatePlaytime() end
function update(dt) end
)";

// Builds a whole GameApp on temporary folders, a phone context and a recording OS. A test feeds it
// input, calls frame() and then reads what the scripts would see through host().
class GameAppFrameTest : public gametest::GameFolders
{
protected:
	// The frame's render scene holds a reference to the context.
	lang::Ptr<gametest::PhoneContext> context = new gametest::PhoneContext(640, 960);
	// Declared after the context and before the app, because members are destroyed in reverse: the
	// app goes first, then the OS it points to, then the context.
	RecordingOS os{dataPath().c_str(), context};
	std::unique_ptr<GameApp> app;

	GameAppFrameTest()
	{
		// The scripts are written before the app is made, so they are in place whenever it loads
		// them.
		writeData("scripts/gamelogic.lua", s_gameLogic);
		for (const char* name : {"starLimits", "particles", "iphonelite/leaderboards", "iphonelite/achievements", "loadlist"})
			writeData(std::string("scripts/") + name + ".lua", "-- nothing");
		framework::App::Configuration config;
		framework::configure(config, os);
		app.reset(new GameApp(context, &os, keys));
		// The reading is static and outlives each test. Zero lies within the band that keeps the
		// orientation, so no frame turns the screen unless a test tilts it; the destructor resets
		// it for the tests that follow.
		pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0.f, 0.f, 0.f);
	}

	~GameAppFrameTest() override { pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0.f, 0.f, 0.f); }

	GameLua* host() { return app->getGameLua(); }

	void frame() { app->update(1.f / 30.f, context, 0); }

	bool key(const char* table, const char* name) { return host()->getTable(table).getBoolean(name); }

	// Compiles the code and runs it at once in the game's own Lua state, so globals it sets can be
	// read straight after.
	void run(const std::string& code)
	{
		host()->luaState()->compile(code.c_str(), static_cast<int>(code.size()), "test", host(),
			lua::LuaState::CHUNK_SOURCE_ONLY);
	}

	// Evaluates the expression by way of the global "result", overwriting what an earlier call
	// left there.
	float number(const std::string& expression)
	{
		run("result = " + expression);
		return host()->getNumber("result");
	}
};

} // namespace

// Both events arrive before the frame, so looking only at which keys are down during the frame
// would miss the press. The frame has to report press and release together and forget them by the
// next one.
TEST_F(GameAppFrameTest, AKeyPressedAndReleasedBetweenFramesIsReportedInOneFrame)
{
	app->keyDown(framework::App::KEY_BACK);
	app->keyUp(framework::App::KEY_BACK);
	app->keyDown(framework::App::KEY_A);
	frame();
	EXPECT_TRUE(key("keyPressed", "KEY_BACK"));
	EXPECT_TRUE(key("keyReleased", "KEY_BACK"));
	EXPECT_FALSE(key("keyHold", "KEY_BACK"));
	EXPECT_FALSE(key("keyPressed", "A")) << "not one of the five keys";
	frame();
	EXPECT_FALSE(key("keyPressed", "KEY_BACK"));
	EXPECT_FALSE(key("keyReleased", "KEY_BACK"));
}

TEST_F(GameAppFrameTest, DesktopKeysDriveThePhoneKeys)
{
	const struct
	{
		framework::App::KeyType desktop;
		const char* phone;
	} cases[] = {{framework::App::KEY_SPACE, "LBUTTON"}, {framework::App::KEY_RETURN, "LBUTTON"},
		{framework::App::KEY_ESCAPE, "KEY_BACK"}, {framework::App::KEY_F10, "KEY_MENU"},
		{framework::App::KEY_ADD, "VOLUME_UP"}, {framework::App::KEY_SUBTRACT, "VOLUME_DOWN"}};
	for (const auto& c : cases)
	{
		// A key goes in twice, as the event through keyDown and as the held state through
		// setKeyDown, since the test checks both keyPressed and keyHold.
		app->keyDown(c.desktop);
		app->setKeyDown(c.desktop, true);
		frame();
		EXPECT_TRUE(key("keyPressed", c.phone)) << c.phone;
		EXPECT_TRUE(key("keyHold", c.phone)) << c.phone;
		// Each case must let go of its key: space and return both drive LBUTTON, and a hold left
		// over from the first would satisfy the check of the second.
		app->keyUp(c.desktop);
		app->setKeyDown(c.desktop, false);
		frame();
		EXPECT_TRUE(key("keyReleased", c.phone)) << c.phone;
		EXPECT_FALSE(key("keyHold", c.phone)) << c.phone;
	}
}

TEST_F(GameAppFrameTest, VolumeKeysStepTheMasterVolumeWithinItsRange)
{
	// A press moves the volume by 0.1 and the result is kept within 0 to 1: 0.95 up would be 1.05
	// and becomes 1, 0.05 down would be -0.05 and becomes 0.
	const struct
	{
		float volume;
		framework::App::KeyType key;
		float expected;
	} cases[] = {{1.f, framework::App::KEY_VOLUME_UP, 1.f}, {0.95f, framework::App::KEY_VOLUME_UP, 1.f},
		{0.5f, framework::App::KEY_VOLUME_DOWN, 0.4f}, {0.05f, framework::App::KEY_VOLUME_DOWN, 0.f},
		{0.f, framework::App::KEY_VOLUME_DOWN, 0.f}};
	for (const auto& c : cases)
	{
		// The step starts from the master volume of the audio output; the result is read from the
		// settings.
		run("_G.res.setMasterVolume(" + std::to_string(c.volume) + ")");
		// No keyUp follows, so the next case presses a key that was never released, and that must
		// count as a new press.
		app->keyDown(c.key);
		frame();
		EXPECT_FLOAT_EQ(c.expected, number("settings.volume")) << c.volume;
	}
	// Pressed over and over, the volume goes by tenths, as the settings show them: ten
	// presses from full volume to silence, and ten back.
	run("_G.res.setMasterVolume(1)");
	// "first" is the volume in tenths expected after the first press, and "by" the change with
	// each further one: 9 down to 0, then 1 up to 10.
	const struct
	{
		framework::App::KeyType key;
		int first;
		int by;
	} runs[] = {{framework::App::KEY_VOLUME_DOWN, 9, -1}, {framework::App::KEY_VOLUME_UP, 1, 1}};
	for (const auto& r : runs)
	{
		for (int tenths = r.first; tenths >= 0 && tenths <= 10; tenths += r.by)
		{
			app->keyDown(r.key);
			app->keyUp(r.key);
			frame();
			// Compared inside Lua with ==, because EXPECT_FLOAT_EQ tolerates small errors. The
			// float nearest 0.9 is about 0.89999998 and would fail here, as would errors adding up
			// over the presses.
			run("result = settings.volume == " + std::to_string(tenths) + " / 10");
			EXPECT_TRUE(host()->getBoolean("result")) << tenths << " tenths: " << number("settings.volume");
		}
	}
	// A frame without a volume key leaves the volume alone.
	run("settings.volume = nil");
	// With the setting removed, a frame that wrote the volume without being asked would bring the
	// number back.
	frame();
	EXPECT_FALSE(host()->getTable("settings").isNumber("volume"));
}

TEST_F(GameAppFrameTest, VolumeKeysStepFromTheSavedVolumeWithoutAnAudioOutput)
{
	// createStartUpAssets opens no audio output here, so the step has to start from the volume in
	// settings.lua.
	writeData("scripts/gamelogic.lua", "function updateValues() end\n"
		"function createStartUpAssets() end\n"
		"function calculatePlaytime() end\n"
		"function update(dt) end\n");
	// The settings keep the volume as a player reads and writes it: the shortest decimal
	// of the float the game plays at, so 0.6 where the float itself is 0.6000000238418579.
	const struct
	{
		const char* saved;
		framework::App::KeyType key;
		float expected;
		const char* written;
	} cases[] = {{"1.0", framework::App::KEY_VOLUME_DOWN, 0.9f, "0.9"},
		{"0.5", framework::App::KEY_VOLUME_UP, 0.6f, "0.6"}, {"1", framework::App::KEY_VOLUME_UP, 1.f, "1"},
		{"0.05", framework::App::KEY_VOLUME_DOWN, 0.f, "0"}, {"0.3", framework::App::KEY_VOLUME_DOWN, 0.2f, "0.2"},
		// A volume written by hand between the tenths steps on from where it is.
		{"0.65", framework::App::KEY_VOLUME_UP, 0.75f, "0.75"},
		// A volume that is no number, as a player may write by hand, is full volume.
		{"\"loud\"", framework::App::KEY_VOLUME_DOWN, 0.9f, "0.9"}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.saved);
		// The old app must go before the file is written: it saves its settings when it shuts down
		// and would overwrite the volume of this case.
		app.reset();
		writeDocument("settings.lua", std::string("volume = ") + c.saved + "\n");
		framework::App::Configuration config;
		framework::configure(config, os);
		app.reset(new GameApp(context, &os, keys));
		app->keyDown(c.key);
		frame();
		EXPECT_FLOAT_EQ(c.expected, number("settings.volume"));
		run(std::string("result = settings.volume == ") + c.written);
		EXPECT_TRUE(host()->getBoolean("result")) << "the settings hold the volume as " << c.written;
		// Shutting down saves the settings with the new volume.
		app.reset();
		const std::string saved = readDocument("settings.lua");
		const size_t at = saved.find("volume = ");
		ASSERT_NE(std::string::npos, at) << saved;
		// Takes the line up to and including its line break, so extra digits after the expected
		// ones fail the test.
		EXPECT_EQ(std::string("volume = ") + c.written + "\n", saved.substr(at, saved.find('\n', at) + 1 - at)) << saved;
		// The 9 skips the length of "volume = ".
		EXPECT_FLOAT_EQ(c.expected, std::strtof(saved.c_str() + at + 9, nullptr)) << saved;
	}
}

// A notch is worth 0.1 below a scale of 1 and 0.2 from 1 on, and a twentieth of that with shift:
// 0.95 becomes 1.05 or 0.955. The scale before the wheel turns picks the step, so 2 with -2
// notches gives 2 - 0.4 = 1.6. Results stay within 0.01 to 100: 99.9 + 0.6 ends at 100.
TEST_F(GameAppFrameTest, WheelStepsDependOnTheScaleAndShiftAndStayInRange)
{
	const struct
	{
		float scale;
		bool shift;
		int delta;
		float expected;
	} cases[] = {{0.95f, false, 1, 1.05f}, {1.f, false, 1, 1.2f}, {0.95f, true, 1, 0.955f}, {1.f, true, 1, 1.01f},
		{2.f, false, -2, 1.6f}, {0.02f, false, -5, 0.01f}, {0.01f, false, -1, 0.01f}, {99.9f, false, 3, 100.f},
		{1.5f, false, 0, 1.5f}};
	for (const auto& c : cases)
	{
		app->setWorldScale(c.scale);
		app->setKeyDown(framework::App::KEY_SHIFT, c.shift);
		// Cleared for each case to prove that the wheel call sets it, even with a delta of 0.
		run("cursor.wheelTriggered = false");
		app->mouseWheel(c.delta);
		// No frame is run: mouseWheel changes the scale at once.
		EXPECT_FLOAT_EQ(c.expected, app->getWorldScale()) << c.scale << " " << c.delta;
		EXPECT_FLOAT_EQ(c.scale, app->getPreviousWorldScale());
		EXPECT_EQ(static_cast<float>(c.delta), number("cursor.wheel"));
		EXPECT_TRUE(host()->getTable("cursor").getBoolean("wheelTriggered"));
	}
}

TEST_F(GameAppFrameTest, PinchScalesByTheFingersDistanceAndNeverReachesZero)
{
	// Only the addresses matter: each one identifies a finger from touch to touch.
	int first = 0, second = 0;
	app->setWorldScale(1.5f);
	app->touchBegan(framework::TouchEvent(&first, 100, 100));
	app->touchBegan(framework::TouchEvent(&second, 200, 100));
	// This frame sees the fingers 100 apart and leaves the scale alone. Moving them to 200 apart
	// then gives 1.5 * 200 / 100 = 3.
	frame();
	EXPECT_FLOAT_EQ(1.5f, app->getWorldScale());
	app->touchMoved(framework::TouchEvent(&second, 300, 100));
	frame();
	EXPECT_FLOAT_EQ(3.f, app->getWorldScale());
	EXPECT_FLOAT_EQ(1.5f, app->getPreviousWorldScale()) << "the pinch leaves the previous scale";
	// Fingers that meet give the smallest scale, not 0.
	app->touchMoved(framework::TouchEvent(&second, 100, 100));
	frame();
	EXPECT_FLOAT_EQ(0.01f, app->getWorldScale());

	// A lifted finger ends the pinch; the next one measures from the scale then.
	app->touchEnded(framework::TouchEvent(&second, 100, 100));
	frame();
	// Set between two pinches, so the second must start from 2 and not from where the first ended.
	// The fingers go from 50 to 25 apart: 2 * 25 / 50 = 1.
	app->setWorldScale(2.f);
	app->touchBegan(framework::TouchEvent(&second, 100, 150));
	frame();
	app->touchMoved(framework::TouchEvent(&second, 100, 125));
	frame();
	EXPECT_FLOAT_EQ(1.f, app->getWorldScale());

	// Two touches that start on one point never change the scale.
	app->touchEnded(framework::TouchEvent(&second, 100, 125));
	frame();
	// The starting distance is 0, so the ratio of the distances would divide by zero; the scale
	// has to stay at 1.
	app->touchBegan(framework::TouchEvent(&second, 100, 100));
	frame();
	app->touchMoved(framework::TouchEvent(&second, 300, 100));
	frame();
	EXPECT_FLOAT_EQ(1.f, app->getWorldScale());
}

TEST_F(GameAppFrameTest, OrientationSwitchesOnlyOutsideTheBand)
{
	// The global observer points to this local while the test runs, so the old pointer must be put
	// back before the function returns. The checks in between are EXPECTs for that reason: a
	// failing ASSERT would return early and leave the pointer dangling.
	RecordingObserver observer;
	pf::OrientationObserver* const saved = gOrientationObserver;
	const int savedOrientation = gCurrentOrientation;
	gOrientationObserver = &observer;
	// At -0.75 or below the orientation becomes 1, above 0.75 it becomes 3, and between them it
	// stays as it was. Hence 0 gives 1 here, following -0.75, while -0.74 keeps the 3 the context
	// starts with. 0.75 is exact as a float, so the edges themselves are tested.
	const struct
	{
		float y;
		int orientation;
	} steps[] = {{-0.74f, 3}, {-0.75f, 1}, {0.f, 1}, {0.75f, 1}, {0.76f, 3}, {0.9f, 3}};
	for (const auto& s : steps)
	{
		pf::AccelerometerImpl::sm_dataSmoothed = math::float3(0.f, s.y, 0.f);
		frame();
		EXPECT_EQ(s.orientation, context->orientation()) << s.y;
	}
	// Six frames but two requests: the game asks only when the orientation changes, so 0.9 after
	// 0.76 adds nothing.
	EXPECT_EQ((std::vector<int>{1, 3}), os.orientations);
	EXPECT_EQ((std::vector<int>{1, 3}), observer.orientations);
	EXPECT_EQ(3, gCurrentOrientation);
	gOrientationObserver = saved;
	gCurrentOrientation = savedOrientation;
}

TEST_F(GameAppFrameTest, ResolutionSwitchesOnlyOnAnIphone4WhenTheScriptsAsk)
{
	// "FULL" in capitals asks for 640 x 960, and the other words tried, "full" among them, for 320
	// x 480. The device must match exactly too: with a trailing space nothing is switched and the
	// request stays set.
	const struct
	{
		const char* deviceModel;
		const char* wanted;
		std::vector<std::pair<int, int>> resolutions;
		bool stillAsked;
	} cases[] = {{"iphone4", "FULL", {{640, 960}}, false}, {"iphone4", "full", {{320, 480}}, false},
		{"iphone4", "HALF", {{320, 480}}, false}, {"iphone", "FULL", {}, true}, {"iphone4 ", "FULL", {}, true}};
	for (const auto& c : cases)
	{
		os.resolutions.clear();
		host()->setString("deviceModel", c.deviceModel);
		host()->setString("wantedResolution", c.wanted);
		// Raised anew for each case, because a frame that carries out the request clears it.
		host()->setBoolean("changeResolution", true);
		frame();
		EXPECT_EQ(c.resolutions, os.resolutions) << c.deviceModel << " " << c.wanted;
		EXPECT_EQ(c.stillAsked, host()->getBoolean("changeResolution")) << c.deviceModel << " " << c.wanted;
	}
}
