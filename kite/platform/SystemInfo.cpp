/*
 * Answers each query from the device facts at every call, with no caching.
 */
#include "platform/SystemInfo.h"

#include <cstdlib>

#include "platform/device/DeviceFacts.h"

namespace kite {

std::string SystemInfo::systemVersion() { return device::deviceFacts().systemVersion; }

bool SystemInfo::isTabletIdiom() { return device::deviceFacts().model == device::DeviceModel::Tablet; }

Size SystemInfo::mainScreenBounds() {
    const device::DeviceFacts& facts = device::deviceFacts();
    float w = facts.screenWidth;
    float h = facts.screenHeight;
    // strtod reads the leading number, so "7.0" gives 7.0 and a landscape 568 x 320 comes back as
    // 320 x 568. A version with no number reads as 0 and counts as older.
    if (std::strtod(facts.systemVersion.c_str(), nullptr) < 8.0 && w > h) {
        // Older systems report the portrait screen in every orientation.
        return Size(h, w);
    }
    return Size(w, h);
}

int SystemInfo::statusBarOrientation() { return static_cast<int>(device::deviceFacts().orientation); }

std::string SystemInfo::vendorIdentifier() { return device::deviceFacts().vendorIdentifier; }

} // namespace kite
