#ifndef ZO_TESTS_GAME_DEMOFIXTURE_H
#define ZO_TESTS_GAME_DEMOFIXTURE_H

#include "GameFixture.h"
#include "OneBudget.h"

#include "GameApp.h"

#include <GameLua.h>

#include <EglSurface.h>
#include <GameKeys.h>
#include <support/LoopbackHttpServer.h>
#include <box2d/box2d.h>
#include <gr/ogles/EGL_State.h>
#include <gr/ogles/EGL_createContext.h>
#include <lua/LuaState.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gametest
{

/** The level server the demo's starts ask, named while this lives. */
struct LevelServerNamed
{
	explicit LevelServerNamed(const std::string& url) { setenv("ZO_LEVEL_SERVER", url.c_str(), 1); }
	~LevelServerNamed() { unsetenv("ZO_LEVEL_SERVER"); }
};

/**
 * The game application on the demo data the build makes, on a screen of 480 by 320
 * pixels, played by its keys and its mouse.
 */
class DemoFixture : public GameFolders
{
protected:
	// The demo's sheets and fonts load as GL textures of a screen of 480 by 320 pixels.
	gltest::EglSurface surface{480, 320};
	lang::Ptr<gr::Context> context;
	std::unique_ptr<frameworktest::FakeOSInterface> os;
	std::unique_ptr<GameApp> app;
	/**
	 * The budgets levels from outside are checked under in the next start: an endless
	 * level runs out of instructions, never of time, on any build and load.
	 */
	OutsideTableText::Limits levelLimits = instructionsAlone();

	DemoFixture()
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
			app.reset(new GameApp(context, os.get(), demoKeys, levelLimits));
		}
		catch (const lang::Exception& e)
		{
			ADD_FAILURE() << e.getMessage().format().c_str();
			throw;
		}
	}

	~DemoFixture() override
	{
		app.reset();
		context = nullptr;
		// The translation limit is the physics library's global; loading a level sets it.
		b2_maxTranslation = 2.f;
	}

	GameLua* host() { return app->getGameLua(); }

	/** Frames of a thirtieth of a second each, the world's step. */
	void frames(int count)
	{
		for (int i = 0; i < count; ++i)
			frame(1.f / 30.f);
	}

	/** One frame that took the given seconds; the frame loop hands on at most a tenth of a second. */
	void frame(float seconds)
	{
		try
		{
			app->update(seconds, context, 0);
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

	/** The number a script expression gives. */
	float numberOf(const std::string& expression)
	{
		run("result = " + expression);
		return host()->getNumber("result");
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

	/**
	 * Serves level (its text) as the level of the day from a server on this machine while
	 * begin starts the demo on it; returns once its load has ended.
	 */
	void serveLevelOfTheDay(const std::string& level, const std::function<void()>& begin)
	{
		const lang::Array<unsigned char> contentKey = GameKeys::readKeyFile(ZO_GAME_DATA "/content.key");
		testsupport::LoopbackHttpServer server;
		server.route("/day", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(encrypted(contentKey, level)));
		const LevelServerNamed named(server.url("/day"));
		begin();
		host()->joinLoads(false);
	}

	/** Serves level as the level of the day and starts the demo on it with the player's tap. */
	void startLevelOfTheDay(const std::string& level)
	{
		serveLevelOfTheDay(level, [this] { startOnLevel(1); });
		frames(2);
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

	/**
	 * What the next frame, of the given seconds, shows in writing, the texts joined by
	 * spaces, as a line wrapped on the screen reads.
	 */
	std::string nextFrameTexts(float seconds = 1.f / 30.f)
	{
		run("drawn = {}");
		frame(seconds);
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

	/** Removes the saved copies of the level of the day: the next start asks the server again. */
	void removeSavedCopies()
	{
		std::vector<std::filesystem::path> copies;
		for (const auto& entry : std::filesystem::directory_iterator(docs()))
		{
			if (entry.path().filename().string().find(".level.lua") != std::string::npos)
				copies.push_back(entry.path());
		}
		for (const auto& copy : copies)
			std::filesystem::remove(copy);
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
inline float turn(float a, float b)
{
	return static_cast<float>(std::remainder(static_cast<double>(a) - b, 2 * M_PI));
}


} // namespace gametest

#endif
