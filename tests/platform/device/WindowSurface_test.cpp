// The SDL2 window surface on a real X server (Xvfb when no display is set):
// frames are drawn, read back and presented, and shown at the next refresh
// (a run's last frame too, before the run ends);
// mouse input becomes touches in points; closing the window becomes a quit
// request; a game controller coming and going reaches the connection
// handler.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/XvfbServer.h"
#include "WindowScreen_helpers.h"
#include "platform/Device.h"
#include "platform/GL.h"
#include "platform/device/Clock.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/EventQueue.h"
#include "platform/device/GameControllers.h"
#include "platform/device/RunLoop.h"
#include "platform/device/Surface.h"
#include "platform/device/WindowSurface.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

using namespace kite::device;

namespace {

class WindowSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        display.reset(new kitetest::WindowDisplay());
        if (display->shouldSkip()) GTEST_SKIP() << display->message();
        ASSERT_TRUE(display->ready()) << display->message();
        SurfaceConfig config;
        config.pixelWidth = 200;
        config.pixelHeight = 100;
        config.pointScale = 2.0f;
        config.title = "kite window test";
        surface = createWindowSurface(config);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override {
        surface.reset(); // before the server goes away
        display.reset();
    }

    void pushMouseButton(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        event.button.which = 0;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    void pushMouseMotion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        event.motion.which = 0;
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
    }
    // Pumps until the queue holds `count` events or the platform goes quiet.
    void pollUntil(EventQueue& queue, size_t count) {
        for (int i = 0; i < 50 && queue.size() < count; ++i) {
            surface->pollEvents(queue);
        }
    }

    std::unique_ptr<kitetest::WindowDisplay> display;
    std::unique_ptr<Surface> surface;
};

struct Recorder : InputHandler {
    std::vector<std::vector<float>> calls; // phase, id, x, y
    void add(float phase, int n, const intptr_t ids[], const float xs[], const float ys[]) {
        for (int i = 0; i < n; ++i) {
            calls.push_back({phase, static_cast<float>(ids[i]), xs[i], ys[i]});
        }
    }
    void touchesBegan(int n, const intptr_t ids[], const float xs[], const float ys[], double) override { add(0, n, ids, xs, ys); }
    void touchesMoved(int n, const intptr_t ids[], const float xs[], const float ys[], double) override { add(1, n, ids, xs, ys); }
    void touchesEnded(int n, const intptr_t ids[], const float xs[], const float ys[], double) override { add(2, n, ids, xs, ys); }
    void touchesCancelled(int n, const intptr_t ids[], const float xs[], const float ys[], double) override { add(3, n, ids, xs, ys); }
};

} // namespace

