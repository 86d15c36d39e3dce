#ifndef GAMECENTER_H
#define GAMECENTER_H

#include <gr/Context.h>
#include <lang/String.h>
#include <memory>

class GameLua;

namespace framework
{
class App;
class OSInterface;
}

/**
 * The game's face of the platform game service: sign-in, achievements,
 * leaderboards and scores, and the service's own screens. Every result goes
 * to a callback of the script host. A plain object owned by the application,
 * which deletes it after it has released the script host; answers that
 * arrive after that reach nobody.
 *
 * On Linux the service is the local one (linux/LocalGameService.h), and
 * achievements and leaderboards are those the game's data tables describe:
 * the scripts' "achievements" (each entry a table with "id" and optionally
 * "title", "achievedText", "hidden") and "leaderboards" (title = category).
 */
class GameCenter
{
public:
	GameCenter(framework::App* app, GameLua* gameLua, gr::Context* context);

	/** Releases the session delegate; nothing is observed or answered after this. */
	~GameCenter();

	/** The service exists and the system is 4.1 or later by numeric comparison. */
	static bool isGameCenterAvailable();

	/** Signs in at start-up; errors are not alerted. */
	void firstInit();

	/** Signs in again on the scripts' request; errors are alerted. Needs no wrapper object. */
	static void init();

	/** Publishes the signed-in player to the script host. */
	void enableGameCenter();

	/** The service's screens follow the screen orientation by themselves. */
	static void setOrientation(gr::Context::OrientationType orientation);

	void showAchievement();
	void showLeaderboards();
	void loadAchievementMetaData();
	void loadAchievements();
	void loadLeaderboardCategories();
	void unlockAchievement(lang::String identifier, float percent);

	/** The value is held to the 32-bit range (NaN as 0), then truncated toward zero. */
	void postHighscore(lang::String category, double value);

	/** Ranks first to first + count - 1 of the category. */
	void getLeaderboardScoresForRange(lang::String category, int first, int count);

	GameLua* gameLua() const { return m_gameLua; }
	framework::OSInterface* os() const;
	gr::Context* context() const { return m_context; }

private:
	/** The application (the game's GameApp); its OS interface holds and restarts the frames. */
	framework::App* m_app;
	GameLua* m_gameLua;
	gr::Context* m_context;
	// Handlers of requests still under way hold a weak reference: once this wrapper
	// is gone their answers are dropped instead of reaching a released host.
	std::shared_ptr<GameCenter*> m_self;

	GameCenter(const GameCenter&) = delete;
	GameCenter& operator=(const GameCenter&) = delete;
};

#endif
