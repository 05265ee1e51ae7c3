// kite::SystemInfo: what platform services ask the device about itself,
// beyond what the application object answers: the system version, the
// interface idiom, the main screen's bounds in points, the status bar's
// orientation and the vendor identifier some outside services are given.
//
// Read from the device facts at every call (tests replace them); nothing is
// cached. Main thread only.
#pragma once

#include <string>

#include "base/math/Geometry.h" // Size

namespace kite {

class SystemInfo {
public:
    SystemInfo() = delete;

    // Interface orientations as the phone numbers them.
    enum Orientation { kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeRight = 3, kLandscapeLeft = 4 };

    // The system version as the device states it ("9.3", "7.0", "6.1").
    static std::string systemVersion();
    // True on a tablet (the pad interface idiom), false on a phone.
    static bool isTabletIdiom();
    // The main screen's bounds in points, as the phone reports them: on
    // system version 8 and later they follow the interface orientation; below
    // 8 they are always those of the portrait screen (the short side first),
    // whatever the orientation.
    static Size mainScreenBounds();
    // The orientation of the status bar, which is the interface's.
    static int statusBarOrientation();
    // The fixed per-vendor identifier of this device, in its string form.
    static std::string vendorIdentifier();
};

} // namespace kite
