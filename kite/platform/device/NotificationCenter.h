// The device's stand-in for the phone's local-notification centre. It
// records everything and fakes nothing: scheduled notifications wait in the
// pending list and never fire on their own (nothing is shown on this
// device); permission requests are recorded and never granted; the badge is
// a number kept here. Tests (and the device layer) deliver a notification
// to the receive handler, set one as the launch notification, or make the
// centre refuse new notifications.
//
// One process-wide instance; reset() puts it back to its first state. The
// handler is held until replaced or reset. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/LocalNotifications.h"

namespace kite {
namespace device {

class NotificationCenter {
public:
    static NotificationCenter& instance();

    // ---- what the platform service asks ----
    bool schedule(const LocalNotification& notification);
    const std::vector<LocalNotification>& pending() const { return _pending; }
    void cancelAll();
    void setBadgeNumber(int number) { _badge = number; }
    int badgeNumber() const { return _badge; }
    void registerTypes(int types) { _permissionRequests.push_back(types); }
    const std::string& timeZone() const { return _timeZone; }
    void setReceiveHandler(LocalNotifications::Handler handler) { _handler = std::move(handler); }
    bool takeLaunchNotification(LocalNotification& out);

    // ---- records and drivers ----
    // Every permission request's types, in order.
    const std::vector<int>& permissionRequests() const { return _permissionRequests; }
    // How often every pending notification was cancelled.
    int cancelAllCount() const { return _cancelAllCount; }
    // False makes schedule() fail as a device that cannot make one.
    void setAcceptsNotifications(bool accepts) { _accepts = accepts; }
    void setTimeZone(const std::string& name) { _timeZone = name; }
    // A notification arrives while the program runs: the handler hears it
    // (false when there is none). It leaves the pending list when it was
    // there (same alert body and fire date).
    bool deliver(const LocalNotification& notification);
    // The program is launched by this notification.
    void setLaunchNotification(const LocalNotification& notification) { _launch = notification; }

    void reset();

private:
    NotificationCenter();

    std::vector<LocalNotification> _pending;
    std::vector<int> _permissionRequests;
    std::optional<LocalNotification> _launch;
    LocalNotifications::Handler _handler;
    std::string _timeZone;
    int _badge = 0;
    int _cancelAllCount = 0;
    bool _accepts = true;
};

} // namespace device
} // namespace kite
