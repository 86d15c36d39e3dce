// The game service: the availability rule, sign-in and the "gameCenter" table,
// achievements, scores and range queries, errors, the screens, and the local
// service's saved state, driven through a real script host.
#include "support/ScriptedGameService.h"
#include "support/ServiceHost.h"
#include <GameCenter.h>
#include <linux/GameService.h>
#include <linux/LocalGameService.h>
#include <io/AppDataOutputStream.h>
#include <lang/Exception.h>
#include <lua/LuaException.h>
#include <pf/linux/PostedCalls.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cmath>

using servicestest::inOrder;
using servicestest::joined;
using servicestest::ScriptedGameService;
using servicestest::ServiceHost;

namespace
{

// Shares a new scripted service before each test body runs, so that the wrapper made by
// startGameCenter finds it. Tests set its version, failCode or signInThrows before that start, and
// afterwards read requests, the calls it received as text in order.
class GameServiceTest : public ::testing::Test
{
protected:
	lang::Ptr<ScriptedGameService> service = new ScriptedGameService;

	void SetUp() override { GameService::setShared(service); }

	/** A host whose player has signed in, with the answers of the sign-in's loads delivered. */
	void signIn(ServiceHost& game)
	{
		// Starting only asks for the sign-in; the answers are posted and arrive in the pump.
		game.startGameCenter();
		game.pump();
		// A failed ASSERT leaves this helper only, so the calling test still runs on and may
		// report further failures.
		ASSERT_EQ("true", game.value("gameCenterEnabled")) << joined(game.events());
	}
};

TEST_F(GameServiceTest, AvailableFromSystemVersion41ByNumericComparison)
{
	// Compared as text, "4.10" would come before "4.2"; by number 10 is above 2. "4" counts as 4.0
	// and falls short of 4.1, and the tail of "6.1.0-18-amd64" does not matter because 6 already
	// decides.
	const struct
	{
		const char* version;
		bool available;
	} cases[] = {
		{"4.0.2", false}, {"4.1", true}, {"4.10", true}, {"4.2", true}, {"3.9.9", false}, {"4", false},
		{"6.1.0-18-amd64", true},
	};
	for (const auto& c : cases)
	{
		service->version = c.version;
		EXPECT_EQ(c.available, GameCenter::isGameCenterAvailable()) << c.version;
	}
	EXPECT_GT(GameService::compareVersions("4.10", "4.2"), 0);
	// Parts that one version lacks count as zero, so these two are equal.
	EXPECT_EQ(0, GameService::compareVersions("4.1", "4.1.0"));
}

TEST_F(GameServiceTest, UnavailableServiceIsNeitherObservedNorSignedIn)
{
	service->version = "4.0.2";
	ServiceHost game;
	game.startGameCenter();
	game.pump();
	EXPECT_EQ("false", game.value("gameCenterSupported"));
	// The flag was never set, as against false, which a service turned off leaves: no sign-in was
	// tried, so no answer came to set it.
	EXPECT_EQ("nil", game.value("gameCenterEnabled"));
	EXPECT_TRUE(service->requests.empty()) << service->requests.size();
}

TEST_F(GameServiceTest, AStartThatThrowsLeavesNoWrapperBehind)
{
	service->signInThrows = true;
	ServiceHost game;
	EXPECT_THROW(game.startGameCenter(), lang::Exception);
	// A wrapper left behind would still hear the service and sign the host in.
	service->signInThrows = false;
	// Signs in at the service itself, past the host. A wrapper still observing would hear of it
	// and set gameCenterEnabled.
	service->authenticate([](const GameServiceError*) {});
	game.pump();
	EXPECT_EQ("nil", game.value("gameCenterEnabled"));
}

TEST_F(GameServiceTest, SignInBuildsTheGameCenterTableAndLoadsEverything)
{
	ServiceHost game;
	signIn(game);
	const auto log = game.events();
	EXPECT_TRUE(inOrder(log, {"enableGameCenter", "hideLoadingInitGameCenter"})) << joined(log);
	EXPECT_EQ("true", game.value("gameCenterSupported"));
	EXPECT_EQ("G:1", game.value("gameCenter.localPlayerID"));
	EXPECT_EQ("Tester", game.value("gameCenter.localPlayerAlias"));
	// Descriptions from the data tables, then the player's progress.
	EXPECT_EQ("false", game.value("gameCenter.achievements.loading"));
	EXPECT_EQ("Block Breaker", game.value("gameCenter.achievements['demo.firstBlock'].title"));
	EXPECT_EQ("You broke your first block.", game.value("gameCenter.achievements['demo.firstBlock'].achievedText"));
	EXPECT_EQ("icon_block", game.value("gameCenter.achievements['demo.firstBlock'].icon"));
	EXPECT_EQ("false", game.value("gameCenter.achievements['demo.firstBlock'].completed"));
	// A missing description becomes an empty text, while a missing icon is left out of the table.
	EXPECT_EQ("", game.value("gameCenter.achievements['demo.secret'].achievedText"));
	EXPECT_EQ("nil", game.value("gameCenter.achievements['demo.secret'].icon"));
	// Categories, each with its top entry queried.
	EXPECT_EQ("false", game.value("gameCenter.leaderboards.loading"));
	EXPECT_EQ("level1", game.value("gameCenter.leaderboards['demo.level1'].title"));
	// The sign-in's own query does not count as posting a score.
	EXPECT_EQ("false", game.value("gameCenter.leaderboards['demo.level1'].posted"));
	EXPECT_EQ(1u, std::count(service->requests.begin(), service->requests.end(), "loadScores demo.level1 1 1"));
}

TEST_F(GameServiceTest, ScoresAreHeldToThe32BitRangeAndTruncatedTowardZero)
{
	ServiceHost game;
	signIn(game);
	// The fraction is cut, not rounded down: -3.7 gives -3, not -4. 3e9 is above 2147483647 and is
	// held there, -1e12 likewise at the lower end, and NAN, which has no integer value, is
	// reported as 0.
	const struct
	{
		double posted;
		long long reported;
	} cases[] = {{1234.9, 1234}, {-3.7, -3}, {0.99, 0}, {3e9, 2147483647LL}, {-1e12, -2147483648LL}, {NAN, 0}};
	for (const auto& c : cases)
	{
		// Cleared for each case, so that the first request is this case's report. It is there
		// without a pump: the call reports at once and only the answer is posted.
		service->requests.clear();
		game.gameCenter->postHighscore("demo.level1", c.posted);
		ASSERT_FALSE(service->requests.empty());
		EXPECT_EQ("reportScore demo.level1 " + std::to_string(c.reported), service->requests[0]) << c.posted;
	}
	// Delivers the answers still queued for the first host before a second one signs in.
	game.pump();
	// The script function: a float widened to double, reported once per sign-in.
	ServiceHost other;
	lang::Ptr<ScriptedGameService> fresh = new ScriptedGameService;
	// Must come before the sign-in, which takes whichever service is shared at that moment.
	GameService::setShared(fresh);
	signIn(other);
	// Only this first post may be reported. The second passes true as its last argument, and the
	// third comes after the pump has marked the board as posted.
	other.run("postHighscore('demo.level1', 1234.9, false)");
	other.run("postHighscore('demo.level1', 99999, true)");
	other.pump();
	other.run("postHighscore('demo.level1', 5000, false)");
	other.pump();
	EXPECT_EQ(1, std::count(fresh->requests.begin(), fresh->requests.end(), "reportScore demo.level1 1234"));
	// Finding the prefix at position 0 means "starts with". Any report other than the expected one
	// is counted, whatever its board or score.
	EXPECT_EQ(0, std::count_if(fresh->requests.begin(), fresh->requests.end(),
		[](const std::string& r) { return r.rfind("reportScore", 0) == 0 && r != "reportScore demo.level1 1234"; }));
	EXPECT_EQ("true", other.value("gameCenter.leaderboards['demo.level1'].posted"));
	EXPECT_EQ("1234", other.value("gameCenter.leaderboards['demo.level1'][1].score"));
}

TEST_F(GameServiceTest, RangeQueriesTruncateTheirNumbersAndKeepEarlierRanks)
{
	ServiceHost game;
	signIn(game);
	// The wrapper's method is called directly because the script function reports a board only
	// once per sign-in, and three scores are needed.
	for (double score : {300.0, 100.0, 200.0})
		game.gameCenter->postHighscore("demo.level1", score);
	game.pump();
	service->requests.clear();
	game.run("getLeaderboardScoresForRange('demo.level1', 1.9, 10.7)");
	// Set by the call itself and cleared by the answer, so it has to be read before the pump.
	EXPECT_EQ("true", game.value("gameCenter.leaderboards['demo.level1'].loading"));
	game.pump();
	ASSERT_EQ(1u, service->requests.size());
	EXPECT_EQ("loadScores demo.level1 1 10", service->requests[0]);
	EXPECT_EQ("false", game.value("gameCenter.leaderboards['demo.level1'].loading"));
	// This is the number of entries on the board, not the 10 that were asked for.
	EXPECT_EQ("3", game.value("gameCenter.leaderboards['demo.level1'].range"));
	EXPECT_EQ("1", game.value("gameCenter.leaderboards['demo.level1'].localRank"));
	EXPECT_EQ("300", game.value("gameCenter.leaderboards['demo.level1'].localScore"));
	// Ranked best first, not in the order 300, 100, 200 in which they were posted.
	const char* expected[] = {"300", "200", "100"};
	for (int rank = 1; rank <= 3; ++rank)
	{
		const std::string entry = "gameCenter.leaderboards['demo.level1'][" + std::to_string(rank) + "]";
		EXPECT_EQ(expected[rank - 1], game.value(entry + ".score"));
		EXPECT_EQ(std::to_string(rank), game.value(entry + ".rank"));
		EXPECT_EQ("G:1", game.value(entry + ".playerID"));
	}
	EXPECT_EQ("nil", game.value("gameCenter.leaderboards['demo.level1'][4]"));
	// A later query of rank 1 only leaves ranks 2 and 3 in place.
	game.run("getLeaderboardScoresForRange('demo.level1', 1, 1)");
	game.pump();
	EXPECT_EQ("200", game.value("gameCenter.leaderboards['demo.level1'][2].score"));
	// A range that holds no entry calls nothing back: "loading" stays set.
	game.run("getLeaderboardScoresForRange('demo.level1', 50, 10)");
	game.pump();
	EXPECT_EQ("true", game.value("gameCenter.leaderboards['demo.level1'].loading"));
}

TEST_F(GameServiceTest, RangesUpToTheLastRankHoldWhatTheyReach)
{
	ServiceHost game;
	signIn(game);
	for (double score : {300.0, 100.0, 200.0})
		game.gameCenter->postHighscore("demo.level1", score);
	game.pump();
	// In the first five cases the last rank lies beyond INT_MAX: 100 ranks from INT_MAX - 97 would
	// end at INT_MAX + 2, so an int cannot hold the end. The fifth must still deliver ranks 2 and
	// 3 of the three entries, and the last is an ordinary range.
	const struct
	{
		int first;
		int count;
		int delivered;
	} cases[] = {{INT_MAX, 10, 0}, {INT_MAX - 97, 100, 0}, {INT_MAX - 98, 100, 0}, {INT_MAX, INT_MAX, 0},
		{2, INT_MAX, 2}, {1, 10, 3}};
	for (const auto& c : cases)
	{
		// Starts at -1 so that a callback never made differs from one that delivered 0 scores.
		int delivered = -1;
		int maxRange = -1;
		service->loadScores("demo.level1", GameService::PLAYER_SCOPE_GLOBAL, GameService::TIME_SCOPE_ALL_TIME, c.first,
			c.count, [&](const GameServiceScoreResult* result, const GameServiceError* error) {
				// On an error this leaves the callback before the result is read.
				ASSERT_EQ(nullptr, error);
				delivered = result->scores.size();
				maxRange = result->maxRange;
			});
		// The callback refers to the locals of this turn of the loop, so its answer has to come
		// before they end.
		game.pump();
		EXPECT_EQ(c.delivered, delivered) << c.first << " " << c.count;
		// The size of the board is reported even when the range itself is empty.
		EXPECT_EQ(3, maxRange) << c.first << " " << c.count;
	}
	// A script's first rank beyond the 32-bit range is held to it: an empty range, no answer.
	game.run("getLeaderboardScoresForRange('demo.level1', 3e9, 100)");
	game.pump();
	EXPECT_EQ("true", game.value("gameCenter.leaderboards['demo.level1'].loading"));
	EXPECT_EQ("3", game.value("gameCenter.leaderboards['demo.level1'].range"));
}

TEST_F(GameServiceTest, UnlockReportsOnlyKnownAchievementsNotYetCompleted)
{
	ServiceHost game;
	signIn(game);
	// An identifier absent from the gameCenter table is dropped without an error.
	game.run("unlockAchievement('demo.unknown', '')");
	game.pump();
	EXPECT_TRUE(std::none_of(service->requests.begin(), service->requests.end(),
		[](const std::string& r) { return r.rfind("reportAchievement", 0) == 0; }));

	// The second argument has no effect on the request, which reports the full 100 percent.
	game.run("unlockAchievement('demo.firstBlock', 'ignored')");
	game.pump();
	EXPECT_EQ(1, std::count(service->requests.begin(), service->requests.end(), "reportAchievement demo.firstBlock 100"));
	EXPECT_EQ("demo.firstBlock", game.value("gameCenter.achievements.showPopUpID"));
	EXPECT_EQ("true", game.value("gameCenter.achievements['demo.firstBlock'].completed"));
	EXPECT_TRUE(inOrder(game.events(), {"enableGameCenter", "showAchievementPopUp"})) << joined(game.events());

	game.run("unlockAchievement('demo.firstBlock', '')");
	game.pump();
	// Still 1: the answer to the first unlock marked the achievement completed, so the second
	// sends nothing.
	EXPECT_EQ(1, std::count(service->requests.begin(), service->requests.end(), "reportAchievement demo.firstBlock 100"));
}

TEST_F(GameServiceTest, UnlockedAchievementsAndScoresAreKeptForTheNextRun)
{
	// The folder is declared outside the inner block because it has to outlive the first host.
	testsupport::TempFolder documents;
	{
		ServiceHost game("", gr::Context::ORIENTATION_270, documents.path());
		signIn(game);
		game.run("unlockAchievement('demo.firstBlock', '')");
		game.run("postHighscore('demo.level1', 4200, false)");
		game.pump();
	}
	// A new service remembers nothing of the first run, so whatever the second host finds must
	// have come from the documents folder.
	GameService::setShared(new ScriptedGameService);
	ServiceHost next("", gr::Context::ORIENTATION_270, documents.path());
	signIn(next);
	EXPECT_EQ("true", next.value("gameCenter.achievements['demo.firstBlock'].completed"));
	EXPECT_EQ("100", next.value("gameCenter.achievements['demo.firstBlock'].percentComplete"));
	EXPECT_EQ("false", next.value("gameCenter.achievements['demo.secret'].completed"));
	EXPECT_EQ("4200", next.value("gameCenter.leaderboards['demo.level1'][1].score"));
}

TEST_F(GameServiceTest, DamagedStoreIsKeptAsideAndTheServiceStartsAfresh)
{
	ServiceHost game;
	// This is valid JSON, but the progress is a text where a number belongs, so the store parses
	// and still cannot be used.
	const std::string damaged = "{\"achievements\": {\"demo.firstBlock\": \"all of it\"}}";
	// Written before the sign-in, so that the store is already damaged when the service reads it.
	game.folder.write("docs/gameService.json", damaged);
	signIn(game);
	EXPECT_EQ("false", game.value("gameCenter.achievements['demo.firstBlock'].completed"));
	EXPECT_EQ(damaged, game.folder.read("docs/gameService.json.damaged"));
	game.run("unlockAchievement('demo.firstBlock', '')");
	game.pump();
	// Setting the damaged file aside leaves the service able to save: the new store takes its
	// place under the usual name.
	EXPECT_NE(std::string::npos, game.folder.read("docs/gameService.json").find("\"demo.firstBlock\":100"));
}

TEST_F(GameServiceTest, SignInErrorsFollowTheirCodes)
{
	// A player who cancelled, or a sign-in already running, gets no alert even on request. The
	// other two codes give one, but only when the script asked for the sign-in.
	const struct
	{
		int code;
		bool alertedOnRequest;
	} cases[] = {{GameService::ERROR_UNKNOWN, true}, {GameService::ERROR_CANCELLED, false},
		{GameService::ERROR_AUTHENTICATION_IN_PROGRESS, false}, {GameService::ERROR_NOT_AUTHENTICATED, true}};
	for (const auto& c : cases)
	{
		// Each code gets its own service, since the code has to be set before the host starts.
		lang::Ptr<ScriptedGameService> failing = new ScriptedGameService;
		failing->failCode = c.code;
		GameService::setShared(failing);
		ServiceHost game;
		game.startGameCenter();
		game.pump();
		const auto start = game.events();
		EXPECT_TRUE(std::none_of(start.begin(), start.end(), [](const std::string& e) { return e.rfind("alert", 0) == 0; }))
			<< "at start, code " << c.code;
		game.run("initGameCenter()");
		game.pump();
		const auto log = game.events();
		// Exactly one alert is expected: the attempt at start adds none, and the one the script
		// requested adds one.
		const bool alerted = std::count(log.begin(), log.end(), "alert The service is out of reach.:  [OK]") == 1;
		EXPECT_EQ(c.alertedOnRequest, alerted) << "code " << c.code << "\n" << joined(log);
		EXPECT_EQ("nil", game.value("gameCenterEnabled"));
	}
}

TEST_F(GameServiceTest, NotSupportedAtStartTurnsTheServiceOffWithoutAlert)
{
	service->failCode = GameService::ERROR_NOT_SUPPORTED;
	ServiceHost game;
	game.startGameCenter();
	game.pump();
	const auto log = game.events();
	EXPECT_EQ(1, std::count(log.begin(), log.end(), "disableGameCenter")) << joined(log);
	// Unlike the other sign-in errors, which leave gameCenterEnabled unset, this one sets both
	// flags to false and the player to 0.
	EXPECT_EQ("false", game.value("gameCenterSupported"));
	EXPECT_EQ("false", game.value("gameCenterEnabled"));
	EXPECT_EQ("0", game.value("localPlayerID"));
	EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& e) { return e.rfind("alert", 0) == 0; }));
}

