// Entry point shared by every test executable.
#include <gtest/gtest.h>

#include "platform/device/OffscreenSurface.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The GL driver's worker threads end here rather than run on into the
    // exit, where the leak checker stops and scans every thread (a driver
    // thread caught there can make its scan crash). Nothing if no test used
    // an off-screen surface; left alone if a test kept one.
    kite::device::releaseOffscreenDisplay();
    return result;
}
