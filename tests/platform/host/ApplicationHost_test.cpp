// The application host as a program's main() uses it: an off-screen run
// started from the command line (virtual time, the frames shown counted as
// asked, the touch script reaching the engine), frames handed to a callback
// and written as PNG beside the screenshots, a run in a window (under Xvfb
// when no display is present), the answers main() returns (--help, refused
// command lines and options, an unusable screenshot folder), the program's
// name naming its data folder, a launch that fails, and a shut-down that
// leaves no engine behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "support/XvfbServer.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "platform/ApplicationHost.h"
#include "platform/GL.h"
#include "platform/GLView.h"
#include "platform/KTDirectorCaller.h"
#include "platform/device/Clock.h"       // what the run did to the device's clock
#include "platform/device/DeviceFacts.h" // reset after each test
#include "platform/device/Folders.h"     // reset after each test
#include "platform/UserDefault.h"
#include "platform/device/RunLoop.h"     // what the run left in the main run loop
#include "platform/device/Surface.h"     // the window title the run was given
#include "support/HeadlessApp.h"         // TestApplication
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

using kite::ApplicationHost;

namespace {

std::unique_ptr<ApplicationHost> createFrom(std::vector<std::string> args, int* status = nullptr,
                                            const ApplicationHost::Options& defaults = ApplicationHost::Options()) {
    args.insert(args.begin(), "game");
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    int exitStatus = -1;
    std::unique_ptr<ApplicationHost> host =
        ApplicationHost::create(static_cast<int>(argv.size()), argv.data(), defaults, exitStatus);
    EXPECT_EQ(exitStatus == 0, host != nullptr || exitStatus == ApplicationHost::EXIT_HELP_SHOWN);
    if (status) {
        *status = exitStatus;
    }
    return host;
}

// The launch hook of a minimal game: a scene filled with one colour.
const kite::Color4B kFill(30, 160, 90, 255);
bool launchFilledScene() {
    kite::Scene* scene = kite::Scene::create();
    scene->addChild(kite::LayerColor::create(kFill));
    kite::Director::getInstance()->runWithScene(scene);
    return true;
}

// A scene whose touch listener notes each tap's start and end ("began at
// 40") in `seen`.
kite::Scene* sceneNotingTaps(std::vector<std::string>& seen) {
    kite::Scene* scene = kite::Scene::create();
    auto* listener = kite::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&seen](kite::Touch* touch, kite::Event*) {
        seen.push_back("began at " + std::to_string(static_cast<int>(touch->getLocationInView().x)));
        return true;
    };
    listener->onTouchEnded = [&seen](kite::Touch* touch, kite::Event*) {
        seen.push_back("ended at " + std::to_string(static_cast<int>(touch->getLocationInView().x)));
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    return scene;
}

// Nothing of the engine or of the run is left.
void expectNothingLeft() {
    EXPECT_FALSE(kite::Director::hasInstance());
    EXPECT_FALSE(kite::KTDirectorCaller::hasSharedInstance());
    kite::device::RunLoop& loop = kite::device::RunLoop::main();
    EXPECT_EQ(loop.scheduledLinkCount(), 0u);
    EXPECT_EQ(loop.surface(), nullptr);
    EXPECT_EQ(loop.inputHandler(), nullptr);
    EXPECT_FALSE(kite::device::clock().isVirtual());
}

class ApplicationHostTest : public ::testing::Test {
protected:
    void TearDown() override {
        kite::GLView::resetTouchesForTesting();
        kite::device::resetDeviceFacts();
        kite::device::resetFolders();
    }