TEST_F(GameServiceTest, SignOutTurnsTheGameServiceOffAndKeepsTheTable)
{
	ServiceHost game;
	signIn(game);
	service->signOut();
	game.pump();
	EXPECT_TRUE(inOrder(game.events(), {"disableGameCenter", "hideLoadingInitGameCenter"})) << joined(game.events());
	EXPECT_EQ("false", game.value("gameCenterEnabled"));
	EXPECT_EQ("0", game.value("localPlayerID"));
	// Only the global localPlayerID goes back to 0; the table keeps the player who was signed in,
	// with all that was loaded.
	EXPECT_EQ("G:1", game.value("gameCenter.localPlayerID"));
	service->requests.clear();
	// The achievement is known and not completed, so only the sign-out can be what holds the
	// report back.
	game.run("unlockAchievement('demo.firstBlock', '')");
	game.pump();
	EXPECT_TRUE(service->requests.empty());
}

TEST_F(GameServiceTest, ScreensPauseTheGameWhileTheAlertIsUp)
{
	ServiceHost game;
	signIn(game);
	// Completing one achievement first gives the list one line of each kind: ticked with its
	// description, and unticked with its name hidden.
	game.run("unlockAchievement('demo.firstBlock', '')");
	game.run("showAchievements()");
	game.pump();
	auto log = game.events();
	// The achievements come in the order of the scripts' table, which is any order.
	const auto alert = std::find_if(log.begin(), log.end(),
		[](const std::string& e) { return e.rfind("alert Achievements: ", 0) == 0; });
	// Stops the test if there was no alert, because the iterator is dereferenced below.
	ASSERT_NE(log.end(), alert) << joined(log);
	const std::string lines = alert->substr(std::string("alert Achievements: ").size());
	EXPECT_TRUE(lines == "[x] Block Breaker - You broke your first block.\n[ ] Hidden achievement\n [Ok]" ||
		lines == "[ ] Hidden achievement\n[x] Block Breaker - You broke your first block.\n [Ok]")
		<< lines;
	// The alert has to stand between the pause and the resume: updates and audio stop before it
	// comes up and start again after it is dismissed.
	EXPECT_TRUE(inOrder(log, {"hideLoadingAchievements", "stopUpdate", "gamePaused", "activateAudio 0", *alert,
		"startUpdate", "gameResumed", "activateAudio 1"})) << joined(log);

	// Emptying the script's list keeps the first screen's pause and resume from being taken for
	// the second's.
	game.run("events = {}; showLeaderboards()");
	game.pump();
	// This replaces the strings that the alert iterator points into, so it must not be used from
	// here on.
	log = game.events();
	EXPECT_TRUE(inOrder(log, {"hideLoadingLeaderboards", "gamePaused", "alert Leaderboards: level1\n  No scores yet.\n [Ok]",
		"gameResumed"})) << joined(log);
}

