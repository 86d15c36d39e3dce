// The demo's levels, played through the game application on the demo data the build
// makes: the menu key opens the level menu, a click on its second row starts the level
// of joints, and the back key saves the level as it stands in the documents folder.
#include "support/GameFixture.h"

#include "GameApp.h"

#include <GameLua.h>

#include <EglSurface.h>
#include <box2d/box2d.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lua/LuaState.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

class DemoLevelsTest : public gametest::GameFolders
{
protected:
	// The demo's sheets and fonts load as GL textures of a screen of 480 by 320 pixels.
	gltest::EglSurface surface{480, 320};
	lang::Ptr<gr::Context> context;
	std::unique_ptr<frameworktest::FakeOSInterface> os;
	std::unique_ptr<GameApp> app;

	DemoLevelsTest()
	{
		EGL_State::sm_current = EGL_State();
		context = gr::EGL_createContext(480, 320, gr::Context::ORIENTATION_0, nullptr);
	}

	/** Starts the demo from the data folder on the player's documents as they are now. */
	void start(const std::string& data = ZO_GAME_DATA)
	{
		GameKeys demoKeys = keys;
		demoKeys.contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
		os.reset(new frameworktest::FakeOSInterface(data.c_str()));
		framework::App::Configuration config;
		framework::configure(config, *os);
		try
		{
			app.reset(new GameApp(context, os.get(), demoKeys));
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << e.getMessage().format().c_str();
			throw;
		}
	}

	~DemoLevelsTest() override
	{
		app.reset();
		context = nullptr;
		// The translation limit is the physics library's global; loading a level sets it.
		b2_maxTranslation = 2.f;
	}

	GameLua* host() { return app->getGameLua(); }

	void frames(int count)
	{
		for (int i = 0; i < count; ++i)
			app->update(1.f / 30.f, context, 0);
	}

	void press(framework::App::KeyType key)
	{
		app->keyDown(key);
		app->keyUp(key);
		frames(1);
	}

	bool isTrue(const std::string& expression)
	{
		const std::string code = "result = " + expression;
		host()->luaState()->compile(code.c_str(), static_cast<int>(code.size()), "test", host(),
			lua::LuaState::CHUNK_SOURCE_ONLY);
		return host()->getBoolean("result");
	}

	int jointsOf(const char* name)
	{
		b2Body* body = host()->getBody(name);
		int count = 0;
		for (b2JointEdge* edge = body ? body->GetJointList() : nullptr; edge; edge = edge->next)
			++count;
		return count;
	}
};

} // namespace

TEST_F(DemoLevelsTest, TheMenuStartsTheLevelOfJointsAndTheBackKeySavesIt)
{
	start();
	frames(5);
	EXPECT_EQ(nullptr, host()->getBody("swing")) << "the second level is not running yet";

	press(framework::App::KEY_F10);
	// The menu's rows lie under its title, 28 pixels each from y 124; the second is the level of joints.
	app->mouseMove(240, 166);
	press(framework::App::KEY_LBUTTON);
	ASSERT_NE(nullptr, host()->getBody("swing")) << "the click did not start the second level";
	EXPECT_EQ(2, jointsOf("swing")) << "the plank hangs on two rods";
	EXPECT_EQ(1, jointsOf("wheel"));
	EXPECT_EQ(1, jointsOf("lift"));
	EXPECT_EQ(1, jointsOf("column_top"));
	EXPECT_TRUE(isTrue("settings.level == 2"));

	// The wheel turns on its motor while the level runs.
	frames(30);
	EXPECT_GT(std::fabs(host()->getBody("wheel")->GetAngularVelocity()), 1.f);

	press(framework::App::KEY_ESCAPE);
	const std::string saved = folder.read("docs/edited_level.lua");
	EXPECT_NE(std::string::npos, saved.find("world")) << saved;
	EXPECT_NE(std::string::npos, saved.find("wood_plank")) << saved;
	EXPECT_NE(std::string::npos, saved.find("rod_left")) << saved;
}

TEST_F(DemoLevelsTest, TheDemoGoesOnWithTheLevelPlayedLast)
{
	// The player's settings keep the level played last and that the intro was seen.
	writeDocument("settings.lua", "level = 2\nintroSeen = true\n");
	start();
	frames(2);
	EXPECT_EQ(nullptr, host()->getBody("swing")) << "no level runs before the tap";
	app->mouseMove(100, 200);
	press(framework::App::KEY_LBUTTON);
	ASSERT_NE(nullptr, host()->getBody("swing"));
	EXPECT_EQ(2, jointsOf("swing"));
	frames(5);
	app.reset();
	EXPECT_NE(std::string::npos, readDocument("settings.lua").find("level = 2")) << readDocument("settings.lua");
}

TEST_F(DemoLevelsTest, ALevelThatCannotBeBuiltIsReportedAndTheFirstLevelPlayed)
{
	namespace fs = std::filesystem;
	const fs::path shipped = fs::path(ZO_GAME_DATA) / "data_iphone";
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	std::ifstream in(shipped / "levels/level2.lua", std::ios::binary);
	const std::string level2 = gametest::decrypted(contentKey, std::string(std::istreambuf_iterator<char>(in), {}));
	ASSERT_NE(std::string::npos, level2.find("joints = {")) << level2;

	// The second level of a copy of the demo's data, with one wrong value added at its end.
	struct Case { const char* name; const char* wrong; };
	const Case cases[] = {
		{"joints that are not a table", "joints = 5"},
		{"a joint to no body", "joints = { j = { name = 'j', type = 2, end1 = 'beam', end2 = 'nobody', x1 = 0, "
			"y1 = 0, x2 = 0, y2 = 0 } }"},
		{"a position that is not a number", "world.beam.x = 'left'"},
		// The world's solver made NaN of a lever this long, and the step never returned.
		{"a joint anchor far away", "joints = { j = { name = 'j', type = 1, end1 = 'beam', end2 = 'swing', "
			"coordType = 2, x1 = 0, y1 = 0, x2 = 1e30, y2 = 0 } }"},
		{"a position far away", "world.beam.x = -1e30"},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const fs::path data = folder.file("data" + std::to_string(++n));
		fs::create_directories(data);
		fs::copy(shipped, data / "data_iphone", fs::copy_options::recursive);
		folder.write(fs::relative(data / "data_iphone/levels/level2.lua", folder.path()).string(),
			gametest::encrypted(contentKey, level2 + "\n" + c.wrong + "\n"));
		writeDocument("settings.lua", "level = 2\nintroSeen = true\n");

		// The demo's report goes to the debug output.
		setenv("ZO_DEBUG", "1", 1);
		testing::internal::CaptureStderr();
		try
		{
			start(data.string());
			frames(2);
			app->mouseMove(100, 200);
			press(framework::App::KEY_LBUTTON);
			frames(5);
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << e.getMessage().format().c_str();
		}
		const std::string debug = testing::internal::GetCapturedStderr();
		unsetenv("ZO_DEBUG");
		ASSERT_TRUE(app && host());
		EXPECT_NE(std::string::npos, debug.find("The level level2 could not be built")) << debug;
		// The first level from its file, not the demo's own structure.
		EXPECT_EQ(nullptr, host()->getBody("swing"));
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
		EXPECT_TRUE(isTrue("objects.world.light_plank_1 ~= nil and objects.world.light_plank_1.definition == 'light_plank'"));
		EXPECT_TRUE(isTrue("settings.level == 1"));
		app.reset();
	}
}
