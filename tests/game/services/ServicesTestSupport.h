// Shared pieces of the service tests: a game manager that journals every
// platform hook it receives (then does what the game's manager does), a
// layer that reloads interstitials as the common layer does, and a fixture
// with a headless engine, every service stand-in back to its first state and
// a way to let device-clock time pass through the main run loop.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/services/ServiceStandIns.h"
#include "game/shell/ShellTestSupport.h"
#include "platform/device/DeviceFacts.h"
#include "platform/device/NotificationCenter.h"
#include "platform/device/RunLoop.h"
#include "platform/device/ShareSheetStandIn.h"
#include "platform/device/TimerQueue.h"
#include "platform/device/UrlOpener.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/GameCenterHelper.h"
#include "services/LocalizationManager.h"
#include "services/RatingPrompt.h"
#include "services/ShareService.h"
#include "services/networks/NetworkJournal.h"

namespace servicestest {

using shelltest::Journal;

// The game's manager with every platform hook journalled before it runs.
class HookManager : public shelltest::TestManager {
public:
    static HookManager* Create() { return new HookManager(); }

    Journal hooks;

    void OnRewardedVideoFetched() override {
        // The base's fetch-failed hook runs this one: journal only the hook
        // the platform side called.
        if (!m_inFetchFailed) hooks.push_back("Fetched");
        GameManager::OnRewardedVideoFetched();
    }
    void OnRewardedVideoFetchFailed() override {
        hooks.push_back("FetchFailed");
        m_inFetchFailed = true;
        GameManager::OnRewardedVideoFetchFailed();
        m_inFetchFailed = false;
    }
    void OnRewardedVideoStarted() override { note("Started", [&] { GameManager::OnRewardedVideoStarted(); }); }
    void OnRewardedVideoCompleted(bool skipped) override {
        note(skipped ? "Completed skipped" : "Completed", [&] { GameManager::OnRewardedVideoCompleted(skipped); });
    }
    void OnRewardedVideoClosed() override { note("Closed", [&] { GameManager::OnRewardedVideoClosed(); }); }
    void OnInterstitialAdLoaded() override { note("Loaded", [&] { GameManager::OnInterstitialAdLoaded(); }); }
    void OnInterstitialAdWillPresent() override {
        note("WillPresent", [&] { GameManager::OnInterstitialAdWillPresent(); });
    }
    void OnInterstitialAdDismissed() override { note("Dismissed", [&] { GameManager::OnInterstitialAdDismissed(); }); }
    void OnBannerAdActionBegan() override { note("BannerBegan", [&] { GameManager::OnBannerAdActionBegan(); }); }
    void OnBannerAdActionFinished() override {
        note("BannerFinished", [&] { GameManager::OnBannerAdActionFinished(); });
    }
    void OnShareFinished(bool completed) override {
        note(completed ? "ShareFinished 1" : "ShareFinished 0", [&] { GameManager::OnShareFinished(completed); });
    }
    void OnGameCenterAuthenticationChanged() override { hooks.push_back("AuthenticationChanged"); }
    void OnAchievementReported(const char* id, float percent) override {
        hooks.push_back("AchievementReported " + std::string(id) + " " + std::to_string(percent));
    }
    void OnLeaderboardViewDismissed() override { hooks.push_back("LeaderboardDismissed"); }
    void OnAchievementsViewDismissed() override { hooks.push_back("AchievementsDismissed"); }
    void OnGameCenterViewDismissed() override { hooks.push_back("GameCenterDismissed"); }

    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(hooks);
        return taken;
    }

private:
    HookManager() = default;
    bool m_inFetchFailed = false;
    template <class F>
    void note(const char* what, F&& then) {
        hooks.push_back(what);
        then();
    }
};

// A layer that journals the interstitial dismissal and then reloads, as
// every common layer does.
class ReloadingLayer : public shelltest::RecordingLayer {
public:
    static ReloadingLayer* Create(Journal* journal, const std::string& name) {
        auto* layer = new ReloadingLayer(journal, name);
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    void OnInterstitialDismissed() override {
        RecordingLayer::OnInterstitialDismissed();
        CommonLayer::OnInterstitialDismissed();
    }

private:
    ReloadingLayer(Journal* journal, const std::string& name) : RecordingLayer(journal, name) {}
};

class ServicesTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        resetServices();
        GameManager::DestroyInstance();
        hooks = HookManager::Create();
        manager = hooks;
        facts = kite::device::deviceFacts();
    }

    void TearDown() override {
        resetServices();
        kite::device::setDeviceFacts(facts);
        hooks = nullptr;
        ShellTest::TearDown();
    }

    // Lets device-clock time pass, one refresh (1/60 s) at a time, through
    // the main run loop: timers fire as they would in the running program.
    void runSeconds(double seconds) {
        const long refreshes = std::lround(seconds * kite::device::REFRESH_RATE);
        for (long i = 0; i < refreshes; ++i) kite::device::RunLoop::main().runOnce();
    }

    // Journal entries of the network stand-ins since the last call.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> calls = adnet::NetworkJournal::Shared().Entries();
        adnet::NetworkJournal::Shared().Clear();
        return calls;
    }

    HookManager* hooks = nullptr;
    kite::device::DeviceFacts facts;
};

} // namespace servicestest
