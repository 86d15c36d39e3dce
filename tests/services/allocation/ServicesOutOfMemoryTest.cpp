// Memory that runs out while a service reads, changes or writes its JSON documents: the
// rating prompt's counts, the game service's store and the analytics log. The JSON
// library takes memory to destroy an object or array that holds anything, inside a
// destructor that may not throw, so a value dropped where memory has run out would end
// the program at once, with no shut-down and no save. The test takes the C++ allocator's
// place, so it is a program of its own.
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/OutOfMemoryException.h>
#include <linux/AnalyticsClient.h>
#include <linux/JsonDocument.h>
#include <linux/GameServiceScreen.h>
#include <linux/LocalGameService.h>
#include <linux/RatingPrompt.h>
#include <PlayerFiles.h>
#include <pf/linux/PostedCalls.h>
#include <support/TempFolder.h>
#include <support/allocator/FailingAllocator.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <string>

namespace
{

const char* const COUNTS = R"({"activations":5,"firstUse":1700000000,"launches":3})";

// A count the player's file holds as a list: the launch counts it afresh.
const char* const COUNT_AS_LIST = R"({"activations":5,"firstUse":1700000000,"launches":[3,4,5]})";

// A name the file gives twice, first with a list: the count is the last one.
const char* const COUNT_GIVEN_TWICE = R"({"activations":[1,2],"firstUse":1700000000,"activations":5})";

const char* const SMALL_STORE = R"({"achievements":{"demo.first":50,"demo.second":100},)"
	R"("leaderboards":{"demo.best":[{"time":1700000000,"value":30},{"time":1700000000,"value":10}]}})";

/** A store whose board is full: a new score in its middle pushes the last one out. */
std::string fullStore()
{
	std::string board;
	for (int i = 0; i < LocalGameService::MAX_ENTRIES; ++i)
		board += std::string(i ? "," : "") + "{\"time\":1700000000,\"value\":" + std::to_string(1000 - 10 * i) + "}";
	return std::string(R"({"achievements":{"demo.first":50},"leaderboards":{"demo.best":[)") + board + "]}}";
}

/** Syncs cost nothing in memory, and every turn of the loop saves a file. */
std::string memoryOrTemporary()
{
	return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
}

class ServicesOutOfMemoryTest : public ::testing::Test
{
protected:
	testsupport::TempFolder folder{memoryOrTemporary()};
	lang::Ptr<LocalGameService> service;
	std::string m_outerInputRoot;
	std::string m_outerOutputRoot;

	void SetUp() override
	{
		m_outerInputRoot = io::AppDataInputStream::getRootPath().c_str();
		m_outerOutputRoot = io::AppDataOutputStream::getRootPath().c_str();
		const std::string docs = folder.path() + "/";
		io::AppDataInputStream::setRootPath(docs.c_str());
		io::AppDataOutputStream::setRootPath(docs.c_str());
	}

	void TearDown() override
	{
		service = nullptr;
		runPosted();
		AnalyticsClient::closeSession();
		io::AppDataInputStream::setRootPath(m_outerInputRoot.c_str());
		io::AppDataOutputStream::setRootPath(m_outerOutputRoot.c_str());
	}

	/** A new local service, signed in, whose store is read at its first request. */
	void startService(const std::string& store)
	{
		service = nullptr;
		io::AppDataOutputStream::setRootPath((folder.path() + "/").c_str());
		folder.write(LocalGameService::STORE_NAME, store);
		service = new LocalGameService("G:1", "Player");
		GameServiceCatalog catalog;
		catalog.achievements.add({"demo.first", "First", "", false});
		catalog.achievements.add({"demo.second", "Second", "", false});
		catalog.leaderboards.add({"demo.best", "Best"});
		service->setCatalog(catalog);
		service->authenticate(nullptr);
		runPosted();
	}

	static void runPosted()
	{
		while (pf::PostedCalls::pending() > 0)
			pf::PostedCalls::runPending();
	}

	/** True unless the file is there and holds anything but JSON, line by line. */
	bool holdsJsonOrNothing(const std::string& name)
	{
		if (!folder.exists(name))
			return true;
		std::istringstream lines(folder.read(name));
		for (std::string line; std::getline(lines, line);)
		{
			if (!nlohmann::json::accept(line))
				return false;
		}
		return true;
	}

	/**
	 * Fails each allocation of the operation in turn, on the documents that prepare
	 * writes, once where memory comes back at once and once where it stays out. The
	 * program must go on: the operation either copes, or its failure leaves it as
	 * std::bad_alloc or lang::OutOfMemoryException, the game's out-of-memory failure, for
	 * the program's loop to end the game with. The player's file is never lost, nor left
	 * holding anything but JSON. Returns how many allocations the operation made.
	 */
	long failEachAllocationOf(const std::string& file, const std::function<void()>& prepare,
		const std::function<void()>& operation)
	{
		failEachAllocationOf(file, prepare, operation, true);
		return failEachAllocationOf(file, prepare, operation, false);
	}

