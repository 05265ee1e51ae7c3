// The game program in a window: `dreadmoor --window` on a private X server
// (Xvfb) plays a short touch script (the title's PLAY, stage 1 from the stage
// menu, a few shots) for a fixed number of frames, ends by itself with exit
// status 0 (the sanitizers' leak check included), and its last frame,
// written by --screenshots from the window, is a picture, not a blank.
// Mesa's software driver draws the window; Xvfb needs no settings for it.
#include <gtest/gtest.h>

#include <string>

#include "ExecutableTestSupport.h"
#include "support/Pixels.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace {

// 600 frames are 10 s at 60 Hz: past the script's last shot (8.65 s, which
// counts in refreshes, so it comes before the 600th frame however slowly
// the machine draws).
constexpr int kFrames = 600;

TEST(Window, TheProgramPlaysAScriptInAWindowAndEndsCleanly) {
    ASSERT_TRUE(kitetest::XvfbServer::available()) << "Xvfb is missing (scripts/setup.sh installs the xvfb package)";
    kitetest::XvfbServer server; // DISPLAY names it while it lives
    ASSERT_TRUE(server.running()) << server.error();
    kitetest::TempDir folder;
    ASSERT_TRUE(folder.ok());

    // Scale 1: a 568 x 320 window, which fits the server's screen.
    ASSERT_NO_FATAL_FAILURE(exetest::runToACleanEnd(
        {"--window", "--scale=1", "--frames=" + std::to_string(kFrames),
         "--touch-script=" + exetest::scriptPath("window_play.txt"), "--screenshots=" + folder / "shots",
         "--screenshot-every=" + std::to_string(kFrames), "--data=" + folder / "data",
         "--resources=" + exetest::resourcePath()},
        folder / "output.txt"));

    char name[32];
    std::snprintf(name, sizeof name, "shots/frame_%06d.png", kFrames);
    kitetest::PngImage image;
    ASSERT_TRUE(kitetest::readPng(folder / name, &image)) << "no screenshot " << name;
    EXPECT_EQ(image.width, 568);
    EXPECT_EQ(image.height, 320);
    EXPECT_GT(exetest::colourCount(image), 16u) << "the window's last frame looks blank";
    // The settings store was written where --data put it.
    EXPECT_TRUE(folder.exists("data/Documents/UserDefault.plist"));
}

} // namespace
