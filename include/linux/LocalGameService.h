#ifndef LINUX_LOCALGAMESERVICE_H
#define LINUX_LOCALGAMESERVICE_H

#include <PlayerFiles.h>
#include <linux/GameService.h>
#include <nlohmann/json.hpp>

/**
 * The game service on Linux, kept on this machine: the local player is the
 * desktop user, signed in as soon as the game asks; achievements and
 * leaderboards are those of the catalog that the game hands over from its
 * data tables; the player's progress and posted scores are kept in the
 * documents folder ("gameService.json"), saved whole and atomically after
 * every change. Each leaderboard keeps the best MAX_ENTRIES scores, highest
 * first, all of them the local player's.
 *
 * A store that cannot be read as such is renamed to "gameService.json.damaged"
 * and the service starts afresh, so the player's bytes are never overwritten.
 */
class LocalGameService : public GameService
{
public:
	static const char* const STORE_NAME;

	/** Entries a leaderboard keeps, and the most ranks one query returns. */
	static const int MAX_ENTRIES = 100;

	/** The desktop user as the local player. */
	LocalGameService();

	/** A given player (tests). */
	LocalGameService(const lang::String& playerID, const lang::String& alias);

	/** Empties the store first, so that it goes without memory (see JsonDocument::empty). */
	~LocalGameService() override;

	bool isSupported() const override;
	lang::String systemVersion() const override;
	bool isAuthenticated() const override;
	lang::String playerID() const override;
	lang::String playerAlias() const override;
	void authenticate(const ErrorHandler& handler) override;
	void setCatalog(const GameServiceCatalog& catalog) override;
	void loadAchievementDescriptions(const DescriptionsHandler& handler) override;
	void loadAchievements(const AchievementsHandler& handler) override;
	void reportAchievement(const lang::String& identifier, double percentComplete, const ErrorHandler& handler) override;
	void reportScore(const lang::String& category, int64_t value, const ErrorHandler& handler) override;
	void loadCategories(const CategoriesHandler& handler) override;
	void loadScores(const lang::String& category, int playerScope, int timeScope, int location, int length,
		const ScoresHandler& handler) override;
	lang::String screenText(int kind) const override;

	/** The local player signs out (the service's own sign-out); observers are told. */
	void signOut();

private:
	lang::String m_playerID;
	lang::String m_alias;
	bool m_authenticated;
	GameServiceCatalog m_catalog;
	// The store as last read or written: {"achievements": {id: percent}, "leaderboards": {category: [scores]}}.
	mutable nlohmann::json m_store;
	mutable bool m_storeLoaded;
	// A store that could neither be read nor kept aside is not replaced in this run.
	mutable PlayerFiles m_files;

	/** The store, read on first use. */
	nlohmann::json& store() const;
	/** Writes the store. @return false, with *failure filled, when it could not. */
	bool save(GameServiceError* failure);
	const GameServiceAchievementDescription* findAchievement(const lang::String& identifier) const;
	const GameServiceLeaderboard* findLeaderboard(const lang::String& category) const;
	static GameServiceError error(int code, const lang::String& description);
	/** The error of a request made while the player is not signed in, or null. */
	const GameServiceError* signInError() const;
};

#endif