	long failEachAllocationOf(const std::string& file, const std::function<void()>& prepare,
		const std::function<void()>& operation, bool staysOut)
	{
		for (long failAt = 0;; ++failAt)
		{
			SCOPED_TRACE((staysOut ? "memory stays out from allocation " : "allocation ") + std::to_string(failAt));
			// Calls that memory kept from running run now, before the turn's documents are written.
			runPosted();
			prepare();
			const bool wasThere = folder.exists(file);
			long made = 0;
			std::string failure;
			testing::internal::CaptureStderr();
			{
				testsupport::FailingAllocation failing(failAt);
				if (staysOut)
					failing.staysOutOnceFailed();
				try
				{
					operation();
				}
				catch (const std::bad_alloc&)
				{
				}
				catch (const lang::OutOfMemoryException&)
				{
				}
				catch (const lang::Exception& e)
				{
					failure = e.getMessage().format().c_str();
				}
				catch (const std::exception& e)
				{
					failure = e.what();
				}
				catch (...)
				{
					failure = "an exception that is no std::exception";
				}
				made = failing.made();
			}
			testing::internal::GetCapturedStderr();
			EXPECT_EQ("", failure);
			EXPECT_TRUE(!wasThere || folder.exists(file)) << file << " is gone";
			EXPECT_TRUE(holdsJsonOrNothing(file)) << folder.read(file);
			if (made <= failAt)
				return failAt;
		}
	}
};

} // namespace

// Emptied, a value goes without memory, whatever it held: the library takes none to
// destroy an empty object or array.
TEST(JsonDocumentEmptyTest, AnEmptiedValueIsDestroyedWithoutMemory)
{
	// An object and an array a level.
	std::string deepest;
	for (int level = 0; level < JsonDocument::MAX_DEPTH; level += 2)
		deepest = "{\"a\":[" + deepest + "],\"b\":" + std::to_string(level) + "}";
	const struct
	{
		const char* what;
		std::string text;
	} cases[] = {
		{"a number", "7"},
		{"a text", "\"a text long enough to need memory of its own\""},
		{"an empty object", "{}"},
		{"an object of numbers and texts", R"({"a":1,"b":"a text long enough to need memory of its own","c":2.5})"},
		{"an array of objects", R"([{"time":1,"value":3},{"time":2,"value":5},[],{}])"},
		{"objects and arrays nested as deep as a document may", deepest},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		nlohmann::json value = nlohmann::json::parse(c.text);
		nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(c.text);
		long made = -1;
		{
			testsupport::FailingAllocation counting(-1);
			JsonDocument::empty(&value);
			JsonDocument::empty(&ordered);
			value = nullptr;
			ordered = nullptr;
			made = counting.made();
		}
		EXPECT_EQ(0, made);
	}
}