TEST_F(GameServiceTest, NothingReachesTheServiceBeforeSignIn)
{
	ServiceHost game;
	// Each of these calls returns quietly without a sign-in; one that raised a script error would
	// end the test here.
	game.run("showAchievements(); showLeaderboards(); unlockAchievement('demo.firstBlock', ''); "
		"postHighscore('demo.level1', 10, false); getLeaderboardScoresForPlayers()");
	game.pump();
	EXPECT_TRUE(service->requests.empty());
	// Without the table a range query is the script's error.
	EXPECT_THROW(game.run("getLeaderboardScoresForRange('demo.level1', 1, 1)"), lua::LuaException);
}

TEST_F(GameServiceTest, AnswersAfterTheWrapperIsGoneReachNobody)
{
	ServiceHost game;
	signIn(game);
	// The report is sent at once, but its answer is still queued when the wrapper is destroyed on
	// the next line.
	game.gameCenter->postHighscore("demo.level1", 5);
	game.gameCenter.reset();
	game.pump();
	// The answer would have set this to true, as a delivered one does, so false shows that it was
	// dropped.
	EXPECT_EQ("false", game.value("gameCenter.leaderboards['demo.level1'].posted"));
}

TEST_F(GameServiceTest, AScreenStillQueuedWhenTheWrapperGoesIsNeverShown)
{
	ServiceHost game;
	signIn(game);
	game.run("events = {}; showAchievements()");
	// This turn's answer to the categories presents the screen; its alert waits for the next.
	pf::PostedCalls::runPending();
	ASSERT_TRUE(inOrder(game.events(), {"hideLoadingAchievements", "stopUpdate"})) << joined(game.events());
	// Makes sure that the alert is still waiting; with an empty queue the checks below would prove
	// nothing.
	ASSERT_GT(pf::PostedCalls::pending(), 0);
	game.gameCenter.reset();
	game.pump();
	const auto log = game.events();
	EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& e) { return e.rfind("alert", 0) == 0; }))
		<< joined(log);
	// With no alert there is no dismissal, and so nothing that starts the updates again.
	EXPECT_EQ(0, std::count(log.begin(), log.end(), "startUpdate")) << joined(log);
}

