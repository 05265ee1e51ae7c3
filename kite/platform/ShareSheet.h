// kite::ShareSheet: the phone's share sheet (the activity chooser) as
// platform code sees it. A request carries an item provider (asked, once the
// user has picked an activity, for that activity's text and subject), an
// optional URL and an optional image, and says how to present the sheet: as
// a popover anchored at a point of the root view (tablets) or modally. The
// completion runs once, with the activity type and whether it completed.
//
// On this device the sheet is a recording stand-in (device/
// ShareSheetStandIn.h): nobody can pick an activity, so a presented sheet
// is dismissed without completing (completed false) at the run loop's next
// refresh, unless a test answers it first. Nothing is posted or sent.
//
// Ownership: the sheet keeps the request (and with it the provider, shared)
// and the completion until it completes. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kite {

// Answers what a share gives to the activity the user picked.
class ShareItemProvider {
public:
    virtual ~ShareItemProvider() = default;
    // What the sheet shows before an activity is picked.
    virtual std::string placeholderItem() = 0;
    // The text handed to the picked activity.
    virtual std::string itemForActivityType(const std::string& activityType) = 0;
    // The subject line for the activity; empty for none.
    virtual std::string subjectForActivityType(const std::string& activityType) = 0;
};

struct ShareRequest {
    std::shared_ptr<ShareItemProvider> provider;
    std::string url;       // empty: no URL item
    std::string imagePath; // full path of an image; empty: no image item
    // Presented as a popover from this point of the root view (in points),
    // else modally over the root view.
    bool popover = false;
    float anchorX = 0.0f;
    float anchorY = 0.0f;
};

class ShareSheet {
public:
    ShareSheet() = delete;

    // Activity types the game's provider tells apart.
    static const char* const kActivityFacebook;
    static const char* const kActivityTwitter;
    static const char* const kActivityMail;

    // Whether the sheet can be presented as a popover on this device.
    static bool supportsPopover();

    using Completion = std::function<void(const std::string& activityType, bool completed)>;
    // Presents the sheet. A sheet still open is dismissed first (its
    // completion runs with completed false).
    static void present(const ShareRequest& request, Completion completion);
};

} // namespace kite
