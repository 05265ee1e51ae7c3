// Shared pieces of the game-shell tests: an application object that reports
// any platform number, a game manager whose scenes a test can set, recording
// scenes and layers that journal every hook they get, and a fixture with a
// headless engine, a settings store in a temporary folder and that manager.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "platform/GLView.h"
#include "platform/PlatformFolders.h"
#include "platform/UserDefault.h"
#include "shell/AppConfig.h"
#include "shell/CommonLayer.h"
#include "shell/CommonScene.h"
#include "shell/GameManager.h"
#include "shell/MenuLayer.h"
#include "support/DrainPool.h"
#include "support/HeadlessApp.h"
#include "support/TempDir.h"

namespace shelltest {

using Journal = std::vector<std::string>;

// Reports the platform number the test chose (the device only ever reports a
// phone or a tablet, 4 or 5).
class PlatformApplication : public kitetest::TestApplication {
public:
    int platform = 4;
    Platform getTargetPlatform() override { return static_cast<Platform>(platform); }
};

// An audio interface that records each call as text; file paths are
// recorded by their last component (a file the build generated resolves to
// a full path, one that is missing stays as named).
class RecordingAudio : public KiteSound::SimpleAudioEngine {
public:
    Journal calls;
    unsigned int nextSoundId = 77;

    void preloadBackgroundMusic(const char* path) override { note("preloadBackgroundMusic", path); }
    void playBackgroundMusic(const char* path, bool loop) override {
        note("playBackgroundMusic", path, std::string(" loop ") + (loop ? "1" : "0"));
    }
    void stopBackgroundMusic(bool release) override { calls.push_back(std::string("stopBackgroundMusic ") + (release ? "1" : "0")); }
    void pauseBackgroundMusic() override { calls.push_back("pauseBackgroundMusic"); }
    void resumeBackgroundMusic() override { calls.push_back("resumeBackgroundMusic"); }
    void rewindBackgroundMusic() override { calls.push_back("rewindBackgroundMusic"); }
    bool willPlayBackgroundMusic() override { return false; }
    bool isBackgroundMusicPlaying() override { return false; }
    float getBackgroundMusicVolume() override { return 1.0f; }
    void setBackgroundMusicVolume(float) override { calls.push_back("setBackgroundMusicVolume"); }
    float getEffectsVolume() override { return 1.0f; }
    void setEffectsVolume(float) override { calls.push_back("setEffectsVolume"); }
    unsigned int playEffect(const char* path, bool loop, float pitch, float pan, float gain) override {
        char tail[96];
        std::snprintf(tail, sizeof tail, " loop %d pitch %g pan %g gain %g", loop ? 1 : 0, pitch, pan, gain);
        note("playEffect", path, tail);
        return nextSoundId;
    }
    void pauseEffect(unsigned int) override { calls.push_back("pauseEffect"); }
    void pauseAllEffects() override { calls.push_back("pauseAllEffects"); }
    void resumeEffect(unsigned int) override { calls.push_back("resumeEffect"); }
    void resumeAllEffects() override { calls.push_back("resumeAllEffects"); }
    void stopEffect(unsigned int) override { calls.push_back("stopEffect"); }
    void stopAllEffects() override { calls.push_back("stopAllEffects"); }
    void preloadEffect(const char* path) override { note("preloadEffect", path); }
    void unloadEffect(const char* path) override { note("unloadEffect", path); }

private:
    void note(const char* what, const char* path, const std::string& tail = "") {
        std::string name = path != nullptr ? path : "(null)";
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) name = name.substr(slash + 1);
        calls.push_back(std::string(what) + " " + name + tail);
    }
};

// The game manager with its protected state reachable and its music choice
// recorded.
class TestManager : public GameManager {
public:
    static TestManager* Create() { return new TestManager(); }

    using GameManagerBase::SetCrossPromotionLayer;
    using GameManagerBase::SetGameScene;
    using GameManagerBase::SetLoadingScene;
    using GameManagerBase::SetMenuScene;
    void SetOrientation(int orientation) { m_orientation = orientation; }
    void SetDesignMode(int mode) { m_designMode = mode; }
    void SetDeviceFlags(bool highResolution, bool largePhone) {
        m_highResolution = highResolution;
        m_largePhone = largePhone;
    }

    void PlayMenuMusic() override { journal.push_back("PlayMenuMusic"); }
    void PlayGameMusic() override { journal.push_back("PlayGameMusic"); }
    void IgnoreNextTouch() override { journal.push_back("IgnoreNextTouch"); }
    void SaveSettings(bool flush) override {
        journal.push_back(flush ? "SaveSettings flush" : "SaveSettings");
        GameManager::SaveSettings(flush);
    }
    void OnSoundsSwitched() override { journal.push_back("OnSoundsSwitched"); }
    void OnSceneEntered(CommonScene* scene) override {
        journal.push_back("OnSceneEntered " + std::to_string(scene->getTag()));
        GameManager::OnSceneEntered(scene);
    }

    Journal journal;
    RecordingAudio audio;

protected:
    TestManager() = default;
    KiteSound::SimpleAudioEngine* GetAudioEngine() override { return &audio; }
};