/** A local service with the board "demo.best", signed in on the host's documents. */
lang::Ptr<LocalGameService> startBoardService(ServiceHost& game)
{
	lang::Ptr<LocalGameService> service = new LocalGameService("G:1", "Player");
	GameServiceCatalog catalog;
	// The board has to be in the catalog before the sign-in below, so that the service knows it
	// from the start.
	catalog.leaderboards.add({"demo.best", "Best"});
	service->setCatalog(catalog);
	// No callback is given: the tests look at the board afterwards, not at this answer.
	service->authenticate(nullptr);
	game.pump();
	return service;
}

/** The scores of the board "demo.best" as the service answers, best first. */
std::vector<int64_t> boardScores(LocalGameService& service, ServiceHost& game)
{
	std::vector<int64_t> values;
	// Asking for as many entries as a board can hold, from rank 1, brings the whole board in one
	// answer.
	service.loadScores("demo.best", GameService::PLAYER_SCOPE_GLOBAL, GameService::TIME_SCOPE_ALL_TIME, 1,
		LocalGameService::MAX_ENTRIES, [&](const GameServiceScoreResult* result, const GameServiceError*) {
			for (const GameServiceScore& score : result->scores)
				values.push_back(score.value);
		});
	// The values are filled in only when the posted answer runs, so the pump must come before the
	// return.
	game.pump();
	return values;
}

