// kitetest::HeadlessApp: a running engine without a window, for tests that
// draw or need the director's frame loop.
//
// It installs a virtual device clock (restored on destruction), makes an
// off-screen EGL surface (RGBA8888, depth 24, stencil 8) and connects it to
// the main run loop, creates an application object (a TestApplication, or
// none when asked), then puts the engine's views on the surface as a
// program's ApplicationHost does (kite::shell::attachGLView: a KTEAGLView
// attached to the run loop, a GLViewImpl around it handed to the director,
// the view laid out once). Nothing is drawn until the test runs a scene and
// ticks. Unlike the host it leaves the device facts and folders alone and
// lets the test drive each frame.
//
//   kitetest::HeadlessApp app;                 // 1136 x 640 pixels, scale 2
//   ASSERT_TRUE(app.ok()) << app.error();
//   app.director()->runWithScene(scene);
//   app.tick();                                // measures 0: nothing drawn
//   app.tick();                                // the scene is entered and drawn
//   std::vector<uint8_t> rgba = app.tickAndCapture();
//
// app.runEmptyScene() does the same for a new, empty scene.
//
// tick() advances the virtual clock by one refresh (1/60 s) and runs one
// firing of the frame driver (context current, pending layout, main loop)
// directly; runFrames() goes through the main run loop and the display link
// instead, as the program does.
//
// Destruction takes the engine down as the host does
// (kite::shell::shutDownEngine: pool drained, director purged, frame driver
// destroyed, main run loop reset), frees the GL view's touch slots, destroys
// the application object (which destroys the autorelease pool manager) and
// the surface, and restores the clock. One HeadlessApp at a time. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Director.h"
#include "platform/Application.h"
#include "platform/GLViewImpl.h"
#include "platform/KTEAGLView.h"
#include "platform/device/Clock.h"
#include "platform/device/Surface.h"

namespace kite {
class Scene;
} // namespace kite

namespace kitetest {

// An application object whose launch hook a test can replace.
class TestApplication : public kite::Application {
public:
    // Called by applicationDidFinishLaunching; empty: launch succeeds.
    std::function<bool()> onLaunch;
    int launches = 0;
    int backgrounds = 0;
    int foregrounds = 0;

    bool applicationDidFinishLaunching() override;
    // Stop and start the director's animation, as a game's delegate does.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

struct HeadlessOptions {
    int pixelWidth = 1136;
    int pixelHeight = 640;
    float pointScale = 2.0f;
    // False: no application object (the director then cannot start its
    // animation, and the frame driver is never started).
    bool withApplication = true;
    // False: only the surface, clock and application; no view, no GL view,
    // and the director is not created.
    bool withGLView = true;
};

class HeadlessApp {
public:
    explicit HeadlessApp(const HeadlessOptions& options = HeadlessOptions());
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    // False when the surface or the views could not be made (see error()).
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }

    // The director (created when the GL view was installed, or now).
    kite::Director* director();
    // The director's GL view and its surface view; null once the director
    // was purged (end() and a tick) or when made without them.
    kite::GLView* glview() const;
    kite::KTEAGLView* eaglView() const;
    kite::device::Surface& surface() { return *_surface; }
    kite::device::VirtualClock& clock() { return _clock; }
    // The application object, or null when made without one.
    TestApplication* application() const { return _application.get(); }

    // Runs a new, empty scene and ticks twice, so that it has been entered
    // and drawn once. The scene (autoreleased; the director holds it), or
    // null when it did not become the running scene.
    kite::Scene* runEmptyScene();

    // One refresh, then one firing of the frame driver, `count` times. A
    // purged director is not re-created: ticks after the purge only move
    // the clock.
    void tick(int count = 1);
    // tick(), returning the frame's pixels (RGBA8, rows top to bottom) as
    // they were just before the frame was presented. Empty when nothing was
    // presented in that tick.
    std::vector<uint8_t> tickAndCapture();
    // Runs the main run loop until `frames` more frames (firings of the
    // display link) have run; returns the frames run.
    int64_t runFrames(int64_t frames);

    // The RGBA8 pixel at (x, y), y counted from the top, of a captured frame.
    static uint32_t pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y);

private:
    HeadlessOptions _options;
    bool _ok = false;
    std::string _error;
    kite::device::VirtualClock _clock;
    std::unique_ptr<kite::device::ScopedClock> _scopedClock;
    std::unique_ptr<kite::device::Surface> _surface;
    std::unique_ptr<TestApplication> _application;
};

} // namespace kitetest
