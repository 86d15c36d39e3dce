// The game service's script glue: the script functions that reach the service and
// the callbacks through which the service's answers reach the scripts' "gameCenter".
#include <GameLua.h>

#include "GameCenter.h"
#include "ScriptValues.h"

#include <lang/Integer.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>

namespace
{

/** The raw type of the value under key. */
int rawType(const lua::LuaTable& table, const char* key)
{
	// The type is read while the pushed member is still on the stack; the guard puts the stack
	// back on return.
	lua::LuaStackRestore restore(table.luaState());
	table.pushMember(key);
	return table.luaState()->type(-1);
}

// A missing key or a value that is not a boolean is neither true nor false, so isTrue and isFalse
// can both fail for the same key.
bool isTrue(const lua::LuaTable& table, const char* key)
{
	return table.isBoolean(key) && table.getBoolean(key);
}

bool isFalse(const lua::LuaTable& table, const char* key)
{
	return table.isBoolean(key) && !table.getBoolean(key);
}

} // namespace

// Script functions

void GameLua::postHighscore(lang::String category, float value, bool flag)
{
	// Each level of the script tables is checked before it is fetched, since scripts can change
	// them.
	if (flag || !m_gameCenter || !isTrue(*this, "gameCenterEnabled") || !isTable("gameCenter"))
		return;
	const lua::LuaTable gameCenter = getTable("gameCenter");
	if (!gameCenter.isTable("leaderboards"))
		return;
	const lua::LuaTable leaderboards = gameCenter.getTable("leaderboards");
	// Only a board from setLeaderboardCategories whose "posted" is exactly false passes.
	// highScoresPosted sets it to true, and from then on scores for that category are dropped
	// here.
	if (!leaderboards.isTable(category) || !isFalse(leaderboards.getTable(category), "posted"))
		return;
	m_gameCenter->postHighscore(category, static_cast<double>(value));
}

void GameLua::unlockAchievement(lang::String identifier, lang::String)
{
	if (!m_gameCenter || !isTrue(*this, "gameCenterEnabled") || !isTable("gameCenter"))
		return;
	const lua::LuaTable gameCenter = getTable("gameCenter");
	if (!gameCenter.isTable("achievements"))
		return;
	const lua::LuaTable achievements = gameCenter.getTable("achievements");
	// An identifier without an entry from setAchievementMetaData is dropped, as is one that
	// setAchievements or showAchievementPopUp has marked completed.
	if (!achievements.isTable(identifier) || !isFalse(achievements.getTable(identifier), "completed"))
		return;
	m_gameCenter->unlockAchievement(identifier, 100.f);
}

void GameLua::initGameCenter()
{
	// Signing in needs no wrapper object, so the scripts reach it before the first sign-in.
	GameCenter::init();
}

void GameLua::getLeaderboardScoresForPlayers()
{
}

// Counts on the tables that prepareGameCenter sets up; a category without a board is ignored and
// nothing is requested.
void GameLua::getLeaderboardScoresForRange(lang::String category, float first, float count)
{
	lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	if (!leaderboards.isTable(category))
		return;
	// Set before the request, so that an answer arriving within the call still leaves the flag
	// false: setLeaderboardScores clears it.
	leaderboards.getTable(category).setBoolean("loading", true);
	if (m_gameCenter)
		m_gameCenter->getLeaderboardScoresForRange(category, lang::Integer::fromDouble(first),
			lang::Integer::fromDouble(count));
}

void GameLua::showLeaderboards()
{
	if (m_gameCenter)
		m_gameCenter->showLeaderboards();
}

void GameLua::showAchievements()
{
	if (m_gameCenter)
		m_gameCenter->showAchievement();
}

// The service wrapper's callbacks

