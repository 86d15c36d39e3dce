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
	frameworktest::FakeOSInterface os{ZO_GAME_DATA};
	std::unique_ptr<GameApp> app;

	DemoLevelsTest()
	{
		EGL_State::sm_current = EGL_State();
		context = gr::EGL_createContext(480, 320, gr::Context::ORIENTATION_0, nullptr);
	}

	/** Starts the demo on the player's documents as they are now. */
	void start()
	{
		GameKeys demoKeys = keys;
		demoKeys.contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
		framework::App::Configuration config;
		framework::configure(config, os);
		try
		{
			app.reset(new GameApp(context, &os, demoKeys));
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