    // Off-screen, 320 x 200 pixels at one pixel per point, data in `dir`.
    std::vector<std::string> offscreen(std::vector<std::string> more) const {
        std::vector<std::string> args{"--offscreen", "--size=320x200", "--scale=1", "--data=" + dir / "data"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Runs a host made from offscreen(args) on a filled scene to its end and
    // returns what it printed on standard output; checks that it ran and
    // left nothing behind.
    std::string runPrinting(const std::vector<std::string>& args) {
        std::unique_ptr<ApplicationHost> host = createFrom(offscreen(args));
        EXPECT_NE(host, nullptr);
        if (!host) {
            return std::string();
        }
        application.onLaunch = &launchFilledScene;
        testing::internal::CaptureStdout();
        const int status = host->run(application);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        host.reset();
        expectNothingLeft();
        return out;
    }

    // The command line of a run off-screen and of one in a window, both
    // 320 x 200 pixels at one pixel per point, for what must hold on both;
    // without a window to open only the first, with a line saying so.
    struct SurfaceRun {
        std::string name;
        std::vector<std::string> args;
    };
    std::vector<SurfaceRun> onBothSurfaces(const kitetest::WindowDisplay& display) const {
        std::vector<SurfaceRun> runs{{"off-screen", offscreen({})}};
        if (display.shouldSkip()) {
            std::printf("no window: %s\n", display.message().c_str());
        } else {
            runs.push_back({"window", {"--window", "--size=320x200", "--scale=1", "--data=" + dir / "data"}});
        }
        return runs;
    }

    kitetest::TempDir dir;
    kitetest::TestApplication application; // outlives every host
};

} // namespace

TEST_F(ApplicationHostTest, StartsTheEngineOnTheDeviceSurface) {
    std::unique_ptr<ApplicationHost> host = createFrom(offscreen({}));
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(host->isWindowed());
    EXPECT_EQ(host->pixelWidth(), 320);
    EXPECT_EQ(host->pixelHeight(), 200);
    EXPECT_TRUE(kite::device::clock().isVirtual());
    // The director has the GL view over the surface, sized to it, and the
    // surface view receives the run loop's input.
    ASSERT_TRUE(kite::Director::hasInstance());
    kite::GLView* glview = kite::Director::getInstance()->getOpenGLView();
    ASSERT_NE(glview, nullptr);
    EXPECT_EQ(host->glview(), glview);
    EXPECT_EQ(kite::Director::getInstance()->getWinSize().width, 320.0f);
    EXPECT_EQ(kite::Director::getInstance()->getWinSize().height, 200.0f);
    EXPECT_NE(kite::device::RunLoop::main().inputHandler(), nullptr);
    EXPECT_EQ(application.launches, 0); // nothing launched before run()
}

TEST_F(ApplicationHostTest, RunsTheRequestedFramesOnTheVirtualClock) {
    {
        std::unique_ptr<ApplicationHost> host = createFrom(offscreen({"--frames=12"}));
        ASSERT_NE(host, nullptr);
        application.onLaunch = &launchFilledScene;
        int frames = 0;
        host->setFrameCallback([&frames](const ApplicationHost::Frame&) { ++frames; });

        EXPECT_EQ(host->run(application), 0);
        EXPECT_EQ(application.launches, 1);
        // Twelve frames shown: the first firing only measures time, so the
        // run takes one refresh more, 13 / 60 s of device time.
        EXPECT_EQ(host->framesRun(), 12);
        EXPECT_EQ(frames, 12);
        EXPECT_EQ(kite::Director::getInstance()->getTotalFrames(), 12u);
        EXPECT_EQ(kite::device::RunLoop::main().refreshes(), 13);
        EXPECT_DOUBLE_EQ(kite::device::clock().now(), 13.0 / 60.0);
        ASSERT_NE(kite::Director::getInstance()->getRunningScene(), nullptr);
    }
    expectNothingLeft();
}

// --mark-frame: one line on standard output as the marked frame is shown,
// for timing a start-up from outside; nothing when the run ends before it.
TEST_F(ApplicationHostTest, TheMarkedFrameIsAnnouncedOnce) {
    struct Case {
        std::vector<std::string> args;
        const char* printed;
    };
    const Case cases[] = {
        {{"--frames=4", "--mark-frame=3"}, "frame 3 shown\n"},
        {{"--frames=4", "--mark-frame=1"}, "frame 1 shown\n"},
        {{"--frames=4", "--mark-frame=5"}, ""},
        {{"--frames=4"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(runPrinting(c.args), c.printed);
    }
}

// --frame-times: one line per frame shown, numbered in order, for the first
// N frames only, each with a wall time and a CPU time that parse and are not
// negative.
TEST_F(ApplicationHostTest, FrameTimesArePrintedForTheFirstFrames) {
    struct Case {
        std::vector<std::string> args;
        int lines;
    };
    const Case cases[] = {
        {{"--frames=5", "--frame-times=3"}, 3},
        {{"--frames=3", "--frame-times=10"}, 3},
        {{"--frames=3"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const std::string out = runPrinting(c.args);
        std::istringstream lines(out);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            unsigned long long number = 0;
            double ms = -1.0;
            double cpuMs = -1.0;
            int end = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "frame %llu took %lf ms (main thread CPU %lf ms)%n", &number, &ms,
                                  &cpuMs, &end),
                      3)
                << line;
            EXPECT_EQ(static_cast<size_t>(end), line.size()) << line;
            EXPECT_EQ(number, static_cast<unsigned long long>(count)) << line;
            EXPECT_GE(ms, 0.0) << line;
            EXPECT_GE(cpuMs, 0.0) << line;
            EXPECT_LE(cpuMs, ms + 0.5) << "one thread's CPU time within the wall time: " << line;
        }
        EXPECT_EQ(count, c.lines) << out;
    }
}

TEST_F(ApplicationHostTest, TheLastFrameIsWrittenAsAPngBesideTheScreenshots) {
    std::unique_ptr<ApplicationHost> host = createFrom(
        offscreen({"--frames=10", "--screenshots=" + dir / "shots", "--screenshot-every=4"}));
    ASSERT_NE(host, nullptr);
    application.onLaunch = &launchFilledScene;
    ApplicationHost::Frame last;
    host->setFrameCallback([&last](const ApplicationHost::Frame& frame) { last = frame; });
    ASSERT_EQ(host->run(application), 0);

    ASSERT_EQ(last.width, 320);
    ASSERT_EQ(last.height, 200);
    ASSERT_EQ(last.rgba.size(), 320u * 200u * 4u);
    ASSERT_TRUE(ApplicationHost::writePng(dir / "last.png", last));
    kitetest::PngImage png;
    ASSERT_TRUE(kitetest::readPng(dir / "last.png", &png));
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
    ASSERT_EQ(png.rgba, last.rgba);
    for (size_t offset : {size_t{0}, size_t{(100u * 320u + 160u) * 4u}, png.rgba.size() - 4}) {
        EXPECT_NEAR(png.rgba[offset], kFill.r, 1) << offset;
        EXPECT_NEAR(png.rgba[offset + 1], kFill.g, 1) << offset;
        EXPECT_NEAR(png.rgba[offset + 2], kFill.b, 1) << offset;
    }
    // The session's screenshots still come, every fourth presented frame:
    // the frame callback is called beside them, not instead.
    std::vector<std::string> expected;
    for (uint64_t n = 4; n <= last.number; n += 4) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame_%06llu.png", static_cast<unsigned long long>(n));
        expected.push_back(name);
    }
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(dir.list("shots"), expected);
    kitetest::PngImage shot;
    ASSERT_TRUE(kitetest::readPng(dir / ("shots/" + expected.back()), &shot));
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 200);
}

// Under a translucent veil, as the game's pause and option pages draw it,
// blending leaves the framebuffer's alpha below 255; the screen is opaque,
// so every picture taken of it is too: the screenshots written and the
// frames handed to the callback, off-screen and in a window, with the
// colours the framebuffer holds.
const kite::Color4B kVeil(0, 0, 0, 191);
bool launchVeiledScene() {
    kite::Scene* scene = kite::Scene::create();
    scene->addChild(kite::LayerColor::create(kFill));
    scene->addChild(kite::LayerColor::create(kVeil));
    kite::Director::getInstance()->runWithScene(scene);
    return true;
}

void expectOpaqueWithColours(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& framebuffer,
                             const char* what) {
    ASSERT_EQ(shown.size(), framebuffer.size()) << what;
    size_t translucent = 0;
    for (size_t i = 0; i < shown.size(); i += 4) {
        if (framebuffer[i + 3] != 255) ++translucent;
        ASSERT_EQ(shown[i + 3], 255) << what << ": pixel " << i / 4 << " is not opaque";
        ASSERT_EQ(shown[i], framebuffer[i]) << what << ": pixel " << i / 4;
        ASSERT_EQ(shown[i + 1], framebuffer[i + 1]) << what << ": pixel " << i / 4;
        ASSERT_EQ(shown[i + 2], framebuffer[i + 2]) << what << ": pixel " << i / 4;
    }
    // The veil darkened the fill and left the framebuffer translucent: the
    // case the pictures must not show.
    EXPECT_EQ(translucent, framebuffer.size() / 4) << what;
    EXPECT_LT(framebuffer[0], kFill.r) << what;
}

TEST_F(ApplicationHostTest, PicturesOfATranslucentFrameAreOpaque) {
    kitetest::WindowDisplay display; // made before the window, gone after it
    for (const SurfaceRun& c : onBothSurfaces(display)) {
        SCOPED_TRACE(c.name);
        const std::string shots = dir / ("shots-" + c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames=4", "--screenshot-every=4", "--screenshots=" + shots});
        std::unique_ptr<ApplicationHost> host = createFrom(args);
        ASSERT_NE(host, nullptr);
        application.onLaunch = &launchVeiledScene;
        ApplicationHost::Frame last;
        std::vector<uint8_t> framebuffer;
        host->setFrameCallback([&](const ApplicationHost::Frame& frame) {
            last = frame;
            framebuffer = kite::device::RunLoop::main().surface()->readPixels();
        });
        ASSERT_EQ(host->run(application), 0);
        host.reset();

        expectOpaqueWithColours(last.rgba, framebuffer, "the frame callback's frame");
        kitetest::PngImage png;
        ASSERT_TRUE(kitetest::readPng(shots + "/frame_000004.png", &png));
        expectOpaqueWithColours(png.rgba, framebuffer, "the screenshot");
    }
    expectNothingLeft();
}

TEST_F(ApplicationHostTest, ScriptedInputReachesTheSceneAndTheApplication) {
    dir.write("script.txt",
              "0.10 began 7 40 50\n"
              "0.20 ended 7 40 50\n"
              "0.25 background\n"
              "0.30 foreground\n"
              "0.50 quit\n");
    std::unique_ptr<ApplicationHost> host =
        createFrom(offscreen({"--frames=100", "--touch-script", dir / "script.txt"}));
    ASSERT_NE(host, nullptr);
    std::vector<std::string> seen;
    application.onLaunch = [&seen] {
        kite::Scene* scene = kite::Scene::create();
        auto* listener = kite::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&seen](kite::Touch* touch, kite::Event*) {
            seen.push_back("began " + std::to_string(touch->getId()));
            return true;
        };
        listener->onTouchEnded = [&seen](kite::Touch* touch, kite::Event*) {
            seen.push_back("ended " + std::to_string(touch->getId()));
        };
        scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        kite::Director::getInstance()->runWithScene(scene);
        return true;
    };

    EXPECT_EQ(host->run(application), 0);
    // The quit at 0.5 s (refresh 30) ends the run before that refresh's
    // frame. Refreshes 2 to 29 showed one each, but for the background
    // (0.25 s to 0.30 s: refreshes 15 to 17) and the first firing after it,
    // which measures time again.
    EXPECT_EQ(host->framesRun(), 28 - 3 - 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0", "ended 0"}));
    EXPECT_EQ(application.backgrounds, 1);
    EXPECT_EQ(application.foregrounds, 1);
}

// A launch that takes its time (a game's launch loads and builds before its
// first frame) must not eat the start of the touch script: its times count
// from the start of the run, after the launch, in a window as off-screen, so
// every tap reaches the scene in both.
TEST_F(ApplicationHostTest, EveryTapOfTheScriptArrivesAfterASlowLaunch) {
    kitetest::WindowDisplay display; // made before the window, gone after it
    dir.write("taps.txt",
              "0.10 began 1 40 50\n0.15 ended 1 40 50\n"
              "0.20 began 2 60 50\n0.25 ended 2 60 50\n"
              "0.30 began 3 80 50\n0.35 ended 3 80 50\n"
              "0.60 quit\n");
    for (const SurfaceRun& c : onBothSurfaces(display)) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames=600", "--touch-script=" + dir / "taps.txt"});
        std::unique_ptr<ApplicationHost> host = createFrom(args);
        ASSERT_NE(host, nullptr);
        std::vector<std::string> seen;
        application.onLaunch = [&seen] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            kite::Director::getInstance()->runWithScene(sceneNotingTaps(seen));
            return true;
        };
        EXPECT_EQ(host->run(application), 0);
        host.reset();
        EXPECT_EQ(seen, (std::vector<std::string>{"began at 40", "ended at 40", "began at 60", "ended at 60",
                                                  "began at 80", "ended at 80"}));
    }
    expectNothingLeft();
}

