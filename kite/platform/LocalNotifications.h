// kite::LocalNotifications: the phone's local-notification service as
// platform code sees it: schedule a notification for a later time, cancel
// every pending one, read what is pending, set the application's icon badge,
// ask the user's permission for notification types, and hear of a
// notification that arrived while running or launched the program.
//
// On this device the service is a recording stand-in (device/
// NotificationCenter.h): scheduled notifications wait in its pending list and
// are never shown; a permission request is recorded and never granted;
// nothing arrives unless a test or the device layer delivers it.
//
// Records are copied in and out by value. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Value.h" // ValueMap of the user information

namespace kite {

struct LocalNotification {
    // Seconds since 1 January 1970 on the device clock.
    double fireDate = 0.0;
    // Name of the time zone the fire date is read in.
    std::string timeZone;
    std::string alertBody;
    // A sound file of the application's resources, or
    // LocalNotifications::kDefaultSound for the system's notification sound.
    std::string soundName;
    int badgeNumber = 0;
    ValueMap userInfo;
};

class LocalNotifications {
public:
    LocalNotifications() = delete;

    // The system's default notification sound.
    static const char* const kDefaultSound;

    // Notification types of a permission request (bits, combined with |).
    enum Type { kBadge = 1, kSound = 2, kAlert = 4 };

    // Hands the notification to the device for scheduling; false, scheduling
    // nothing, when the device cannot make a notification.
    static bool schedule(const LocalNotification& notification);
    // Every scheduled notification that has not fired, in scheduling order.
    static std::vector<LocalNotification> pending();
    static void cancelAll();

    static void setBadgeNumber(int number);
    static int badgeNumber();

    // Asks the user to allow the given types (no categories).
    static void registerUserNotificationTypes(int types);

    // The device's default time zone.
    static std::string defaultTimeZone();

    // Who hears a notification that arrives while the program runs (null:
    // nobody). The handler gets a copy.
    using Handler = std::function<void(const LocalNotification& notification)>;
    static void setReceiveHandler(Handler handler);
    // The notification that launched the program, taken once: true and the
    // record in `out` the first time, false after that or when the launch
    // was not by a notification.
    static bool takeLaunchNotification(LocalNotification& out);
};

} // namespace kite
