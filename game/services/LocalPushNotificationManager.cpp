/*
 * Keeps the process's one LocalPushNotificationManager and turns a schedule request into a
 * platform local-notification record. The object holds no data; it is found through
 * s_localPushNotificationManager, which the constructor sets and GetInstance reads. Notifications
 * that come back reach HandleLocalNotification, which does nothing with them.
 */
#include "services/LocalPushNotificationManager.h"

#include "platform/LocalNotifications.h"
#include "services/PlatformBridge.h"
#include "shell/GameCheck.h"

const char* const LocalPushNotificationManager::kNameKey = "QBKLocalPushNotificationKey";

namespace {
LocalPushNotificationManager* s_localPushNotificationManager = nullptr;
} // namespace

LocalPushNotificationManager* LocalPushNotificationManager::GetInstance() {
    // The result of new is not kept here, because the constructor stores this in
    // s_localPushNotificationManager, which the next line returns; the object is never deleted.
    if (s_localPushNotificationManager == nullptr) new LocalPushNotificationManager();
    return s_localPushNotificationManager;
}

LocalPushNotificationManager::LocalPushNotificationManager() {
    const void* Singleton = s_localPushNotificationManager;
    // Stops the program if an instance is already registered.
    GAME_CHECK(0 == Singleton, "LocalPushNotificationManager::LocalPushNotificationManager");
    s_localPushNotificationManager = this;
}

bool LocalPushNotificationManager::ScheduleLocalNotification(const char* name, const char* text, int delaySeconds,
                                                             const char* soundFile) {
    kite::LocalNotification notification;
    // The fire time is absolute, in seconds since 1970: with the clock at 1000.5 and a delay of
    // 21600, the record fires at 22600.5.
    notification.fireDate = GetTimeSince1970() + delaySeconds;
    notification.timeZone = kite::LocalNotifications::defaultTimeZone();
    notification.alertBody = text != nullptr ? text : "";
    notification.soundName = soundFile != nullptr ? soundFile : kite::LocalNotifications::kDefaultSound;
    notification.badgeNumber = 1;
    // services::HandleLocalNotification later reads the name back from this key.
    notification.userInfo[kNameKey] = kite::Value(name != nullptr ? name : "");
    return kite::LocalNotifications::schedule(notification);
}

void LocalPushNotificationManager::HandleLocalNotification(const char* /*name*/) {}
