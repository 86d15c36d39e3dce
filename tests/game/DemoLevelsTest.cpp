// The demo's levels, played through the game application on the demo data the build
// makes: the menu key opens the level menu, a click on its second row starts the level
// of joints, and the back key saves the level as it stands in the documents folder.
// A level ends when its blocks are gone, and the next one starts, or as failed when its
// balls are spent; a level of the day comes from a level server on the loopback.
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
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

	/** Records the texts the demo draws (and draws them all the same), from now on. */
	void recordDrawnTexts()
	{
		run("drawn = {}\n"
			"local draw = _G.res.drawString\n"
			"_G.res.drawString = function(set, text, ...) drawn[#drawn + 1] = text return draw(set, text, ...) end");
	}

	/** What the next frame shows in writing, the texts joined by spaces, as a line wrapped on the screen reads. */
	std::string nextFrameTexts()
	{
		run("drawn = {}");
		frames(1);
		run("result = _G.table.concat(drawn, ' ')");
		return host()->getString("result").c_str();
	}

	/** The saved copies of the level of the day in the documents folder. */
	int savedCopies()
	{
		int count = 0;
		for (const auto& entry : std::filesystem::directory_iterator(docs()))
			count += entry.path().filename().string().find(".level.lua") != std::string::npos;
		return count;
	}

	int jointsOf(const char* name)
	{
		b2Body* body = host()->getBody(name);
		int count = 0;
		for (b2JointEdge* edge = body ? body->GetJointList() : nullptr; edge; edge = edge->next)
			++count;
		return count;
	}

	/**
	 * Throws a ball by the mouse, as the window hands on its button: presses on the ball
	 * in the launcher, drags it back by (dx, dy) pixels and lets go. The launcher's fork
	 * shows at (80, 206) at the start of a level, before the wheel zooms.
	 */
	void drag(int dx, int dy)
	{
		app->mouseMove(80, 206);
		app->keyDown(framework::App::KEY_LBUTTON);
		app->setKeyDown(framework::App::KEY_LBUTTON, true);
		frames(1);
		app->mouseMove(80 + dx, 206 + dy);
		frames(1);
		app->keyUp(framework::App::KEY_LBUTTON);
		app->setKeyDown(framework::App::KEY_LBUTTON, false);
		frames(1);
	}

	/** A throw up and to the left, away from every block, and the frames until the next ball is ready. */
	void throwAway()
	{
		drag(50, 30);
		frames(80);
	}

	/** The names of the level's objects: every one in objects.world but the balls. */
	std::vector<std::string> levelObjects()
	{
		run("names = {} for name in _G.pairs(objects.world) do "
			"if _G.string.sub(name, 1, 5) ~= 'ball_' then names[#names + 1] = name end end "
			"_G.table.sort(names) namesText = _G.table.concat(names, ' ')");
		std::vector<std::string> names;
		std::istringstream words(host()->getString("namesText").c_str());
		for (std::string name; words >> name;)
			names.push_back(name);
		return names;
	}

	struct Pose
	{
		float x, y, angle;
	};

	/** Where the bodies of the level's objects are and how they are turned. */
	std::map<std::string, Pose> poses()
	{
		std::map<std::string, Pose> found;
		for (const std::string& name : levelObjects())
		{
			const b2Body* body = host()->getBody(name.c_str());
			if (body)
				found[name] = {body->GetPosition().x, body->GetPosition().y, body->GetAngle()};
		}
		return found;
	}
};

/** The difference of two angles, as a turn of at most half a circle. */
float turn(float a, float b)
{
	return static_cast<float>(std::remainder(static_cast<double>(a) - b, 2 * M_PI));
}

/** The level server the demo's starts ask, named while this lives. */
struct LevelServerNamed
{
	explicit LevelServerNamed(const std::string& url) { setenv("ZO_LEVEL_SERVER", url.c_str(), 1); }
	~LevelServerNamed() { unsetenv("ZO_LEVEL_SERVER"); }
};

