#ifndef ZO_TESTS_GAME_LEVELLOADFIXTURE_H
#define ZO_TESTS_GAME_LEVELLOADFIXTURE_H

#include "DebugCapture.h"
#include "GameFixture.h"

#include <OutsideTableText.h>

#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <support/LoopbackHttpServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace gametest
{

/** What getLoadStatus() told the scripts. */
struct Status
{
	int status;
	std::string url;
	std::string today;
	int timeToNext;
	int error;
	std::string errorMsg;
	std::string uid;
};

/** A script host that loads levels, and a real level server on a loopback port. */
class LevelLoadFixture : public HostFixture
{
protected:
	testsupport::LoopbackHttpServer server;

	LevelLoadFixture() { makeHost(); }

	~LevelLoadFixture() override
	{
		// The host first: its downloads may still talk to the server.
		destroyHost();
		server.stop();
	}

	std::string cipher(const std::string& plain) { return encrypted(keys.contentKey, plain); }

	/** The query answers with the level at /level.lua, which holds text. */
	void serveLevel(const std::string& text)
	{
		server.route("/query", testsupport::LoopbackHttpServer::ok(
			"url," + server.url("/level.lua") + ",today,T1,seconds-to-next,3600,error,0"));
		server.route("/level.lua", testsupport::LoopbackHttpServer::ok(cipher(text)));
		run("levelURLbase = '" + server.url("/query?") + "'");
	}

	Status status()
	{
		run("st = getLoadStatus()");
		const lua::LuaTable t = host->getTable("st");
		return {static_cast<int>(t.getNumber("status")), t.getString("url").c_str(), t.getString("today").c_str(),
			static_cast<int>(t.getNumber("timeToNext")), static_cast<int>(t.getNumber("error")),
			t.getString("errorMsg").c_str(), t.getString("uid").c_str()};
	}

	/**
	 * The status once the load has ended. The load tells its end only through the
	 * status the scripts poll, so this polls too. Every load ends by itself within
	 * its own bounds (a deadline per request, the check's budgets), and a slow
	 * machine makes it fail there, not here: the guard lies far beyond them and
	 * only ends the wait of a build whose load never ends.
	 */
	Status finalStatus()
	{
		const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
		for (;;)
		{
			const Status s = status();
			if (s.status != 0)
				return s;
			if (std::chrono::steady_clock::now() > guard)
			{
				ADD_FAILURE() << "the load did not end";
				return s;
			}
			// Only how often the status is read: a frame's worth of the game's own polling.
			std::this_thread::sleep_for(std::chrono::milliseconds(15));
		}
	}

	/** loadedObjects.world.a.x after loadLevel, or -1 when the level is not there. */
	float loadedX()
	{
		run("loadLevel('x') result = loadedObjects and loadedObjects.world and loadedObjects.world.a and loadedObjects.world.a.x or -1");
		return host->getNumber("result");
	}
};

} // namespace gametest

#endif
