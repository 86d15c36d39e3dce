/*
 * Runs the game service for one local player, with achievement progress and leaderboard scores
 * kept in a single JSON file. The load and report calls queue their work through deliver, so
 * sign-in is checked and the handler called when that work runs, not when the method is called.
 * Work that needs saved state goes through store(), which loads the file on first use. A report
 * changes m_store in place, has save() write the whole document, and takes the change back if that
 * fails. The catalog decides which names may be reported, so it has to be set before reports
 * arrive.
 */
#include <linux/LocalGameService.h>
#include <linux/GameServiceScreen.h>
#include <linux/JsonDocument.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <lang/Throwable.h>
#include <algorithm>
#include <limits>
#include <cmath>
#include <ctime>
#include <pwd.h>
#include <stdlib.h>
#include <sys/utsname.h>
#include <unistd.h>

const char* const LocalGameService::STORE_NAME = "gameService.json";

/** The desktop user's login name; "player" when the system names none. */
static lang::String loginName()
{
	// The strings in entry point into buffer, so found->pw_name is good only while this function
	// runs.
	struct passwd entry;
	struct passwd* found = nullptr;
	char buffer[4096];
	if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_name &&
		*found->pw_name)
		return found->pw_name;
	const char* user = getenv("USER");
	return user && *user ? user : "player";
}

LocalGameService::LocalGameService() :
	LocalGameService("local:" + loginName(), loginName())
{
}

// Starts signed out and reads nothing: the file is opened at the first call of store().
LocalGameService::LocalGameService(const lang::String& playerID, const lang::String& alias) :
	m_playerID(playerID), m_alias(alias), m_authenticated(false), m_storeLoaded(false)
{
}

LocalGameService::~LocalGameService()
{
	// Taking the store apart from its leaves leaves the json destructor nothing nested to walk, so
	// it needs no memory for that.
	JsonDocument::empty(&m_store);
}

bool LocalGameService::isSupported() const
{
	return true;
}

lang::String LocalGameService::systemVersion() const
{
	// The kernel release stands for the system version. Its suffix does no harm in
	// compareVersions, which stops at the first character that is neither digit nor dot; "0" ranks
	// below any release with a nonzero component.
	struct utsname name;
	return uname(&name) == 0 ? lang::String(name.release) : lang::String("0");
}

bool LocalGameService::isAuthenticated() const
{
	return m_authenticated;
}

lang::String LocalGameService::playerID() const
{
	// The identity is given out only while signed in; otherwise the ID is empty, and so is the
	// alias below.
	return m_authenticated ? m_playerID : lang::String();
}

lang::String LocalGameService::playerAlias() const
{
	return m_authenticated ? m_alias : lang::String();
}

GameServiceError LocalGameService::error(int code, const lang::String& description)
{
	GameServiceError e;
	e.domain = ERROR_DOMAIN;
	e.code = code;
	e.description = description;
	return e;
}

static const char* const NOT_SIGNED_IN = "The player is not signed in.";

const GameServiceError* LocalGameService::signInError() const
{
	// Static, so the returned pointer stays good after the call. Null means the player is signed
	// in, which lets callers test and fetch the error in one step.
	static const GameServiceError s_notSignedIn = error(ERROR_NOT_AUTHENTICATED, NOT_SIGNED_IN);
	return m_authenticated ? nullptr : &s_notSignedIn;
}

void LocalGameService::authenticate(const ErrorHandler& handler)
{
	// Capturing this is enough here and in the other queued calls, because deliver keeps a Ptr to
	// the service until the call has run.
	deliver([this, handler]() {
		// Read when the call runs, not when it is queued: of two sign-ins queued together, only
		// the first finds a change and notifies. The handler hears before the observers, whose
		// calls are posted in turn.
		const bool changed = !m_authenticated;
		m_authenticated = true;
		if (handler)
			handler(nullptr);
		if (changed)
			notifyAuthenticationChanged();
	});
}

