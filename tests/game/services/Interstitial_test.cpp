// Interstitial mediation: provider lists from order strings, the walk
// through the providers on the virtual clock (one request in flight, 4 s
// fall-through, Sesmark waiting for its session, the Extrel extra
// interstitial every 10 s), and the hooks: loaded, will-present (pause),
// dismissed (resume, every layer reloads), in pairs, duplicates dropped.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "services/AdInterstitial.h"
#include "services/AdProviderList.h"
#include "services/RootViewController.h"
#include "services/networks/Banrix.h"
#include "services/networks/Extrel.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/PlatformAds.h"
#include "services/networks/Sesmark.h"
#include "support/LogCapture.h"

using servicestest::ServicesTest;

namespace {

// Each token is trimmed of spaces, tabs and newlines and matched without regard to case. Unknown
// names and empty tokens are skipped, and duplicates are kept. Banners and interstitials use
// separate token tables: Pactwave and Medlor appear only in interstitial lists, Extrel only in
// banner lists. "Ban rix" matches nothing, because whitespace inside a token is not removed.
TEST(AdProviderOrder, OrderStringsBecomeCodeLists) {
    struct Case {
        const char* order;
        std::vector<int> interstitial;
        std::vector<int> banner;
    };
    const Case cases[] = {
        {"Banrix,Pactwave,Sesmark", {1, 3, 2}, {1, 2}},
        {" banrix , pactwave ,\tsesmark\n", {1, 3, 2}, {1, 2}},
        {"iAd, BANRIX ,Extrel", {0, 1}, {0, 1, 5}},
        {"Medlor,Pactwave", {4, 3}, {}},
        {"Banrix,Nobody,,Banrix", {1, 1}, {1, 1}},
        {"", {}, {}},
        {",, ,", {}, {}},
        {"Forgeplay,Zonara,Storvid", {}, {}},
        {"Ban rix", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(ParseAdProviderOrder(c.order, InterstitialProviderTokens()), c.interstitial);
        EXPECT_EQ(ParseAdProviderOrder(c.order, BannerProviderTokens()), c.banner);
    }
}

// Interstitial tests start with interstitials switched on, the order Banrix, Pactwave, Sesmark, a
// fixed ad unit id and a new root view controller.
class Interstitials : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        AppConfig* config = AppConfig::GetInstance();
        config->SetInterstitialEnabled(true);
        config->SetInterstitialOrder("Banrix,Pactwave,Sesmark");
        config->SetAdUnitId("unit-under-test");
        controller = std::make_unique<RootViewController>();
    }
    void TearDown() override {
        controller.reset();
        ServicesTest::TearDown();
    }

    AdInterstitial* mediation() { return AdInterstitial::sharedAdInterstitial(); }

    std::unique_ptr<RootViewController> controller;
};

// An order that names no known provider leaves the list empty, makes no calls and arms no retry
// timer, even after 10 s.
TEST_F(Interstitials, AnEmptyListLoadsNothing) {
    AppConfig::GetInstance()->SetInterstitialOrder("Nobody, ,");
    AdManager::GetInstance()->LoadInterstitial();
    runSeconds(10);
    EXPECT_TRUE(mediation()->providers().empty());
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(mediation()->retryTimer().isActive());
}