void GameLua::prepareGameCenter(GameCenter* gameCenter, lang::String playerID, lang::String alias)
{
	// The pointer comes first: the two loads started below reach the service only through it.
	m_gameCenter = gameCenter;
	setBoolean("gameCenterEnabled", true);
	lua::LuaTable table(luaState());
	const lua::LuaTable achievements(luaState());
	const lua::LuaTable leaderboards(luaState());
	table.setTable("achievements", achievements);
	table.setTable("leaderboards", leaderboards);
	table.setString("localPlayerID", playerID);
	table.setString("localPlayerAlias", alias);
	// The new table replaces any earlier one with its entries. It must be in place before the
	// loads below, which write their "loading" flags into it.
	setTable("gameCenter", table);
	getLeaderboardCategories();
	getAchievements();
	// Called last, so the script function finds the tables in place and both loads already
	// requested.
	call("enableGameCenter");
}

void GameLua::hideLoadingInitGameCenter()
{
	call("hideLoadingInitGameCenter");
}

void GameLua::removeSupport()
{
	// m_gameCenter and the "gameCenter" table stay as they are; posting and unlocking stop because
	// they test this flag.
	setBoolean("gameCenterEnabled", false);
	setBoolean("gameCenterSupported", false);
	setNumber("localPlayerID", 0);
	call("disableGameCenter");
}

void GameLua::removeGameCenter()
{
	setBoolean("gameCenterEnabled", false);
	setNumber("localPlayerID", 0);
	call("disableGameCenter");
}

void GameLua::getAchievements()
{
	// The flag spans two steps: setAchievementMetaData leaves it true and asks for the player's
	// progress, and setAchievements clears it.
	getTable("gameCenter").getTable("achievements").setBoolean("loading", true);
	if (m_gameCenter)
		m_gameCenter->loadAchievementMetaData();
}

void GameLua::getLeaderboardCategories()
{
	// The flag lies in the same table as the boards, under its own key; setLeaderboardCategories
	// clears it.
	getTable("gameCenter").getTable("leaderboards").setBoolean("loading", true);
	if (m_gameCenter)
		m_gameCenter->loadLeaderboardCategories();
}

void GameLua::setAchievementMetaData(lang::Array<AchievementData> records)
{
	lua::LuaState* state = luaState();
	for (const AchievementData& record : records)
	{
		lua::LuaTable achievements = getTable("gameCenter").getTable("achievements");
		lua::LuaTable entry(state);
		entry.setString("title", record.title);
		entry.setString("achievedText", record.achievedDescription);
		entry.setBoolean("completed", false);
		// Stored before the icon is looked for, so an achievement without one still has its entry.
		// An icon found later is written into this same Lua table.
		achievements.setTable(record.identifier, entry);

		// The icon comes from the first entry of the scripts' "achievements" that names
		// this identifier and has an icon.
		if (rawType(*this, "achievements") != lua::LuaState::TYPE_TABLE)
			continue;
		lua::LuaStackRestore restore(state);
		pushMember("achievements");
		// An absolute index, because the pushes of the walk below shift every index counted from
		// the top.
		const int list = state->top();
		state->pushNil();
		while (state->next(list))
		{
			// Entries under number keys are passed over, as are values that are not tables.
			if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_TABLE)
			{
				// Fixed as an absolute index, since the field pushed next takes the place of -1.
				const int item = state->top();
				lang::String id;
				lang::String icon;
				ScriptValues::pushField(state, item, "id");
				const bool named = ScriptValues::textAt(state, -1, &id) && id == record.identifier;
				state->pop(1);
				ScriptValues::pushField(state, item, "icon");
				const bool hasIcon = ScriptValues::textAt(state, -1, &icon);
				state->pop(1);
				if (named && hasIcon)
				{
					entry.setString("icon", icon);
					// Leaves the list, key and value on the stack; the guard removes them before
					// the next record.
					break;
				}
			}
			// Drops the value but keeps the key, from which next() goes on.
			state->pop(1);
		}
	}
	// Asked for only after the loop, because setAchievements skips any record that has no entry
	// yet.
	if (m_gameCenter)
		m_gameCenter->loadAchievements();
}

void GameLua::setAchievements(lang::Array<AchievementData> records)
{
	lua::LuaTable achievements = getTable("gameCenter").getTable("achievements");
	for (const AchievementData& record : records)
	{
		if (!achievements.isTable(record.identifier))
			continue;
		lua::LuaTable entry = achievements.getTable(record.identifier);
		entry.setBoolean("completed", record.completed);
		entry.setBoolean("hidden", record.hidden);
		entry.setNumber("percentComplete", record.percentComplete);
	}
	achievements.setBoolean("loading", false);
}