void LocalGameService::signOut()
{
	if (!m_authenticated)
		return;
	// The state changes at once, while observers are told by posted calls. Work already queued but
	// not yet run will therefore fail with the sign-in error.
	m_authenticated = false;
	notifyAuthenticationChanged();
}

void LocalGameService::setCatalog(const GameServiceCatalog& catalog)
{
	// The store is left alone: progress and scores under names the new catalog lacks stay in the
	// file.
	m_catalog = catalog;
}

// The result points into m_catalog, so use it before the catalog is set again. Null means the name
// is unknown.
const GameServiceAchievementDescription* LocalGameService::findAchievement(const lang::String& identifier) const
{
	for (const GameServiceAchievementDescription& d : m_catalog.achievements)
	{
		if (d.identifier == identifier)
			return &d;
	}
	return nullptr;
}

const GameServiceLeaderboard* LocalGameService::findLeaderboard(const lang::String& category) const
{
	for (const GameServiceLeaderboard& b : m_catalog.leaderboards)
	{
		if (b.category == category)
			return &b;
	}
	return nullptr;
}

/** True when the document has the store's shape: progress numbers and lists of integer scores. */
static bool isStore(const nlohmann::json& doc)
{
	// A missing section is valid, since store() adds it afterwards. What is present must have the
	// right types, because later code reads the values without checking them again.
	const auto achievements = doc.find("achievements");
	if (achievements != doc.end())
	{
		if (!achievements->is_object())
			return false;
		for (const auto& percent : *achievements)
		{
			if (!percent.is_number())
				return false;
		}
	}
	const auto boards = doc.find("leaderboards");
	if (boards != doc.end())
	{
		if (!boards->is_object())
			return false;
		for (const auto& entries : *boards)
		{
			// The length limit matters to reportScore, which drops at most one entry for each
			// score posted and would never bring a longer board back within MAX_ENTRIES.
			if (!entries.is_array() || entries.size() > static_cast<size_t>(LocalGameService::MAX_ENTRIES))
				return false;
			for (const auto& entry : entries)
			{
				if (!entry.is_object() || !entry.contains("value") || !entry["value"].is_number_integer() ||
					!entry.contains("time") || !entry["time"].is_number_integer())
					return false;
			}
		}
	}
	return true;
}

/**
 * Puts every board of a store in the order the service keeps: highest first, and of
 * equal scores the earlier first. A store the game wrote is in that order already; one
 * edited by hand, or written by another program, may not be, and a board out of order
 * would rank its scores wrongly and lose its best one to the next score posted. The
 * entries are swapped in place, which takes no memory.
 */
static void orderBoards(nlohmann::json& doc)
{
	const auto boards = doc.find("leaderboards");
	if (boards == doc.end())
		return;
	for (auto& entries : *boards)
	{
		nlohmann::json::array_t& list = entries.get_ref<nlohmann::json::array_t&>();
		// With value and time, the entries 500 at 20, 700 at 30 and 500 at 10 end up as 700 at 30,
		// 500 at 10, 500 at 20.
		std::sort(list.begin(), list.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
			const int64_t valueA = a["value"].get<int64_t>();
			const int64_t valueB = b["value"].get<int64_t>();
			return valueA != valueB ? valueA > valueB : a["time"].get<int64_t>() < b["time"].get<int64_t>();
		});
	}
}

nlohmann::json& LocalGameService::store() const
{
	if (m_storeLoaded)
		return m_store;
	// A damaged store is kept aside and the service starts afresh; one that is
	// still there unread is not saved over in this run. Memory that runs out before
	// the read leaves the store unread, to be read at the next call, and never an
	// empty store saved over the player's.
	JsonDocument::readOrKeepAside(m_files, STORE_NAME, &m_store, &isStore);
	// Ordering needs the types isStore has checked. It comes before the loaded flag is set, so no
	// caller gets a board out of order.
	orderBoards(m_store);
	m_storeLoaded = true;
	if (!m_files.mayReplace(STORE_NAME))
		lang::Debug::printf("Game service: %s stays untouched; nothing will be saved\n", STORE_NAME);
	if (!m_store.contains("achievements"))
		m_store["achievements"] = nlohmann::json::object();
	if (!m_store.contains("leaderboards"))
		m_store["leaderboards"] = nlohmann::json::object();
	return m_store;
}