// A game shows a loading screen first: its first frames take real time on
// the real clock (a window's first swap, the loading picture) while the
// loading screen, which takes no touch, is up; a later frame loads
// everything and replaces it with the title, where the taps are taken. That
// time must not use up the script's: its times count in the run's
// refreshes, so taps at 0.10 s and 0.20 s reach the title in a window as
// they do off-screen, rather than fall due while the loading screen is up
// and reach it instead.
TEST_F(ApplicationHostTest, EarlyTapsReachTheTitleAfterALoadingScreenInAWindowAsOffScreen) {
    kitetest::WindowDisplay display; // made before the window, gone after it
    dir.write("taps.txt",
              "0.10 began 1 40 50\n0.15 ended 1 40 50\n"
              "0.20 began 2 60 50\n0.25 ended 2 60 50\n"
              "0.60 quit\n");
    for (const SurfaceRun& c : onBothSurfaces(display)) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames=600", "--touch-script=" + dir / "taps.txt"});
        std::unique_ptr<ApplicationHost> host = createFrom(args);
        ASSERT_NE(host, nullptr);
        std::vector<std::string> seen;
        int loadingFrames = 0;
        application.onLaunch = [&seen, &loadingFrames] {
            kite::Director* director = kite::Director::getInstance();
            director->runWithScene(kite::Scene::create()); // the loading screen: no listener
            director->getScheduler()->schedule(
                [&seen, &loadingFrames](float) {
                    if (++loadingFrames == 1) {
                        // The loading screen's first frame, slow on the real clock.
                        std::this_thread::sleep_for(std::chrono::milliseconds(400));
                        return;
                    }
                    kite::Director::getInstance()->replaceScene(sceneNotingTaps(seen));
                },
                director, 0.0f, 1, 0.0f, false, "load");
            return true;
        };
        EXPECT_EQ(host->run(application), 0);
        host.reset();
        EXPECT_EQ(loadingFrames, 2);
        EXPECT_EQ(seen, (std::vector<std::string>{"began at 40", "ended at 40", "began at 60", "ended at 60"}));
    }
    expectNothingLeft();
}

