/*
 * Hands a notification's name to the listeners in one process-wide list, in list order.
 */
#include <pf/LocalNotificationsImpl.h>

namespace pf
{

lang::Array<LocalNotificationListener*> LocalNotificationsImpl::sm_listeners;

LocalNotificationListener::~LocalNotificationListener()
{
}

bool LocalNotificationsImpl::isNotificationSupportAvailable()
{
	// Notifications are delivered in process, which always works.
	return true;
}

const char* LocalNotificationsImpl::getEventName(const LocalNotification* notification)
{
	// Null must be tested first, as the later tests read the notification; without user info or an
	// "eventName" key there is no name either.
	if (!notification || !notification->hasUserInfo || !notification->userInfo.containsKey("eventName"))
		return nullptr;
	return notification->userInfo.get("eventName").c_str();
}

void LocalNotificationsImpl::notifyListeners(const lang::String& name)
{
	for (LocalNotificationListener* listener : sm_listeners)
		listener->onLocalNotification(name);
}

} // pf
