/*
 * Each static call forwards to the device::NotificationCenter singleton and returns its result
 * unchanged. The class keeps no state of its own beyond the kDefaultSound name, so every caller
 * sees the same scheduled notifications, badge number and receive handler.
 */
#include "platform/LocalNotifications.h"

#include <utility>

#include "platform/device/NotificationCenter.h"

namespace kite {

const char* const LocalNotifications::kDefaultSound = "default-notification-sound";

bool LocalNotifications::schedule(const LocalNotification& notification) {
    return device::NotificationCenter::instance().schedule(notification);
}

std::vector<LocalNotification> LocalNotifications::pending() { return device::NotificationCenter::instance().pending(); }

void LocalNotifications::cancelAll() { device::NotificationCenter::instance().cancelAll(); }

void LocalNotifications::setBadgeNumber(int number) { device::NotificationCenter::instance().setBadgeNumber(number); }

int LocalNotifications::badgeNumber() { return device::NotificationCenter::instance().badgeNumber(); }

void LocalNotifications::registerUserNotificationTypes(int types) {
    device::NotificationCenter::instance().registerTypes(types);
}

std::string LocalNotifications::defaultTimeZone() { return device::NotificationCenter::instance().timeZone(); }

void LocalNotifications::setReceiveHandler(Handler handler) {
    // The handler is moved into the center, which replaces the handler it had before.
    device::NotificationCenter::instance().setReceiveHandler(std::move(handler));
}

bool LocalNotifications::takeLaunchNotification(LocalNotification& out) {
    // Whether out is filled, and whether a second call finds the notification again, is up to the
    // center.
    return device::NotificationCenter::instance().takeLaunchNotification(out);
}

} // namespace kite
