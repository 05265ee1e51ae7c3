// An off-screen session set up from options: virtual time, the scripted
// input delivered at its times, screenshots written every n-th frame, the
// frame limit, and everything put back afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/GL.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/DeviceSession.h"
#include "platform/device/DisplayLink.h"
#include "platform/device/Folders.h"
#include "platform/device/RunLoop.h"
#include "platform/device/ScreenshotRecorder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace kite::device;

namespace {

// stat succeeds for any kind of entry, so this only shows that something exists at the path, not
// that it is a file or that it has any content.
bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A 64 by 32 pixel surface at scale 1 with its data under dir/data; each test adds the frames,
// script or screenshot options it needs on top of this base.
Options offscreenOptions(const std::string& dir) {
    Options options;
    options.surface = SurfaceKind::Offscreen;
    options.pixelWidth = 64;
    options.pixelHeight = 32;
    options.scale = 1.0f;
    options.dataDirectory = dir + "/data";
    return options;
}

// Keeps one (time, x) entry per touch in each touchesBegan call, so an event with two touches adds
// two entries; the other touch phases keep their default handling.
struct TapRecorder : InputHandler {
    std::vector<std::pair<double, float>> began; // (time, x)
    void touchesBegan(int n, const intptr_t[], const float xs[], const float[], double t) override {
        for (int i = 0; i < n; ++i) {
            began.emplace_back(t, xs[i]);
        }
    }
};

// DeviceSession::start sets process-wide device facts and folders, as the checks on pixelWidth and
// dataDirectory show, so TearDown resets both before the next test reads them.
class SessionTest : public ::testing::Test {
protected:
    // A failed temporary folder stops the test here, before any option is built from its path.
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    void TearDown() override {
        resetDeviceFacts();
        resetFolders();
    }
    // temp is declared before dir, so it is constructed first and dir's initializer can call
    // temp.path(); swapping the two members would read a folder that does not exist yet.
    kitetest::TempDir temp;
    // The folder without its final "/".
    std::string dir = temp.path().substr(0, temp.path().size() - 1);
};

} // namespace

