#ifndef ZO_TESTS_GAME_HOSTFIXTURE_H
#define ZO_TESTS_GAME_HOSTFIXTURE_H

#include "GameFixture.h"

#include <GameLua.h>

#include <box2d/box2d.h>
#include <game/LuaResources.h>
#include <lang/Exception.h>
#include <lua/LuaState.h>

#include <memory>
#include <string>

namespace gametest
{

/**
 * A script host with the tables its world needs ("objects.world", "objects.joints",
 * "blockTable", "scoreTable") and empty callbacks, run by hand a frame at a time.
 * Scripts run in the host table, as the game logic does.
 */
class HostTest : public GameFolders
{
protected:
	frameworktest::FakeOSInterface os{dataPath().c_str()};
	grtest::FakeContext context{480, 320, gr::Context::ORIENTATION_270};
	lang::Ptr<lua::LuaState> lua = new lua::LuaState;
	IdleApp app{&os};
	lang::Ptr<game::LuaResources> resources = new game::LuaResources(lua, &context);
	lang::Ptr<GameLua> host;

	HostTest() { makeHost(); }

	~HostTest() override
	{
		host = nullptr;
		// The translation limit is the library's global; no test leaves its own behind.
		b2_maxTranslation = 2.f;
	}

	/** A new host in place of the old one, with the world's tables and callbacks. */
	void makeHost()
	{
		host = nullptr;
		host = new GameLua(&app, resources->getResources(), lua, &context, keys);
		run("function calculatePlaytime() end\n"
			"function update() end\n"
			"function removeBlocks() end\n"
			"function birdCollision() end\n"
			"function blockCollision() end\n"
			"objects.world = {}\n"
			"objects.joints = {}\n"
			// Projectiles without "damageFactors" find the entry under the empty name.
			"blockTable = {damageFactors = {[''] = {damageMultiplier = {}, velocityMultiplier = {}}}}\n"
			"scoreTable = {blocks = {score = 0}}\n");
	}

	/** Runs code in the host table, with the standard libraries at hand as the game logic has them. */
	void run(const std::string& code)
	{
		const std::string chunk =
			"local math, string, table, pairs, ipairs = _G.math, _G.string, _G.table, _G.pairs, _G.ipairs " + code;
		try
		{
			lua->compile(chunk.c_str(), static_cast<int>(chunk.size()), "test", host.ptr(),
				lua::LuaState::CHUNK_SOURCE_ONLY);
		}
		catch (const lang::Exception& e)
		{
			// Said here: the test framework knows no lang::Exception.
			ADD_FAILURE() << "script failed: " << e.getMessage().format().c_str();
			throw;
		}
	}

	/** The message of the exception the code raises; empty when it raises none. */
	std::string failure(const std::string& code)
	{
		try
		{
			const std::string chunk =
				"local math, string, table, pairs, ipairs = _G.math, _G.string, _G.table, _G.pairs, _G.ipairs " + code;
			lua->compile(chunk.c_str(), static_cast<int>(chunk.size()), "test", host.ptr(),
				lua::LuaState::CHUNK_SOURCE_ONLY);
		}
		catch (const lang::Exception& e)
		{
			return e.getMessage().format().c_str();
		}
		return "";
	}

	/** The message of the exception a frame raises; empty when it raises none. */
	std::string frameFailure(float dt)
	{
		try
		{
			host->update(dt);
		}
		catch (const lang::Exception& e)
		{
			return e.getMessage().format().c_str();
		}
		return "";
	}

	/** A script expression's value as the scripts see it. */
	double number(const std::string& expression)
	{
		run("result = " + expression);
		return host->getNumber("result");
	}

	bool isTrue(const std::string& expression)
	{
		run("result = " + expression);
		return host->isBoolean("result") && host->getBoolean("result");
	}

	b2Body* body(const char* name) { return host->getBody(name); }

	/** The record of a named object, found through its body's fixture. */
	GameLua::RenderObjectData* record(const char* name)
	{
		b2Body* b = body(name);
		return b ? reinterpret_cast<GameLua::RenderObjectData*>(b->GetFixtureList()->GetUserData().pointer) : nullptr;
	}
};

} // gametest

#endif
