#ifndef LINUX_RATINGPROMPT_H
#define LINUX_RATINGPROMPT_H

/**
 * The app-rating prompt on Linux. It hears every launch and every return to
 * the foreground and counts them in "ratingPrompt.json" of the documents
 * folder (saved atomically), as a prompt needs to decide when to ask. There
 * is no store to send a player to, so it never asks.
 */
class RatingPrompt
{
public:
	static const char* const STORE_NAME;

	/** The application was launched; canPrompt allows a prompt now. */
	static void appLaunched(bool canPrompt);

	/** The application came to the foreground; canPrompt allows a prompt now. */
	static void appEnteredForeground(bool canPrompt);

	/** Counts as saved, 0 when nothing was saved yet. */
	static int launchCount();
	static int activationCount();

	/** Whether the prompt would ask now: never, with no store to rate in. */
	static bool wouldPrompt();
};

#endif
