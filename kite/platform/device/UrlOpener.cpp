/*
 * Records each requested URL in one process-wide instance and logs it, always answering false.
 */
#include "platform/device/UrlOpener.h"

#include "base/Log.h"

namespace kite {
namespace device {

UrlOpener& UrlOpener::instance() {
    static UrlOpener opener;
    return opener;
}

bool UrlOpener::openURL(const std::string& url) {
    _requested.push_back(url);
    log("URL not opened (no handler on this device): %s", url.c_str());
    return false;
}

} // namespace device
} // namespace kite
