#include <linux/ServiceSettings.h>
#include <lang/Debug.h>
#include <cstring>
#include <stdlib.h>

/** The variable's value when it has the length and every byte is of the set; else empty. */
static lang::String setting(const char* variable, int length, const char* allowed)
{
	const char* value = getenv(variable);
	if (!value || !*value)
		return lang::String();
	if (static_cast<int>(strlen(value)) != length || strspn(value, allowed) != static_cast<size_t>(length))
	{
		// The value itself is not shown: a near-miss is still a secret.
		lang::Debug::printf("%s is not of the expected form and is ignored\n", variable);
		return lang::String();
	}
	return value;
}

lang::String ServiceSettings::analyticsKey()
{
	return setting("ZO_ANALYTICS_KEY", 20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

lang::String ServiceSettings::adPublisherID()
{
	return setting("ZO_AD_PUBLISHER_ID", 32, "0123456789abcdef");
}
