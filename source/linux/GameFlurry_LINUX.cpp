// Until the analytics client's Linux layer exists the events go nowhere: start-up
// and the host's load-failure reports only need the calls to exist.
#include "../GameFlurry.h"

void GameFlurry::startSession(const char*)
{
}

void GameFlurry::endSession()
{
}

void GameFlurry::logEvent(const lang::String&)
{
}

void GameFlurry::logEvent(const lang::String&,
	const lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >&)
{
}

void GameFlurry::logEvent(const lang::String& name, const lang::String& key, const lang::String& value)
{
	lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > parameters;
	parameters[key] = value;
	logEvent(name, parameters);
}
