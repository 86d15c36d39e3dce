// The demo's levels, played through the game application on the demo data the build
// makes: the menu key opens the level menu, a click on its second row starts the level
// of joints, and the back key saves the level as it stands in the documents folder.
// A level ends when its blocks are gone, and the next one starts; a level of the day
// comes from a level server on the loopback.
#include "support/DebugCapture.h"
#include "support/GameFixture.h"

#include "GameApp.h"

#include <GameLua.h>

#include <EglSurface.h>
#include <box2d/box2d.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lua/LuaState.h>
#include <support/LoopbackHttpServer.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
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
		try
		{
			for (int i = 0; i < count; ++i)
				app->update(1.f / 30.f, context, 0);
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << e.getMessage().format().c_str();
			throw;
		}
	}

	void press(framework::App::KeyType key)
	{
		app->keyDown(key);
		app->keyUp(key);
		frames(1);
	}

	void run(const std::string& code)
	{
		try
		{
			host()->luaState()->compile(code.c_str(), static_cast<int>(code.size()), "test", host(),
				lua::LuaState::CHUNK_SOURCE_ONLY);
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << code << ": " << e.getMessage().format().c_str();
			throw;
		}
	}

	bool isTrue(const std::string& expression)
	{
		run("result = " + expression);
		return host()->getBoolean("result");
	}

	/** Frames until the expression holds; how many it took, or -1 when it did not within limit. */
	int framesUntil(const std::string& expression, int limit)
	{
		for (int i = 1; i <= limit; ++i)
		{
			frames(1);
			if (isTrue(expression))
				return i;
		}
		return -1;
	}

	/** Starts the demo on level index of its menu, by a tap on the title screen. */
	void startOnLevel(int index, const std::string& data = ZO_GAME_DATA)
	{
		writeDocument("settings.lua", "level = " + std::to_string(index) + "\nintroSeen = true\n");
		start(data);
		frames(2);
		app->mouseMove(100, 200);
		press(framework::App::KEY_LBUTTON);
	}

	/** A copy of the demo's data folder, whose files a test may change; its path. */
	std::filesystem::path copyOfDemoData(const std::string& name)
	{
		const std::filesystem::path data = folder.file(name);
		std::filesystem::create_directories(data);
		std::filesystem::copy(std::filesystem::path(ZO_GAME_DATA) / "data_iphone", data / "data_iphone",
			std::filesystem::copy_options::recursive);
		return data;
	}

	/** A click on row index of the level menu; its rows lie under its title, 28 pixels each from y 124. */
	void chooseFromMenu(int index)
	{
		press(framework::App::KEY_F10);
		app->mouseMove(240, 124 + 28 * (index - 1) + 14);
		press(framework::App::KEY_LBUTTON);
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
		const fs::path data = copyOfDemoData("data" + std::to_string(++n));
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
		// The first level from its file.
		EXPECT_EQ(nullptr, host()->getBody("swing"));
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
		EXPECT_TRUE(isTrue("objects.world.light_plank_1 ~= nil and objects.world.light_plank_1.definition == 'light_plank'"));
		EXPECT_TRUE(isTrue("settings.level == 1"));
		app.reset();
	}
}

TEST_F(DemoLevelsTest, TheFirstLevelPlaysItselfToItsEndAndSavesItsBest)
{
	start();
	// The demo starts the first level by itself after a second and throws at its blocks.
	const int taken = framesUntil("_G.type(highscores.level1) == 'number'", 1800);
	ASSERT_NE(-1, taken) << "the first level did not end within a minute of play";
	EXPECT_TRUE(isTrue("highscores.level1 > 0"));
	EXPECT_TRUE(isTrue("_G.next(objects.world) ~= nil")) << "the world is left as it ended while the score shows";
	const std::string best = readDocument("highscores.lua");
	EXPECT_TRUE(std::regex_search(best, std::regex("level1 = [1-9][0-9]*"))) << best;

	// After its score, the next level.
	frames(100);
	EXPECT_NE(nullptr, host()->getBody("swing"));
}

