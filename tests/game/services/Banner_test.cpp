// Banner mediation: placement on a 568 x 320 point landscape phone (system
// versions below and from 8), the 1 s slide, the banner height, the
// first-banner delay, the refresh interval, failure hiding the banner and
// the next provider 4 s later, and the banner action pausing the director's
// animation.
#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "services/AdBanner.h"
#include "services/RootViewController.h"
#include "services/networks/Banrix.h"
#include "services/networks/Extrel.h"
#include "services/networks/Sesmark.h"
#include "support/LogCapture.h"

using servicestest::ServicesTest;

namespace {

// Every banner test starts with banners switched on, Banrix asked before Extrel, a fixed ad unit
// id and a new root view controller. Banner views are expected to become subviews of that
// controller's View(), so the controller must exist before any LoadBanner call.
class Banners : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        AppConfig* config = AppConfig::GetInstance();
        config->SetBannerEnabled(true);
        // The order string decides which provider LoadBanner asks first and which one follows a
        // failure. The Sesmark test sets its own order before loading.
        config->SetBannerOrder("Banrix,Extrel");
        config->SetAdUnitId("unit-under-test");
        controller = std::make_unique<RootViewController>();
    }
    void TearDown() override {
        // Released before the base tear-down, the reverse of the set-up order.
        controller.reset();
        ServicesTest::TearDown();
    }

    AdBanner* banner() { return AdBanner::sharedAdBanner(); }
    // Counts the load requests made on the newest Banrix view, or gives 0 when there is none yet.
    // A new view starts its own count, so after a wrap back to Banrix the count starts again from
    // 1.
    int requests() {
        auto view = adnet::BanrixBannerView::Latest();
        return view ? view->requestCount() : 0;
    }

    std::unique_ptr<RootViewController> controller;
};

// On a 568 by 320 landscape screen the centre x is 568 / 2 = 284. With a 50 point banner, the
// bottom resting y is 320 - 25 = 295 and the top one is 25. The slide starts one banner height off
// screen: 295 + 50 = 345 at the bottom and 25 - 50 = -25 at the top.
TEST_F(Banners, RestingPlaceAndSlideOnA568By320Screen) {
    struct Case {
        const char* version;
        bool bottom;
        kite::Vec2 resting;
        kite::Vec2 from;
    };
    const Case cases[] = {
        {"9.3", true, {284, 295}, {284, 345}},
        {"9.3", false, {284, 25}, {284, -25}},
        // Older systems report portrait bounds; the landscape status bar
        // swaps them back.
        {"7.1", true, {284, 295}, {284, 345}},
        {"7.1", false, {284, 25}, {284, -25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.bottom ? " bottom" : " top"));
        // Each case sets the device facts and resets the AdManager, so a fresh load reads the new
        // system version and position.
        kite::device::DeviceFacts device = kite::device::DeviceFacts::defaults(kite::device::DeviceModel::Phone);
        device.systemVersion = c.version;
        kite::device::setDeviceFacts(device);
        AdManager::ResetForTesting();
        AppConfig::GetInstance()->SetBannerOnBottom(c.bottom);

        AdManager::GetInstance()->LoadBanner();
        auto view = adnet::BanrixBannerView::Latest();
        ASSERT_TRUE(view);
        // The view exists, hidden, sized 320 by 50 and already in the root view before any ad
        // arrives. Only deliverReceived shows it and slides it in.
        EXPECT_TRUE(view->isHidden());
        EXPECT_EQ(view->superview(), &controller->View());
        EXPECT_EQ(view->frame().size.width, 320);
        EXPECT_EQ(view->frame().size.height, 50);
        view->deliverReceived();

        EXPECT_TRUE(AdManager::GetInstance()->IsBannerShowing());
        EXPECT_FALSE(view->isHidden());
        EXPECT_EQ(view->center(), c.resting);
        // Each arrival gives exactly one slide named "AdIn", from off screen to the resting point,
        // lasting 1 s.
        ASSERT_EQ(view->slides().size(), 1u);
        EXPECT_EQ(view->slides()[0].name, "AdIn");
        EXPECT_EQ(view->slides()[0].from, c.from);
        EXPECT_EQ(view->slides()[0].to, c.resting);
        EXPECT_EQ(view->slides()[0].seconds, 1.0);
    }
}

