#ifndef LINUX_ANALYTICSCLIENT_H
#define LINUX_ANALYTICSCLIENT_H

#include <lang/Array.h>
#include <lang/String.h>

/** One parameter of an event: a text key with a text value. */
struct AnalyticsParameter
{
	lang::String key;
	lang::String value;
};

/**
 * The usage-analytics client on Linux: events go to "analytics.log" in the
 * documents folder, one line an event, as a JSON object with the time, the
 * event's name and, when it was logged with parameters, its parameters in
 * the order given: {"time":"2024-05-01T12:00:00Z","event":"Level won","parameters":{"level":"3"}}.
 * The application key starts the session and is written nowhere; the user's
 * home folder in a text is written as "~". When the log passes MAX_LOG_BYTES
 * it is moved to "analytics.log.1" (replacing an older one) and begun anew.
 *
 * Main thread only, like the game that calls it.
 */
class AnalyticsClient
{
public:
	static const char* const LOG_NAME;
	static const int MAX_LOG_BYTES = 1 << 20;

	/** Starts the session; a key that is not 20 upper-case letters and digits still starts it. */
	static void startSession(const char* key);

	/** Whether the end of the session is logged when it closes; on at start. */
	static void setSessionReportsOnCloseEnabled(bool enabled);
	/** Whether pauses are logged; on at start. */
	static void setSessionReportsOnPauseEnabled(bool enabled);
	static void pauseSession();
	static void resumeSession();

	/** Ends the session: logs its end when reports on close are enabled. */
	static void closeSession();

	static bool isSessionStarted();

	static void logEvent(const char* name);
	static void logEvent(const char* name, const lang::Array<AnalyticsParameter>& parameters);
};

#endif
