#ifndef PF_LOCALNOTIFICATIONSIMPL_H
#define PF_LOCALNOTIFICATIONSIMPL_H

#include <lang/Array.h>
#include <lang/HashTable.h>
#include <lang/String.h>

namespace pf
{

/** A local notification as the program receives it: its alert text and user information. */
struct LocalNotification
{
	lang::String alertBody;
	/** The event name travels under the key "eventName". */
	lang::Hashtable<lang::String, lang::String> userInfo;
	bool hasUserInfo = true;
};

/** Hears the event names of local notifications that arrive while the program runs. */
class LocalNotificationListener
{
public:
	virtual ~LocalNotificationListener();
	virtual void onLocalNotification(const lang::String& eventName) = 0;
};

/** Passes the event names of local notifications to registered listeners, in process. */
class LocalNotificationsImpl
{
public:
	/** Registered listeners, called in list order; not owned. */
	static lang::Array<LocalNotificationListener*> sm_listeners;

	static bool isNotificationSupportAvailable();

	/** The "eventName" entry's text, or null for no notification, no user information or no entry. */
	static const char* getEventName(const LocalNotification* notification);

	static void notifyListeners(const lang::String& name);
};

} // pf

#endif
