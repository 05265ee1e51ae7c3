// Rewarded videos: availability and showing in the fixed network order, the
// switch, Storvid's play error falling to Medlor, and each network's notice
// sequences against the hooks they lead to: a life is earned (Completed not
// skipped, then Closed) only after a reward notice of the video on screen,
// and the game is paused from Started to Closed.
#include <gtest/gtest.h>

#include <functional>

#include "ServicesTestSupport.h"
#include "services/RootViewController.h"
#include "services/networks/Forgeplay.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/Sesmark.h"
#include "services/networks/Storvid.h"
#include "services/networks/Zonara.h"
#include "support/LogCapture.h"

using servicestest::ServicesTest;

namespace {

// The same zone is configured for the game and for Zonara, so Zonara's availability notices match
// the configured zone.
const char* const kZone = "zone-under-test";
const char* const kLocation = "Game Screen";

class RewardedVideos : public ServicesTest {
protected:
    // Rewarded videos are enabled with the order Zonara,Medlor, the controller is made every
    // client's delegate as the launch does, and the calls this set-up records are discarded.
    void SetUp() override {
        ServicesTest::SetUp();
        AppConfig* config = AppConfig::GetInstance();
        config->SetRewardedVideoEnabled(true);
        config->SetRewardedVideoOrder("Zonara,Medlor");
        config->SetRewardedVideoZoneId(kZone);
        controller = std::make_unique<RootViewController>();
        // The launch's client set-up, with the root view controller as delegate.
        adnet::ForgeplayClient::Shared().setDelegate(controller.get());
        adnet::MedlorClient::Shared().setRewardedVideoDelegate(controller.get());
        adnet::StorvidClient::Shared().setDelegate(controller.get());
        adnet::ZonaraClient::Shared().configure("app", {kZone}, controller.get(), true);
        adnet::PactwaveClient::Shared().start("app", "signature", controller.get());
        takeCalls();
    }
    void TearDown() override {
        // The controller is destroyed before the base fixture tears down.
        controller.reset();
        ServicesTest::TearDown();
    }

    // Makes only the given networks hold a video (the others' readiness
    // notices also reach the hooks; they are cleared).
    void makeReady(const std::string& networks) {
        // Networks are matched by substring, so the order and separators in the argument do not
        // matter.
        if (networks.find("Forgeplay") != std::string::npos) adnet::ForgeplayClient::Shared().deliverFetchCompleted();
        if (networks.find("Pactwave") != std::string::npos) adnet::PactwaveClient::Shared().deliverVideoCached(kLocation);
        if (networks.find("Zonara") != std::string::npos)
            adnet::ZonaraClient::Shared().deliverAvailabilityChanged(true, kZone);
        if (networks.find("Storvid") != std::string::npos) adnet::StorvidClient::Shared().deliverCachedAdAvailable();
        if (networks.find("Medlor") != std::string::npos)
            adnet::MedlorClient::Shared().deliverVideoAvailabilityChanged(true);
        // Hooks and calls from the readiness notices are cleared so each test sees only what
        // follows.
        hooks->take();
        takeCalls();
    }