TEST_F(WindowSurfaceTest, FramesAreDrawnReadBackAndPresented) {
    EXPECT_TRUE(surface->isWindowed());
    EXPECT_EQ(surface->pixelWidth(), 200);
    EXPECT_EQ(surface->pixelHeight(), 100);
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_EQ(stencil, 8);

    const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.2f, 0.4f, 0.6f}};
    for (const auto& c : colours) {
        ASSERT_TRUE(surface->makeCurrent());
        glClearColor(c[0], c[1], c[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> pixels = surface->readPixels();
        ASSERT_EQ(pixels.size(), 200u * 100u * 4u);
        size_t middle = (50u * 200u + 100u) * 4u;
        EXPECT_NEAR(pixels[middle + 0], c[0] * 255, 2);
        EXPECT_NEAR(pixels[middle + 1], c[1] * 255, 2);
        EXPECT_NEAR(pixels[middle + 2], c[2] * 255, 2);
        EXPECT_TRUE(surface->present());
    }
    EXPECT_EQ(surface->presentedFrames(), 3u);
    EXPECT_FALSE(kite::gl::checkError("window frames"));
}

// Like a phone's display, the window shows a presented frame at the next
// refresh: the run loop puts it on screen once the refresh has come, before
// the next frame is drawn. Two presents with no refresh between show the
// newer frame at once.
TEST_F(WindowSurfaceTest, APresentedFrameIsShownAtTheNextRefresh) {
    VirtualClock clock(0.0);
    ScopedClock installed(clock);
    RunLoop loop;
    loop.setSurface(surface.get());
    const std::vector<std::vector<int>> colours{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    size_t drawn = 0;
    std::vector<std::vector<int>> shownBeforeDrawing;
    auto link = DisplayLink::create([&](DisplayLink&) {
        shownBeforeDrawing.push_back(kitetest::shownColour(100, 50));
        const std::vector<int>& c = colours[drawn++ % colours.size()];
        glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        surface->present();
    });
    link->addToRunLoop(loop);

    loop.runOnce();
    EXPECT_NE(kitetest::shownColour(100, 50), colours[0]) << "shown before its refresh";
    loop.runOnce();
    loop.runOnce();
    EXPECT_EQ(kitetest::shownColour(100, 50), colours[1]);
    ASSERT_EQ(shownBeforeDrawing.size(), 3u);
    EXPECT_EQ(shownBeforeDrawing[1], colours[0]);
    EXPECT_EQ(shownBeforeDrawing[2], colours[1]);
    EXPECT_EQ(surface->presentedFrames(), 3u);

    link->invalidate();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    surface->present();
    EXPECT_EQ(kitetest::shownColour(100, 50), (std::vector<int>{255, 255, 255}));
    loop.runOnce();
    EXPECT_EQ(kitetest::shownColour(100, 50), (std::vector<int>{255, 255, 255}));
    EXPECT_FALSE(kite::gl::checkError("frames shown at refreshes"));
}

// A run of N frames (--frames=N: frames shown on the screen) ends with the
// N-th on the screen: the last frame presented gets the refresh that shows
// it before the run ends, rather than being left for one that never comes.
TEST_F(WindowSurfaceTest, ARunOfNFramesEndsWithTheNthFrameOnTheScreen) {
    VirtualClock clock(0.0);
    ScopedClock installed(clock);
    const std::vector<std::vector<int>> colours{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int frames : {1, 3, 4}) {
        SCOPED_TRACE(frames);
        RunLoop loop;
        loop.setSurface(surface.get());
        loop.setFrameCount(FrameCount::Presentations);
        loop.setFrameLimit(frames);
        size_t drawn = 0;
        auto link = DisplayLink::create([&](DisplayLink&) {
            const std::vector<int>& c = colours[drawn++ % colours.size()];
            glClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            surface->present();
        });
        link->addToRunLoop(loop);
        EXPECT_EQ(loop.run(), frames);
        EXPECT_EQ(kitetest::shownColour(100, 50), colours[static_cast<size_t>(frames) - 1]);
        link->invalidate();
    }
    EXPECT_FALSE(kite::gl::checkError("the last frame shown"));
}

TEST_F(WindowSurfaceTest, MouseButtonOneIsOneTouchInPoints) {
    VirtualClock clock(50.0);
    ScopedClock installed(clock);
    EventQueue queue;
    surface->pollEvents(queue); // drop whatever the window manager sent
    queue.clear();

    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10); // not a touch
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 20);
    pushMouseMotion(60, 30);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 61, 31);
    pushMouseMotion(70, 40); // button up: no touch
    pollUntil(queue, 3);

    Recorder recorder;
    queue.deliverDue(clock.now(), &recorder);
    std::vector<std::vector<float>> expected{
        {0, MOUSE_TOUCH_ID, 25.0f, 10.0f},
        {1, MOUSE_TOUCH_ID, 30.0f, 15.0f},
        {2, MOUSE_TOUCH_ID, 30.5f, 15.5f},
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(WindowSurfaceTest, KeysAndQuitReachTheQueue) {
    EventQueue queue;
    surface->pollEvents(queue);
    queue.clear();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    key.key.repeat = 1; // auto-repeat is not a new press
    SDL_PushEvent(&key);
    key.type = SDL_KEYUP;
    key.key.repeat = 0;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    pollUntil(queue, 3);

    struct Keys : InputHandler {
        std::vector<std::pair<bool, KeyCode>> seen;
        void keyPressed(KeyCode k, double) override { seen.emplace_back(true, k); }
        void keyReleased(KeyCode k, double) override { seen.emplace_back(false, k); }
    } keys;
    EXPECT_TRUE(queue.deliverDue(kite::device::clock().now() + 1.0, &keys));
    EXPECT_EQ(keys.seen, (std::vector<std::pair<bool, KeyCode>>{{true, 27}, {false, 27}}));
}

// The window's OpenGL ES 2.0 context comes the way the program asks for,
// whatever SDL's environment variables say: through GLX where the server
// makes ES 2 contexts (Mesa's Xvfb does), or through EGL. Either way GL
// calls reach the context that was made: a frame is drawn and read back.
// An off-screen surface made afterwards draws through EGL again.
TEST(WindowContexts, EachWayDrawsThroughTheContextItMade) {
    kitetest::WindowDisplay display;
    if (display.shouldSkip()) GTEST_SKIP() << display.message();
    ASSERT_TRUE(display.ready()) << display.message();
    struct Case {
        WindowContext asked;
        const char* forceEgl; // what the environment would have SDL do
        const char* made;
        float red;
    };
    const Case cases[] = {
        {WindowContext::Fastest, "1", "GLX", 0.8f},
        {WindowContext::Egl, "0", "EGL", 0.4f},
        {WindowContext::Fastest, nullptr, "GLX", 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        kitetest::ScopedEnv env("SDL_VIDEO_X11_FORCE_EGL", c.forceEgl);
        SurfaceConfig config;
        config.pixelWidth = 64;
        config.pixelHeight = 32;
        config.windowContext = c.asked;
        std::unique_ptr<WindowSurface> window = WindowSurface::create(config);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->contextApi(), c.made);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))).rfind("OpenGL ES", 0), 0u);
        glClearColor(c.red, 0.5f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> pixels = window->readPixels();
        ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
        EXPECT_NEAR(pixels[0], c.red * 255, 2);
        EXPECT_NEAR(pixels[1], 0.5f * 255, 2);
        EXPECT_TRUE(window->present());
        EXPECT_FALSE(kite::gl::checkError("window frame"));
    }

    SurfaceConfig config;
    config.pixelWidth = 8;
    config.pixelHeight = 8;
    std::unique_ptr<Surface> offscreen = createOffscreenSurface(config);
    ASSERT_NE(offscreen, nullptr);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels = offscreen->readPixels();
    ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
    EXPECT_EQ(pixels[2], 255);
}