TEST_F(ApplicationHostTest, RefusedCommandLinesStartNothing) {
    dir.write("taken", "a file where the screenshot folder would be");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {{"--size=big"}, ApplicationHost::EXIT_BAD_ARGUMENTS, {"\"big\" for --size", "see --help"}},
        {{"--colour=red"}, ApplicationHost::EXIT_BAD_ARGUMENTS, {"unknown argument \"--colour=red\"", "see --help"}},
        {{"--frames"}, ApplicationHost::EXIT_BAD_ARGUMENTS, {"--frames needs a value"}},
        {{"--offscreen=yes"}, ApplicationHost::EXIT_BAD_ARGUMENTS, {"--offscreen takes no value"}},
        // Sizes that make no screen at the scale, refused before anything starts.
        {{"--size=1000x1"}, ApplicationHost::EXIT_BAD_ARGUMENTS,
         {"--size=1000x1 is refused: at scale 2 it is less than one point high", "see --help"}},
        {{"--size=1137x641"}, ApplicationHost::EXIT_BAD_ARGUMENTS,
         {"--size=1137x641 is refused: at scale 2 it is 568.5x320.5 points, not whole points; the nearest size "
          "below is 1136x640"}},
        {{"--size=1136x640", "--scale=1.5"}, ApplicationHost::EXIT_BAD_ARGUMENTS,
         {"--size=1136x640 is refused: at scale 1.5 it is 757.333x426.667 points, not whole points; the nearest "
          "size below is 1134x639"}},
        {{"--size=20000x10000"}, ApplicationHost::EXIT_BAD_ARGUMENTS,
         {"bad value \"20000x10000\" for --size: a size is WxH pixels, each side 1 to 16384", "see --help"}},
        {{"--touch-script=" + dir / "missing.txt"}, ApplicationHost::EXIT_START_FAILED, {"missing.txt"}},
        {{"--screenshots=" + dir / "taken"}, ApplicationHost::EXIT_START_FAILED,
         {"screenshots cannot be written into " + dir / "taken"}},
    };
    for (const Case& c : cases) {
        kitetest::LogCapture log;
        std::vector<std::string> args{"--offscreen", "--size=64x64", "--data=" + dir / "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int status = -1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(createFrom(args, &status), nullptr) << c.args[0];
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.args[0];
        for (const std::string& text : c.logged) {
            EXPECT_TRUE(log.contains(text)) << c.args[0] << ": " << text;
            // A terminal or script that reads errors sees them too.
            EXPECT_NE(errors.find(text), std::string::npos) << c.args[0] << ": " << text << " in\n" << errors;
        }
        EXPECT_FALSE(log.contains("ignored")) << c.args[0];
        expectNothingLeft();
    }
}

