/*
 * Checks the two halves of delivering a local notification: getEventName looks up "eventName" in
 * the user information, and notifyListeners passes a name to the listeners in the static list
 * sm_listeners.
 */
#include <pf/LocalNotificationsImpl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using pf::LocalNotification;
using pf::LocalNotificationsImpl;

namespace
{

struct Listener : public pf::LocalNotificationListener
{
	std::string name;
	// Not owned; both listeners write to the same vector, which is what makes their order visible.
	std::vector<std::string>* log;

	Listener(const char* n, std::vector<std::string>* l) : name(n), log(l) {}
	void onLocalNotification(const lang::String& eventName) override
	{
		log->push_back(name + ":" + eventName.c_str());
	}
};

} // namespace

TEST(LocalNotificationsTest, EventNameComesFromTheUserInformation)
{
	LocalNotification withName;
	withName.userInfo["eventName"] = "dailyBonus";
	withName.userInfo["other"] = "x";
	LocalNotification withoutKey;
	withoutKey.userInfo["other"] = "x";
	LocalNotification withoutInfo;
	// No user information at all is a separate case from information lacking the key; both give
	// null.
	withoutInfo.hasUserInfo = false;

	EXPECT_STREQ("dailyBonus", LocalNotificationsImpl::getEventName(&withName));
	EXPECT_EQ(nullptr, LocalNotificationsImpl::getEventName(&withoutKey));
	EXPECT_EQ(nullptr, LocalNotificationsImpl::getEventName(&withoutInfo));
	EXPECT_EQ(nullptr, LocalNotificationsImpl::getEventName(nullptr));
}

TEST(LocalNotificationsTest, ListenersHearTheNameInListOrder)
{
	std::vector<std::string> log;
	// With an empty list this call must leave no trace in the log.
	LocalNotificationsImpl::notifyListeners("nobody listens");
	Listener first("first", &log), second("second", &log);
	LocalNotificationsImpl::sm_listeners.add(&first);
	LocalNotificationsImpl::sm_listeners.add(&second);
	LocalNotificationsImpl::notifyListeners("levelUnlocked");
	// The list outlives this test but the listeners are locals, so their pointers must be removed
	// before they go out of scope.
	LocalNotificationsImpl::sm_listeners.clear();
	const std::vector<std::string> expected = {"first:levelUnlocked", "second:levelUnlocked"};
	EXPECT_EQ(expected, log);
}
