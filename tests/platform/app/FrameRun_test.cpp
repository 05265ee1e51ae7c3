// Whole runs through the application object, the frame driver and the
// device run loop: off-screen on the virtual clock, and in an SDL2 window
// (under Xvfb when no display is present).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/GL.h"
#include "platform/GLViewImpl.h"
#include "platform/KTDirectorCaller.h"
#include "platform/KTEAGLView.h"
#include "platform/device/Clock.h"
#include "platform/device/PngFile.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"
#include "support/HeadlessApp.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"

namespace {

// The launch hook of a minimal game: 1/60 s frames and one scene.
bool launchOneScene() {
    kite::Director* director = kite::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    director->runWithScene(kite::Scene::create());
    return true;
}

bool near(uint8_t value, int expected) {
    return std::abs(static_cast<int>(value) - expected) <= 1;
}

} // namespace

TEST(OffscreenRun, ThreeHundredFramesOnTheVirtualClockWithoutSleeping) {
    kitetest::HeadlessApp app;
    ASSERT_TRUE(app.ok()) << app.error();
    ASSERT_TRUE(kite::device::clock().isVirtual());
    app.application()->onLaunch = &launchOneScene;
    const double start = app.clock().now();
    const uint64_t presentedBefore = app.surface().presentedFrames();

    app.application()->run();
    const int64_t frames = app.runFrames(300);

    EXPECT_EQ(frames, 300);
    // Exactly one refresh per frame, each a step of the virtual clock (which
    // never sleeps): 300 / 60 s of device time.
    EXPECT_TRUE(kite::device::clock().isVirtual());
    EXPECT_EQ(app.clock().refreshes(), 300);
    EXPECT_DOUBLE_EQ(app.clock().now() - start, 5.0);
    // The first firing after the start measures 0; every other one draws.
    EXPECT_EQ(app.director()->getTotalFrames(), 299u);
    EXPECT_EQ(app.surface().presentedFrames() - presentedBefore, 299u);
    EXPECT_NE(app.director()->getRunningScene(), nullptr);

    // end(): the next firing of the display link purges the director, which
    // destroys the very frame driver that is firing.
    app.director()->end();
    EXPECT_EQ(app.runFrames(1), 1);
    EXPECT_FALSE(kite::Director::hasInstance());
    EXPECT_FALSE(kite::KTDirectorCaller::hasSharedInstance());
    EXPECT_EQ(kite::device::RunLoop::main().scheduledLinkCount(), 0u);
}

TEST(OffscreenRun, ClearedFrameReadsBackItsColourAndWritesAPng) {
    kitetest::HeadlessApp app(kitetest::HeadlessOptions{320, 240, 1.0f, true, true});
    ASSERT_TRUE(app.ok()) << app.error();
    app.director()->runWithScene(kite::Scene::create());
    app.tick(2);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);

    std::vector<uint8_t> pixels = app.tickAndCapture();
    ASSERT_EQ(pixels.size(), 320u * 240u * 4u);
    for (auto [x, y] : {std::pair<int, int>{0, 0}, {319, 0}, {0, 239}, {319, 239}, {160, 120}}) {
        size_t offset = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 4;
        EXPECT_TRUE(near(pixels[offset], 51) && near(pixels[offset + 1], 102) && near(pixels[offset + 2], 153) &&
                    pixels[offset + 3] == 255)
            << "pixel " << x << "," << y << " is " << std::hex << kitetest::HeadlessApp::pixelAt(pixels, 320, x, y);
    }

    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir / "frame.png";
    ASSERT_TRUE(kite::device::writePng(path, pixels, 320, 240));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    EXPECT_EQ(signature[3], 'G');
}

// ---------------------------------------------------------------------------
// A window

TEST(WindowRun, FramesRunInAnSdlWindowOnTheRealClock) {
    kitetest::WindowDisplay display;
    if (display.shouldSkip()) GTEST_SKIP() << display.message();
    ASSERT_TRUE(display.ready()) << display.message();

    kite::device::SurfaceConfig config;
    config.pixelWidth = 320;
    config.pixelHeight = 200;
    config.pointScale = 2.0f;
    config.title = "kite window run";
    std::unique_ptr<kite::device::Surface> surface = kite::device::createWindowSurface(config);
    ASSERT_NE(surface, nullptr);
    ASSERT_FALSE(kite::device::clock().isVirtual()); // windows run on real time

    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    loop.reset();
    loop.setSurface(surface.get());
    std::vector<uint8_t> lastFrame;
    surface->setBeforePresent([&](kite::device::Surface& s) { lastFrame = s.readPixels(); });
    {
        kitetest::TestApplication application;
        application.onLaunch = [] {
            kite::GLViewImpl* glview = kite::GLViewImpl::create("window test");
            if (!glview) return false;
            kite::Director* director = kite::Director::getInstance();
            director->setOpenGLView(glview);
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            return launchOneScene();
        };
        application.run();
        ASSERT_NE(kite::Director::getInstance()->getOpenGLView(), nullptr);
        EXPECT_FLOAT_EQ(kite::Director::getInstance()->getWinSize().width, 320);

        loop.setFrameLimit(20);
        EXPECT_EQ(loop.run(), 20);
        // The first firing lays the view out and measures 0; the rest draw.
        EXPECT_GE(kite::Director::getInstance()->getTotalFrames(), 18u);
        ASSERT_EQ(lastFrame.size(), 320u * 200u * 4u);
        EXPECT_TRUE(near(lastFrame[0], 255) && near(lastFrame[1], 0) && near(lastFrame[2], 0));

        kite::Director::getInstance()->end();
        kite::Director::getInstance()->mainLoop();
        EXPECT_FALSE(kite::Director::hasInstance());
        EXPECT_FALSE(kite::KTDirectorCaller::hasSharedInstance());
    }
    surface->setBeforePresent(nullptr);
    loop.reset();
    surface.reset(); // before the server goes away
}