bool LocalGameService::save(GameServiceError* failure)
{
	// Fills *failure only when it returns false. It leaves m_store as it is, so the caller has to
	// undo its own change.
	if (!m_files.mayReplace(STORE_NAME))
	{
		*failure = error(ERROR_UNKNOWN, "The game service's saved state cannot be read, so it is not replaced.");
		return false;
	}
	try
	{
		JsonDocument::write(STORE_NAME, m_store);
		return true;
	}
	catch (const lang::Exception&)
	{
		*failure = error(ERROR_UNKNOWN, "The game service could not save its state.");
		return false;
	}
}

void LocalGameService::loadAchievementDescriptions(const DescriptionsHandler& handler)
{
	deliver([this, handler]() {
		if (const GameServiceError* e = signInError())
		{
			handler(nullptr, e);
			return;
		}
		// The handler gets a pointer to a local list, good only until it returns; a handler that
		// needs the data later must copy it. The other load calls work the same way.
		const lang::Array<GameServiceAchievementDescription> list = m_catalog.achievements;
		handler(&list, nullptr);
	});
}

void LocalGameService::loadAchievements(const AchievementsHandler& handler)
{
	deliver([this, handler]() {
		if (const GameServiceError* e = signInError())
		{
			handler(nullptr, e);
			return;
		}
		lang::Array<GameServiceAchievement> list;
		// Only achievements with stored progress are listed; one never reported is absent rather
		// than shown at 0.
		for (const auto& item : store()["achievements"].items())
		{
			GameServiceAchievement a;
			a.identifier = item.key().c_str();
			a.percentComplete = item.value().get<double>();
			a.completed = a.percentComplete >= 100.0;
			const GameServiceAchievementDescription* d = findAchievement(a.identifier);
			// The store may hold an identifier the catalog no longer has; it counts as not hidden.
			a.hidden = d && d->hidden;
			list.add(a);
		}
		handler(&list, nullptr);
	});
}

void LocalGameService::reportAchievement(const lang::String& identifier, double percentComplete,
	const ErrorHandler& handler)
{
	deliver([this, identifier, percentComplete, handler]() {
		if (const GameServiceError* e = signInError())
		{
			handler(e);
			return;
		}
		if (!findAchievement(identifier))
		{
			const GameServiceError e = error(ERROR_INVALID_PARAMETER, "The game has no such achievement.");
			handler(&e);
			return;
		}
		// Progress never goes back, and stays within 0 to 100.
		double percent = std::isnan(percentComplete) ? 0.0 : std::min(100.0, std::max(0.0, percentComplete));
		nlohmann::json& progress = store()["achievements"];
		// Built with its length, so the key does not depend on where a NUL byte falls.
		const std::string key(identifier.c_str(), static_cast<size_t>(identifier.length()));
		// Tells a stored 0 from no progress at all: a first report of 0 is saved, a second one is
		// answered without writing the file.
		const bool known = progress.contains(key);
		const double old = known ? progress[key].get<double>() : 0.0;
		if (known && old >= percent)
		{
			handler(nullptr);
			return;
		}
		// save() writes m_store, so the change has to go in first. If 60 replaces 40 and the save
		// fails, 40 is put back; a key that was new is erased, and memory again matches what was
		// there before.
		progress[key] = percent;
		GameServiceError failure;
		if (!save(&failure))
		{
			if (known)
				progress[key] = old;
			else
				progress.erase(key);
			handler(&failure);
			return;
		}
		handler(nullptr);
	});
}