// The level of the day as an author writes it, in plain text.
const std::string AUTHORS_LEVEL = "theme = 'meadow'\njoints = {}\nworld = {\n"
	"  left = { name = 'left', definition = 'wood_pillar', x = 16, y = -1.5, angle = 0 },\n"
	"  right = { name = 'right', definition = 'wood_pillar', x = 20, y = -1.5, angle = 0 },\n"
	"  top = { name = 'top', definition = 'wood_plank', x = 18, y = -3.25, angle = 0 },\n"
	"  crown = { name = 'crown', definition = 'stone_box', x = 18, y = -4.5, angle = 0 },\n"
	"}\n";

/** The author's level with one thing of it replaced. */
std::string authorsLevelWith(const std::string& what, const std::string& by)
{
	std::string level = AUTHORS_LEVEL;
	const size_t at = level.find(what);
	return at == std::string::npos ? "" : level.replace(at, what.size(), by);
}

} // namespace

TEST_F(DemoLevelsTest, TheMenuStartsTheLevelOfJointsAndTheBackKeyInItSavesIt)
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

	// The menu says that Escape saves the level, and so it does while the menu is open.
	press(framework::App::KEY_F10);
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

TEST_F(DemoLevelsTest, TheFirstLevelPlaysItselfToItsEndAndRecordsNothing)
{
	struct Case { const char* name; std::function<void()> meanwhile; const char* broken; };
	const Case cases[] = {
		{"played by itself", [] {}, "settings.blocksBroken == nil"},
		// The player takes over after the game's first throw and breaks the rest.
		{"begun by itself", [&] {
			ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.ball_1 ~= nil", 120));
			app->mouseMove(300, 100);
			press(framework::App::KEY_LBUTTON);
			run("for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
		},
		// What breaks once the player has taken over is the player's doing.
		"settings.blocksBroken == 8"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		start();
		// What the demo reports to the game service passes through here on its way.
		run("reported = {} "
			"local post, unlock = postHighscore, unlockAchievement "
			"postHighscore = function(...) reported[#reported + 1] = 'score' return post(...) end "
			"unlockAchievement = function(...) reported[#reported + 1] = 'achievement' return unlock(...) end");
		c.meanwhile();
		// The demo starts the first level by itself after a second and throws at its
		// blocks; once they are gone and the score has shown, the next level starts.
		ASSERT_NE(-1, framesUntil("objects.world ~= nil and objects.world.swing ~= nil", 3600))
			<< "the first level was not cleared within two minutes of play";
		EXPECT_TRUE(isTrue("#reported == 0")) << "posted or earned";
		EXPECT_TRUE(isTrue("highscores.level1 == nil"));
		EXPECT_TRUE(isTrue(c.broken));
		app.reset();
		EXPECT_FALSE(std::filesystem::exists(docs() + "highscores.lua"));
		std::filesystem::remove(docs() + "settings.lua");
	}
}

TEST_F(DemoLevelsTest, ALevelWhoseBallsAreSpentEndsAsFailedAndIsPlayedAgain)
{
	namespace fs = std::filesystem;
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	std::ifstream in(fs::path(ZO_GAME_DATA) / "data_iphone/levels/level1.lua", std::ios::binary);
	const std::string level1 = gametest::decrypted(contentKey, std::string(std::istreambuf_iterator<char>(in), {}));
	ASSERT_NE(std::string::npos, level1.find("counts = { balls = ")) << level1;

	// The first level of a copy of the demo's data, its count of balls changed at its end.
	struct Case { const char* name; const char* counts; bool fails; };
	const Case cases[] = {
		{"two balls", "counts = { balls = 2 }", true},
		{"no count", "counts = nil", false},
		{"a count of none", "counts = { balls = 0 }", false},
	};
	int n = 0;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		const fs::path data = copyOfDemoData("data" + std::to_string(++n));
		folder.write(fs::relative(data / "data_iphone/levels/level1.lua", folder.path()).string(),
			gametest::encrypted(contentKey, level1 + "\n" + c.counts + "\n"));
		gametest::DebugCapture debug;
		startOnLevel(1, data.string());
		throwAway();
		throwAway();
		// What still moves has had its time: the level fails within four seconds of the
		// last ball's flight.
		frames(130);
		EXPECT_EQ(c.fails, debug.text().find("The level level1 failed: its balls are spent") != std::string::npos);
		ASSERT_NE(nullptr, host()->getBody("light_plank_1"));
		if (c.fails)
		{
			// A tap plays the level again, afresh, with its balls.
			app->mouseMove(240, 160);
			press(framework::App::KEY_LBUTTON);
			EXPECT_EQ(nullptr, host()->getBody("ball_2")) << "the level was not built again";
			EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
			throwAway();
		}
		throwAway();
		EXPECT_NE(nullptr, host()->getBody(c.fails ? "ball_4" : "ball_3"));
		app.reset();
	}
}

TEST_F(DemoLevelsTest, NothingScoresBeforeTheFirstThrow)
{
	startOnLevel(2);
	run("reported = {} local post = postHighscore "
		"postHighscore = function(board, score, flag) reported[#reported + 1] = score return post(board, score, flag) end");
	// The light box on the wheel falls off as it turns and breaks.
	frames(150);
	ASSERT_TRUE(isTrue("scoreTable.blocks.score > 0")) << "the level's blocks no longer break by themselves";
	throwAway();
	run("for _, o in _G.pairs(objects.world) do if _G.type(o) == 'table' and o.strength then o.strength = 0 end end");
	frames(2);
	ASSERT_TRUE(isTrue("#reported == 1"));
	EXPECT_TRUE(isTrue("reported[1] == 0")) << "the level scored before its first throw";
}

TEST_F(DemoLevelsTest, ABlockFallenBelowTheGroundsEdgeIsCountedBroken)
{
	startOnLevel(1);
	// What breaks counts for the player once the player has thrown.
	throwAway();
	run("for name, o in _G.pairs(objects.world) do "
		"if _G.type(o) == 'table' and o.strength and name ~= 'light_box_1' then o.strength = 0 end end");
	frames(1);
	ASSERT_TRUE(isTrue("settings.blocksBroken == 7"));
	ASSERT_NE(nullptr, host()->getBody("light_box_1"));

	// Where it lies is published after the frame's steps; the next step finds it there.
	run("setPosition('light_box_1', 30, 25)");
	frames(2);
	EXPECT_TRUE(isTrue("objects.world.light_box_1 == nil"));
	EXPECT_EQ(nullptr, host()->getBody("light_box_1"));
	EXPECT_TRUE(isTrue("settings.blocksBroken == 8"));
	// It was the last block: the level is cleared, and the next one follows its score.
	frames(100);
	EXPECT_NE(nullptr, host()->getBody("swing"));
}

TEST_F(DemoLevelsTest, AfterTheIntroTheDemoWaitsForThePlayer)
{
	// Without the movie the intro ends at once, as one the player skips does.
	const std::filesystem::path data = copyOfDemoData("data");
	std::filesystem::remove(data / "data_iphone/video/intro.avi");
	start(data.string());
	frames(20);
	app->mouseMove(100, 200);
	press(framework::App::KEY_LBUTTON);
	EXPECT_TRUE(isTrue("settings.introSeen == true"));
	// The game plays by itself only after a second on the title screen without a tap.
	frames(20);
	EXPECT_EQ(nullptr, host()->getBody("light_plank_1")) << "the game played by itself at once";
	press(framework::App::KEY_LBUTTON);
	EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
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

TEST_F(DemoLevelsTest, TheLevelSavedWithEscapeComesBackAsItStood)
{
	struct Level { int index; int throws; const char* tilt; int frames; };
	const Level levels[] = {
		// Three balls thrown, the first gone from the world; then the house leans: a
		// pillar lies on the ground, the top box is still falling.
		{1, 3, "setRotation('wood_pillar_1', 1.5707963) setPosition('wood_pillar_1', 12, -0.25) "
			"setRotation('stone_box_2', 0.4) applyImpulse('stone_box_2', 30, 0, 19, -5.4) "
			"applyImpulse('light_plank_1', 0, -8, 25.4, -2.25)", 8},
		// The wheel has turned and the lift is on its way up.
		{2, 0, "", 45},
	};
	for (const Level& level : levels)
	{
		SCOPED_TRACE("level " + std::to_string(level.index));
		startOnLevel(level.index);
		for (int i = 0; i < level.throws; ++i)
			throwAway();
		run(level.tilt);
		frames(level.frames);
		press(framework::App::KEY_ESCAPE);
		const std::map<std::string, Pose> saved = poses();
		const std::string text = folder.read("docs/edited_level.lua");
		ASSERT_NE(std::string::npos, text.find("ground")) << text;
		EXPECT_EQ(std::string::npos, text.find("ball_")) << "thrown balls are no part of the level: " << text;
		if (level.index == 1)
		{
			ASSERT_TRUE(saved.count("wood_pillar_1") && saved.count("stone_box_2"));
			EXPECT_GT(std::fabs(turn(saved.at("wood_pillar_1").angle, 0)), 1.5f);
			EXPECT_GT(std::fabs(turn(saved.at("stone_box_2").angle, 0)), 0.05f) << "the top box did not tilt";
		}

		// The menu plays it again in this run and the next; its text, encrypted under
		// the content key, is a level of the game's own. Each way it is built whole,
		// every body where it was and turned as it was.
		copyOfDemoData("edited");
		folder.write("edited/data_iphone/levels/level2.lua",
			gametest::encrypted(GameKeys::readKeyFile(ZO_GAME_DATA "/content.key"), text));
		struct Case { const char* name; std::function<void()> play; int level; };
		const Case cases[] = {
			{"in the same run", [&] { chooseFromMenu(3); }, 3},
			{"in the next run", [&] { app.reset(); start(); frames(2); chooseFromMenu(3); }, 3},
			{"from its text", [&] { app.reset(); startOnLevel(2, folder.file("edited")); }, 2},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			gametest::DebugCapture debug;
			c.play();
			const std::string printed = debug.text();
			EXPECT_EQ(std::string::npos, printed.find("Unknown block definition")) << printed;
			EXPECT_TRUE(isTrue("objects.world.ground.definition == 'ground' and objects.world.ground.y == 1"));
			EXPECT_TRUE(isTrue("settings.level == " + std::to_string(c.level)));
			const std::map<std::string, Pose> built = poses();
			EXPECT_EQ(saved.size(), built.size());
			for (const auto& [name, pose] : saved)
			{
				SCOPED_TRACE(name);
				ASSERT_TRUE(built.count(name));
				EXPECT_NEAR(pose.x, built.at(name).x, 1e-3f);
				EXPECT_NEAR(pose.y, built.at(name).y, 1e-3f);
				EXPECT_NEAR(0.f, turn(pose.angle, built.at(name).angle), 1e-3f);
			}
			if (level.index == 2)
			{
				// The wheel turns about its axle again, and the lift keeps to its shaft.
				frames(60);
				const b2Vec2 wheel = host()->getBody("wheel")->GetPosition();
				EXPECT_NEAR(0.f, (wheel - b2Vec2(19, -3)).Length(), 0.05f);
				const b2Vec2 lift = host()->getBody("lift")->GetPosition();
				EXPECT_NEAR(23.5f, lift.x, 0.05f);
				EXPECT_TRUE(lift.y > -7.3f && lift.y < -3.2f) << lift.y;
			}
		}
		app.reset();
		std::filesystem::remove_all(folder.file("edited"));
	}
}

TEST_F(DemoLevelsTest, SavingALevelNeverCostsTheSettings)
{
	// Levels of the day of a box and many theme sprites, which the level keeps whole.
	const size_t bound = 4 * 1024 * 1024;
	struct Case { const char* name; int sprites; size_t idLength; };
	const Case cases[] = {
		// Saved, its text (3.7 MB) is within the bound, and the settings with it are not.
		{"a level whose saved text the settings cannot hold", 22000, 1},
		// Sprites with long names, so that few fill the text.
		{"a level at the bound of its text, 4 MB", -1, 400},
	};
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		std::string level = "theme = 'meadow'\njoints = {}\n"
			"world = { box = { name = 'box', definition = 'wood_box', x = 16, y = -1, angle = 0 } }\n"
			"themeSprites = {\n";
		const std::string id(c.idLength, 's');
		for (int i = 0; i != c.sprites && level.size() < bound - 1000; ++i)
			level += "{ id = '" + id + std::to_string(i) + "', sprite = 'cloud', x = " + std::to_string(i % 1000)
				+ ", y = -200, scaleX = 1, scaleY = 1, angle = 0, layer = 1 },\n";
		level += "}\n";
		ASSERT_LE(level.size(), bound);

		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, level)));
		setenv("ZO_LEVEL_SERVER", server.url("/day").c_str(), 1);
		writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
		gametest::DebugCapture debug;
		// The player's tap starts the level of the day.
		start();
		frames(2);
		app->mouseMove(100, 200);
		press(framework::App::KEY_LBUTTON);
		host()->joinLoads(false);
		frames(2);
		unsetenv("ZO_LEVEL_SERVER");
		ASSERT_NE(nullptr, host()->getBody("box")) << "the level of the day was not built";
		// The player turns the volume down, then saves the level: it is not saved.
		press(framework::App::KEY_SUBTRACT);
		press(framework::App::KEY_ESCAPE);
		const std::string printed = debug.text();
		EXPECT_NE(std::string::npos, printed.find("The saved level is not kept: ")) << printed.substr(0, 2000);
		EXPECT_FALSE(std::filesystem::exists(docs() + "edited_level.lua")) << "a level reported as not saved was saved";
		app.reset();

		// The run's settings are kept, without the level.
		const std::string settings = readDocument("settings.lua");
		EXPECT_NE(std::string::npos, settings.find("level = 4")) << settings.substr(0, 2000);
		EXPECT_TRUE(std::regex_search(settings, std::regex("volume = 0\\.(9|8999)"))) << settings.substr(0, 2000);
		EXPECT_EQ(std::string::npos, settings.find("savedLevel")) << settings.substr(0, 2000);
		// The next case asks the server again, not the copy of the day this one kept.
		for (const auto& entry : std::filesystem::directory_iterator(docs()))
		{
			if (entry.path().filename().string().find(".level.lua") != std::string::npos)
				std::filesystem::remove(entry.path());
		}
		std::filesystem::remove(docs() + "edited_level.lua");
	}
}

