/*
 * Keeps the process-wide notification centre's records. Scheduled notifications pile up until they
 * are cancelled or delivered. A launch notification is handed out once. Delivery removes the first
 * matching pending entry before calling the handler. The time zone is read from TZ at construction
 * and again on reset.
 */
#include "platform/device/NotificationCenter.h"

#include <cstdlib>

#include "base/Log.h"

namespace kite {
namespace device {

namespace {
std::string zoneFromEnvironment() {
    const char* tz = std::getenv("TZ");
    // A leading ':' names a zone file; what follows is the zone's name.
    if (tz != nullptr && tz[0] == ':') ++tz;
    // An unset or empty TZ, including a bare ':', falls back to UTC.
    return (tz != nullptr && tz[0] != '\0') ? std::string(tz) : std::string("UTC");
}
} // namespace

NotificationCenter& NotificationCenter::instance() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::NotificationCenter() : _timeZone(zoneFromEnvironment()) {}

bool NotificationCenter::schedule(const LocalNotification& notification) {
    if (!_accepts) {
        log("Local notifications: the device made no notification; nothing scheduled");
        return false;
    }
    _pending.push_back(notification);
    return true;
}

void NotificationCenter::cancelAll() {
    _pending.clear();
    ++_cancelAllCount;
}

bool NotificationCenter::takeLaunchNotification(LocalNotification& out) {
    if (!_launch) return false;
    out = *_launch;
    // Reset so that a second call returns false: the launch notification is handed out only once.
    _launch.reset();
    return true;
}

bool NotificationCenter::deliver(const LocalNotification& notification) {
    for (auto it = _pending.begin(); it != _pending.end(); ++it) {
        // Only the first match is removed; erasing invalidates the iterator, hence the break.
        if (it->alertBody == notification.alertBody && it->fireDate == notification.fireDate) {
            _pending.erase(it);
            break;
        }
    }
    if (!_handler) return false;
    // The handler may replace itself; call a copy.
    LocalNotifications::Handler handler = _handler;
    handler(notification);
    return true;
}

void NotificationCenter::reset() {
    _pending.clear();
    _permissionRequests.clear();
    _launch.reset();
    _handler = nullptr;
    _timeZone = zoneFromEnvironment();
    _badge = 0;
    _cancelAllCount = 0;
    _accepts = true;
}

} // namespace device
} // namespace kite