void LocalGameService::reportScore(const lang::String& category, int64_t value, const ErrorHandler& handler)
{
	deliver([this, category, value, handler]() {
		if (const GameServiceError* e = signInError())
		{
			handler(e);
			return;
		}
		if (!findLeaderboard(category))
		{
			const GameServiceError e = error(ERROR_INVALID_PARAMETER, "The game has no such leaderboard.");
			handler(&e);
			return;
		}
		nlohmann::json& boards = store()["leaderboards"];
		const std::string key(category.c_str(), static_cast<size_t>(category.length()));
		// Highest first; a score equal to an earlier one ranks after it.
		size_t at = 0;
		const auto found = boards.find(key);
		if (found != boards.end())
		{
			const nlohmann::json& entries = *found;
			// On a board of 900, 700, 700, 400 a new 700 stops at index 3, behind its equals and
			// before 400.
			while (at < entries.size() && entries[at]["value"].get<int64_t>() >= value)
				++at;
		}
		// A score below a full board is not stored, yet the handler is still told of success:
		// ranking too low is no error.
		if (at < static_cast<size_t>(MAX_ENTRIES))
		{
			// The board changes in place and a failed save takes the change back: a copy
			// of it would take memory to be dropped (see JsonDocument::empty).
			nlohmann::json entry = nlohmann::json::object();
			const JsonDocument::Emptied emptiedEntry(entry);
			entry["value"] = value;
			entry["time"] = static_cast<int64_t>(time(nullptr));
			nlohmann::json& board = boards[key];
			// Indexing with a new key creates a null member, which must become an array before
			// get_ref can treat it as one.
			if (board.is_null())
				board = nlohmann::json::array();
			nlohmann::json::array_t& entries = board.get_ref<nlohmann::json::array_t&>();
			entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
			// Keeps the entry pushed off a full board in case the save fails. Entries are objects,
			// so null here means that none was dropped.
			nlohmann::json last;
			const JsonDocument::Emptied emptiedLast(last);
			if (entries.size() > static_cast<size_t>(MAX_ENTRIES))
			{
				// The new entry sits at an index below MAX_ENTRIES, so the one cut from the end is
				// always an older one.
				last.swap(entries.back());
				entries.pop_back();
			}
			GameServiceError failure;
			if (!save(&failure))
			{
				// The board's room was there a moment ago: taking the entry back out and the
				// last one back in takes no memory.
				JsonDocument::empty(&entries[at]);
				// The new entry goes out before the dropped one returns to the end, which restores
				// both the order and the length. A board created for this score stays behind as an
				// empty array, which readers show as having no scores.
				entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
				if (!last.is_null())
					entries.push_back(std::move(last));
				handler(&failure);
				return;
			}
		}
		handler(nullptr);
	});
}

void LocalGameService::loadCategories(const CategoriesHandler& handler)
{
	deliver([this, handler]() {
		if (const GameServiceError* e = signInError())
		{
			handler(nullptr, nullptr, e);
			return;
		}
		lang::Array<lang::String> categories;
		lang::Array<lang::String> titles;
		for (const GameServiceLeaderboard& b : m_catalog.leaderboards)
		{
			// Both lists are filled in step, so a category and its title share an index.
			categories.add(b.category);
			titles.add(b.title);
		}
		handler(&categories, &titles, nullptr);
	});
}

