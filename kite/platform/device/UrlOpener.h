// Stands in for the phone's "open this URL" service. Nothing is opened and
// no program is run: every request is recorded, logged and answered false
// (not opened), so callers take their failure path. Tests read the record.
// Main thread only.
#pragma once

#include <string>
#include <vector>

namespace kite {
namespace device {

class UrlOpener {
public:
    static UrlOpener& instance();

    // Records the URL; always false.
    bool openURL(const std::string& url);
    const std::vector<std::string>& requestedUrls() const { return _requested; }
    // Forgets the record (tests).
    void reset() { _requested.clear(); }

private:
    UrlOpener() = default;
    std::vector<std::string> _requested;
};

} // namespace device
} // namespace kite