// An author who serves a level of the day sees why it did not load or did not build:
// a short reason on the screen, over the first level played instead, and the whole
// reason, naming the address that failed, in the demo's line of the debug output. A
// block the demo cannot make is left out, said so, and the rest of the level is played.
TEST_F(DemoLevelsTest, AnAuthorIsToldWhyTheLevelOfTheDayDidNotLoad)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	const std::string answer = "url,LEVEL,today,T,seconds-to-next,3600,error,0";
	const std::string padded = answer + ",padding," + std::string(4096, 'x');
	const std::string notLoaded = "The level daily did not load: ";
	struct Case
	{
		const char* name;
		/** The path the server's address names; "down" names a port nobody listens on. */
		std::string query;
		/** The server's answer; LEVEL stands for the level's address. */
		std::string answer;
		std::string level;
		bool otherKey;
		/** What the screen says. */
		std::string screen;
		/** The demo's line; QUERY stands for the level query, LEVEL for the level's address. */
		std::string line;
		/** A block of the level played. */
		const char* block;
	};
	const Case cases[] = {
		{"a syntax error", "/day", answer, authorsLevelWith("joints = {}", "joints = = {}"), false,
			"Syntax error at line 2: unexpected symbol near '='",
			notLoaded + "Error while compiling Lua: LEVEL:2: unexpected symbol near '='\n", "light_plank_1"},
		{"a server that is down", "down", answer, AUTHORS_LEVEL, false, "Level server not reached",
			notLoaded + "QUERY: Could not connect to host 127.0.0.1\n", "light_plank_1"},
		{"a 404", "/nowhere", answer, AUTHORS_LEVEL, false, "Answer refused: HTTP status 404",
			notLoaded + "HTTP request for QUERY failed with status 404\n", "light_plank_1"},
		{"a wrong content key", "/day", answer, AUTHORS_LEVEL, true,
			"Level refused: it does not decrypt with the game's content key", notLoaded + "Failed to decrypt level LEVEL\n",
			"light_plank_1"},
		{"an answer over 4 KB", "/day", padded, AUTHORS_LEVEL, false, "Answer refused: larger than 4 KB",
			notLoaded + "HTTP body of SIZE bytes from QUERY exceeds the limit (at most 4 KB)\n", "light_plank_1"},
		{"a function in the level", "/day", answer, authorsLevelWith("joints = {}", "joints = {}\nfunction setup() end"),
			false, "Level refused: holds a function",
			notLoaded + "LEVEL: holds a function, and only tables, strings, numbers and booleans are data\n",
			"light_plank_1"},
		{"too many instructions", "/day", answer, "x = 0\nwhile true do x = x + 1 end\n" + AUTHORS_LEVEL, false,
			"Level refused: runs too many instructions", notLoaded + "LEVEL runs too many instructions", "light_plank_1"},
		{"an unknown block", "/day", answer, authorsLevelWith("'stone_box'", "'marble_box'"), false,
			"1 block left out. crown: Unknown block definition: marble_box",
			"The level daily leaves out crown: Unknown block definition: marble_box\n", "top"},
		{"a position that is not a number", "/day", answer, authorsLevelWith("x = 18, y = -4.5", "x = 0/0, y = -4.5"),
			false, "Level not built: x of object crown is not a number from -100000 to 100000",
			"The level daily could not be built: x of object crown is not a number from -100000 to 100000\n",
			"light_plank_1"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		ASSERT_FALSE(c.level.empty());
		testsupport::LoopbackHttpServer server;
		const std::string levelUrl = server.url("/level.lua");
		const std::string served = std::regex_replace(c.answer, std::regex("LEVEL"), levelUrl);
		server.route("/day", testsupport::LoopbackHttpServer::ok(served));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(
			gametest::encrypted(c.otherKey ? keys.contentKey : contentKey, c.level)));
		const std::string base = c.query == "down" ? "http://127.0.0.1:1/day" : server.url(c.query);
		LevelServerNamed named(base);
		gametest::DebugCapture debug;
		start();
		// The demo asks for the level of the day by itself after a second.
		frames(40);
		host()->joinLoads(false);
		frames(2);
		recordDrawnTexts();
		const std::string screen = nextFrameTexts();
		const std::string printed = debug.text();

		EXPECT_NE(std::string::npos, screen.find(c.screen)) << screen;
		run("result = _G.os.date('!%Y-%m-%d')");
		const std::string query = base + "?date=" + host()->getString("result").c_str() + "&version=1.1.1";
		std::string line = std::regex_replace(c.line, std::regex("QUERY"), query);
		line = std::regex_replace(line, std::regex("LEVEL"), levelUrl);
		line = std::regex_replace(line, std::regex("SIZE"), std::to_string(served.size()));
		EXPECT_NE(std::string::npos, printed.find(line)) << printed;
		EXPECT_NE(nullptr, host()->getBody(c.block)) << printed;
		EXPECT_EQ(nullptr, host()->getBody("crown"));
		app.reset();
		for (const auto& entry : std::filesystem::directory_iterator(docs()))
		{
			if (entry.path().filename().string().find(".level.lua") != std::string::npos)
				std::filesystem::remove(entry.path());
		}
	}
}

