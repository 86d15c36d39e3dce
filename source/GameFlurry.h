#ifndef GAMEFLURRY_H
#define GAMEFLURRY_H

#include <lang/HashTable.h>
#include <lang/String.h>

/**
 * The game's face of the usage-analytics client: static functions, no
 * state. Texts reach the client up to their first NUL byte.
 */
class GameFlurry
{
public:
	/** Starts the session with the application key, which is written nowhere. */
	static void startSession(const char* key);

	/** Does nothing: the session ends with the process. */
	static void endSession();

	static void logEvent(const lang::String& name);

	/** The pairs in the table's own order; an empty table still logs the event, with no parameters. */
	static void logEvent(const lang::String& name,
		const lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >& parameters);

	/** The event with one parameter. */
	static void logEvent(const lang::String& name, const lang::String& key, const lang::String& value);
};

#endif
