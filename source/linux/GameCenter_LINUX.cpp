// The game service wrapper on Linux and its session delegate, which observes the
// player's sign-in, shows error alerts and presents the service's screens.
#include "../GameCenter.h"
#include "../ScriptValues.h"
#include <framework/App.h>
#include <GameLua.h>
#include <linux/GameService.h>
#include <linux/GameServiceAlert.h>
#include <linux/GameServiceScreen.h>
#include <framework/OSInterface.h>
#include <lang/Debug.h>
#include <lang/HashTable.h>
#include <lang/Integer.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <cstdint>

namespace
{

/**
 * The session delegate: hears authentication changes, shows the service's
 * errors and screens, and hears when the player closes a screen.
 */
class GameCenterSessionDelegate final : public GameServiceAuthenticationObserver, public GameServiceScreenDelegate
{
public:
	GameCenterSessionDelegate() :
		m_gc(nullptr), m_orientation(3), m_showingLeaderboard(false), m_showingAchievements(false),
		m_orientationChanged(false), m_observing(false)
	{
	}

	~GameCenterSessionDelegate()
	{
		// The service holds a plain pointer to this observer, so it must be told to drop it before
		// the object goes.
		removeAuthenticationNotification();
		// A screen whose alert still waits for its turn would answer a delegate that is
		// gone: it is taken down unseen, as every other late answer reaches nobody.
		for (GameServiceScreen* screen : {m_achievements.ptr(), m_leaderboardController.ptr()})
		{
			if (screen)
			{
				// The delegate is cleared before the dismissal, so nothing that dismiss() sets off
				// can call back into an object that is half destroyed.
				screen->setDelegate(nullptr);
				screen->dismiss();
			}
		}
	}

	void setGameCenter(GameCenter* gc)
	{
		m_gc = gc;
		m_orientation = 3;
		m_showingLeaderboard = false;
		m_showingAchievements = false;
		m_orientationChanged = false;
	}

	void setOrientationType(int) {}

	void registerForAuthenticationNotification()
	{
		GameService::shared()->addAuthenticationObserver(this);
		m_observing = true;
	}

	void removeAuthenticationNotification()
	{
		// The flag makes a second call do nothing: showAlert() removes the observer when the
		// service is not supported, and the destructor asks again later.
		if (m_observing)
			GameService::shared()->removeAuthenticationObserver(this);
		m_observing = false;
	}

	// The one way from a sign-in to the scripts: the answer to authenticate() only logs a success,
	// and enableGameCenter() runs from here. A change that comes while no wrapper is set is
	// dropped.
	void authenticationChanged() override
	{
		if (!m_gc)
			return;
		if (GameService::shared()->isAuthenticated())
		{
			lang::Debug::printf("authentication changed to enabled!\n");
			m_gc->enableGameCenter();
		}
		else
		{
			lang::Debug::printf("authentication changed to disabled!\n");
			m_gc->gameLua()->removeGameCenter();
			m_gc->gameLua()->hideLoadingInitGameCenter();
		}
	}

	// Sorts an error before deciding whether the player sees it. An unsupported service is handled
	// even when alert is false, since the game must drop its support either way; a cancelled or
	// already running sign-in stays silent even when alert is true. What is left is shown only if
	// alert is true.
	void showAlert(const GameServiceError& error, bool alert)
	{
		if (error.domain == GameService::ERROR_DOMAIN)
		{
			if (error.code == GameService::ERROR_NOT_SUPPORTED)
			{
				removeAuthenticationNotification();
				if (m_gc)
					m_gc->gameLua()->removeSupport();
				return;
			}
			if (error.code == GameService::ERROR_CANCELLED || error.code == GameService::ERROR_AUTHENTICATION_IN_PROGRESS)
				return;
		}
		if (!alert)
			return;
		GameServiceAlert::show(error.description);
	}

