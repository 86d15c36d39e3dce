#ifndef GAMEFLURRY_H
#define GAMEFLURRY_H

#include <lang/HashTable.h>
#include <lang/String.h>

/**
 * The usage-analytics client of the lite edition: events with optional text
 * parameters. Static functions only; main thread. The application key is a
 * setting and is never written to any output.
 */
class GameFlurry
{
public:
	static void startSession(const char* key);
	static void endSession();
	static void logEvent(const lang::String& name);
	static void logEvent(const lang::String& name,
		const lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >& parameters);
	static void logEvent(const lang::String& name, const lang::String& key, const lang::String& value);
};

#endif