// With no view yet the height is assumed to be 50, and it stays 50 once a banner shows. Turning
// the switch off makes AdManager report 0, while the AdBanner's own height stays 50, so the switch
// is applied by AdManager alone.
TEST_F(Banners, HeightIsZeroWithTheSwitchOffWhateverTheBannerHolds) {
    AdManager* ads = AdManager::GetInstance();
    EXPECT_EQ(ads->GetBannerHeight(), 50) << "no view yet: 50 assumed";
    ads->LoadBanner();
    adnet::BanrixBannerView::Latest()->deliverReceived();
    EXPECT_EQ(ads->GetBannerHeight(), 50);
    AppConfig::GetInstance()->SetBannerEnabled(false);
    EXPECT_EQ(ads->GetBannerHeight(), 0);
    EXPECT_EQ(banner()->getBannerHeight(), 50.0f);
}

// On a tablet each provider has its own banner size, and the loaded Banrix banner sets the
// reported height to 90.
TEST_F(Banners, TabletBannerSizes) {
    kite::device::setDeviceFacts(kite::device::DeviceFacts::defaults(kite::device::DeviceModel::Tablet));
    EXPECT_EQ(AdBanner::BannerSize(kAdProviderBanrix), kite::Size(728, 90));
    EXPECT_EQ(AdBanner::BannerSize(kAdProviderSesmark), kite::Size(768, 66));
    EXPECT_EQ(AdBanner::BannerSize(kAdProviderExtrel), kite::Size(768, 90));
    AdManager::GetInstance()->LoadBanner();
    EXPECT_EQ(AdManager::GetInstance()->GetBannerHeight(), 90);
}

// With a 5 s first-banner delay there is no request at 5 - 1/60 s, the last frame before the delay
// ends, and exactly one request at 5 s.
TEST_F(Banners, FirstBannerWaitsTheDelayLaterOnesDoNot) {
    AppConfig::GetInstance()->SetFirstBannerDelay(5);
    AdManager::GetInstance()->LoadBanner();
    EXPECT_EQ(requests(), 0);
    runSeconds(5.0 - 1.0 / 60);
    EXPECT_EQ(requests(), 0);
    runSeconds(1.0 / 60);
    EXPECT_EQ(requests(), 1);

    // A failure hides nothing yet (not showing) and moves to Extrel 4 s
    // later; an Extrel failure wraps back to Banrix, requested at once.
    kitetest::LogCapture log;
    // The banner is not yet showing, so this failure only logs and schedules the next provider.
    // The log text joins the delegate selector with the first error string.
    adnet::BanrixBannerView::Latest()->deliverFailure({"no fill", ""});
    EXPECT_TRUE(log.contains("adView:didFailToReceiveAdWithError:no fill"));
    runSeconds(4.0 - 1.0 / 60);
    EXPECT_FALSE(adnet::ExtrelBanner::Latest());
    runSeconds(1.0 / 60);
    auto extrel = adnet::ExtrelBanner::Latest();
    ASSERT_TRUE(extrel);
    // Once Extrel takes over, the AdBanner holds no Banrix view any more.
    EXPECT_EQ(banner()->banrixBannerView(), nullptr);
    extrel->deliverFailure({"", "no fill"});
    // After Extrel fails, the list wraps back to Banrix. Its new view has made one request within
    // this 4 s run, even though the 5 s first-banner delay is still set.
    runSeconds(4);
    EXPECT_EQ(requests(), 1) << "requested at once, without the first-banner delay";
}

// A showing banner hides as soon as it fails. Four seconds later the old view is detached and
// loses its delegate, and the Extrel view gets the AdBanner as its delegate. With no position set,
// Extrel rests at the top centre (284, 25).
TEST_F(Banners, AFailedBannerHidesAndTheNextProviderLoadsFourSecondsLater) {
    AdManager::GetInstance()->LoadBanner();
    auto banrix = adnet::BanrixBannerView::Latest();
    banrix->deliverReceived();
    ASSERT_TRUE(AdManager::GetInstance()->IsBannerShowing());
    banrix->deliverFailure({"timeout", ""});
    EXPECT_FALSE(AdManager::GetInstance()->IsBannerShowing());
    EXPECT_TRUE(banrix->isHidden());
    runSeconds(4);
    auto extrel = adnet::ExtrelBanner::Latest();
    ASSERT_TRUE(extrel);
    EXPECT_EQ(banrix->superview(), nullptr) << "the old view left the root view";
    EXPECT_EQ(extrel->delegate(), banner());
    EXPECT_EQ(banrix->delegate(), nullptr);
    extrel->deliverReceived();
    EXPECT_EQ(extrel->superview(), &controller->View());
    EXPECT_EQ(extrel->center(), kite::Vec2(284, 25));
    EXPECT_TRUE(AdManager::GetInstance()->IsBannerShowing());
}