	void showAchievements() { present(GameServiceScreen::ACHIEVEMENTS, &m_achievements, &m_showingAchievements); }

	void showLeaderboard() { present(GameServiceScreen::LEADERBOARDS, &m_leaderboardController, &m_showingLeaderboard); }

	/** Both screens' did-finish callback: takes the screen down and lets the frames run again. */
	void screenDidFinish(GameServiceScreen* screen) override
	{
		// The screen is dismissed while m_achievements or m_leaderboardController still refers to
		// it; that reference may be the last one, so it is let go only at the end.
		screen->dismiss();
		if (m_gc)
			m_gc->os()->startUpdate();
		// The phone turns its status bar to match the game here; Linux has no status bar.
		if (screen == m_achievements)
		{
			m_achievements = nullptr;
			m_showingAchievements = false;
		}
		else if (screen == m_leaderboardController)
		{
			m_leaderboardController = nullptr;
			m_showingLeaderboard = false;
		}
	}

private:
	// Not owned. It is null until setGameCenter() is called, so each use in this class stands
	// behind a null test.
	GameCenter* m_gc;
	lang::Ptr<GameServiceScreen> m_leaderboardController;
	lang::Ptr<GameServiceScreen> m_achievements;
	int m_orientation;
	bool m_showingLeaderboard;
	bool m_showingAchievements;
	bool m_orientationChanged;
	bool m_observing;

	// Stores the screen and its delegate before the frames are stopped and the screen is
	// presented, so that an answer given from within present() already finds them. The
	// stopUpdate() here is matched by the startUpdate() in screenDidFinish(); without that
	// callback the frames would stay held.
	void present(GameServiceScreen::Kind kind, lang::Ptr<GameServiceScreen>* screen, bool* showing)
	{
		if (!m_gc)
			return;
		*screen = new GameServiceScreen(kind);
		(*screen)->setDelegate(this);
		*showing = true;
		m_orientationChanged = false;
		// Held frames deactivate the game and its sound: the scripts hear "gamePaused".
		m_gc->os()->stopUpdate();
		(*screen)->present();
	}
};

// The one delegate; made with the first wrapper and released by its destructor.
GameCenterSessionDelegate* s_sessionDelegate = nullptr;

bool signedIn()
{
	return GameService::shared()->isAuthenticated();
}

/** The string under key of the table at index, or the fallback. */
lang::String stringField(lua::LuaState* state, int index, const char* key, const lang::String& fallback)
{
	// The returned string is built before this restore takes the field off the stack again, so the
	// caller finds the stack as it left it. Unlike textAt(), the type test accepts no number: a
	// title of 5 gives the fallback.
	lua::LuaStackRestore restore(state);
	ScriptValues::pushField(state, index, key);
	return state->type(-1) == lua::LuaState::TYPE_STRING ? lang::String(state->toString(-1)) : fallback;
}

/**
 * What the game offers, from its data tables: the scripts' "achievements" (string
 * keys, table values with an "id") and "leaderboards" (string keys naming a category).
 * The first entry of an identifier wins.
 */
GameServiceCatalog catalogFromScripts(GameLua* host)
{
	GameServiceCatalog catalog;
	lua::LuaState* state = host->luaState();
	lua::LuaStackRestore restore(state);
	if (host->isTable("achievements"))
	{
		host->pushMember("achievements");
		// Kept as an absolute index, because the walk pushes keys and values and an index counted
		// from the top would shift with them.
		const int table = state->top();
		// A nil key starts the walk. Each next() takes the key on top and pushes the following key
		// and its value, so every turn must pop just the value and leave the key for the next
		// call.
		state->pushNil();
		while (state->next(table))
		{
			GameServiceAchievementDescription d;
			// The key's type is tested before toString() touches it: in Lua, converting a number
			// key in place changes it and confuses next().
			if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_TABLE)
			{
				const int entry = state->top();
				lang::String id;
				ScriptValues::pushField(state, entry, "id");
				const bool hasId = ScriptValues::textAt(state, -1, &id);
				state->pop(1);
				bool known = false;
				// "First" means first in the walk, and Lua leaves the order of string keys open.
				// With two entries of the same id, which one is kept is therefore not settled by
				// their order in the script.
				for (const GameServiceAchievementDescription& other : catalog.achievements)
					known = known || other.identifier == id;
				if (hasId && !known)
				{
					d.identifier = id;
					// The stack holds the key below the entry again, so -2 is the key, read before
					// stringField() pushes anything. An entry "win" = {id = "a1"} without a title
					// is thus titled "win".
					d.title = stringField(state, entry, "title", state->toString(-2));
					d.achievedDescription = stringField(state, entry, "achievedText", "");
					ScriptValues::pushField(state, entry, "hidden");
					// Only a real boolean true hides an achievement; a number or a string under
					// "hidden" leaves it shown.
					d.hidden = state->type(-1) == lua::LuaState::TYPE_BOOLEAN && state->toBoolean(-1);
					state->pop(1);
					catalog.achievements.add(d);
				}
			}
			state->pop(1);
		}
		state->pop(1);
	}
	if (host->isTable("leaderboards"))
	{
		host->pushMember("leaderboards");
		const int table = state->top();
		state->pushNil();
		while (state->next(table))
		{
			// Here the value itself is the identifier and must be a true string; a numeric
			// category is skipped, whereas a numeric achievement id is taken as text.
			if (state->type(-2) == lua::LuaState::TYPE_STRING && state->type(-1) == lua::LuaState::TYPE_STRING)
			{
				const lang::String category = state->toString(-1);
				bool known = false;
				for (const GameServiceLeaderboard& other : catalog.leaderboards)
					known = known || other.category == category;
				if (!known)
					catalog.leaderboards.add(GameServiceLeaderboard{category, state->toString(-2)});
			}
			state->pop(1);
		}
		state->pop(1);
	}
	return catalog;
}

} // namespace