// The level server's refusal (status -1) builds no level: the screen shows the
// server's words, the debug output no failed build, and the first level, loaded
// before, plays on as itself, not as a "daily" built from its table.
TEST_F(DemoLevelsTest, ALevelOfTheDayTheServerRefusesBuildsNothingAndTheFirstLevelPlaysOn)
{
	testsupport::LoopbackHttpServer server;
	server.route("/day", testsupport::LoopbackHttpServer::ok("error,1,error-message,No level today"));
	LevelServerNamed named(server.url("/day"));
	writeDocument("settings.lua", "level = 1\nintroSeen = true\n");
	start();
	frames(2);
	chooseFromMenu(1);
	ASSERT_NE(nullptr, host()->getBody("light_plank_1"));

	recordDrawnTexts();
	gametest::DebugCapture debug;
	chooseFromMenu(4);
	frames(5);
	host()->joinLoads(false);
	frames(2);
	const std::string screen = nextFrameTexts();
	const std::string printed = debug.text();
	EXPECT_NE(std::string::npos, screen.find("No level today")) << screen;
	EXPECT_NE(std::string::npos, printed.find("The level daily did not load: No level today")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("could not be built")) << printed;
	EXPECT_EQ(std::string::npos, printed.find("Built level daily")) << printed;
	EXPECT_NE(nullptr, host()->getBody("light_plank_1"));
	EXPECT_TRUE(isTrue("settings.level == 1"));
}

