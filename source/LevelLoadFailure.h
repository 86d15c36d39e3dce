#ifndef LEVELLOADFAILURE_H
#define LEVELLOADFAILURE_H

#include <lang/String.h>

#include <exception>

/**
 * Why a level did not load, as its author is told: a short reason that fits a
 * line or two of the screen ("Syntax error at line 3: ...", "Level server not
 * reached", "Answer refused: HTTP status 404") and the whole reason for the
 * debug output, which names the address or the file it failed on.
 */
struct LevelLoadFailure
{
	/** The step of a load that failed: it says what the failure was of. */
	enum Step
	{
		/** Asking the level server: the query's request. */
		QUERY,
		/** Reading the server's answer as keys and values. */
		ANSWER,
		/** Fetching the level file the answer names. */
		LEVEL,
		/** Reading the player's saved copy, or the level in the data folder. */
		FILE,
		/** Decrypting the level text. */
		DECRYPT,
		/** Checking or running the level text. */
		CHECK,
		/** Making the level query: the scripts' values. */
		NO_QUERY
	};

	lang::String reason;
	lang::String detail;

	/**
	 * What failure, caught at step while the load read address (no larger than
	 * maxSize bytes), tells. Throws only when memory runs out.
	 */
	static LevelLoadFailure describe(Step step, const lang::String& address, int maxSize,
		const std::exception_ptr& failure);

	/** The server's answer refused the level with error, saying message (which may be empty). */
	static LevelLoadFailure refused(int error, const lang::String& message, const lang::String& address);

	/** The server's answer, from address, names no error and no level file (no "url", or an empty one). */
	static LevelLoadFailure namesNoLevel(const lang::String& address);
};

#endif