GameCenter::GameCenter(framework::App* app, GameLua* gameLua, gr::Context* context) :
	m_app(app), m_gameLua(gameLua), m_context(context), m_self(std::make_shared<GameCenter*>(this))
{
	// The phone makes the delegate when the program loads; here the first wrapper does,
	// so a wrapper made after an earlier one was deleted has one too.
	if (!s_sessionDelegate)
		s_sessionDelegate = new GameCenterSessionDelegate;
	// The script tables are read once, at this point, so they must be filled before the wrapper is
	// made; later changes to them do not reach the catalog.
	GameService::shared()->setCatalog(catalogFromScripts(gameLua));
	if (isGameCenterAvailable())
		s_sessionDelegate->registerForAuthenticationNotification();
	s_sessionDelegate->setGameCenter(this);
}

GameCenter::~GameCenter()
{
	*m_self = nullptr;
	// Answers of the service can still arrive after this. They test s_sessionDelegate before using
	// it, so it has to become null along with the deletion, which also lets the next wrapper make
	// a new delegate.
	delete s_sessionDelegate;
	s_sessionDelegate = nullptr;
}

framework::OSInterface* GameCenter::os() const
{
	return m_app->os();
}

bool GameCenter::isGameCenterAvailable()
{
	GameService* service = GameService::shared();
	return service->isSupported() && GameService::compareVersions(service->systemVersion(), "4.1") >= 0;
}

/** Authentication, with errors alerted when alert is true. */
static void authenticate(bool alert)
{
	// The callback captures only the flag and looks the delegate up when it runs, so an answer
	// that comes after the wrapper's deletion is logged and nothing more.
	GameService::shared()->authenticate([alert](const GameServiceError* error) {
		if (error)
		{
			if (s_sessionDelegate)
				s_sessionDelegate->showAlert(*error, alert);
			lang::Debug::printf("authenticateWithCompletionHandler failed!\n");
		}
		else
		{
			lang::Debug::printf("authenticateWithCompletionHandler succeeded!\n");
		}
	});
}