// Two loads in a row make one pair of Banrix calls: a load while a request is in flight is
// ignored.
TEST_F(Interstitials, OneRequestInFlightAndFallThroughEveryFourSeconds) {
    AdManager* ads = AdManager::GetInstance();
    ads->LoadInterstitial();
    ads->LoadInterstitial();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Banrix: interstitial adUnitId=unit-under-test",
                                                     "Banrix: interstitial loadRequest gender=0 testDevices="}));
    ASSERT_TRUE(mediation()->isRequestingAd());

    // Banrix fails: 4 s later Pactwave is asked at "Game Screen", not before.
    auto banrix = adnet::BanrixInterstitial::Latest();
    // On a failure the Banrix object is dropped and the list stops requesting. The next provider
    // is asked 4 s later, not one frame sooner.
    banrix->deliverFailure({"no fill", "no fill"});
    EXPECT_FALSE(mediation()->isRequestingAd());
    EXPECT_EQ(mediation()->banrixInterstitial(), nullptr);
    runSeconds(4.0 - 1.0 / 60);
    EXPECT_TRUE(takeCalls().empty());
    runSeconds(1.0 / 60);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Pactwave: setInterstitialDelegate",
                                                     "Pactwave: cacheInterstitial location=Game Screen"}));

    // Pactwave fails (while current): on to Sesmark, whose session has not
    // started, so the list waits there and retries every 4 s, asking nothing.
    adnet::PactwaveClient::Shared().deliverInterstitialFailedToLoad("Game Screen", 6);
    runSeconds(4);
    EXPECT_EQ(mediation()->currentProvider(), kAdProviderSesmark);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(mediation()->retryTimer().isActive());
        runSeconds(4);
        EXPECT_EQ(mediation()->currentProvider(), kAdProviderSesmark);
    }
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(Interstitials, SesmarkFailureWrapsToBanrix) {
    AdManager* ads = AdManager::GetInstance();
    // Init asks for the Sesmark session because the order names Sesmark. Two nextAdProvider calls
    // walk Banrix, then Pactwave, then Sesmark.
    ads->Init(); // asks for the session: the order names Sesmark
    ASSERT_TRUE(adnet::SesmarkClient::Shared().succeedSessionStart());
    ASSERT_TRUE(ads->IsSessionStarted());
    mediation()->nextAdProvider();
    mediation()->nextAdProvider();
    ASSERT_EQ(mediation()->currentProvider(), kAdProviderSesmark);
    takeCalls();

    ads->LoadInterstitial();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Sesmark: fullScreenAd", "Sesmark: fullScreenAd load"}));
    kitetest::LogCapture log;
    adnet::SesmarkClient::Shared().latestFullScreenAd()->deliverFailure({"no ad", ""});
    EXPECT_TRUE(log.contains("sesmarkAdDidFailWithError: no ad"));
    EXPECT_EQ(mediation()->sesmarkInterstitial(), nullptr);
    // After the last provider fails, the walk wraps to the first entry, Banrix, and makes and
    // loads an interstitial there.
    runSeconds(4);
    EXPECT_EQ(mediation()->currentProvider(), kAdProviderBanrix);
    EXPECT_EQ(takeCalls().size(), 2u) << "a Banrix interstitial is made and loaded";
}

// Each failure code maps to its reason inside a fixed sentence. Codes 0 to 7 and 11 have their own
// reason, and any other code, such as 8 or -1, gives "unknown error".
TEST(AdProviderOrder, PactwaveFailureTextsByCode) {
    const std::pair<int, const char*> cases[] = {
        {0, "internal error"}, {1, "no Internet connection"}, {2, "too many connections"},
        {3, "wrong orientation"}, {4, "first session"},       {5, "network error"},
        {6, "no ad found"},    {7, "session not started"},    {11, "missing location parameter"},
        {8, "unknown error"},  {-1, "unknown error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(AdInterstitial::PactwaveFailureText(c.first)),
                  std::string("Failed to load Interstitial, ") + c.second + " !");
    }
}

// A Pactwave failure while Banrix is current is logged with its reason, but it neither advances
// the list nor arms the retry timer.
TEST_F(Interstitials, APactwaveFailureMovesOnlyAListWaitingOnPactwave) {
    AdManager::GetInstance()->LoadInterstitial(); // Banrix is current
    adnet::PactwaveClient::Shared().setInterstitialDelegate(mediation());
    kitetest::LogCapture log;
    adnet::PactwaveClient::Shared().deliverInterstitialFailedToLoad("Game Screen", 1);
    EXPECT_TRUE(log.contains("Failed to load Interstitial, no Internet connection !"));
    EXPECT_EQ(mediation()->currentProvider(), kAdProviderBanrix);
    EXPECT_FALSE(mediation()->retryTimer().isActive());
}

// The retry runs on the virtual clock even while the director is paused, so the fall-through still
// reaches Pactwave.
TEST_F(Interstitials, RetriesFireWhileTheDirectorIsPaused) {
    app.director()->pause();
    AdManager::GetInstance()->LoadInterstitial();
    adnet::BanrixInterstitial::Latest()->deliverFailure({"no fill", ""});
    takeCalls();
    runSeconds(4);
    EXPECT_EQ(takeCalls().back(), "Pactwave: cacheInterstitial location=Game Screen");
    app.director()->resume();
}