// With a 30 s refresh interval the Banrix request count rises by one at each 30 s mark and not a
// frame earlier. The loop sees 1, 2 and 3 requests in turn.
TEST_F(Banners, BanrixRefreshesEveryInterval) {
    AppConfig::GetInstance()->SetBannerRefreshInterval(30);
    AdManager::GetInstance()->LoadBanner();
    auto banrix = adnet::BanrixBannerView::Latest();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(requests(), i);
        banrix->deliverReceived();
        runSeconds(30.0 - 1.0 / 60);
        EXPECT_EQ(requests(), i);
        runSeconds(1.0 / 60);
    }
    // Ads that arrive while the banner already shows update it in place, so only the first arrival
    // slides.
    EXPECT_EQ(banrix->slides().size(), 1u) << "a showing banner is not slid in again";
}

// LoadBanner while a banner shows keeps the same view. UnloadBanner hides the banner and empties
// the root view. The next LoadBanner builds a new Banrix view.
TEST_F(Banners, LoadWhileShowingDoesNothingUnloadThenLoadMakesANewView) {
    AdManager* ads = AdManager::GetInstance();
    ads->LoadBanner();
    auto first = adnet::BanrixBannerView::Latest();
    first->deliverReceived();
    ads->LoadBanner();
    EXPECT_EQ(adnet::BanrixBannerView::Latest(), first);
    ads->UnloadBanner();
    EXPECT_FALSE(ads->IsBannerShowing());
    EXPECT_TRUE(controller->View().Subviews().empty());
    ads->LoadBanner();
    auto second = adnet::BanrixBannerView::Latest();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(banner()->getAdProvider(), kAdProviderBanrix);
}

// In test mode the request's test device list is taken from the "BanrixTestDevice" settings key.
TEST_F(Banners, TestModeNamesTheTestDeviceFromTheSettings) {
    kite::ValueMap settings{{"BanrixTestDevice", kite::Value("device-from-settings")}};
    AdSettings::Shared().LoadFromMap(settings);
    AppConfig::GetInstance()->SetAdTestMode(true);
    AdManager::GetInstance()->LoadBanner();
    ASSERT_EQ(requests(), 1);
    EXPECT_EQ(adnet::BanrixBannerView::Latest()->lastRequest().testDevices,
              std::vector<std::string>{"device-from-settings"});
}

// With Sesmark first, the list stays on Sesmark and calls nothing for 12 s, three 4 s fall-through
// periods, while its session has not started. After the session succeeds, a banner view is made
// and loaded within 4 s, but it joins the root view only when an ad arrives.
TEST_F(Banners, SesmarkWaitsForItsSessionWithoutMovingOn) {
    AppConfig::GetInstance()->SetBannerOrder("Sesmark,Banrix");
    AdManager::GetInstance()->Init();
    // Discards the calls Init made, so the later checks see only banner calls.
    takeCalls();
    AdManager::GetInstance()->LoadBanner();
    runSeconds(12);
    EXPECT_EQ(banner()->getAdProvider(), kAdProviderSesmark);
    EXPECT_TRUE(takeCalls().empty());
    adnet::SesmarkClient::Shared().succeedSessionStart();
    runSeconds(4);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Sesmark: bannerView", "Sesmark: bannerView loadAd"}));
    auto view = adnet::SesmarkClient::Shared().latestBannerView();
    EXPECT_EQ(view->superview(), nullptr) << "added to the root view only once an ad arrives";
    view->deliverReceived();
    EXPECT_EQ(view->superview(), &controller->View());
    EXPECT_TRUE(AdManager::GetInstance()->IsBannerShowing());
}

// When the banner presents its screen, the display-link director is invalidated and the banner
// hides. Dismissing that screen makes the director valid again and records the hooks BannerBegan
// then BannerFinished. A later arrival shows the banner again.
TEST_F(Banners, BannerActionStopsTheAnimationUntilItFinishes) {
    AdManager::GetInstance()->LoadBanner();
    auto banrix = adnet::BanrixBannerView::Latest();
    banrix->deliverReceived();
    auto* director = static_cast<kite::DisplayLinkDirector*>(app.director());
    ASSERT_FALSE(director->isInvalid());
    banrix->deliverWillPresentScreen();
    EXPECT_TRUE(director->isInvalid());
    EXPECT_TRUE(banrix->isHidden());
    EXPECT_FALSE(AdManager::GetInstance()->IsBannerShowing());
    banrix->deliverDidDismissScreen();
    EXPECT_FALSE(director->isInvalid());
    EXPECT_EQ(hooks->take(), (std::vector<std::string>{"BannerBegan", "BannerFinished"}));
    // The refreshed banner slides in again.
    runSeconds(60);
    banrix->deliverReceived();
    EXPECT_FALSE(banrix->isHidden());
    EXPECT_TRUE(AdManager::GetInstance()->IsBannerShowing());
}

} // namespace