TEST_F(ApplicationHostTest, AResourceFolderThatCannotServeStartsNothing) {
    dir.write("res/picture.png", "a stand-in");
    dir.write("res/fonts/title.fnt", "a stand-in");
    dir.write("plain", "a file, not a folder");
    dir.write("res/empty.png", "");
    dir.write("installed/picture.png", "a stand-in, installed elsewhere");
    ASSERT_EQ(::symlink((dir / "installed/none.png").c_str(), (dir / "res/nowhere.png").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "installed/picture.png").c_str(), (dir / "res/linked.png").c_str()), 0);
    // A regular file that opens but whose first byte cannot be read.
    ASSERT_EQ(::symlink("/proc/self/mem", (dir / "res/unreadable.png").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "res/pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir / "res/device").c_str()), 0);
    struct Case {
        std::string resources;
        std::vector<std::string> required;
        std::string logged; // empty: the run starts
    };
    const Case cases[] = {
        {dir / "missing", {}, "the resource folder " + dir / "missing/ cannot be used"},
        {dir / "plain", {}, "the resource folder " + dir / "plain/ cannot be used"},
        {dir / "res", {"picture.png", "fonts/title.fnt", "sound.wav"},
         "the resource folder " + dir / "res/ lacks the program's files (sound.wav)"},
        {dir / "res", {"a", "b", "c", "d", "picture.png"},
         "the resource folder " + dir / "res/ lacks the program's files (a, b, c and 1 more)"},
        // A folder, a FIFO or a device where a file should be is named as
        // what it is (a FIFO is never waited on, a terminal never taken).
        {dir / "res", {"fonts", "pipe", "device"},
         "the resource folder " + dir / "res/ lacks the program's files (fonts: a folder, not a file, pipe: a FIFO, "
                                        "not a file, device: a device, not a file)"},
        // Files that are there but cannot serve: each must open and read
        // as a file, symbolic links followed.
        {dir / "res", {"picture.png", "empty.png", "nowhere.png", "unreadable.png"},
         "the resource folder " + dir / "res/ lacks the program's files (empty.png: empty, nowhere.png: a symbolic "
                                        "link that leads nowhere, unreadable.png: cannot be read: Input/output error)"},
        {dir / "res", {"linked.png", "fonts/title.fnt"}, ""},
        {dir / "res", {"picture.png", "fonts/title.fnt"}, ""},
        {dir / "res", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources + " " + std::to_string(c.required.size()));
        ApplicationHost::Options defaults;
        defaults.requiredResources = c.required;
        kitetest::LogCapture log;
        int status = -1;
        testing::internal::CaptureStderr();
        std::unique_ptr<ApplicationHost> host = createFrom(
            {"--offscreen", "--size=64x64", "--data=" + dir / "data", "--resources=" + c.resources}, &status, defaults);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.logged.empty()) {
            EXPECT_NE(host, nullptr);
            EXPECT_EQ(errors, "");
            host.reset();
        } else {
            EXPECT_EQ(host, nullptr);
            EXPECT_EQ(status, ApplicationHost::EXIT_START_FAILED);
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
            EXPECT_NE(errors.find(c.logged), std::string::npos) << errors;
        }
        expectNothingLeft();
    }
    // Without a folder named or files required, a missing default folder is
    // no reason to refuse: a program may draw without any files.
    int status = -1;
    EXPECT_NE(createFrom({"--offscreen", "--size=64x64", "--data=" + dir / "data"}, &status), nullptr);
    expectNothingLeft();
}