void LocalGameService::loadScores(const lang::String& category, int playerScope, int timeScope, int location,
	int length, const ScoresHandler& handler)
{
	deliver([this, category, timeScope, location, length, handler]() {
		if (const GameServiceError* e = signInError())
		{
			handler(nullptr, e);
			return;
		}
		// Ranks start at 1, so a location of 0 is refused along with an empty length.
		if (!findLeaderboard(category) || location < 1 || length < 1)
		{
			const GameServiceError e = error(ERROR_INVALID_PARAMETER, "The score query is not valid.");
			handler(nullptr, &e);
			return;
		}
		// Every entry is the local player's, so the friends scope shows the same.
		int64_t since = 0;
		if (timeScope == TIME_SCOPE_TODAY)
			since = static_cast<int64_t>(time(nullptr)) - 24 * 60 * 60;
		else if (timeScope == TIME_SCOPE_WEEK)
			since = static_cast<int64_t>(time(nullptr)) - 7 * 24 * 60 * 60;
		const std::string key(category.c_str(), static_cast<size_t>(category.length()));
		const nlohmann::json& boards = store()["leaderboards"];
		GameServiceScoreResult result;
		result.maxRange = 0;
		result.localPlayerScore.category = category;
		result.localPlayerScore.value = 0;
		result.localPlayerScore.rank = 0;
		// Indexing a const json object with a missing key is undefined, so the key is looked for
		// first. A known board without scores is no error: the result has no scores, and maxRange
		// and the player's rank stay 0.
		if (boards.contains(key))
		{
			// Counted wide and held to the int range: a first rank near its top must not
			// wrap the last one around.
			const int last = static_cast<int>(std::min<int64_t>(
				static_cast<int64_t>(location) - 1 + std::min(length, static_cast<int>(MAX_ENTRIES)),
				std::numeric_limits<int>::max()));
			for (const auto& entry : boards[key])
			{
				if (entry["time"].get<int64_t>() < since)
					continue;
				// Ranks count only entries inside the time scope. If 900 is last month's and 700
				// and 400 are today's, today's query ranks 700 first and maxRange ends at 2.
				// Counting goes on past the requested range, so maxRange covers the whole scope.
				++result.maxRange;
				GameServiceScore score;
				score.playerID = m_playerID;
				score.category = category;
				score.value = entry["value"].get<int64_t>();
				score.rank = result.maxRange;
				// Boards are kept highest first, so the first entry inside the scope is the
				// player's best.
				if (score.rank == 1)
					result.localPlayerScore = score;
				// With location 3 and length 2, last is 4, and ranks 3 and 4 are returned.
				if (score.rank >= location && score.rank <= last)
					result.scores.add(score);
			}
		}
		handler(&result, nullptr);
	});
}

lang::String LocalGameService::screenText(int kind) const
{
	// Unlike the load calls, this answers at once, and the error comes back as the text to show.
	if (!m_authenticated)
		return NOT_SIGNED_IN;
	lang::String text;
	if (kind == GameServiceScreen::ACHIEVEMENTS)
	{
		const nlohmann::json& progress = store()["achievements"];
		for (const GameServiceAchievementDescription& d : m_catalog.achievements)
		{
			const std::string key(d.identifier.c_str(), static_cast<size_t>(d.identifier.length()));
			const double percent = progress.contains(key) ? progress[key].get<double>() : 0.0;
			// Completion is tested before hidden, so a hidden achievement shows its title once
			// earned. Partial progress is cut, not rounded: 99.9 shows as 99%, never as 100% on an
			// unfinished line.
			if (percent >= 100.0)
				text += "[x] " + d.title + (d.achievedDescription.length() ? " - " + d.achievedDescription : "") + "\n";
			else if (d.hidden)
				text += "[ ] Hidden achievement\n";
			else if (percent > 0.0)
				text += "[ ] " + d.title + " (" + lang::String(std::to_string(static_cast<int>(percent)).c_str()) + "%)\n";
			else
				text += "[ ] " + d.title + "\n";
		}
		return text.length() ? text : lang::String("The game has no achievements.");
	}
	const nlohmann::json& boards = store()["leaderboards"];
	for (const GameServiceLeaderboard& b : m_catalog.leaderboards)
	{
		text += b.title + "\n";
		const std::string key(b.category.c_str(), static_cast<size_t>(b.category.length()));
		int rank = 0;
		if (boards.contains(key))
		{
			for (const auto& entry : boards[key])
			{
				// Shows the five best. A sixth entry ends the loop with rank at 6, which does no
				// harm, as rank is afterwards only compared with 0.
				if (++rank > 5)
					break;
				text += lang::String(("  " + std::to_string(rank) + ". " + std::to_string(entry["value"].get<int64_t>()) +
					"\n").c_str());
			}
		}
		if (rank == 0)
			text += "  No scores yet.\n";
	}
	return text.length() ? text : lang::String("The game has no leaderboards.");
}
