#include <linux/RatingPrompt.h>
#include <linux/JsonDocument.h>
#include <PlayerFiles.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <ctime>

const char* const RatingPrompt::STORE_NAME = "ratingPrompt.json";

/**
 * Reads the saved counts into *counts: an empty object when there are none or they
 * cannot be read. *writable is false when saving would replace a file that is still
 * there and could not be read or kept aside.
 */
static void readCounts(nlohmann::json* counts, bool* writable = nullptr)
{
	// Counts that cannot be read begin again; they decide nothing of the player's.
	PlayerFiles files;
	JsonDocument::readOrKeepAside(files, RatingPrompt::STORE_NAME, counts);
	if (writable)
		*writable = files.mayReplace(RatingPrompt::STORE_NAME);
}

static int count(const nlohmann::json& counts, const char* key)
{
	const auto found = counts.find(key);
	if (found == counts.end() || !found->is_number_integer())
		return 0;
	const int64_t n = found->get<int64_t>();
	return n < 0 ? 0 : n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n);
}

static void countOne(const char* key)
{
	bool writable = false;
	nlohmann::json counts;
	const JsonDocument::Emptied emptied(counts);
	readCounts(&counts, &writable);
	if (!writable)
	{
		lang::Debug::printf("RatingPrompt: %s cannot be read; not counting\n", RatingPrompt::STORE_NAME);
		return;
	}
	const int n = count(counts, key);
	nlohmann::json& counted = counts[key];
	// A count that is no number may be a filled list or object, which the assignment would
	// drop filled (see JsonDocument::empty).
	JsonDocument::empty(&counted);
	counted = n < 0x7fffffff ? n + 1 : n;
	if (!counts.contains("firstUse"))
		counts["firstUse"] = static_cast<int64_t>(time(nullptr));
	try
	{
		JsonDocument::write(RatingPrompt::STORE_NAME, counts);
	}
	catch (const lang::Exception&)
	{
		lang::Debug::printf("RatingPrompt: cannot save %s\n", RatingPrompt::STORE_NAME);
	}
}

void RatingPrompt::appLaunched(bool)
{
	countOne("launches");
}

void RatingPrompt::appEnteredForeground(bool)
{
	countOne("activations");
}

static int savedCount(const char* key)
{
	nlohmann::json counts;
	const JsonDocument::Emptied emptied(counts);
	readCounts(&counts);
	return count(counts, key);
}

int RatingPrompt::launchCount()
{
	return savedCount("launches");
}

int RatingPrompt::activationCount()
{
	return savedCount("activations");
}

bool RatingPrompt::wouldPrompt()
{
	return false;
}
