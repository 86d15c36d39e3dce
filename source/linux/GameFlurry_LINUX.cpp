/*
 * Hands the game's analytics sessions and events to AnalyticsClient. Event names, keys and values
 * arrive as lang::String and pass through ClientText, which lends the client plain C text for as
 * long as the ClientText object lives. Both overloads with parameters end in the hashtable one,
 * which builds the client's list.
 */
#include "../GameFlurry.h"
#include <linux/AnalyticsClient.h>
#include <lang/TempBuffer.h>
#include <cstring>

namespace
{

/** A string as the client takes it: NUL-terminated, ending at its first NUL byte. */
class ClientText
{
public:
	// The extra byte holds the closing NUL: "abc" takes four bytes, and an empty text still takes
	// one.
	explicit ClientText(const lang::String& text) : m_buffer(text.length() + 1)
	{
		char* bytes = static_cast<char*>(m_buffer.get());
		memcpy(bytes, text.c_str(), static_cast<size_t>(text.length()));
		bytes[text.length()] = 0;
	}

	const char* get() const { return static_cast<const char*>(m_buffer.get()); }

private:
	lang::ByteTempBuffer m_buffer;
};

} // namespace

void GameFlurry::startSession(const char* key)
{
	AnalyticsClient::startSession(key);
	AnalyticsClient::setSessionReportsOnCloseEnabled(false);
	AnalyticsClient::setSessionReportsOnPauseEnabled(false);
}

void GameFlurry::endSession()
{
}

void GameFlurry::logEvent(const lang::String& name)
{
	const ClientText text(name);
	AnalyticsClient::logEvent(text.get());
}

void GameFlurry::logEvent(const lang::String& name,
	const lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >& parameters)
{
	lang::Array<AnalyticsParameter> list;
	for (auto it = parameters.begin(); it != parameters.end(); ++it)
	{
		const ClientText key(it.key());
		const ClientText value(it.value());
		list.add(AnalyticsParameter{key.get(), value.get()});
	}
	const ClientText text(name);
	AnalyticsClient::logEvent(text.get(), list);
}

void GameFlurry::logEvent(const lang::String& name, const lang::String& key, const lang::String& value)
{
	lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> > parameters;
	// A table of one pair lets the overload above do the conversion and the call.
	parameters[key] = value;
	logEvent(name, parameters);
}
