#include "platform/ShareSheet.h"

#include <utility>

#include "platform/device/ShareSheetStandIn.h"

namespace kite {

const char* const ShareSheet::kActivityFacebook = "share.post-to-facebook";
const char* const ShareSheet::kActivityTwitter = "share.post-to-twitter";
const char* const ShareSheet::kActivityMail = "share.mail";

bool ShareSheet::supportsPopover() { return device::ShareSheetStandIn::instance().supportsPopover(); }

void ShareSheet::present(const ShareRequest& request, Completion completion) {
    device::ShareSheetStandIn::instance().present(request, std::move(completion));
}

} // namespace kite