TEST_F(DemoLevelsTest, AClearedLevelGoesOnToTheNextAndTheLastBackToTheFirst)
{
	struct Case { int level; const char* firstBlock; const char* nextBlock; };
	const Case cases[] = {{1, "light_plank_1", "swing"}, {2, "swing", "light_plank_1"}};
	for (const Case& c : cases)
	{
		SCOPED_TRACE("level " + std::to_string(c.level));
		startOnLevel(c.level);
		ASSERT_NE(nullptr, host()->getBody(c.firstBlock));
		run("for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
		frames(2);
		EXPECT_EQ(nullptr, host()->getBody(c.firstBlock)) << "the blocks broke";
		EXPECT_EQ(nullptr, host()->getBody(c.nextBlock)) << "the score shows first";
		frames(100);
		EXPECT_NE(nullptr, host()->getBody(c.nextBlock));
		app.reset();
	}
}

TEST_F(DemoLevelsTest, TheLevelOfTheDayComesFromTheServerNamedAtStart)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const std::string level = "theme = 'meadow'\njoints = {}\n"
		"world = { served = { name = 'served', definition = 'wood_box', x = 16, y = -1, angle = 0 } }\n";
	struct Case { const char* name; const char* answer; const char* body; const char* message; };
	const Case cases[] = {
		{"a level", "url,LEVEL,today,T,seconds-to-next,3600,error,0", "served", ""},
		// The first level is played instead, under the server's own words.
		{"the server's error", "error,2,error-message,No level today", "light_plank_1",
			"The level daily did not load: No level today"},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::LoopbackHttpServer server;
		const std::string query = "/day" + std::to_string(++n);
		server.route(query, testsupport::LoopbackHttpServer::ok(
			std::regex_replace(c.answer, std::regex("LEVEL"), server.url("/level.lua"))));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, level)));
		// The server is named for this start alone, however the case ends.
		struct LevelServerNamed
		{
			explicit LevelServerNamed(const std::string& url) { setenv("ZO_LEVEL_SERVER", url.c_str(), 1); }
			~LevelServerNamed() { unsetenv("ZO_LEVEL_SERVER"); }
		} named(server.url(query));
		gametest::DebugCapture debug;
		start();
		// The demo starts by itself after a second, asks for the level of the day and
		// waits for it; the load ends by itself within its deadlines.
		frames(40);
		host()->joinLoads(false);
		frames(2);
		const std::string printed = debug.text();
		ASSERT_FALSE(server.targets().empty()) << printed;
		EXPECT_TRUE(std::regex_match(server.targets()[0], std::regex(query + "\\?date=[0-9]{4}-[0-9]{2}-[0-9]{2}&version=1\\.1\\.1")))
			<< server.targets()[0];
		EXPECT_NE(nullptr, host()->getBody(c.body)) << printed;
		EXPECT_NE(nullptr, host()->getBody("ground"));
		EXPECT_NE(std::string::npos, printed.find(c.message)) << printed;
		EXPECT_EQ(std::string::npos, printed.find("Unknown block definition")) << printed;
		app.reset();
		// The next case asks the server again, not the copy of the day this one kept.
		for (const auto& entry : std::filesystem::directory_iterator(docs()))
		{
			if (entry.path().filename().string().find(".level.lua") != std::string::npos)
				std::filesystem::remove(entry.path());
		}
	}
}