// The local service keeps the best scores of a board: a new one ranks after those it
// equals and pushes the last one off a full board, one below a full board changes
// nothing, and one that cannot be saved is taken back. The store read anew holds what
// the service answered.
TEST(LocalGameServiceTest, AFullBoardKeepsTheBestScoresAndOneThatCannotBeSavedIsTakenBack)
{
	ServiceHost game;
	std::vector<int64_t> board;
	std::string saved;
	for (int i = 0; i < LocalGameService::MAX_ENTRIES; ++i)
	{
		// Falls from 1000 in steps of 10 (1000, 990, 980), which leaves room between neighbours
		// for new scores. The vector models what the service should answer and follows it through
		// the cases below.
		board.push_back(1000 - 10 * i);
		saved += std::string(i ? "," : "") + "{\"time\":1700000000,\"value\":" + std::to_string(board.back()) + "}";
	}
	game.folder.write("docs/gameService.json", "{\"leaderboards\":{\"demo.best\":[" + saved + "]}}");
	lang::Ptr<LocalGameService> service = startBoardService(game);
	ASSERT_EQ(board, boardScores(*service, game));

	// A folder that was never created, so a store cannot be written there.
	const std::string missing = game.folder.path() + "/missing/";
	const struct
	{
		int64_t value;
		const char* savesTo;
		const char* answer;
	} cases[] = {
		{505, nullptr, ""},
		{5, nullptr, ""},
		{1000, nullptr, ""},
		{700, missing.c_str(), "The game service could not save its state."},
		{1001, missing.c_str(), "The game service could not save its state."},
		{30, nullptr, ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.value);
		// The documents root is moved only while the score is reported and its answer delivered,
		// then put back, so that this one save fails and the next case can save again.
		if (c.savesTo)
			io::AppDataOutputStream::setRootPath(c.savesTo);
		// "none" is neither the empty text of a success nor the error's text, so an answer that
		// never comes is noticed.
		std::string answer = "none";
		service->reportScore("demo.best", c.value, [&](const GameServiceError* e) { answer = e ? e->description.c_str() : ""; });
		game.pump();
		io::AppDataOutputStream::setRootPath(game.docs().c_str());
		EXPECT_EQ(c.answer, answer);
		// Finds the first strictly lower score, so an equal one keeps its place ahead: a new 1000
		// goes second, before 990. If none is lower the search reaches the end and the model stays
		// as it is.
		const auto at = std::find_if(board.begin(), board.end(), [&](int64_t value) { return value < c.value; });
		if (!c.savesTo && at != board.end())
		{
			board.insert(at, c.value);
			// The board was full before the insertion, so its last score drops out and the length
			// stays at MAX_ENTRIES.
			board.pop_back();
		}
		EXPECT_EQ(board, boardScores(*service, game));
	}
	// A second service has only the saved file to go by. Equal boards show that accepted scores
	// were written and that those taken back did not reach the store with a later save.
	service = startBoardService(game);
	EXPECT_EQ(board, boardScores(*service, game));
}

