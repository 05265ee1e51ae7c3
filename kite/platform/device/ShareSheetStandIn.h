// The device's stand-in for the share sheet: it records each presented
// request and what the picked activity received, and never posts anything.
// A presented sheet waits for an answer: a test picks an activity with
// complete(), or the sheet is dismissed uncompleted at the run loop's next
// refresh (no user can pick one here).
//
// One process-wide instance; reset() drops the open sheet (its completion
// does not run) and the records. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/OneShotTimer.h"
#include "platform/ShareSheet.h"

namespace kite {
namespace device {

class ShareSheetStandIn {
public:
    static ShareSheetStandIn& instance();

    struct Presentation {
        ShareRequest request;
        std::string placeholder; // the provider's placeholder item
    };
    // What the picked activity was given.
    struct Delivery {
        std::string activityType;
        bool completed = false;
        std::string item;
        std::string subject;
        std::string url;
        std::string imagePath;
    };

    void present(const ShareRequest& request, ShareSheet::Completion completion);
    bool supportsPopover() const;

    // True while a sheet is open.
    bool isOpen() const { return _open; }
    const std::vector<Presentation>& presentations() const { return _presentations; }
    const std::vector<Delivery>& deliveries() const { return _deliveries; }
    // The user picks `activityType` and the activity completes (or not); the
    // provider is asked for the activity's item and subject. False when no
    // sheet is open.
    bool complete(const std::string& activityType, bool completed);
    // Tablets offer popovers unless a test says otherwise.
    void setPopoverSupport(bool supported) { _popoverOverride = supported ? 1 : 0; }

    void reset();

private:
    ShareSheetStandIn() = default;
    void finish(const std::string& activityType, bool completed);

    std::vector<Presentation> _presentations;
    std::vector<Delivery> _deliveries;
    ShareSheet::Completion _completion;
    bool _open = false;
    int _popoverOverride = -1; // -1: by device model
    OneShotTimer _dismissal;
};

} // namespace device
} // namespace kite
