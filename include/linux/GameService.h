#ifndef LINUX_GAMESERVICE_H
#define LINUX_GAMESERVICE_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <cstdint>
#include <functional>

/** An error of the game service: its domain, its code and a text for the player. */
struct GameServiceError
{
	lang::String domain;
	int code;
	lang::String description;
};

/** How the game describes one achievement to the service. */
struct GameServiceAchievementDescription
{
	lang::String identifier;
	lang::String title;
	lang::String achievedDescription;
	bool hidden;
};

/** The player's progress on one achievement. */
struct GameServiceAchievement
{
	lang::String identifier;
	double percentComplete;
	bool completed;
	bool hidden;
};

/** One entry of a leaderboard. */
struct GameServiceScore
{
	lang::String playerID;
	lang::String category;
	int64_t value;
	int rank;
};

/** One leaderboard the game offers. */
struct GameServiceLeaderboard
{
	lang::String category;
	lang::String title;
};

/** What the game offers: described by its data tables, handed over at start-up. */
struct GameServiceCatalog
{
	lang::Array<GameServiceAchievementDescription> achievements;
	lang::Array<GameServiceLeaderboard> leaderboards;
};

/** The answer to a score query. */
struct GameServiceScoreResult
{
	/** The entries of the range in rank order; empty when the range holds none. */
	lang::Array<GameServiceScore> scores;
	/** Number of entries the leaderboard holds. */
	int maxRange;
	/** The signed-in player's own entry; rank 0 when the player has none. */
	GameServiceScore localPlayerScore;
};

/** Hears every change of the local player's sign-in. */
class GameServiceAuthenticationObserver
{
public:
	virtual void authenticationChanged() = 0;

protected:
	~GameServiceAuthenticationObserver() {}
};

class GameServiceScreen;

/** Hears when the player closes one of the service's screens. */
class GameServiceScreenDelegate
{
public:
	virtual void screenDidFinish(GameServiceScreen* screen) = 0;

protected:
	~GameServiceScreenDelegate() {}
};

/**
 * The platform's game service as the game's wrapper uses it: the local
 * player, achievements, leaderboards and scores, and the service's own
 * screens. Every request answers through its handler, always later, on the
 * main thread, between frames, never from inside the call that made it.
 */
class GameService : public lang::Object
{
public:
	/** The error domain of this service's errors. */
	static const char* const ERROR_DOMAIN;

	/** Error codes; the wrapper treats 2, 7 and 16 specially. */
	enum ErrorCode : int
	{
		ERROR_UNKNOWN = 1,
		ERROR_CANCELLED = 2,
		ERROR_NOT_AUTHENTICATED = 6,
		ERROR_AUTHENTICATION_IN_PROGRESS = 7,
		ERROR_NOT_SUPPORTED = 16,
		ERROR_INVALID_PARAMETER = 17,
	};

	/** Which players and which time a score query covers. */
	enum PlayerScope : int { PLAYER_SCOPE_GLOBAL = 0, PLAYER_SCOPE_FRIENDS = 1 };
	enum TimeScope : int { TIME_SCOPE_TODAY = 0, TIME_SCOPE_WEEK = 1, TIME_SCOPE_ALL_TIME = 2 };

	typedef std::function<void(const GameServiceError*)> ErrorHandler;
	typedef std::function<void(const lang::Array<GameServiceAchievementDescription>*, const GameServiceError*)>
		DescriptionsHandler;
	typedef std::function<void(const lang::Array<GameServiceAchievement>*, const GameServiceError*)> AchievementsHandler;
	/** Category identifiers and their titles, index by index. */
	typedef std::function<void(const lang::Array<lang::String>*, const lang::Array<lang::String>*,
		const GameServiceError*)> CategoriesHandler;
	typedef std::function<void(const GameServiceScoreResult*, const GameServiceError*)> ScoresHandler;

	/** The service the game uses; the Linux local service unless another was installed. */
	static GameService* shared();

	/** Installs a service for every later use (tests); null brings the local service back. */
	static void setShared(GameService* service);

	/**
	 * Compares two dotted version texts number by number, the way a system
	 * version is compared: "4.10" is later than "4.2", "4.1" equals "4.1.0".
	 * @return negative, 0 or positive as a is earlier, the same or later.
	 */
	static int compareVersions(const lang::String& a, const lang::String& b);

	/** False when the service does not exist on this system at all. */
	virtual bool isSupported() const = 0;

	/** The system's version text, compared against the oldest system the game supports. */
	virtual lang::String systemVersion() const = 0;

	virtual bool isAuthenticated() const = 0;
	virtual lang::String playerID() const = 0;
	virtual lang::String playerAlias() const = 0;

	/** Signs the local player in; a change of sign-in also reaches the observers, after the handler. */
	virtual void authenticate(const ErrorHandler& handler) = 0;

	/** Observers are not owned; each is told at most once per change. */
	void addAuthenticationObserver(GameServiceAuthenticationObserver* observer);
	void removeAuthenticationObserver(GameServiceAuthenticationObserver* observer);

	/** What the game offers; replaces an earlier catalog. */
	virtual void setCatalog(const GameServiceCatalog& catalog) = 0;

	virtual void loadAchievementDescriptions(const DescriptionsHandler& handler) = 0;
	virtual void loadAchievements(const AchievementsHandler& handler) = 0;
	virtual void reportAchievement(const lang::String& identifier, double percentComplete,
		const ErrorHandler& handler) = 0;
	virtual void reportScore(const lang::String& category, int64_t value, const ErrorHandler& handler) = 0;
	virtual void loadCategories(const CategoriesHandler& handler) = 0;

	/** Ranks location to location + length - 1 (ranks begin at 1) of a category. */
	virtual void loadScores(const lang::String& category, int playerScope, int timeScope, int location, int length,
		const ScoresHandler& handler) = 0;

	/** The content of a screen, as the player reads it. */
	virtual lang::String screenText(int kind) const = 0;

protected:
	/** Tells every observer, each in a call of its own on the main thread's next turn. */
	void notifyAuthenticationChanged();

	/** Runs a handler on the main thread's next turn, keeping this service alive until then. */
	void deliver(const std::function<void()>& call);

private:
	lang::Array<GameServiceAuthenticationObserver*> m_observers;
};

#endif