// A program that lays out in landscape, 4:3 to 19:8 wide: a portrait size
// is the same device turned, a square, narrower or wider one is refused with
// the line on standard error; a program that says nothing takes every shape.
TEST_F(ApplicationHostTest, TheProgramsScreenShapeJudgesTheSize) {
    const std::string needs = "this program needs a landscape screen from 4:3 to 19:8 wide";
    struct Case {
        std::string size;
        ApplicationHost::Options::Screen screen;
        int width, height; // the surface made; 0 when refused
        std::string logged;
    };
    const Case cases[] = {
        {"--size=64x96", ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8, 96, 64,
         "--size=64x96 is portrait; this program is landscape, so it runs on the same device turned: 96x64"},
        {"--size=64x64", ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8, 0, 0,
         "--size=64x64 is refused: the screen is square, and " + needs},
        {"--size=80x64", ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8, 0, 0,
         "--size=80x64 is refused: the screen is narrower than 4:3, and " + needs},
        {"--size=190x80", ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8, 190, 80, ""},
        {"--size=192x80", ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8, 0, 0,
         "--size=192x80 is refused: the screen is wider than 19:8, and " + needs},
        {"--size=80x192", ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8, 0, 0,
         "--size=80x192 is refused: turned to landscape (192x80) the screen is wider than 19:8, and " + needs},
        {"--size=192x80", ApplicationHost::Options::Screen::Any, 192, 80, ""},
        {"--size=64x64", ApplicationHost::Options::Screen::Any, 64, 64, ""},
        {"--size=64x96", ApplicationHost::Options::Screen::Any, 64, 96, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ApplicationHost::Options defaults;
        defaults.screen = c.screen;
        kitetest::LogCapture log;
        int status = -1;
        testing::internal::CaptureStderr();
        std::unique_ptr<ApplicationHost> host =
            createFrom({"--offscreen", c.size, "--data=" + dir / "data"}, &status, defaults);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.width == 0) {
            EXPECT_EQ(host, nullptr);
            EXPECT_EQ(status, ApplicationHost::EXIT_BAD_ARGUMENTS);
            EXPECT_NE(errors.find(c.logged), std::string::npos) << errors;
        } else {
            ASSERT_NE(host, nullptr);
            EXPECT_EQ(host->pixelWidth(), c.width);
            EXPECT_EQ(host->pixelHeight(), c.height);
            EXPECT_EQ(errors, "");
            host.reset();
        }
        if (c.logged.empty()) {
            EXPECT_FALSE(log.contains("--size")) << "nothing said of a size taken as given";
        } else {
            EXPECT_TRUE(log.contains(c.logged)) << c.logged;
        }
        expectNothingLeft();
    }
}

TEST_F(ApplicationHostTest, AWindowThatCannotOpenHasAnExitStatusOfItsOwn) {
    kitetest::ScopedEnv display("DISPLAY", ":32767"); // no server listens there
    kitetest::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    kitetest::LogCapture log;
    int status = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(createFrom({"--window", "--size=64x64", "--data=" + dir / "data"}, &status), nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, ApplicationHost::EXIT_NO_WINDOW);
    EXPECT_TRUE(log.contains("not starting: no window can be opened (DISPLAY \":32767\""));
    EXPECT_NE(errors.find("no window can be opened"), std::string::npos) << errors;
    expectNothingLeft();
}

TEST_F(ApplicationHostTest, HelpPrintsTheListAndExitsZero) {
    // Shown whatever else the line holds; nothing is started.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-h"}, {"--offscreen", "--help"},
                                          {"--frames=oops", "--help"}}) {
        testing::internal::CaptureStdout();
        int status = -1;
        std::unique_ptr<ApplicationHost> host = createFrom(args, &status);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(host, nullptr) << args.back();
        EXPECT_EQ(status, 0) << args.back();
        EXPECT_NE(out.find("Usage: game [options]\n"), std::string::npos) << out;
        EXPECT_NE(out.find(ApplicationHost::argumentsHelp()), std::string::npos) << out;
        expectNothingLeft();
    }
}

TEST_F(ApplicationHostTest, FramesCountWhatIsShown) {
    application.onLaunch = &launchFilledScene;
    {
        // The picture of the last frame asked for is written.
        std::unique_ptr<ApplicationHost> host =
            createFrom(offscreen({"--frames=60", "--screenshot-every=60", "--screenshots=" + dir / "shots"}));
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->run(application), 0);
        EXPECT_EQ(host->framesRun(), 60);
        EXPECT_EQ(dir.list("shots"), std::vector<std::string>{"frame_000060.png"});
    }
    expectNothingLeft();
    {
        // 0 is the default, as the options made in code say: 600 off-screen.
        std::unique_ptr<ApplicationHost> host = createFrom({"--offscreen", "--size=16x16", "--frames=0",
                                                            "--data=" + dir / "data"});
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->run(application), 0);
        EXPECT_EQ(host->framesRun(), 600);
    }
    expectNothingLeft();
}

TEST_F(ApplicationHostTest, TheProgramsNameNamesItsDataFolder) {
    // The default data root, under a temporary XDG_DATA_HOME.
    kitetest::ScopedEnv xdg("XDG_DATA_HOME", dir / "xdg");

    ApplicationHost::Options defaults;
    defaults.name = "counter";
    defaults.windowTitle = "Counter!";
    {
        std::unique_ptr<ApplicationHost> host =
            createFrom({"--offscreen", "--size=16x16", "--frames=2"}, nullptr, defaults);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(kite::device::dataDirectory(), dir / "xdg/counter/");
        EXPECT_EQ(kite::device::RunLoop::main().surface()->config().title, "Counter!");
        application.onLaunch = [] {
            kite::UserDefault::getInstance()->setIntegerForKey("count", 3);
            return launchFilledScene();
        };
        ASSERT_EQ(host->run(application), 0);
    }
    expectNothingLeft();
    // The shut-down wrote the settings into the program's own folder.
    EXPECT_EQ(dir.list("xdg"), std::vector<std::string>{"counter"});
    EXPECT_EQ(dir.list("xdg/counter/Documents"), std::vector<std::string>{"UserDefault.plist"});

    // A name that cannot name a folder starts nothing.
    defaults.name = "../counter";
    kitetest::LogCapture log;
    int status = -1;
    EXPECT_EQ(createFrom({"--offscreen", "--size=16x16"}, &status, defaults), nullptr);
    EXPECT_EQ(status, ApplicationHost::EXIT_START_FAILED);
    EXPECT_TRUE(log.contains("cannot be a folder name"));
    expectNothingLeft();
}