    std::unique_ptr<RootViewController> controller;
};

TEST_F(RewardedVideos, NothingIsAvailableUntilANetworkHoldsAVideo) {
    EXPECT_FALSE(AdManager::GetInstance()->IsRewardedVideoAvailable());
    AdManager::GetInstance()->ShowRewardedVideo();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(RewardedVideos, TheFixedOrderPicksTheNetworkWhateverTheConfiguredOrder) {
    struct Case {
        const char* ready;
        const char* shown;
    };
    // Each row drops the front network; the one shown is always the first ready one in the fixed
    // order Forgeplay, Pactwave, Zonara, Storvid, Medlor, although the configured order is
    // Zonara,Medlor.
    const Case cases[] = {
        {"Forgeplay Pactwave Zonara Storvid Medlor", "Forgeplay: show followDeviceOrientation=1"},
        {"Pactwave Zonara Storvid Medlor", "Pactwave: showRewardedVideo location=Game Screen"},
        {"Zonara Storvid Medlor", "Zonara: playVideoAd zone=zone-under-test delegate prePopup=0 postPopup=0"},
        {"Storvid Medlor", "Storvid: playAd viewController"},
        {"Medlor", "Medlor: showRewardedVideo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ready);
        // All readiness is cleared between rows, and Zonara is configured again before its
        // availability notice is delivered.
        adnet::ResetAllNetworksForTesting();
        adnet::ZonaraClient::Shared().configure("app", {kZone}, controller.get(), true);
        makeReady(c.ready);
        EXPECT_TRUE(AdManager::GetInstance()->IsRewardedVideoAvailable());
        AdManager::GetInstance()->ShowRewardedVideo();
        EXPECT_EQ(takeCalls(), std::vector<std::string>{c.shown});
    }
}

TEST_F(RewardedVideos, SwitchedOffUnavailableYetStillShown) {
    makeReady("Medlor");
    AppConfig::GetInstance()->SetRewardedVideoEnabled(false);
    // Switching rewarded videos off only changes the availability answer; ShowRewardedVideo still
    // asks the ready network.
    EXPECT_FALSE(AdManager::GetInstance()->IsRewardedVideoAvailable());
    AdManager::GetInstance()->ShowRewardedVideo();
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"Medlor: showRewardedVideo"});
}

TEST_F(RewardedVideos, AStorvidPlayErrorFallsToMedlor) {
    makeReady("Storvid Medlor");
    // The next Storvid play fails, so the same ShowRewardedVideo call logs the error and moves on
    // to Medlor.
    adnet::StorvidClient::Shared().failNextPlay({"player broke", ""});
    kitetest::LogCapture log;
    AdManager::GetInstance()->ShowRewardedVideo();
    EXPECT_TRUE(log.contains("Error encountered playing ad: player broke"));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Storvid: playAd viewController", "Medlor: showRewardedVideo"}));
}

// ---- notice sequences ----

using Notice = std::function<void()>;

// A named list of notices delivered in order, with the hooks they must produce in total.
struct Sequence {
    const char* name;
    std::vector<Notice> notices;
    std::vector<std::string> hooks;
};

// Builds Storvid view information with a fixed play time and the given completedView value.
adnet::StorvidViewInfo completed(const char* value) { return {{"playTime", "15"}, {"completedView", value}}; }

std::vector<Sequence> sequences() {
    auto& forgeplay = adnet::ForgeplayClient::Shared();
    auto& storvid = adnet::StorvidClient::Shared();
    auto& zonara = adnet::ZonaraClient::Shared();
    auto& pactwave = adnet::PactwaveClient::Shared();
    auto& medlor = adnet::MedlorClient::Shared();
    // The table's rules: a reward or completion counts only while the video is on screen and
    // before it closes; a close that comes first, a refused reward or completedView 0 gives
    // "Completed skipped"; Storvid's product sheet ends earned once the sheet closes; a reward
    // with no video on screen gives no hooks; and a second video over the first gives a single
    // skipped sequence.
    const std::vector<std::string> earned{"Started", "Completed", "Closed"};
    const std::vector<std::string> skipped{"Started", "Completed skipped", "Closed"};
    return {
        {"Forgeplay completed then hidden",
         {[&] { forgeplay.deliverVideoShown(); }, [&] { forgeplay.deliverVideoCompleted(false); },
          [&] { forgeplay.deliverVideoHidden(); }},
         earned},
        {"Forgeplay skipped",
         {[&] { forgeplay.deliverVideoShown(); }, [&] { forgeplay.deliverVideoCompleted(true); },
          [&] { forgeplay.deliverVideoHidden(); }},
         skipped},
        {"Forgeplay completion after hiding",
         {[&] { forgeplay.deliverVideoShown(); }, [&] { forgeplay.deliverVideoHidden(); },
          [&] { forgeplay.deliverVideoCompleted(false); }},
         skipped},
        {"Storvid watched", {[&] { storvid.deliverWillShowAd(); }, [&] { storvid.deliverWillCloseAd(completed("1"), false); }},
         earned},
        {"Storvid not watched",
         {[&] { storvid.deliverWillShowAd(); }, [&] { storvid.deliverWillCloseAd(completed("0"), false); }},
         skipped},
        {"Storvid without a completed entry",
         {[&] { storvid.deliverWillShowAd(); }, [&] { storvid.deliverWillCloseAd({{"playTime", "3"}}, false); }},
         skipped},
        {"Storvid product sheet",
         {[&] { storvid.deliverWillShowAd(); }, [&] { storvid.deliverWillCloseAd(completed("0"), true); },
          [&] { storvid.deliverWillCloseProductSheet(); }},
         earned},
        {"Zonara reward", {[&] { zonara.deliverAdStarted(); }, [&] { zonara.deliverReward(true); },
                           [&] { zonara.deliverAdAttemptFinished(true); }},
         earned},
        {"Zonara reward refused", {[&] { zonara.deliverAdStarted(); }, [&] { zonara.deliverReward(false); }}, skipped},
        {"Zonara finished without a reward",
         {[&] { zonara.deliverAdStarted(); }, [&] { zonara.deliverAdAttemptFinished(true); },
          [&] { zonara.deliverReward(true); }},
         skipped},
        {"Pactwave completed, closed, dismissed",
         {[&] { pactwave.deliverVideoDisplayed(kLocation); }, [&] { pactwave.deliverVideoCompleted(kLocation, 1); },
          [&] { pactwave.deliverVideoClosed(kLocation); }, [&] { pactwave.deliverVideoDismissed(kLocation); }},
         earned},
        {"Pactwave closed before completed",
         {[&] { pactwave.deliverVideoDisplayed(kLocation); }, [&] { pactwave.deliverVideoClosed(kLocation); },
          [&] { pactwave.deliverVideoCompleted(kLocation, 1); }, [&] { pactwave.deliverVideoDismissed(kLocation); }},
         skipped},
        {"Medlor rewarded then closed",
         {[&] { medlor.deliverVideoOpened(); }, [&] { medlor.deliverVideoStarted(); },
          [&] { medlor.deliverVideoRewarded("placement"); }, [&] { medlor.deliverVideoEnded(); },
          [&] { medlor.deliverVideoClosed(); }},
         earned},
        {"Medlor closed without a reward",
         {[&] { medlor.deliverVideoOpened(); }, [&] { medlor.deliverVideoClosed(); },
          [&] { medlor.deliverVideoRewarded("late"); }},
         skipped},
        {"a reward with no video on screen",
         {[&] { medlor.deliverVideoRewarded("stray"); }, [&] { zonara.deliverReward(true); },
          [&] { pactwave.deliverVideoCompleted(kLocation, 1); }},
         {}},
        {"a second video over the first",
         {[&] { medlor.deliverVideoOpened(); }, [&] { forgeplay.deliverVideoShown(); },
          [&] { forgeplay.deliverVideoCompleted(false); }, [&] { forgeplay.deliverVideoHidden(); },
          [&] { medlor.deliverVideoClosed(); }},
         skipped},
    };
}

TEST_F(RewardedVideos, NoticeSequencesAgainstHooks) {
    for (const Sequence& sequence : sequences()) {
        SCOPED_TRACE(sequence.name);
        // After every notice, once Started is the first hook and Closed not yet the last, the
        // director must be paused.
        bool pausedThroughout = true;
        for (size_t i = 0; i < sequence.notices.size(); ++i) {
            sequence.notices[i]();
            // Paused from Started until Closed.
            const std::vector<std::string>& seen = hooks->hooks;
            const bool started = !seen.empty() && seen.front() == "Started";
            const bool closed = !seen.empty() && seen.back() == "Closed";
            if (started && !closed && !app.director()->isPaused()) pausedThroughout = false;
        }
        EXPECT_TRUE(pausedThroughout);
        EXPECT_EQ(hooks->take(), sequence.hooks);
        // Each sequence must end unpaused and with the controller's watch stopped, so the next
        // sequence starts from the same state.
        EXPECT_FALSE(app.director()->isPaused());
        EXPECT_FALSE(controller->Watch().IsWatching());
    }
}

// Each availability notice maps to one hook in order: a failed fetch, a failed load, Zonara or
// Medlor unavailable and a Medlor init failure give FetchFailed, while a cached video, Zonara
// available and a Storvid cached ad give Fetched.
TEST_F(RewardedVideos, AvailabilityNoticesReachTheHooks) {
    adnet::ForgeplayClient::Shared().deliverFetchFailed();
    adnet::PactwaveClient::Shared().deliverVideoCached(kLocation);
    adnet::PactwaveClient::Shared().deliverVideoFailedToLoad(kLocation, 3);
    adnet::ZonaraClient::Shared().deliverAvailabilityChanged(false, kZone);
    adnet::ZonaraClient::Shared().deliverAvailabilityChanged(true, kZone);
    // The capture starts after the first notices, so the log checks below cover only the Storvid
    // and Medlor ones.
    kitetest::LogCapture log;
    adnet::StorvidClient::Shared().deliverCachedAdAvailable();
    adnet::MedlorClient::Shared().deliverVideoAvailabilityChanged(false);
    adnet::MedlorClient::Shared().deliverVideoInitFailed({"bad key", ""});
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"FetchFailed", "Fetched", "FetchFailed", "Fetched", "Fetched",
                                                       "FetchFailed", "FetchFailed"}));
    EXPECT_TRUE(log.contains("Storvid: A new cached ad has been downloaded"));
    EXPECT_TRUE(log.contains("medlorRVAdAvailabilityChanged|No"));
    EXPECT_TRUE(log.contains("medlorRVInitFailedWithError|bad key"));
}

TEST_F(RewardedVideos, StorvidViewInformationIsLoggedEntryByEntry) {
    kitetest::LogCapture log;
    adnet::StorvidClient::Shared().deliverWillShowAd();
    adnet::StorvidClient::Shared().deliverWillCloseAd(completed("1"), false);
    EXPECT_TRUE(log.contains("The ad presented was not tapped - the user has returned to the app"));
    EXPECT_TRUE(log.contains("ViewInfo Dictionary:"));
    // The view information is logged one "key : value" line per entry, after a heading line.
    EXPECT_TRUE(log.contains("playTime : 15"));
    EXPECT_TRUE(log.contains("completedView : 1"));
}

TEST_F(RewardedVideos, ADestroyedControllerHearsNothingMore) {
    // With the controller gone, notices produce no hooks and are logged as dropped.
    controller.reset();
    kitetest::LogCapture log;
    adnet::MedlorClient::Shared().deliverVideoOpened();
    adnet::ForgeplayClient::Shared().deliverVideoShown();
    EXPECT_TRUE(hooks->take().empty());
    EXPECT_TRUE(log.contains("dropped"));
}

} // namespace