TEST_F(SessionTest, OffscreenRunPlaysTheScriptAndWritesScreenshots) {
    std::string script = dir + "/touches.txt";
    // The temporary stream is flushed and closed at the end of this statement, so the whole script
    // is on disk before start reads it.
    std::ofstream(script) << "0.1 began 4 12 3\n0.5 began 5 20 3\n";
    Options options = offscreenOptions(dir);
    options.frames = 30;
    options.touchScript = script;
    options.screenshotDirectory = dir + "/shots";
    // With 30 frames and an interval of 10, screenshots fall on frames 10, 20 and 30, which gives
    // the three files checked below.
    options.screenshotInterval = 10;

    // Kept so that after the session ends the test can check it put back the clock it replaced.
    Clock* realClock = &kite::device::clock();
    {
        auto session = DeviceSession::start(options);
        ASSERT_NE(session, nullptr);
        EXPECT_FALSE(session->surface().isWindowed());
        EXPECT_TRUE(kite::device::clock().isVirtual());
        EXPECT_EQ(deviceFacts().pixelWidth(), 64);
        EXPECT_EQ(dataDirectory(), dir + "/data/");

        TapRecorder taps;
        session->runLoop().setInputHandler(&taps);
        Surface& surface = session->surface();
        int frame = 0;
        // Every firing clears and presents, alternating the red channel between 1 and 0, so each
        // firing counts as one presented frame.
        auto link = DisplayLink::create([&](DisplayLink&) {
            ++frame;
            surface.makeCurrent();
            glClearColor(frame % 2 ? 1.0f : 0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            surface.present();
        });
        link->addToRunLoop(session->runLoop());

        // run returns the number of frames presented and stops at options.frames, here 30.
        EXPECT_EQ(session->run(), 30);
        EXPECT_EQ(frame, 30);
        // Thirty refreshes of 1/60 s each, counted from virtual time 0, end at exactly 0.5.
        EXPECT_EQ(kite::device::clock().now(), 0.5);
        // Each tap arrives at the first refresh at or after its scripted time.
        ASSERT_EQ(taps.began.size(), 2u);
        // The tap scripted at 0.1 lands on refresh 6 (0.1 × 60), and the one at 0.5 lands on
        // refresh 30, the last of the run.
        EXPECT_EQ(taps.began[0], (std::pair<double, float>{6.0 / 60.0, 12.0f}));
        EXPECT_EQ(taps.began[1], (std::pair<double, float>{30.0 / 60.0, 20.0f}));

        ASSERT_NE(session->screenshots(), nullptr);
        EXPECT_EQ(session->screenshots()->written(), 3);
        for (const char* name : {"frame_000010.png", "frame_000020.png", "frame_000030.png"}) {
            EXPECT_TRUE(exists(dir + "/shots/" + name)) << name;
        }
        // Frame 5 is not a multiple of the interval, so no file is written for it.
        EXPECT_FALSE(exists(dir + "/shots/frame_000005.png"));
    }
    // The session has let go of the main run loop and the clock.
    EXPECT_EQ(&kite::device::clock(), realClock);
    // Ending the session unschedules its links and detaches its surface from the main loop, so
    // later tests start with an empty main loop.
    EXPECT_EQ(RunLoop::main().scheduledLinkCount(), 0u);
    EXPECT_EQ(RunLoop::main().surface(), nullptr);
}

// A touch script that cannot be read makes start return null, log the path, and leave the real
// clock installed.
TEST_F(SessionTest, AnUnreadableTouchScriptStopsTheStart) {
    Options options = offscreenOptions(dir);
    options.touchScript = dir + "/missing.txt";
    kitetest::LogCapture log;
    EXPECT_EQ(DeviceSession::start(options), nullptr);
    EXPECT_TRUE(log.contains("missing.txt"));
    EXPECT_FALSE(kite::device::clock().isVirtual());
}

// Without options.frames the limit is DEFAULT_OFFSCREEN_FRAMES; with no link scheduled, run
// returns 0 at once and logs why.
TEST_F(SessionTest, WithoutALinkTheOffscreenRunEndsAtOnce) {
    auto session = DeviceSession::start(offscreenOptions(dir));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(RunLoop::main().frameLimit(), DEFAULT_OFFSCREEN_FRAMES);
    kitetest::LogCapture log;
    EXPECT_EQ(session->run(), 0);
    EXPECT_TRUE(log.contains("nothing is scheduled"));
}

// Two unusable cases: the folder is a plain file, or it lies below one. Each failed start must
// leave the real clock and no surface on the main loop.
TEST_F(SessionTest, AScreenshotFolderThatCannotBeWrittenStopsTheStart) {
    std::ofstream(dir + "/taken") << "a file";
    for (const std::string& folder : {dir + "/taken", dir + "/taken/shots"}) {
        Options options = offscreenOptions(dir);
        options.screenshotDirectory = folder;
        kitetest::LogCapture log;
        EXPECT_EQ(DeviceSession::start(options), nullptr) << folder;
        EXPECT_TRUE(log.contains("screenshots cannot be written into " + folder)) << folder;
        EXPECT_FALSE(kite::device::clock().isVirtual());
        EXPECT_EQ(RunLoop::main().surface(), nullptr);
    }
}

// The limit counts presents, not firings: only even firings present, so 10 frames take 20 firings.
TEST_F(SessionTest, TheFrameLimitCountsFramesPresented) {
    Options options = offscreenOptions(dir);
    options.frames = 10;
    auto session = DeviceSession::start(options);
    ASSERT_NE(session, nullptr);
    // Presents on every other firing, as a director that skips a frame
    // without measurable time does.
    Surface& surface = session->surface();
    int firings = 0;
    auto link = DisplayLink::create([&](DisplayLink&) {
        if (++firings % 2 == 0) {
            surface.makeCurrent();
            glClear(GL_COLOR_BUFFER_BIT);
            surface.present();
        }
    });
    link->addToRunLoop(session->runLoop());
    EXPECT_EQ(session->run(), 10);
    EXPECT_EQ(surface.presentedFrames(), 10u);
    EXPECT_EQ(firings, 20);
}

// A link that fires but never presents ends the run after STALL_REFRESHES refreshes with 0 frames,
// instead of running until the frame limit.
TEST_F(SessionTest, AnOffscreenRunThatShowsNothingEnds) {
    auto session = DeviceSession::start(offscreenOptions(dir));
    ASSERT_NE(session, nullptr);
    // Fires forever and never presents (a director whose animation stopped).
    auto link = DisplayLink::create([](DisplayLink&) {});
    link->addToRunLoop(session->runLoop());
    kitetest::LogCapture log;
    EXPECT_EQ(session->run(), 0);
    EXPECT_EQ(RunLoop::main().refreshes(), RunLoop::STALL_REFRESHES);
    EXPECT_TRUE(log.contains("nothing was shown"));
}

TEST_F(SessionTest, TheProgramsNameNamesItsDataFolderAndWindow) {
    Options options = offscreenOptions(dir);
    // Clearing the override makes the session fall back to its default data folder.
    options.dataDirectory.clear();
    options.gameName = "counter";
    struct Case {
        const char* title;
        const char* expected;
    };
    // An empty title falls back to the game name; a given title is used as it stands.
    for (const Case& c : {Case{"", "counter"}, Case{"Counter!", "Counter!"}}) {
        options.windowTitle = c.title;
        // Each session is destroyed at the end of its iteration, before the next start.
        auto session = DeviceSession::start(options);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(gameName(), "counter");
        EXPECT_EQ(session->surface().config().title, c.expected);
    }
    // A name holding a path step cannot be a folder name, so start refuses it.
    options.gameName = "../elsewhere";
    kitetest::LogCapture log;
    EXPECT_EQ(DeviceSession::start(options), nullptr);
    EXPECT_TRUE(log.contains("name cannot be used"));
}

// Each folder here cannot be used: a plain file, a path below that file, or an empty string. Each
// one disables recording and logs "not recording".
TEST(ScreenshotRecorder, AnUnusableFolderTurnsRecordingOff) {
    kitetest::TempDir dir;
    ASSERT_TRUE(dir.ok());
    dir.write("file", "x");
    for (const std::string& folder : {dir / "file", dir / "file/below", std::string()}) {
        kitetest::LogCapture log;
        ScreenshotRecorder recorder(folder, 1);
        EXPECT_FALSE(recorder.isEnabled()) << folder;
        EXPECT_TRUE(log.contains("not recording")) << folder;
    }
    // A usable folder is made, and the check leaves nothing in it.
    ScreenshotRecorder recorder(dir / "shots/deep", 1);
    EXPECT_TRUE(recorder.isEnabled());
    EXPECT_TRUE(dir.list("shots/deep").empty());
}