TEST_F(ApplicationHostTest, OptionsOutOfRangeStartNothing) {
    struct Case {
        const char* what;
        void (*change)(ApplicationHost::Options&);
        const char* logged;
    };
    const Case cases[] = {
        {"width only", [](ApplicationHost::Options& o) { o.pixelWidth = 100; }, "screen size"},
        {"too wide", [](ApplicationHost::Options& o) { o.pixelWidth = 20000, o.pixelHeight = 100; }, "screen size"},
        {"negative", [](ApplicationHost::Options& o) { o.pixelWidth = -4, o.pixelHeight = -3; }, "screen size"},
        {"scale", [](ApplicationHost::Options& o) { o.scale = 0.5f; }, "scale"},
        // Held to what the command line accepts: whole points, and the
        // program's own shape, a portrait size not turned for it.
        {"half points",
         [](ApplicationHost::Options& o) { o.pixelWidth = 65, o.pixelHeight = 64; },
         "the screen size 65x64 cannot be used: at scale 2 it is 32.5x32 points, not whole points"},
        {"no point high",
         [](ApplicationHost::Options& o) { o.pixelWidth = 1000, o.pixelHeight = 1; },
         "the screen size 1000x1 cannot be used: at scale 2 it is less than one point high"},
        {"portrait",
         [](ApplicationHost::Options& o) {
             o.screen = ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8;
             o.pixelWidth = 64, o.pixelHeight = 96;
         },
         "the screen size 64x96 cannot be used: it is portrait, and this program needs a landscape screen"},
        {"square",
         [](ApplicationHost::Options& o) {
             o.screen = ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8;
             o.pixelWidth = 64, o.pixelHeight = 64;
         },
         "the screen size 64x64 cannot be used: the screen is square"},
        {"wider than the program's shape",
         [](ApplicationHost::Options& o) {
             o.screen = ApplicationHost::Options::Screen::LandscapeFrom4To3To19To8;
             o.pixelWidth = 192, o.pixelHeight = 80;
         },
         "the screen size 192x80 cannot be used: the screen is wider than 19:8"},
        {"frames", [](ApplicationHost::Options& o) { o.frames = -1; }, "frame count"},
        {"interval", [](ApplicationHost::Options& o) { o.screenshotInterval = 0; }, "screenshot interval"},
    };
    for (const Case& c : cases) {
        ApplicationHost::Options options;
        options.surface = ApplicationHost::Options::Surface::Offscreen;
        options.dataDirectory = dir / "data";
        c.change(options);
        kitetest::LogCapture log;
        EXPECT_EQ(ApplicationHost::create(options), nullptr) << c.what;
        EXPECT_TRUE(log.contains(c.logged)) << c.what;
        expectNothingLeft();
    }
}