// The quiet attempt: ordinary errors are not shown to the player, though an unsupported service
// still removes the game's support.
void GameCenter::firstInit()
{
	authenticate(false);
}

void GameCenter::init()
{
	authenticate(true);
}

void GameCenter::enableGameCenter()
{
	GameService* service = GameService::shared();
	m_gameLua->prepareGameCenter(this, service->playerID(), service->playerAlias());
	m_gameLua->hideLoadingInitGameCenter();
}

void GameCenter::setOrientation(gr::Context::OrientationType orientation)
{
	if (s_sessionDelegate)
		s_sessionDelegate->setOrientationType(orientation);
}

/** Asks for the categories, whose answer opens a screen. */
static void showScreen(const std::shared_ptr<GameCenter*>& self, const char* which, bool achievements)
{
	if (!signedIn())
		return;
	std::weak_ptr<GameCenter*> weak = self;
	// The categories and titles in the answer are ignored; only its arrival and its error count.
	// The menu animation is stopped in both cases, before the error is looked at.
	GameService::shared()->loadCategories(
		[weak, which, achievements](const lang::Array<lang::String>*, const lang::Array<lang::String>*,
			const GameServiceError* error) {
			const std::shared_ptr<GameCenter*> alive = weak.lock();
			// Two tests for two moments: the lock fails once the wrapper's members are gone, and
			// the pointer inside is null from the first step of its destructor on.
			if (!alive || !*alive)
				return;
			(*alive)->gameLua()->stopMainMenuAnimation(which);
			if (!s_sessionDelegate)
				return;
			if (error)
				s_sessionDelegate->showAlert(*error, true);
			else if (achievements)
				s_sessionDelegate->showAchievements();
			else
				s_sessionDelegate->showLeaderboard();
		});
}

void GameCenter::showAchievement()
{
	showScreen(m_self, "achievement", true);
}

void GameCenter::showLeaderboards()
{
	showScreen(m_self, "leaderboard", false);
}

/** The wrapper that made a request, or null when it is gone. */
static GameCenter* alive(const std::weak_ptr<GameCenter*>& weak)
{
	const std::shared_ptr<GameCenter*> self = weak.lock();
	return self ? *self : nullptr;
}

void GameCenter::loadAchievementMetaData()
{
	if (!signedIn())
		return;
	std::weak_ptr<GameCenter*> weak = m_self;
	GameService::shared()->loadAchievementDescriptions(
		[weak](const lang::Array<GameServiceAchievementDescription>* list, const GameServiceError*) {
			GameCenter* gc = alive(weak);
			if (!gc || !list)
				return;
			lang::Array<GameLua::AchievementData> records;
			// Only the descriptive half is known here, so completion, hiding and progress are
			// filled with false, false and 0; loadAchievements() delivers those and leaves the
			// texts empty instead.
			for (const GameServiceAchievementDescription& d : *list)
				records.add(GameLua::AchievementData{d.identifier, d.title, d.achievedDescription, false, false, 0.f});
			gc->gameLua()->setAchievementMetaData(records);
		});
}

void GameCenter::loadAchievements()
{
	if (!signedIn())
		return;
	std::weak_ptr<GameCenter*> weak = m_self;
	GameService::shared()->loadAchievements(
		[weak](const lang::Array<GameServiceAchievement>* list, const GameServiceError*) {
			GameCenter* gc = alive(weak);
			if (!gc || !list)
				return;
			lang::Array<GameLua::AchievementData> records;
			for (const GameServiceAchievement& a : *list)
			{
				records.add(GameLua::AchievementData{a.identifier, lang::String(), lang::String(), a.completed, a.hidden,
					static_cast<float>(a.percentComplete)});
			}
			gc->gameLua()->setAchievements(records);
		});
}

