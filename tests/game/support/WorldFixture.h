#ifndef ZO_TESTS_GAME_WORLDFIXTURE_H
#define ZO_TESTS_GAME_WORLDFIXTURE_H

#include "GameFixture.h"

#include <box2d/box2d.h>

#include <string>

namespace gametest
{

/**
 * What a world needs in a new host: the tables "objects.world", "objects.joints",
 * "blockTable" and "scoreTable", and the callbacks, empty.
 */
const char* const WORLD_SCRIPTS =
	"function update() end\n"
	"function removeBlocks() end\n"
	"function birdCollision() end\n"
	"function blockCollision() end\n"
	"objects.world = {}\n"
	"objects.joints = {}\n"
	// Projectiles without "damageFactors" find the entry under the empty name.
	"blockTable = {damageFactors = {[''] = {damageMultiplier = {}, velocityMultiplier = {}}}}\n"
	"scoreTable = {blocks = {score = 0}}\n";

/**
 * A script host with what its world needs (WORLD_SCRIPTS), run by hand a frame at a time.
 * Scripts run in the host table, as the game logic does: the standard libraries
 * are reached through _G.
 */
class WorldTest : public HostFixture
{
protected:
	WorldTest() { makeWorld(); }

	~WorldTest() override
	{
		destroyHost();
		// The translation limit is the library's global; no test leaves its own behind.
		b2_maxTranslation = 2.f;
	}

	/** A new host in place of the old one, with the world's tables and callbacks. */
	void makeWorld()
	{
		destroyHost();
		makeHost();
		run(WORLD_SCRIPTS);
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