// Init sets the Medlor delegate and starts it with an empty app key and the device's vendor
// identifier as the user id. Readiness follows Medlor's availability notices: true makes the
// interstitial ready and fires the Loaded hook, and false clears readiness and arms the retry
// timer.
TEST_F(Interstitials, MedlorIsAskedOnlyThroughItsOwnNotices) {
    AppConfig::GetInstance()->SetInterstitialOrder("Medlor");
    AdManager::GetInstance()->Init();
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"Medlor: setInterstitialDelegate",
                                        "Medlor: initInterstitial appKey= userId=" +
                                            kite::device::deviceFacts().vendorIdentifier}));
    AdManager::GetInstance()->LoadInterstitial();
    EXPECT_TRUE(mediation()->medlorInterstitial());
    EXPECT_FALSE(mediation()->isReady());
    adnet::MedlorClient::Shared().deliverInterstitialAvailabilityChanged(true);
    EXPECT_TRUE(mediation()->isReady());
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"Loaded"}));
    adnet::MedlorClient::Shared().deliverInterstitialAvailabilityChanged(false);
    EXPECT_FALSE(mediation()->isReady());
    EXPECT_TRUE(mediation()->retryTimer().isActive());
}

// The extra interstitial keeps one request in flight and retries 10 s after a failure. Once one
// arrives, isExtrelReady turns true and Loaded fires, yet no call containing "show" is made in the
// next 30 s.
TEST_F(Interstitials, ExtraInterstitialRetriesEveryTenSecondsAndIsNeverShown) {
    AdManager::GetInstance()->LoadExtraInterstitial();
    AdManager::GetInstance()->LoadExtraInterstitial();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Extrel: interstitial"}));
    kitetest::LogCapture log;
    adnet::ExtrelInterstitial::Latest()->deliverFailure({"", "no fill"});
    EXPECT_TRUE(log.contains("Failed to receive Extrel interstitial ad with error: no fill"));
    runSeconds(10.0 - 1.0 / 60);
    EXPECT_TRUE(takeCalls().empty());
    runSeconds(1.0 / 60);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Extrel: interstitial"}));

    auto extrel = adnet::ExtrelInterstitial::Latest();
    extrel->deliverReceived();
    EXPECT_TRUE(mediation()->isExtrelReady());
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"Loaded"}));
    runSeconds(30);
    for (const std::string& call : takeCalls()) EXPECT_EQ(call.find("show"), std::string::npos) << call;
}

// ---- hooks and pairs, with a menu scene of two reloading layers ----

class InterstitialHooks : public Interstitials {
protected:
    // Each hooks test runs a menu scene with two reloading layers that record into the journal.
    // The scene is also handed to the manager and ticked twice before the test starts.
    void SetUp() override {
        Interstitials::SetUp();
        menuScene = shelltest::RecordingScene::Create(1);
        menuScene->addChild(servicestest::ReloadingLayer::Create(&journal, "first"));
        menuScene->addChild(servicestest::ReloadingLayer::Create(&journal, "second"));
        manager->SetMenuScene(menuScene);
        app.director()->runWithScene(menuScene);
        app.tick(2);
    }

    shelltest::RecordingScene* menuScene = nullptr;
    shelltest::Journal journal;
};

// When the interstitial loads, each layer in the menu scene gets OnInterstitialAdLoaded.
// Presenting pauses the director, and dismissing resumes it and sends each layer
// OnInterstitialDismissed.
TEST_F(InterstitialHooks, LoadedPresentedDismissedThenEveryLayerReloads) {
    AdManager* ads = AdManager::GetInstance();
    ads->LoadInterstitial();
    auto banrix = adnet::BanrixInterstitial::Latest();
    banrix->deliverReceived();
    EXPECT_TRUE(ads->IsInterstitialReady());
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"Loaded"}));
    EXPECT_EQ(journal, (shelltest::Journal{"first OnInterstitialAdLoaded", "second OnInterstitialAdLoaded"}));
    journal.clear();

    ads->ShowInterstitial();
    banrix->deliverWillPresentScreen();
    EXPECT_TRUE(app.director()->isPaused());
    takeCalls();
    banrix->deliverDidDismissScreen();
    EXPECT_FALSE(app.director()->isPaused());
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"WillPresent", "Dismissed"}));
    EXPECT_EQ(journal, (shelltest::Journal{"first OnInterstitialDismissed", "second OnInterstitialDismissed"}));
    // Both layers reload; the second finds the first's request in flight.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Banrix: interstitial adUnitId=unit-under-test",
                                                     "Banrix: interstitial loadRequest gender=0 testDevices="}));
}

