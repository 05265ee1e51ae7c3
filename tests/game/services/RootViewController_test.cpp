// The root view controller: landscape only (mask 24), and a rotation tells
// the application the surface's size in pixels.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "services/RootViewController.h"
#include "support/HeadlessApp.h"

namespace {

// Keeps every size passed to applicationScreenSizeChanged, in call order, so the tests can compare
// the whole list at once.
class SizeRecordingApplication : public kitetest::TestApplication {
public:
    std::vector<std::pair<int, int>> sizes;
    void applicationScreenSizeChanged(int width, int height) override { sizes.emplace_back(width, height); }
};

TEST(RootViewController, LandscapeOnlyWithTheStatusBarHidden) {
    RootViewController controller;
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 24u);
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_TRUE(controller.prefersStatusBarHidden());
    // Mask 24 is 8 + 16, bits 3 and 4, so only orientations 3 and 4 are accepted; 0 and 5 lie
    // outside the known values and are refused.
    const std::pair<int, bool> cases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(controller.shouldAutorotateToInterfaceOrientation(c.first), c.second) << c.first;
    }
}

TEST(RootViewController, RotationPassesTheSurfacePixelSize) {
    kitetest::HeadlessOptions options;
    // The headless app is built without its own application, so the SizeRecordingApplication made
    // below is the one the tests read sizes from.
    options.withApplication = false;
    kitetest::HeadlessApp app(options);
    ASSERT_TRUE(app.ok()) << app.error();
    SizeRecordingApplication application;
    // These device facts are restored at the end so that later tests see the original orientation.
    const kite::device::DeviceFacts saved = kite::device::deviceFacts();

    RootViewController controller;
    kite::device::DeviceFacts rotated = saved;
    rotated.orientation = kite::device::Orientation::LandscapeLeft;
    kite::device::setDeviceFacts(rotated);
    controller.didRotateFromInterfaceOrientation(3);
    rotated.orientation = kite::device::Orientation::LandscapeRight;
    kite::device::setDeviceFacts(rotated);
    controller.didRotateFromInterfaceOrientation(4);

    // The surface is 1136 x 640 pixels while the view frame is 568 x 320 points, so each of the
    // two rotations reports pixels, not points.
    const std::pair<int, int> pixels(app.eaglView()->getWidth(), app.eaglView()->getHeight());
    EXPECT_EQ(pixels, std::make_pair(1136, 640));
    EXPECT_EQ(application.sizes, (std::vector<std::pair<int, int>>{pixels, pixels}));
    EXPECT_EQ(controller.View().Frame().size, kite::Size(568, 320));
    kite::device::setDeviceFacts(saved);
}

// No HeadlessApp is made here, so there is no GL view and a rotation must report no size.
TEST(RootViewController, NoGLViewNoNotice) {
    SizeRecordingApplication application;
    RootViewController controller;
    controller.didRotateFromInterfaceOrientation(3);
    EXPECT_TRUE(application.sizes.empty());
}

} // namespace