// A document is read over one that holds anything: the reading drops neither filled.
TEST_F(ServicesOutOfMemoryTest, ADocumentReadNeverEndsTheProgramWhereMemoryRunsOut)
{
	folder.write("read.json", SMALL_STORE);
	nlohmann::json document;
	const JsonDocument::Emptied emptied(document);
	PlayerFiles files;
	const struct
	{
		const char* what;
		std::function<void()> operation;
	} cases[] = {
		{"read", [&] { JsonDocument::read("read.json", &document); }},
		{"read or kept aside", [&] { JsonDocument::readOrKeepAside(files, "read.json", &document); }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const auto prepare = [&] {
			JsonDocument::empty(&document);
			document = nlohmann::json::parse(R"({"before":[1,{"a":2}]})");
		};
		EXPECT_GT(failEachAllocationOf("read.json", prepare, c.operation), 0);
	}
}

TEST_F(ServicesOutOfMemoryTest, TheRatingPromptsCountsNeverEndTheProgramWhereMemoryRunsOut)
{
	const struct
	{
		const char* what;
		const char* saved;
		std::function<void()> operation;
	} cases[] = {
		{"a launch over saved counts", COUNTS, [] { RatingPrompt::appLaunched(true); }},
		{"a launch over a count that is a list", COUNT_AS_LIST, [] { RatingPrompt::appLaunched(true); }},
		{"the first launch", nullptr, [] { RatingPrompt::appLaunched(true); }},
		{"a return to the foreground", COUNTS, [] { RatingPrompt::appEnteredForeground(true); }},
		{"a return over a count given twice", COUNT_GIVEN_TWICE, [] { RatingPrompt::appEnteredForeground(true); }},
		{"the saved count read", COUNTS, [] { RatingPrompt::activationCount(); }},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const auto prepare = [&] {
			std::filesystem::remove(folder.file(RatingPrompt::STORE_NAME));
			if (c.saved)
				folder.write(RatingPrompt::STORE_NAME, c.saved);
		};
		EXPECT_GT(failEachAllocationOf(RatingPrompt::STORE_NAME, prepare, c.operation), 0);
	}
}

// Each request reads the store anew, on a service of its own, and the service is let go
// with it, as at the program's end.
TEST_F(ServicesOutOfMemoryTest, TheGameServicesStoreNeverEndsTheProgramWhereMemoryRunsOut)
{
	const auto ignored = [](const GameServiceError*) {};
	const std::string missing = folder.path() + "/missing/";
	const struct
	{
		const char* what;
		std::string store;
		// Whether the store is read before memory runs out: a full one reads as a small one,
		// only a hundred times longer.
		bool readFirst;
		// Where the service saves, once it has read the store; its own folder when null.
		const char* savesTo;
		std::function<void()> request;
		// What the saved store holds once memory lasted, and what it no longer holds.
		const char* saved;
		const char* dropped;
	} cases[] = {
		{"a score that pushes the last one off a full board", fullStore(), true, nullptr,
			[&] { service->reportScore("demo.best", 505, ignored); }, "\"value\":505}", "\"value\":10}"},
		{"a score on a full board that cannot be saved", fullStore(), true, missing.c_str(),
			[&] { service->reportScore("demo.best", 505, ignored); }, nullptr, nullptr},
		{"a new score on a new board", R"({"achievements":{"demo.first":50}})", false, nullptr,
			[&] { service->reportScore("demo.best", 20, ignored); }, "\"value\":20}", nullptr},
		{"an achievement's progress", SMALL_STORE, false, nullptr,
			[&] { service->reportAchievement("demo.first", 75.0, ignored); }, "\"demo.first\":75.0", nullptr},
		{"the achievements loaded", SMALL_STORE, false, nullptr,
			[&] { service->loadAchievements([](const lang::Array<GameServiceAchievement>*, const GameServiceError*) {}); },
			nullptr, nullptr},
		{"the scores loaded", SMALL_STORE, false, nullptr,
			[&] {
				service->loadScores("demo.best", GameService::PLAYER_SCOPE_GLOBAL, GameService::TIME_SCOPE_ALL_TIME, 1,
					10, [](const GameServiceScoreResult*, const GameServiceError*) {});
			},
			nullptr, nullptr},
		{"the leaderboards' screen", SMALL_STORE, false, nullptr,
			[&] { service->screenText(GameServiceScreen::LEADERBOARDS); }, nullptr, nullptr},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const auto prepare = [&] {
			startService(c.store);
			if (c.readFirst)
				service->screenText(GameServiceScreen::LEADERBOARDS);
			if (c.savesTo)
				io::AppDataOutputStream::setRootPath(c.savesTo);
		};
		const auto request = [&] {
			c.request();
			runPosted();
			service = nullptr;
		};
		EXPECT_GT(failEachAllocationOf(LocalGameService::STORE_NAME, prepare, request), 0);
		const std::string store = folder.read(LocalGameService::STORE_NAME);
		EXPECT_TRUE(!c.saved || store.find(c.saved) != std::string::npos) << store;
		EXPECT_TRUE(!c.dropped || store.find(c.dropped) == std::string::npos) << store;
	}
}

TEST_F(ServicesOutOfMemoryTest, AStoreThatMemoryKeptFromBeingReadIsNeverSavedOver)
{
	// The store's first read fails at each allocation in turn; once memory is back, the
	// same service takes a score: what the store held before is still there.
	const auto ignored = [](const GameServiceError*) {};
	for (long failAt = 0;; ++failAt)
	{
		SCOPED_TRACE("allocation " + std::to_string(failAt));
		startService(SMALL_STORE);
		long made = 0;
		{
			testsupport::FailingAllocation failing(failAt);
			try
			{
				service->screenText(GameServiceScreen::LEADERBOARDS);
			}
			catch (const std::bad_alloc&)
			{
			}
			catch (const lang::OutOfMemoryException&)
			{
			}
			made = failing.made();
		}
		service->reportScore("demo.best", 5, ignored);
		runPosted();
		service = nullptr;
		const std::string store = folder.read(LocalGameService::STORE_NAME);
		EXPECT_NE(std::string::npos, store.find("\"demo.first\":50")) << store;
		EXPECT_NE(std::string::npos, store.find("\"value\":30")) << store;
		if (made <= failAt)
			break;
	}
}

TEST_F(ServicesOutOfMemoryTest, TheAnalyticsLogNeverEndsTheProgramWhereMemoryRunsOut)
{
	lang::Array<AnalyticsParameter> parameters;
	parameters.add({"level", "3"});
	parameters.add({"score", "1200"});
	parameters.add({"theme", "a theme whose name needs memory of its own"});
	const struct
	{
		const char* what;
		std::function<void()> operation;
	} cases[] = {
		{"an event with parameters", [&] { AnalyticsClient::logEvent("Level won", parameters); }},
		{"an event", [] { AnalyticsClient::logEvent("Menu opened"); }},
		{"a pause of the session", [] { AnalyticsClient::pauseSession(); }},
	};
	AnalyticsClient::setSessionReportsOnPauseEnabled(true);
	AnalyticsClient::startSession("");
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const auto prepare = [&] { std::filesystem::remove(folder.file(AnalyticsClient::LOG_NAME)); };
		EXPECT_GT(failEachAllocationOf(AnalyticsClient::LOG_NAME, prepare, c.operation), 0);
	}
}