void GameCenter::unlockAchievement(lang::String identifier, float percent)
{
	if (!signedIn())
		return;
	lang::Debug::printf("unlockAchievement: %s\n", identifier.c_str());
	std::weak_ptr<GameCenter*> weak = m_self;
	// The identifier is captured by value because the parameter is gone when the answer comes. The
	// pop-up waits for the service's success, so a failed report shows none.
	GameService::shared()->reportAchievement(identifier, static_cast<double>(percent),
		[weak, identifier](const GameServiceError* error) {
			if (error)
			{
				lang::Debug::printf("reportAchievementWithCompletionHandler failed for %s!\n", identifier.c_str());
				return;
			}
			lang::Debug::printf("reportAchievementWithCompletionHandler succeeded for %s!\n", identifier.c_str());
			if (GameCenter* gc = alive(weak))
				gc->gameLua()->showAchievementPopUp(identifier);
		});
}

void GameCenter::postHighscore(lang::String category, double value)
{
	if (!signedIn())
		return;
	lang::Debug::printf("GameCenter : postHighscore: %s, value: %f\n", category.c_str(), value);
	std::weak_ptr<GameCenter*> weak = m_self;
	GameService::shared()->reportScore(category, static_cast<int64_t>(lang::Integer::fromDouble(value)),
		[weak, category](const GameServiceError* error) {
			if (error)
			{
				lang::Debug::printf("reportScoreWithCompletionHandler failed for %s!\n", category.c_str());
				return;
			}
			lang::Debug::printf("reportScoreWithCompletionHandler succeeded for %s!\n", category.c_str());
			if (GameCenter* gc = alive(weak))
				gc->gameLua()->highScoresPosted(category);
		});
}

void GameCenter::loadLeaderboardCategories()
{
	if (!signedIn())
		return;
	std::weak_ptr<GameCenter*> weak = m_self;
	GameService::shared()->loadCategories([weak](const lang::Array<lang::String>* categories,
		const lang::Array<lang::String>* titles, const GameServiceError* error) {
		if (error || !categories || !titles)
		{
			lang::Debug::printf("Error in loading leaderboardCategories.\n");
			return;
		}
		GameCenter* gc = alive(weak);
		if (!gc)
			return;
		lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > table;
		// Pairs the two lists by position and stops at the shorter one: three categories with two
		// titles give two entries. A repeated category keeps its last title.
		for (int i = 0; i < categories->size() && i < titles->size(); ++i)
			table[(*categories)[i]] = (*titles)[i];
		gc->gameLua()->setLeaderboardCategories(table);
	});
}

void GameCenter::getLeaderboardScoresForRange(lang::String category, int first, int count)
{
	if (!signedIn())
		return;
	std::weak_ptr<GameCenter*> weak = m_self;
	GameService::shared()->loadScores(category, GameService::PLAYER_SCOPE_GLOBAL, GameService::TIME_SCOPE_ALL_TIME,
		first, count, [weak, category](const GameServiceScoreResult* result, const GameServiceError* error) {
			GameCenter* gc = alive(weak);
			// An empty list of scores counts as no answer, so the scripts are not called and the
			// local player's score is not passed on either.
			if (!gc || error || !result || result->scores.size() == 0)
				return;
			lang::Array<GameLua::ScoreData> records;
			for (const GameServiceScore& s : result->scores)
			{
				// The value is cut to its low 32 bits on the way to an int: 4294967301 arrives as
				// 5.
				GameLua::ScoreData record{s.playerID, lang::String(), s.rank,
					static_cast<int>(static_cast<uint32_t>(s.value)), lang::String(), lang::String()};
				records.add(record);
			}
			const GameServiceScore& local = result->localPlayerScore;
			gc->gameLua()->setLeaderboardScores(records, category, result->maxRange, local.rank,
				static_cast<int>(static_cast<uint32_t>(local.value)));
		});
}