// A board saved out of order (edited by hand, or written by another program) is ranked
// as the service ranks: highest first, of equal scores the earlier first; and a full one
// still keeps its best scores when a new one is posted.
TEST(LocalGameServiceTest, ABoardSavedOutOfOrderIsRankedAndKeepsItsBestScores)
{
	const auto entry = [](int64_t value, int64_t time) {
		// Time stands before value as in the text the service saves, because the last check
		// searches the store for these exact strings.
		return "{\"time\":" + std::to_string(time) + ",\"value\":" + std::to_string(value) + "}";
	};
	std::string ascending;
	std::vector<int64_t> full;
	for (int i = 1; i <= LocalGameService::MAX_ENTRIES; ++i)
	{
		ascending += std::string(i > 1 ? "," : "") + entry(i, 1700000000 + i);
		// Inserting at the front turns the rising scores into the best-first order expected from
		// the service.
		full.insert(full.begin(), i);
	}
	// The lowest score, 1, is left out and 610 goes to the front, which holds as long as no saved
	// score is above 610.
	std::vector<int64_t> fullAfterPosting(full.begin(), full.end() - 1);
	fullAfterPosting.insert(fullAfterPosting.begin(), 610);
	// The first board is saved as 20, 70, 20, 50 and must read 70, 50, 20, 20. Posting 30 puts it
	// between 50 and the first 20, and nothing drops out because the board is not full. Its two
	// scores of 20 differ only in time, 100 and 300.
	const struct
	{
		const char* what;
		std::string saved;
		std::vector<int64_t> read;
		int64_t posted;
		std::vector<int64_t> afterPosting;
		// Two entries of equal scores, the earlier first in the store saved after the post.
		std::string earlier, later;
	} cases[] = {
		{"a few, equal scores among them",
			entry(20, 300) + "," + entry(70, 100) + "," + entry(20, 100) + "," + entry(50, 200), {70, 50, 20, 20}, 30,
			{70, 50, 30, 20, 20}, entry(20, 100), entry(20, 300)},
		{"a full board, lowest first", ascending, full, 610, fullAfterPosting, "", ""},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		ServiceHost game;
		game.folder.write("docs/gameService.json", "{\"leaderboards\":{\"demo.best\":[" + c.saved + "]}}");
		lang::Ptr<LocalGameService> service = startBoardService(game);
		EXPECT_EQ(c.read, boardScores(*service, game));
		// The post also makes the service save, which rewrites the store in ranked order for the
		// check below.
		service->reportScore("demo.best", c.posted, [](const GameServiceError*) {});
		game.pump();
		EXPECT_EQ(c.afterPosting, boardScores(*service, game));
		// The full board has no equal scores, so it gives no pair to compare.
		if (!c.earlier.empty())
		{
			const std::string saved = game.folder.read("docs/gameService.json");
			// The answered values cannot tell one 20 from the other, so their places in the saved
			// text are compared. An earlier entry missing from the store gives the largest
			// position and fails too.
			EXPECT_LT(saved.find(c.earlier), saved.find(c.later)) << saved;
		}
	}
}

} // namespace
