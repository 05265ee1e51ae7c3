#include "platform/device/ShareSheetStandIn.h"

#include <utility>

#include "base/Log.h"
#include "platform/device/DeviceFacts.h"

namespace kite {
namespace device {

ShareSheetStandIn& ShareSheetStandIn::instance() {
    static ShareSheetStandIn sheet;
    return sheet;
}

bool ShareSheetStandIn::supportsPopover() const {
    // The override holds -1 for the device model, 0 for no popover and 1 for popover.
    if (_popoverOverride >= 0) return _popoverOverride == 1;
    return deviceFacts().model == DeviceModel::Tablet;
}

void ShareSheetStandIn::present(const ShareRequest& request, ShareSheet::Completion completion) {
    // An open sheet is finished first, uncompleted and with no activity, so its completion runs
    // before a new one replaces it.
    if (_open) finish(std::string(), false);
    Presentation shown;
    shown.request = request;
    if (request.provider) shown.placeholder = request.provider->placeholderItem();
    _presentations.push_back(std::move(shown));
    _completion = std::move(completion);
    _open = true;
    log("Share sheet presented (%s); no activity can be picked on this device", request.popover ? "popover" : "modal");
    // Nobody is there to pick an activity: the sheet goes away unused.
    _dismissal.start(0.0, [this] {
        // The guard skips a sheet that complete() or reset() already ended.
        if (_open) finish(std::string(), false);
    });
}

bool ShareSheetStandIn::complete(const std::string& activityType, bool completed) {
    if (!_open) return false;
    finish(activityType, completed);
    return true;
}

void ShareSheetStandIn::finish(const std::string& activityType, bool completed) {
    // The timer is stopped so it cannot dismiss a later sheet as well.
    _dismissal.stop();
    _open = false;
    Delivery delivery;
    delivery.activityType = activityType;
    delivery.completed = completed;
    // The last presentation is always the open one, because present() appends before it opens.
    const ShareRequest& request = _presentations.back().request;
    // A dismissal has an empty activity and gets no item; a request without a provider gets none
    // either.
    if (!activityType.empty() && request.provider) {
        delivery.item = request.provider->itemForActivityType(activityType);
        delivery.subject = request.provider->subjectForActivityType(activityType);
        delivery.url = request.url;
        delivery.imagePath = request.imagePath;
    }
    _deliveries.push_back(delivery);
    // The completion may present another sheet; call a moved-out copy.
    ShareSheet::Completion completion = std::move(_completion);
    // A moved-from std::function is left in an unspecified state, so it is cleared explicitly.
    _completion = nullptr;
    if (completion) completion(activityType, completed);
}

void ShareSheetStandIn::reset() {
    _dismissal.stop();
    _presentations.clear();
    _deliveries.clear();
    _completion = nullptr;
    _open = false;
    _popoverOverride = -1;
}

} // namespace device
} // namespace kite
