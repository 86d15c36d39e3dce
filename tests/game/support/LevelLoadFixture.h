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

#include <cstdlib>
#include <string>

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
	/** Why the load failed: in short, and whole. */
	std::string reason;
	std::string detail;
};

/** What a script host that loads levels tells its scripts; the test makes the host. */
class LevelHostFixture : public HostFixture
{
protected:
	std::string cipher(const std::string& plain) { return encrypted(keys.contentKey, plain); }

	/** The query to server answers with the level at /level.lua, which holds text. */
	void serveLevel(testsupport::LoopbackHttpServer& server, const std::string& text)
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
			t.getString("errorMsg").c_str(), t.getString("uid").c_str(), t.getString("reason").c_str(),
			t.getString("detail").c_str()};
	}

	/**
	 * The status once the load has ended: its thread is joined first (every load
	 * ends by itself within its own bounds, a deadline per request and the
	 * check's budgets), so the status it left is the last.
	 */
	Status finalStatus()
	{
		host->joinLoads(false);
		const Status s = status();
		EXPECT_NE(0, s.status) << "the load did not end";
		return s;
	}

	/** loadedObjects.world.a.x after loadLevel, or -1 when the level is not there. */
	float loadedX()
	{
		run("loadLevel('x') result = loadedObjects and loadedObjects.world and loadedObjects.world.a and loadedObjects.world.a.x or -1");
		return host->getNumber("result");
	}

	/**
	 * The level loadLevel handed over is played: the world makes a step with it. A
	 * level from outside replaced before that did not build, and its copy goes.
	 */
	void playOneStep()
	{
		run("if not removeBlocks then function removeBlocks() end end\n"
			"if not update then function update() end end\n"
			"setPhysicsEnabled(true)");
		host->update(1.f / 30.f);
		run("setPhysicsEnabled(false)");
	}
};

/** A script host that loads levels, and a real level server on a loopback port. */
class LevelLoadFixture : public LevelHostFixture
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

	/** The query answers with the level at /level.lua, which holds text. */
	void serveLevel(const std::string& text) { LevelHostFixture::serveLevel(server, text); }
};

} // namespace gametest

#endif
