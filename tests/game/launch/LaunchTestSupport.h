// Shared pieces of the start-up tests: a device of a chosen size with the
// game's application object, platform delegate and generated resources, the
// settings store in a temporary folder, every service stand-in back to its
// first state, and a game manager whose audio is recorded. Frames run
// through the device's main run loop as in the program; touches and life
// cycle events go through the device's input queue, positions in points
// from the top left.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Director.h"
#include "platform/GL.h"
#include "game/services/ServicesTestSupport.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/RunLoop.h"
#include "shell/AppController.h"
#include "shell/AppDelegate.h"
#include "shell/GameManager.h"
#include "support/FrameMasks.h"
#include "support/HeadlessApp.h"
#include "support/ImageFiles.h"
#include "support/TempDir.h"

namespace launchtest {

// The game's manager with the audio interface recorded; everything else is
// the game's own. A test may look at the state when Init starts.
class LaunchManager : public GameManager {
public:
    static LaunchManager* Create() { return new LaunchManager(); }

    shelltest::RecordingAudio audio;
    std::function<void()> onInit;
    // "PlayMenuMusic" and "PlayGameMusic", as the manager is asked for them.
    shelltest::Journal music;

    void Init() override {
        if (onInit) onInit();
        GameManager::Init();
    }
    void PlayMenuMusic() override {
        music.push_back("PlayMenuMusic");
        GameManager::PlayMenuMusic();
    }
    void PlayGameMusic() override {
        music.push_back("PlayGameMusic");
        GameManager::PlayGameMusic();
    }

    using GameManagerBase::GetAudioEngine;
    // A lifetime count as if played.
    void SetStatistic(Statistic which, int value) { m_statistics[which] = value; }

protected:
    LaunchManager() = default;
    KiteSound::SimpleAudioEngine* GetAudioEngine() override { return &audio; }
};

// The devices the pictures of the screens are checked on: the phone and the
// 4:3 tablet, the latter at one pixel per point (the same design area as
// its 2048 x 1536 screen, a quarter of the pixels to read).
struct Device {
    const char* name;
    int width, height;
    bool tablet;
};
inline constexpr Device kPictureDevices[] = {{"phone", 1136, 640, false}, {"tablet", 1024, 768, true}};
// Landscape shapes from the 4:3 tablet (at one pixel per point, as above)
// through the 16:9 phone and the 19.5:9 phone most sold today to the widest
// sold as 21:9, 2560 x 1080 (64:27).
inline constexpr Device kScreenShapes[] = {{"tablet_4x3", 1024, 768, true},
                                           {"phone_16x9", 1136, 640, false},
                                           {"phone_19.5x9", 2436, 1124, false},
                                           {"phone_64x27", 2560, 1080, false}};

class GameRun : public ::testing::Test {
protected:
    void SetUp() override { savedFacts = kite::device::deviceFacts(); }

    void TearDown() override {
        EndProgram();
        kite::device::setDeviceFacts(savedFacts);
    }

