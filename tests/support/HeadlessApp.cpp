/*
 * Builds and runs the headless engine. The constructor sets things up in a fixed order: clock,
 * off-screen surface, main run loop, optional application, then the views. It stops at the first
 * failure with `_error` set and `_ok` left false. The destructor undoes the same steps after the
 * engine is shut down. `tick` and `tickAndCapture` drive `mainLoop` by hand, while `runFrames`
 * hands control to the run loop itself.
 */
#include "support/HeadlessApp.h"

#include "2d/Scene.h"
#include "platform/EngineShell.h"
#include "platform/GLView.h"
#include "platform/device/RunLoop.h"

namespace kitetest {

bool TestApplication::applicationDidFinishLaunching() {
    ++launches;
    return onLaunch ? onLaunch() : true;
}

void TestApplication::applicationDidEnterBackground() {
    ++backgrounds;
    kite::Director::getInstance()->stopAnimation();
}

void TestApplication::applicationWillEnterForeground() {
    ++foregrounds;
    kite::Director::getInstance()->startAnimation();
}

HeadlessApp::HeadlessApp(const HeadlessOptions& options) : _options(options) {
    // The virtual clock goes in first, so everything made after it reads virtual time. It is also
    // the last thing released in the destructor.
    _scopedClock.reset(new kite::device::ScopedClock(_clock));

    kite::device::SurfaceConfig config;
    config.pixelWidth = options.pixelWidth;
    config.pixelHeight = options.pixelHeight;
    config.pointScale = options.pointScale;
    config.title = "kite headless test";
    _surface = kite::device::createOffscreenSurface(config);
    if (!_surface) {
        _error = "the off-screen surface cannot be made (see the log)";
        return;
    }

    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    // Clears whatever an earlier run left in the shared main loop before the new surface is
    // attached.
    loop.reset();
    loop.setSurface(_surface.get());

    if (options.withApplication) {
        _application.reset(new TestApplication());
    }

    // The view is attached only after the application object exists. If the view is not wanted,
    // the constructor succeeds with just the surface, clock and application.
    if (options.withGLView && !kite::shell::attachGLView(*_surface, loop)) {
        _error = "the engine's views cannot be made (see the log)";
        return;
    }
    _ok = true;
}

HeadlessApp::~HeadlessApp() {
    // The engine goes as a program's host takes it down: the pool, the
    // director, the frame driver, the run loop, with the context current.
    kite::shell::shutDownEngine(_surface.get(), kite::device::RunLoop::main());
    kite::GLView::resetTouchesForTesting();
    _application.reset();
    _surface.reset();
    _scopedClock.reset();
}

kite::Director* HeadlessApp::director() {
    return kite::Director::getInstance();
}

kite::GLView* HeadlessApp::glview() const {
    return kite::Director::hasInstance() ? kite::Director::getInstance()->getOpenGLView() : nullptr;
}

kite::KTEAGLView* HeadlessApp::eaglView() const {
    kite::GLView* view = glview();
    return view ? view->getEAGLView() : nullptr;
}

kite::Scene* HeadlessApp::runEmptyScene() {
    kite::Scene* scene = kite::Scene::create();
    director()->runWithScene(scene);
    tick(2);
    // Two ticks are needed because the first only measures. The scene's pointer is compared, not
    // its contents.
    return director()->getRunningScene() == scene ? scene : nullptr;
}

void HeadlessApp::tick(int count) {
    for (int i = 0; i < count; ++i) {
        _clock.waitForNextRefresh();
        // The clock has already moved, so a tick after the director is purged still advances time.
        if (!kite::Director::hasInstance()) {
            continue;
        }
        // The frame driver's firing, without the display link.
        kite::Director* director = kite::Director::getInstance();
        if (kite::GLView* view = director->getOpenGLView()) {
            if (kite::KTEAGLView* eagl = view->getEAGLView()) {
                eagl->makeCurrent();
                eagl->layoutIfNeeded();
            }
        }
        director->mainLoop();
    }
}

std::vector<uint8_t> HeadlessApp::tickAndCapture() {
    std::vector<uint8_t> pixels;
    if (!_surface) {
        return pixels;
    }
    // The hook writes into the local `pixels` and is removed before `pixels` goes out of scope. If
    // nothing is presented, `pixels` stays empty.
    _surface->setBeforePresent([&pixels](kite::device::Surface& surface) { pixels = surface.readPixels(); });
    tick();
    _surface->setBeforePresent(nullptr);
    return pixels;
}

int64_t HeadlessApp::runFrames(int64_t frames) {
    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    // The limit is absolute. With 10 frames already run and `frames` = 5, the loop stops at frame
    // 15.
    loop.setFrameLimit(loop.frames() + frames);
    return loop.run();
}

uint32_t HeadlessApp::pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    // For width 4 at (1, 2), the offset is (2 * 4 + 1) * 4 = 36. An offset past the end gives 0,
    // the same value as a transparent black pixel.
    size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (offset + 4 > rgba.size()) {
        return 0;
    }
    return (uint32_t(rgba[offset]) << 24) | (uint32_t(rgba[offset + 1]) << 16) | (uint32_t(rgba[offset + 2]) << 8) |
           uint32_t(rgba[offset + 3]);
}

} // namespace kitetest