TEST(WindowSurfaceCreation, AnUnreachableDisplayGivesNullAndALogLine) {
    std::string oldDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string oldWayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    bool hadDisplay = std::getenv("DISPLAY") != nullptr;
    bool hadWayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    setenv("DISPLAY", ":32767", 1); // no server listens there
    unsetenv("WAYLAND_DISPLAY");
    {
        kitetest::LogCapture log;
        SurfaceConfig config;
        config.pixelWidth = 64;
        config.pixelHeight = 64;
        EXPECT_EQ(createWindowSurface(config), nullptr);
        EXPECT_TRUE(log.contains("Surface:"));
    }
    {
        kitetest::LogCapture log;
        SurfaceConfig config;
        config.pixelWidth = 0;
        EXPECT_EQ(createWindowSurface(config), nullptr);
        EXPECT_TRUE(log.contains("not possible"));
    }
    hadDisplay ? setenv("DISPLAY", oldDisplay.c_str(), 1) : unsetenv("DISPLAY");
    hadWayland ? setenv("WAYLAND_DISPLAY", oldWayland.c_str(), 1) : unsetenv("WAYLAND_DISPLAY");
}

TEST(WindowSurfaceCreation, AutomaticChoiceFallsBackToOffscreenWhenTheDisplayFails) {
    std::string oldDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    bool hadDisplay = std::getenv("DISPLAY") != nullptr;
    setenv("DISPLAY", ":32767", 1);
    {
        kitetest::LogCapture log;
        SurfaceConfig config;
        config.pixelWidth = 32;
        config.pixelHeight = 16;
        auto surface = createSurface(config, SurfaceKind::Auto);
        ASSERT_NE(surface, nullptr);
        EXPECT_FALSE(surface->isWindowed());
        EXPECT_EQ(surface->pixelWidth(), 32);
        EXPECT_TRUE(log.contains("drawing off-screen instead"));
    }
    hadDisplay ? setenv("DISPLAY", oldDisplay.c_str(), 1) : unsetenv("DISPLAY");
}

TEST_F(WindowSurfaceTest, AGameControllerAddedAndRemovedReachesTheConnectionHandler) {
    // SDL's virtual joystick, declared a game controller, stands in for a
    // pad plugged in and pulled out again.
    VirtualClock clock(50.0);
    ScopedClock installed(clock);
    EventQueue queue;
    surface->pollEvents(queue);
    queue.clear();
    std::vector<std::string> heard;
    kite::GCControllerConnectionEventHandler::getInstance()->observerConnection(
        [&heard](const kite::GameController& c) { heard.push_back("+" + c.name); },
        [&heard](const kite::GameController& c) { heard.push_back("-" + c.name); });

    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "kite test pad";
    const int index = SDL_JoystickAttachVirtualEx(&pad);
    ASSERT_GE(index, 0) << SDL_GetError();
    pollUntil(queue, 1);
    queue.deliverDue(clock.now(), nullptr);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    pollUntil(queue, 1);
    queue.deliverDue(clock.now(), nullptr);

    EXPECT_EQ(heard, (std::vector<std::string>{"+kite test pad", "-kite test pad"}));
    kite::GCControllerConnectionEventHandler::destroyInstance();
    kite::device::GameControllers::shared().reset();
}