// A fractional scale, from the line or set in code as a float, is the
// decimal written: the host starts at the size asked for, on a device of
// exact whole points.
TEST_F(ApplicationHostTest, AFractionalScaleStartsOnExactWholePoints) {
    struct Case {
        std::vector<std::string> args;
        int widthInCode, heightInCode; // 0: none
        float scaleInCode;             // 0: none
        int width, height;             // the surface made
        float pointsWide, pointsHigh;  // the device's screen
    };
    const Case cases[] = {
        {{"--size=1300x910", "--scale=1.3"}, 0, 0, 0.0f, 1300, 910, 1000.0f, 700.0f},
        {{}, 1200, 720, 1.2f, 1200, 720, 1000.0f, 600.0f},
        {{"--size=1300x910"}, 0, 0, 1.3f, 1300, 910, 1000.0f, 700.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "in code" : c.args[0]);
        ApplicationHost::Options defaults;
        defaults.pixelWidth = c.widthInCode;
        defaults.pixelHeight = c.heightInCode;
        defaults.scale = c.scaleInCode;
        std::vector<std::string> args{"--offscreen", "--data=" + dir / "data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::unique_ptr<ApplicationHost> host = createFrom(args, nullptr, defaults);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->pixelWidth(), c.width);
        EXPECT_EQ(host->pixelHeight(), c.height);
        EXPECT_EQ(kite::device::deviceFacts().screenWidth, c.pointsWide);
        EXPECT_EQ(kite::device::deviceFacts().screenHeight, c.pointsHigh);
        host.reset();
        expectNothingLeft();
    }
}

TEST_F(ApplicationHostTest, TheCommandLineMapsOntoTheOptions) {
    std::vector<std::string> args{"game", "--window", "--device", "tablet", "--size=2048x1536", "--scale=2",
                                  "--frames=5", "--touch-script=t.txt", "--screenshots=s", "--screenshot-every=3",
                                  "--mark-frame=2", "--frame-times=7", "--data=d", "--resources=r"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    ApplicationHost::Options options;
    ASSERT_TRUE(ApplicationHost::parseArguments(static_cast<int>(argv.size()), argv.data(), options));
    EXPECT_EQ(options.surface, ApplicationHost::Options::Surface::Window);
    EXPECT_EQ(options.device, ApplicationHost::Options::Device::Tablet);
    EXPECT_EQ(options.pixelWidth, 2048);
    EXPECT_EQ(options.pixelHeight, 1536);
    EXPECT_EQ(options.scale, 2.0f);
    EXPECT_EQ(options.frames, 5);
    EXPECT_EQ(options.touchScript, "t.txt");
    EXPECT_EQ(options.screenshotDirectory, "s");
    EXPECT_EQ(options.screenshotInterval, 3);
    EXPECT_EQ(options.markFrame, 2);
    EXPECT_EQ(options.frameTimes, 7);
    EXPECT_EQ(options.dataDirectory, "d");
    EXPECT_EQ(options.resourceDirectory, "r");
    EXPECT_FALSE(options.showHelp);
    EXPECT_NE(std::strstr(ApplicationHost::argumentsHelp(), "--touch-script"), nullptr);
}

TEST_F(ApplicationHostTest, AFailedLaunchRunsNoFrame) {
    std::unique_ptr<ApplicationHost> host = createFrom(offscreen({"--frames=5"}));
    ASSERT_NE(host, nullptr);
    application.onLaunch = [] { return false; };
    kitetest::LogCapture log;
    EXPECT_EQ(host->run(application), 1);
    EXPECT_TRUE(log.contains("did not finish launching"));
    EXPECT_EQ(host->framesRun(), 0);
    EXPECT_EQ(kite::device::RunLoop::main().refreshes(), 0);
}

TEST_F(ApplicationHostTest, AHostRunsOnce) {
    std::unique_ptr<ApplicationHost> host = createFrom(offscreen({"--frames=3"}));
    ASSERT_NE(host, nullptr);
    application.onLaunch = &launchFilledScene;
    ASSERT_EQ(host->run(application), 0);
    kitetest::LogCapture log;
    EXPECT_EQ(host->run(application), 1);
    EXPECT_TRUE(log.contains("runs once"));
    EXPECT_EQ(application.launches, 1);
    EXPECT_EQ(host->framesRun(), 3);
}

TEST_F(ApplicationHostTest, ShutDownAfterTheDirectorEndedItself) {
    {
        std::unique_ptr<ApplicationHost> host = createFrom(offscreen({"--frames=50"}));
        ASSERT_NE(host, nullptr);
        application.onLaunch = [] {
            launchFilledScene();
            // Ends the run from inside: the purge at the next firing destroys
            // the frame driver that is firing, and nothing is left to run.
            kite::Director::getInstance()->getScheduler()->schedule(
                [](float) { kite::Director::getInstance()->end(); }, kite::Director::getInstance(), 0.0f, 0, 0.05f,
                false, "end");
            return true;
        };
        kitetest::LogCapture log;
        EXPECT_EQ(host->run(application), 0);
        EXPECT_LT(host->framesRun(), 50);
        EXPECT_FALSE(kite::Director::hasInstance());
        EXPECT_EQ(host->glview(), nullptr);
    }
    expectNothingLeft();
}

TEST_F(ApplicationHostTest, RunsInAWindowOnTheRealClock) {
    kitetest::WindowDisplay display;
    if (display.shouldSkip()) GTEST_SKIP() << display.message();
    ASSERT_TRUE(display.ready()) << display.message();
    {
        // A director that ends itself ends a window run too: nothing is left
        // to draw, so the program does not sit on a dead window.
        std::unique_ptr<ApplicationHost> host =
            createFrom({"--window", "--size=320x200", "--frames=600", "--data=" + dir / "data"});
        ASSERT_NE(host, nullptr);
        application.onLaunch = [] {
            kite::Director::getInstance()->runWithScene(kite::Scene::create());
            kite::Director::getInstance()->getScheduler()->schedule(
                [](float) { kite::Director::getInstance()->end(); }, kite::Director::getInstance(), 0.0f, 0, 0.05f,
                false, "end");
            return true;
        };
        EXPECT_EQ(host->run(application), 0);
        EXPECT_LT(host->framesRun(), 600);
        EXPECT_FALSE(kite::Director::hasInstance());
    }
    expectNothingLeft();
    {
        std::unique_ptr<ApplicationHost> host =
            createFrom({"--window", "--size=320x200", "--scale=2", "--frames=6", "--data=" + dir / "data"});
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isWindowed());
        EXPECT_FALSE(kite::device::clock().isVirtual());
        // Points are pixels / scale; the GL view works in pixels.
        EXPECT_EQ(kite::Director::getInstance()->getWinSize().width, 320.0f);
        application.onLaunch = &launchFilledScene;
        ApplicationHost::Frame last;
        host->setFrameCallback([&last](const ApplicationHost::Frame& frame) { last = frame; });
        EXPECT_EQ(host->run(application), 0);
        EXPECT_EQ(host->framesRun(), 6);
        ASSERT_EQ(last.rgba.size(), 320u * 200u * 4u);
        EXPECT_NEAR(last.rgba[0], kFill.r, 1);
        EXPECT_NEAR(last.rgba[1], kFill.g, 1);
        EXPECT_NEAR(last.rgba[2], kFill.b, 1);
    }
    expectNothingLeft(); // and the window is gone before the server
}
