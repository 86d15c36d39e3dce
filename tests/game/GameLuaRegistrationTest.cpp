// The 92 script functions of the host table: their names, the type of every
// parameter of the typed ones.
#include "support/WorldFixture.h"

#include <lua.hpp>

#include <set>

namespace
{

// In registration order. Parameters: s text, f number, b boolean; "raw" reads its own.
const struct
{
	const char* name;
	// One letter for each argument, in call order: "sff" is a text followed by two numbers. The
	// letter at index k describes stack position k + 1, and an empty string means the function
	// takes no arguments.
	const char* parameters;
} s_functions[] = {
	{"requestExit", ""}, {"print", "s"}, {"setBGColor", "fff"}, {"createBox", "ssfffffffbbf"},
	{"createCircle", "ssffffffbf"}, {"createPolygon", "ssfffffffbbf"}, {"createJoint", "raw"},
	{"setJointParameters", "raw"}, {"checkJointLimits", "s"}, {"destroyJoint", "s"}, {"createThemeSprite", "ssffffff"},
	{"removeThemeSprite", "sf"}, {"modifyThemeSprite", "sffffff"}, {"clearVertices", ""}, {"addVertex", "ff"},
	{"applyImpulse", "sffff"}, {"applyForce", "sffff"}, {"setPosition", "sff"}, {"setRotation", "sf"},
	{"setVelocity", "sff"}, {"setAngularVelocity", "sf"}, {"setPhysicsSimulationScale", "f"},
	{"setPhysicsEnabled", "b"}, {"isPhysicsEnabled", ""}, {"setTopLeft", "ff"}, {"removeObject", "s"},
	{"setEditing", "b"}, {"setWorldScale", "f"}, {"drawRect", "ffffffffb"}, {"drawTexturedRect", "sffffb"},
	{"setRenderState", "raw"}, {"loadLevel", "s"}, {"loadLevelFile", "ss"}, {"getLoadStatus", "raw"},
	{"saveLevel", "s"}, {"saveLuaFile", "ssb"}, {"createDirectory", "s"}, {"checkDirectory", "s"},
	{"drawGameNative", ""}, {"drawBackgroundNative", ""}, {"drawLayer", "f"}, {"drawParticlesNative", ""},
	{"clearParticlesNative", ""}, {"setSprite", "ss"}, {"setMaterial", "ss"}, {"setTexture", "ss"}, {"setTheme", "s"},
	{"setSleeping", "sb"}, {"drawLine2D", "fffffffff"}, {"drawForegroundNative", ""}, {"setObjectParameter", "sff"},
	{"clipText", "ssf"}, {"startNewTrajectory", ""}, {"addToTrajectory", "fff"}, {"addPuffToTrajectory", "fff"},
	{"setLevelLimits", "ffff"}, {"goToTaskSwitcherLua", ""}, {"setGameOn", "b"}, {"checkForLuaFile", "s"},
	{"postHighscore", "sfb"}, {"unlockAchievement", "ss"}, {"showAlertBox", "ss"}, {"initGameCenter", ""},
	{"getLeaderboardScoresForPlayers", ""}, {"getLeaderboardScoresForRange", "sff"}, {"showLeaderboards", ""},
	{"showAchievements", ""}, {"showAdvertisement", ""}, {"hideAdvertisement", ""}, {"showVideoAdvertisement", ""},
	{"requestVideoAd", ""}, {"requestAndShowVideo", ""}, {"requestAd", ""}, {"enableiAds", ""}, {"disableiAds", ""},
	{"logFlurryEvent", "s"}, {"logFlurryEventWithParam", "sss"}, {"logFlurryEventWithParams", "ss"},
	{"getAngle", "s"}, {"getWorldPoint", "raw"}, {"getLocalPoint", "raw"}, {"printGlobals", ""}, {"playVideo", "s"},
	{"createVantorNews", "ffff"}, {"destroyVantorNews", ""}, {"loadVantorNewsContent", "s"},
	{"reloadVantorNewsContent", ""}, {"showVantorNews", ""}, {"hideVantorNews", ""}, {"setMaxTranslation", "f"},
	{"describeLevel", "raw"}, {"getJointAngle", "raw"},
};

// Spells a type the way the refusal message does. Any letter other than s and f falls through to
// BOOLEAN, so "raw" must be filtered out before its letters get here.
const char* typeName(char parameter)
{
	return parameter == 's' ? "STRING" : parameter == 'f' ? "NUMBER" : "BOOLEAN";
}

// Lua source for a value that passes the check, so that a call gets past this parameter and
// reaches the check of the next one.
const char* goodValue(char parameter)
{
	return parameter == 's' ? "'x'" : parameter == 'f' ? "0" : "false";
}

// A value of another script type: a number is no text, a numeric text no number.
const char* wrongValue(char parameter)
{
	// Lua's own lua_isstring accepts numbers and lua_isnumber accepts numeric text, so 1 and '1'
	// tell a check of the exact type from one that only asks whether the value converts.
	return parameter == 's' ? "1" : parameter == 'f' ? "'1'" : "nil";
}

class GameLuaRegistrationTest : public gametest::WorldTest
{
};

} // namespace

TEST_F(GameLuaRegistrationTest, TheHostTableHoldsTheNinetyTwoNativeFunctions)
{
	// Counts the rows, while the set below counts distinct names: a name entered twice would keep
	// 92 rows but leave only 91 entries in the set.
	ASSERT_EQ(92u, sizeof(s_functions) / sizeof(s_functions[0]));
	std::set<std::string> expected;
	for (const auto& f : s_functions)
		expected.insert(f.name);
	EXPECT_EQ(92u, expected.size());

	std::set<std::string> found;
	lua_State* L = lua->lua();
	host->push();
	lua_pushnil(L);
	// lua_next replaces the key on top with the next key and its value. The table sits just below
	// the key at that moment, hence index -2.
	while (lua_next(L, -2))
	{
		// The key's type is tested first because lua_tostring turns a number key into text in
		// place, which would upset the next lua_next. Values that are not C functions are passed
		// over.
		if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1))
			found.insert(lua_tostring(L, -2));
		// Drops the value only; the key stays as the starting point for the next round.
		lua_pop(L, 1);
	}
	// At the end lua_next has taken the last key and pushed nothing, so only the host table is
	// left to remove.
	lua_pop(L, 1);
	EXPECT_EQ(expected, found);
}

TEST_F(GameLuaRegistrationTest, TypedFunctionsCheckEveryParameterBeforeTheyRun)
{
	for (const auto& f : s_functions)
	{
		const std::string parameters = f.parameters;
		if (parameters == "raw")
			continue;
		std::string before;
		for (size_t k = 0; k < parameters.size(); ++k)
		{
			// For "ss" this gives setSprite(1), then setSprite('x', 1). Arguments after the wrong
			// one are left out, so a refusal that names this position shows the checks run from
			// left to right.
			const std::string call = std::string(f.name) + "(" + before + wrongValue(parameters[k]) + ")";
			SCOPED_TRACE(call);
			const std::string expected = std::string("Excepted type ") + typeName(parameters[k]) +
				" at stack position " + std::to_string(k + 1) + " but found ";
			// Position 0 means the message starts with the expected text. The type actually found
			// comes after it and is not compared.
			EXPECT_EQ(0u, runFailure(call).find(expected));
			before += std::string(goodValue(parameters[k])) + ", ";
		}
	}
	// Called with a colon, the host table arrives as the first argument.
	EXPECT_EQ(0u, runFailure("this:removeObject('x')").find("Excepted type STRING at stack position 1 but found TABLE"));
}