// For each of three providers, one ad sends two will-presents and two end notices. Only the first
// of each pair reaches the hooks, so exactly one WillPresent and one Dismissed are recorded. The
// second end is logged as dropped and leaves the director running.
TEST_F(InterstitialHooks, SecondEndNoticesOfOneAdAreDroppedInPairs) {
    struct Case {
        const char* name;
        std::function<void()> ready;
        std::function<void()> present;
        std::function<void()> firstEnd;
        std::function<void()> secondEnd;
    };
    AppConfig* config = AppConfig::GetInstance();
    std::shared_ptr<adnet::PlatformInterstitialAd> platformAd;
    std::shared_ptr<adnet::SesmarkFullScreenAd> sesmarkAd;
    adnet::PactwaveClient& pactwave = adnet::PactwaveClient::Shared();
    const Case cases[] = {
        {"Pactwave dismissed and closed",
         [&] {
             config->SetInterstitialOrder("Pactwave");
             AdManager::GetInstance()->LoadInterstitial();
             pactwave.deliverInterstitialCached("Game Screen");
         },
         [&] { pactwave.deliverInterstitialDisplayed("Game Screen"); },
         [&] { pactwave.deliverInterstitialDismissed("Game Screen"); },
         [&] { pactwave.deliverInterstitialClosed("Game Screen"); }},
        {"platform unload and action finished",
         [&] {
             config->SetInterstitialOrder("iAd");
             AdManager::GetInstance()->LoadInterstitial();
             platformAd = adnet::PlatformInterstitialAd::Latest();
             platformAd->deliverDidLoad();
         },
         [&] { AdManager::GetInstance()->ShowInterstitial(); },
         [&] { platformAd->deliverDidUnload(); },
         [&] { platformAd->deliverActionDidFinish(); }},
        {"Sesmark clicked then closed",
         [&] {
             config->SetInterstitialOrder("Sesmark");
             AdManager::GetInstance()->Init();
             adnet::SesmarkClient::Shared().succeedSessionStart();
             AdManager::GetInstance()->LoadInterstitial();
             sesmarkAd = adnet::SesmarkClient::Shared().latestFullScreenAd();
             sesmarkAd->deliverReceived();
         },
         [&] { sesmarkAd->deliverDisplayed(); },
         [&] { sesmarkAd->deliverClicked(); },
         [&] { sesmarkAd->deliverClosed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting before each case keeps one case's provider, ad and on-screen state out of the
        // next.
        AdManager::ResetForTesting();
        c.ready();
        hooks->take();
        c.present();
        c.present(); // a second will-present while on screen
        EXPECT_TRUE(app.director()->isPaused());
        c.firstEnd();
        EXPECT_FALSE(app.director()->isPaused());
        kitetest::LogCapture log;
        c.secondEnd();
        EXPECT_TRUE(log.contains("dropped"));
        EXPECT_EQ(hooks->take(), (std::vector<std::string>{"WillPresent", "Dismissed"}));
        EXPECT_FALSE(app.director()->isPaused());
    }
}

// A Medlor close with no interstitial on screen is logged as dropped and reaches neither the hooks
// nor the layers.
TEST_F(InterstitialHooks, NoDismissedWithoutAWillPresent) {
    AppConfig::GetInstance()->SetInterstitialOrder("Medlor");
    AdManager::GetInstance()->LoadInterstitial();
    adnet::MedlorClient::Shared().setInterstitialDelegate(mediation());
    kitetest::LogCapture log;
    adnet::MedlorClient::Shared().deliverInterstitialClosed();
    EXPECT_TRUE(log.contains("Medlor interstitial: closed without an interstitial on screen; dropped"));
    EXPECT_TRUE(hooks->take().empty());
    EXPECT_TRUE(journal.empty());
}

} // namespace