TEST_F(DemoLevelsTest, TheLevelSavedWithEscapeReloadsWithItsGround)
{
	start();
	frames(45);
	ASSERT_NE(nullptr, host()->getBody("light_plank_1")) << "the first level plays by itself";
	press(framework::App::KEY_ESCAPE);
	const std::string saved = folder.read("docs/edited_level.lua");
	ASSERT_NE(std::string::npos, saved.find("light_plank_1")) << saved;
	EXPECT_EQ(std::string::npos, saved.find("ball_")) << "balls in flight are no part of the level: " << saved;
	app.reset();

	// The menu plays it again in the next run; its text, encrypted under the content
	// key, is a level of the game's own. Either way it is built whole, its ground too.
	copyOfDemoData("edited");
	folder.write("edited/data_iphone/levels/level2.lua",
		gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), saved));
	struct Case { const char* name; std::function<void()> play; int level; };
	const Case cases[] = {
		{"from the menu", [&] { start(); frames(2); chooseFromMenu(3); }, 3},
		{"from its text", [&] { startOnLevel(2, folder.file("edited")); }, 2},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		gametest::DebugCapture debug;
		c.play();
		const std::string printed = debug.text();
		EXPECT_EQ(std::string::npos, printed.find("Unknown block definition")) << printed;
		EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
		EXPECT_NE(nullptr, host()->getBody("ground"));
		EXPECT_TRUE(isTrue("objects.world.ground.definition == 'ground' and objects.world.ground.y == 1"));
		EXPECT_TRUE(isTrue("settings.level == " + std::to_string(c.level)));
		app.reset();
	}
}


TEST_F(DemoLevelsTest, ALevelsStaticsPastTheDepthAreLeftOutAndTheRestPlays)
{
	// Twenty stone beams at one spot with a wooden box on them, and sixty beams turned
	// about one point: the level is built with sixteen beams of the stack and forty-eight
	// of the turned ones, each block left out named in the debug output, and plays on.
	std::string world = "world = { box = { definition = 'wood_box', x = 19, y = -5.5 },\n";
	for (int i = 0; i < 20; ++i)
		world += "s" + std::to_string(i) + " = { definition = 'stone_beam', x = 19, y = -4.25 },\n";
	for (int i = 0; i < 60; ++i)
	{
		const double angle = 3.14159265 * i / 60.0;
		world += "t" + std::to_string(i) + " = { definition = 'stone_beam', x = " +
			std::to_string(30.0 + 1.9 * std::cos(angle)) + ", y = " + std::to_string(-10.0 + 1.9 * std::sin(angle)) +
			", angle = " + std::to_string(angle) + " },\n";
	}
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	copyOfDemoData("stacked");
	folder.write("stacked/data_iphone/levels/level1.lua", gametest::encrypted(contentKey, world + "}\n"));
	gametest::DebugCapture debug;
	startOnLevel(1, folder.file("stacked"));
	frames(30);
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, printed.find("Built level level1")) << printed;
	const std::regex stackLeftOut("Static object s[0-9]+ at \\(19, -4.25\\) is left out: 16 static objects stand at its "
								  "centre already\n");
	EXPECT_EQ(4, std::distance(std::sregex_iterator(printed.begin(), printed.end(), stackLeftOut), std::sregex_iterator()))
		<< printed;
	const std::regex fanLeftOut("Static object t[0-9]+ at \\([-0-9.]+, [-0-9.]+\\) is (left out|not turned): the bounds "
								"of 48 static objects meet at a point of its own already\n");
	EXPECT_EQ(12, std::distance(std::sregex_iterator(printed.begin(), printed.end(), fanLeftOut), std::sregex_iterator()))
		<< printed;
	for (const auto& kept : {std::make_pair('s', 16), std::make_pair('t', 48)})
	{
		const std::string first(1, kept.first);
		EXPECT_TRUE(isTrue("(function() local n = 0 for name in _G.pairs(objects.world) do if name:sub(1, 1) == '" + first +
			"' then n = n + 1 end end return n end)() == " + std::to_string(kept.second)));
		int bodies = 0;
		for (int i = 0; i < 60; ++i)
			bodies += host()->getBody((first + std::to_string(i)).c_str()) ? 1 : 0;
		EXPECT_EQ(kept.second, bodies) << first;
	}
	EXPECT_NE(nullptr, host()->getBody("box"));
	EXPECT_NE(nullptr, host()->getBody("ground"));
	app.reset();
}