    // The program ends as it does on quitting: the game, the engine and the
    // settings store go, the settings folder stays for a later Start().
    void EndProgram() {
        controller.reset();
        GameManager::DestroyInstance();
        manager = nullptr;
        app.reset();
        delegate.reset();
        servicestest::resetServices();
        AppConfig::ResetForTesting();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    // A device of that size in pixels (scale 2) with the engine on it, the
    // settings store in a fresh folder and the game's manager made.
    void Start(int pixelWidth = 1136, int pixelHeight = 640, bool tablet = false) {
        ASSERT_TRUE(folder.ok());
        kite::device::DeviceFacts facts =
            kite::device::DeviceFacts::defaults(tablet ? kite::device::DeviceModel::Tablet
                                                       : kite::device::DeviceModel::Phone);
        facts.setPixelSize(pixelWidth, pixelHeight, 2.0f);
        kite::device::setDeviceFacts(facts);
        servicestest::resetServices();
        AppConfig::ResetForTesting();
        GameManager::DestroyInstance();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::setDocumentsPath(folder / "docs");
        kite::PlatformFolders::setCachesPath(folder / "caches");
        kite::PlatformFolders::setBundlePath(GAME_RESOURCE_DIR);

        delegate = std::make_unique<AppDelegate>();
        kitetest::HeadlessOptions options;
        options.pixelWidth = pixelWidth;
        options.pixelHeight = pixelHeight;
        options.withApplication = false;
        app = std::make_unique<kitetest::HeadlessApp>(options);
        ASSERT_TRUE(app->ok()) << app->error();
        manager = LaunchManager::Create();
    }

    void Start(const Device& device) { Start(device.width, device.height, device.tablet); }

    // The platform delegate's launch steps, then the engine's launch.
    void Launch() {
        controller = std::make_unique<AppController>();
        controller->DidFinishLaunching();
        delegate->run();
    }

    // Refreshes of the main run loop (input, timers, frames).
    void Refresh(int count = 1) {
        for (int i = 0; i < count; ++i) kite::device::RunLoop::main().runOnce();
    }

    // Refreshes until a frame was presented; its pixels (rows top to bottom).
    std::vector<uint8_t> NextFrame(int maxRefreshes = 30) {
        std::vector<uint8_t> pixels;
        app->surface().setBeforePresent([&pixels](kite::device::Surface& s) { pixels = s.readPixels(); });
        for (int i = 0; i < maxRefreshes && pixels.empty(); ++i) Refresh();
        app->surface().setBeforePresent(nullptr);
        return pixels;
    }

    // The next frame presented, as a picture to find things in.
    kitetest::Frame Picture() {
        kitetest::Frame f;
        f.width = app->surface().pixelWidth();
        f.height = app->surface().pixelHeight();
        f.rgba = NextFrame();
        return f;
    }

    // The pixels of the next frame where nothing opaque covers the screen:
    // the frame is drawn twice with the world standing still, over two
    // clear colours, and the clear colour shows where the two differ (under
    // a veil too). The first of the two is kept under `name`.
    kitetest::Mask ClearColourShowing(const std::string& name) {
        kite::Director* director = kite::Director::getInstance();
        const bool wasPaused = director->isPaused();
        director->pause();
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        const kitetest::Frame magenta = Picture();
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        const kitetest::Frame green = Picture();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        if (!wasPaused) director->resume();
        if (magenta.rgba.empty() || green.rgba.empty()) {
            ADD_FAILURE() << name << ": no frame was drawn";
            return kitetest::Mask(magenta.width, magenta.height);
        }
        KeepPicture(magenta, name);
        return kitetest::changedPixels(magenta, green);
    }

    // The art covers the whole of the next frame: the clear colour shows
    // nowhere (the bands where it does are named by their columns).
    void ExpectCovered(const std::string& screen, const Device& shape) {
        const kitetest::Mask open = ClearColourShowing("cover_" + screen + "_" + shape.name);
        const int w = open.width, h = open.height;
        using kitetest::Box;
        const Box left = kitetest::boxOf(kitetest::within(open, Box::spanning(0, 0, w / 2 - 1, h - 1)));
        const Box right = kitetest::boxOf(kitetest::within(open, Box::spanning(w / 2, 0, w - 1, h - 1)));
        EXPECT_TRUE(left.empty() && right.empty())
            << screen << " at " << shape.width << " x " << shape.height
            << ": the clear colour shows in the left half in " << left.count << " pixels (columns " << left.left
            << " to " << left.right << "), in the right half in " << right.count << " pixels (columns "
            << right.left << " to " << right.right << ")";
    }

    // With KITE_TEST_SNAPSHOTS naming a folder, the picture is also written
    // there as <name>.png for people to look at.
    static void KeepPicture(const kitetest::Frame& f, const std::string& name) {
        if (const char* folder = std::getenv("KITE_TEST_SNAPSHOTS")) {
            kitetest::writeFile(std::string(folder) + "/" + name + ".png",
                                kitetest::encodeRgbaPng(f.width, f.height, f.rgba));
        }
    }

    // The pixels a rectangle of the design area covers (the layers' units,
    // from the bottom left; pictures' rows run from the top).
    kitetest::Box DesignBox(float left, float bottom, float right, float top) const {
        const float s = manager->GetScale();
        const int height = app->surface().pixelHeight();
        return kitetest::Box::spanning(static_cast<int>(left * s), height - 1 - static_cast<int>(top * s),
                                       static_cast<int>(right * s), height - 1 - static_cast<int>(bottom * s));
    }

    double Now() const { return app->clock().now(); }

    // A tap (began, then ended a tick later) at a point in device points
    // from the top left, delivered by the next refreshes.
    void Tap(float x, float y, int settle = 4) {
        kite::device::EventQueue& events = kite::device::RunLoop::main().events();
        events.pushTouch(kite::device::TouchPhase::Began, 1, x, y, Now());
        events.pushTouch(kite::device::TouchPhase::Ended, 1, x, y, Now() + 1.0 / 60.0);
        Refresh(settle);
    }

    // A tap at a point of the design area (the layers' units, from the
    // bottom left).
    void TapDesign(float x, float y, int settle = 4) {
        const float s = manager->GetScale();
        const float scale = kite::device::deviceFacts().scale;
        Tap(x * s / scale, (static_cast<float>(app->surface().pixelHeight()) - y * s) / scale, settle);
    }

    void Background() {
        kite::device::RunLoop::main().events().pushLifecycle(true, Now());
        Refresh();
    }
    void Foreground() {
        kite::device::RunLoop::main().events().pushLifecycle(false, Now());
        Refresh();
    }

    // Launched and on the menu scene (its first frame drawn).
    void LaunchToMenu() {
        Launch();
        NextFrame();
        NextFrame();
        ASSERT_EQ(Running(), manager->GetMenuScene());
    }

    kite::Scene* Running() const { return kite::Director::getInstance()->getRunningScene(); }

    kitetest::TempDir folder;
    kite::device::DeviceFacts savedFacts;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<kitetest::HeadlessApp> app;
    std::unique_ptr<AppController> controller;
    LaunchManager* manager = nullptr;
};

} // namespace launchtest