// A layer that journals every hook as "<name> <hook>[ <args>]".
class RecordingLayer : public MenuLayer {
public:
    static RecordingLayer* Create(Journal* journal, const std::string& name) {
        auto* layer = new RecordingLayer(journal, name);
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    // What OnTouchBegan answers.
    bool claimTouches = false;
    // OnTouchBegan tries the children as buttons first.
    bool touchMenuItems = false;

    void OnScreenSizeChanged(float w, float h) override {
        note("OnScreenSizeChanged " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
        CommonLayer::OnScreenSizeChanged(w, h);
    }
    void IgnoreNextTouch() override {
        note("IgnoreNextTouch");
        CommonLayer::IgnoreNextTouch();
    }
    void OnBannerAdActionBegan() override { note("OnBannerAdActionBegan"); }
    void OnBannerAdActionFinished() override { note("OnBannerAdActionFinished"); }
    void OnInterstitialAdLoaded() override { note("OnInterstitialAdLoaded"); }
    void OnInterstitialDismissed() override { note("OnInterstitialDismissed"); }
    void OnRewardedVideoAvailabilityChanged() override { note("OnRewardedVideoAvailabilityChanged"); }
    void OnRewardedVideoRecheck() override { note("OnRewardedVideoRecheck"); }
    void OnRewardedVideoClosed() override { note("OnRewardedVideoClosed"); }
    void OnRewardedVideoCompleted(bool skipped) override {
        note(std::string("OnRewardedVideoCompleted ") + (skipped ? "1" : "0"));
    }
    void OnShareFinished(bool completed) override { note(std::string("OnShareFinished ") + (completed ? "1" : "0")); }
    void OnReplayFrameCaptured(unsigned int id) override { note("OnReplayFrameCaptured " + std::to_string(id)); }
    void OnApplicationEnterBackground() override { note("OnApplicationEnterBackground"); }
    void OnApplicationEnterForeground() override { note("OnApplicationEnterForeground"); }
    void OnLanguageChanged(int oldLanguage, int newLanguage) override {
        note("OnLanguageChanged " + std::to_string(oldLanguage) + " " + std::to_string(newLanguage));
    }
    void OnMenuItemPressed(kite::Ref* sender) override {
        note("OnMenuItemPressed " + std::to_string(static_cast<kite::Node*>(sender)->getTag()));
    }
    bool OnTouchBegan(kite::Touch* touch, kite::Event* event) override {
        note("OnTouchBegan");
        if (touchMenuItems) return TouchMenuItems(touch);
        CommonLayer::OnTouchBegan(touch, event);
        return claimTouches;
    }
    void OnTouchEnded(kite::Touch*, kite::Event*) override { note("OnTouchEnded"); }
    void OnKeyReleased(kite::EventKeyboard::KeyCode key, kite::Event* event) override {
        note("OnKeyReleased " + std::to_string(static_cast<int>(key)));
        MenuLayer::OnKeyReleased(key, event);
    }
    void OnBack() override { note("OnBack"); }
    void SetCursorPoint(const kite::Vec2& point) { m_cursorPoint = point; }

protected:
    RecordingLayer(Journal* journal, const std::string& name) : _journal(journal), _name(name) {}

private:
    void note(const std::string& what) { _journal->push_back(_name + " " + what); }

    Journal* _journal;
    std::string _name;
};

// A scene of the game's kind, with the tag the test gives it.
class RecordingScene : public CommonScene {
public:
    static RecordingScene* Create(int tag) {
        auto* scene = new RecordingScene();
        if (!scene->init()) {
            delete scene;
            return nullptr;
        }
        scene->setTag(tag);
        scene->autorelease();
        return scene;
    }
};

// Options for a headless engine without the test application object, for
// tests whose fixture brings its own.
inline kitetest::HeadlessOptions withoutApplication() {
    kitetest::HeadlessOptions options;
    options.withApplication = false;
    return options;
}

// A running headless engine (a phone of 1136 x 640 pixels unless the test
// says otherwise), the settings store in a temporary folder, the default
// configuration and a fresh TestManager.
class ShellTest : public ::testing::Test {
protected:
    explicit ShellTest(kitetest::HeadlessOptions options = kitetest::HeadlessOptions()) : app(options) {}

    void SetUp() override {
        ASSERT_TRUE(app.ok()) << app.error();
        ASSERT_TRUE(folder.ok());
        kite::UserDefault::destroyInstance();
        kite::PlatformFolders::setDocumentsPath(folder / "docs");
        kite::PlatformFolders::setCachesPath(folder / "caches");
        AppConfig::ResetForTesting();
        manager = TestManager::Create();
    }

    void TearDown() override {
        GameManager::DestroyInstance();
        manager = nullptr;
        kitetest::drainPool();
        kite::UserDefault::destroyInstance();
        kite::FileUtils::destroyInstance();
        kite::PlatformFolders::reset();
    }

    void setFrame(float width, float height) { app.glview()->setFrameSize(width, height); }

    kitetest::HeadlessApp app;
    kitetest::TempDir folder;
    TestManager* manager = nullptr;
};

} // namespace shelltest