// Only a level of the day that builds is kept as the day's copy: the next pick from
// the menu plays the copy without asking the server. One that passed its check but
// failed to build is not kept, and the next pick asks the server again.
TEST_F(DemoLevelsTest, OnlyALevelOfTheDayThatBuildsIsKeptAsTheDaysCopy)
{
	const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
	struct Case { const char* name; std::string level; const char* block; int copies; size_t asked; };
	const Case cases[] = {
		{"a level that builds", AUTHORS_LEVEL, "crown", 1, 2},
		{"a level that does not", authorsLevelWith("x = 18, y = -4.5", "x = 0/0, y = -4.5"), "light_plank_1", 0, 4},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(gametest::encrypted(contentKey, c.level)));
		LevelServerNamed named(server.url("/day"));
		start();
		frames(40);
		host()->joinLoads(false);
		frames(2);
		ASSERT_NE(nullptr, host()->getBody(c.block));
		EXPECT_EQ(c.copies, savedCopies());

		chooseFromMenu(4);
		frames(5);
		host()->joinLoads(false);
		frames(2);
		EXPECT_EQ(c.asked, server.targets().size());
		EXPECT_NE(nullptr, host()->getBody(c.block));
		app.reset();
		for (const auto& entry : std::filesystem::directory_iterator(docs()))
		{
			if (entry.path().filename().string().find(".level.lua") != std::string::npos)
				std::filesystem::remove(entry.path());
		}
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
	// The game says why once; the demo's own line, naming the level, repeats it.
	const std::regex stackLeftOut("(?:^|\n)Static object s[0-9]+ at \\(19, -4.25\\) is left out: 16 static objects stand at its "
								  "centre already(?=\n)");
	EXPECT_EQ(4, std::distance(std::sregex_iterator(printed.begin(), printed.end(), stackLeftOut), std::sregex_iterator()))
		<< printed;
	const std::regex fanLeftOut("(?:^|\n)Static object t[0-9]+ at \\([-0-9.]+, [-0-9.]+\\) is (left out|not turned): the bounds "
								"of 48 static objects meet at a point of its own already(?=\n)");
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