void GameLua::showAchievementPopUp(lang::String identifier)
{
	lua::LuaTable achievements = getTable("gameCenter").getTable("achievements");
	// Written before the call below, so the script function can read which achievement to show.
	achievements.setString("showPopUpID", identifier);
	if (achievements.isTable(identifier))
		achievements.getTable(identifier).setBoolean("completed", true);
	call("showAchievementPopUp");
}

void GameLua::setLeaderboardCategories(lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >& categories)
{
	getTable("gameCenter").getTable("leaderboards").setBoolean("loading", false);
	for (auto it = categories.begin(); it != categories.end(); ++it)
	{
		lua::LuaTable board(luaState());
		board.setString("title", it.value());
		board.setBoolean("posted", false);
		// The board must be stored before its scores are requested: getLeaderboardScoresForRange
		// returns at once for a category without one.
		getTable("gameCenter").getTable("leaderboards").setTable(it.key(), board);
		getLeaderboardScoresForRange(it.key(), 1.f, 1.f);
	}
}

void GameLua::setLeaderboardScores(lang::Array<ScoreData> records, lang::String category, int range, int localRank,
	int localScore)
{
	lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	if (!leaderboards.isTable(category))
		return;
	lua::LuaTable board = leaderboards.getTable(category);
	board.setNumber("range", static_cast<lua::LuaNumber>(range));
	board.setNumber("localRank", static_cast<lua::LuaNumber>(localRank));
	board.setNumber("localScore", static_cast<lua::LuaNumber>(localScore));
	board.setBoolean("loading", false);
	for (const ScoreData& record : records)
	{
		lua::LuaTable entry(luaState());
		entry.setString("playerID", record.playerID);
		entry.setString("alias", record.alias);
		entry.setNumber("rank", static_cast<lua::LuaNumber>(record.rank));
		entry.setNumber("score", static_cast<lua::LuaNumber>(record.score));
		entry.setString("formattedValue", record.formattedValue);
		entry.setString("category", record.category);
		// The rank is the key, so a score replaces the earlier one of its rank and other ranks
		// stay. After ranks 1 and then 11 to 12 are loaded, the board holds entries 1, 11 and 12.
		board.setTable(record.rank, entry);
	}
	leaderboards.setTable(category, board);
	// Without this flag the scores wait in the table and no script function is called.
	if (isTrue(getTable("gameCenter"), "safeToRefresh"))
		call("setIndicatorPositions");
}

void GameLua::highScoresPosted(lang::String category)
{
	lua::LuaTable leaderboards = getTable("gameCenter").getTable("leaderboards");
	if (!leaderboards.isTable(category))
		return;
	leaderboards.getTable(category).setBoolean("posted", true);
	// This is the scripts' own top-level "leaderboards", not the table of that name inside
	// "gameCenter".
	if (rawType(*this, "leaderboards") != lua::LuaState::TYPE_TABLE)
		return;
	// Collected first: the query below may run script code that changes the table.
	int matches = 0;
	{
		lua::LuaState* state = luaState();
		lua::LuaStackRestore restore(state);
		pushMember("leaderboards");
		const int list = state->top();
		state->pushNil();
		while (state->next(list))
		{
			// Both types are tested before toString, which in Lua would turn a number into a
			// string in place.
			if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_STRING &&
				category == state->toString(-1))
				++matches;
			state->pop(1);
		}
	}
	// One query for each match: a category listed under two keys is asked for twice, an unlisted
	// one not at all.
	for (int i = 0; i < matches; ++i)
		getLeaderboardScoresForRange(category, 1.f, 1.f);
}

void GameLua::stopMainMenuAnimation(lang::String screen)
{
	// Any other screen name does nothing.
	if (screen == "leaderboard")
		call("hideLoadingLeaderboards");
	else if (screen == "achievement")
		call("hideLoadingAchievements");
}
