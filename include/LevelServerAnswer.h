#ifndef LEVELSERVERANSWER_H
#define LEVELSERVERANSWER_H

#include <lang/String.h>

/**
 * The level server's answer to a level query: comma-separated keys and values
 * ("url", L, "today", T, ...). Only the keys the answer holds are marked
 * present; a later pair of the same key wins over an earlier one.
 */
class LevelServerAnswer
{
public:
	enum
	{
		/** The largest answer taken from the server; a real one is a few dozen bytes. */
		MAX_SIZE = 4096
	};

	lang::String url;
	lang::String today;
	lang::String errorMessage;
	lang::String uid;
	int secondsToNext;
	int error;
	bool hasUrl;
	bool hasToday;
	bool hasErrorMessage;
	bool hasUid;
	bool hasSecondsToNext;
	bool hasError;

	LevelServerAnswer();

	/**
	 * Reads the answer from size bytes of text, which ends at its first NUL byte.
	 * Values are taken as they are; numbers are read as decimals, truncated toward
	 * zero and held to the int range (text without a number gives 0). An odd
	 * number of pieces throws lang::Exception "Malformed response".
	 */
	static LevelServerAnswer parse(const char* data, int size);
};

#endif
