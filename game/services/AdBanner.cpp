/*
 * Runs the single advertising banner. A shared instance is made on first use and reads its
 * provider order from the app config. loadBanner builds only the current provider's view, after
 * unloading any earlier one, and each network's notices come back to the shared answers below. A
 * delivered banner is placed by getBannerPosition and slid in by fadeAdIn. A failure hides a
 * showing banner and, through the retry timer, calls loadBanner again for the next provider.
 * Banrix views are refreshed by their own timer, and ad interactions stop and restart the
 * director's animation around the game's notices.
 */
#include "services/AdBanner.h"

#include <cstdlib>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/SystemInfo.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/PlatformBridge.h"
#include "services/RootViewController.h"
#include "shell/AppConfig.h"
#include "shell/GameManagerBase.h"

const char* const AdBanner::kSlideName = "AdIn";

namespace {

// Set by sharedAdBanner on first use and cleared by the destructor, so a later call makes a fresh
// instance.
AdBanner* s_adBanner = nullptr;

// Null when no root controller exists; callers then skip adding the view, which is left without a
// parent.
adnet::AdViewParent* rootView() {
    RootViewController* controller = RootViewController::Current();
    return controller != nullptr ? &controller->View() : nullptr;
}

// Letting a view go: no more notices, off the root view, released.
template <class View>
void dropView(std::shared_ptr<View>& view) {
    // Empty slots are skipped, so unloadBanner can drop all four whichever one is filled. The
    // delegate is forgotten before removal so the released view no longer refers back to this
    // object, and reset only ends this object's hold (the Sesmark view is also the session's).
    if (!view) return;
    view->forgetDelegate(view->delegate());
    view->removeFromSuperview();
    view.reset();
}

} // namespace

// Creates the instance on the first call and returns that same one afterwards.
AdBanner* AdBanner::sharedAdBanner() {
    if (s_adBanner == nullptr) s_adBanner = new AdBanner();
    return s_adBanner;
}

// The destructor already unloads the banner and clears s_adBanner; the null here also covers
// deleting a null instance.
void AdBanner::destroySharedForTesting() {
    delete s_adBanner;
    s_adBanner = nullptr;
}

// The order is parsed once here. An empty list makes getAdProvider return -1, and loadBanner then
// only unloads.
AdBanner::AdBanner()
    : m_providers(ParseAdProviderOrder(AppConfig::GetInstance()->GetBannerOrder(), BannerProviderTokens())) {}

// Unloading stops both timers, so neither lambda holding this can fire after deletion.
AdBanner::~AdBanner() {
    unloadBanner();
    if (s_adBanner == this) s_adBanner = nullptr;
}

// On a phone every provider, unknown ones included, gets 320x50; on a tablet Banrix gets 728x90,
// Sesmark 768x66 and Extrel 768x90.
kite::Size AdBanner::BannerSize(int provider) {
    const bool tablet = kite::SystemInfo::isTabletIdiom();
    switch (provider) {
    case kAdProviderBanrix: return tablet ? kite::Size(728, 90) : kite::Size(320, 50);
    case kAdProviderSesmark: return tablet ? kite::Size(768, 66) : kite::Size(320, 50);
    case kAdProviderExtrel: return tablet ? kite::Size(768, 90) : kite::Size(320, 50);
    case kAdProviderIAd: {
        // The platform's banner spans the screen: 32 points high on a
        // landscape phone, 50 on a portrait one, 66 on a tablet.
        const bool portrait = GameManagerBase::GetInstance()->GetOrientation() == 1;
        const kite::Size screen = kite::SystemInfo::mainScreenBounds();
        // The width follows the orientation, not the order of the bounds. On a 375x667 phone
        // screen a portrait game gets 375x50 and a landscape one gets 667x32.
        const float width = portrait ? std::min(screen.width, screen.height) : std::max(screen.width, screen.height);
        return kite::Size(width, tablet ? 66.0f : (portrait ? 50.0f : 32.0f));
    }
    default: return kite::Size(320, 50);
    }
}

const char* AdBanner::landscapeContentSizeIdentifier() { return adnet::PlatformBannerView::kLandscapeSize; }
const char* AdBanner::portraitContentSizeIdentifier() { return adnet::PlatformBannerView::kPortraitSize; }
bool AdBanner::iAdSupported() const { return adnet::PlatformBannersAvailable(); }

// The index stays in range because nextAdProvider wraps it.
int AdBanner::getAdProvider() const {
    if (m_providers.empty()) return -1;
    return m_providers[static_cast<size_t>(m_currentProvider)];
}

void AdBanner::nextAdProvider() {
    if (m_providers.empty()) return;
    // With three providers, index 2 becomes (2 + 1) % 3 = 0, the first again.
    m_currentProvider = (m_currentProvider + 1) % static_cast<int>(m_providers.size());
}

// ---- loading ----

void AdBanner::loadBanner() {
    if (m_isAdShowing) return;
    RootViewController* controller = RootViewController::Current();
    loadBanner(controller != nullptr ? controller->interfaceOrientation() : kite::SystemInfo::statusBarOrientation());
}

// Both timers stop first, so no pending retry or Banrix request fires during the switch, and the
// top or bottom edge is read again from the config. The provider is read before unloadBanner,
// which leaves the index as it is.
void AdBanner::loadBanner(int /*interfaceOrientation*/) {
    stopLoadFailRetryTimer();
    m_banrixTimer.stop();
    m_isAdShowing = false;
    if (m_iAdBannerView) m_iAdBannerView->setHidden(true);
    m_bannerOnBottom = AppConfig::GetInstance()->IsBannerOnBottom();
    const int provider = getAdProvider();
    unloadBanner();
    if (m_providers.empty()) return;

    switch (provider) {
    case kAdProviderIAd: {
        // Starts hidden and is sized for the game's orientation (0 landscape, 1 portrait; any
        // other value keeps the view's default). It appears only when platformBannerDidLoad slides
        // it in.
        m_iAdBannerView = adnet::PlatformBannerView::Create(true);
        m_iAdBannerView->setHidden(true);
        const int orientation = GameManagerBase::GetInstance()->GetOrientation();
        if (orientation == 0) {
            m_iAdBannerView->setContentSize(landscapeContentSizeIdentifier());
        } else if (orientation == 1) {
            m_iAdBannerView->setContentSize(portraitContentSizeIdentifier());
        }
        m_iAdBannerView->setFrame(kite::Rect(kite::Vec2(0, 0), BannerSize(kAdProviderIAd)));
        m_iAdBannerView->setDelegate(this);
        if (adnet::AdViewParent* view = rootView()) view->AddSubview(m_iAdBannerView.get());
        break;
    }
    case kAdProviderBanrix: {
        m_banrixBannerView = adnet::BanrixBannerView::Create();
        m_banrixBannerView->setHidden(true);
        m_banrixBannerView->setFrame(kite::Rect(kite::Vec2(0, 0), BannerSize(kAdProviderBanrix)));
        m_banrixBannerView->setDelegate(this);
        m_banrixBannerView->setAdUnitId(AppConfig::GetInstance()->GetAdUnitId());
        m_banrixBannerView->setRootViewController(RootViewController::Current());
        if (adnet::AdViewParent* view = rootView()) view->AddSubview(m_banrixBannerView.get());
        // Only the first Banrix banner of this instance waits for the configured delay; later
        // loads request at once.
        if (m_isVeryFirstAd) {
            scheduleBanrixRequestWithInterval(AppConfig::GetInstance()->GetFirstBannerDelay());
            m_isVeryFirstAd = false;
        } else {
            scheduleBanrixRequestWithInterval(0);
        }
        break;
    }
    case kAdProviderSesmark:
        // Without a started session the same provider is tried again after kRetrySeconds (moveOn
        // false), and no view is made.
        if (!AdManager::GetInstance()->IsSessionStarted()) {
            scheduleAdRetryLoadWithInterval(kRetrySeconds, false);
            return;
        }
        // Taken from the shared client and not created here; like the Extrel banner, it joins the
        // root view only when present runs on delivery.
        m_sesmarkBannerView = adnet::SesmarkClient::Shared().bannerView();
        m_sesmarkBannerView->setFrame(kite::Rect(kite::Vec2(0, 0), BannerSize(kAdProviderSesmark)));
        m_sesmarkBannerView->setDelegate(this);
        m_sesmarkBannerView->loadAd();
        break;
    case kAdProviderExtrel:
        m_extrelBannerView = adnet::ExtrelBanner::Create(this, 0, 0);
        m_extrelBannerView->setFrame(kite::Rect(kite::Vec2(0, 0), BannerSize(kAdProviderExtrel)));
        break;
    default:
        break;
    }
}

// Empties every slot and stops both timers but keeps the provider index, so the next loadBanner
// tries the same provider.
void AdBanner::unloadBanner() {
    dropView(m_iAdBannerView);
    dropView(m_banrixBannerView);
    dropView(m_sesmarkBannerView);
    dropView(m_extrelBannerView);
    m_banrixTimer.stop();
    stopLoadFailRetryTimer();
    m_isAdShowing = false;
}

void AdBanner::stopLoadFailRetryTimer() { m_retryTimer.stop(); }

// With moveOn the list advances before the wait. Both timers stop so that only this loadBanner is
// pending.
void AdBanner::scheduleAdRetryLoadWithInterval(int seconds, bool moveOn) {
    if (moveOn) nextAdProvider();
    stopLoadFailRetryTimer();
    m_banrixTimer.stop();
    m_retryTimer.start(seconds, [this] { loadBanner(); });
}

// ---- Banrix requests ----

adnet::BanrixRequest AdBanner::createBanrixRequest() const {
    adnet::BanrixRequest request;
    request.gender = adnet::BanrixRequest::kGenderUnknown;
    // In test mode the settings' test device is added; otherwise the request carries only the
    // unknown gender.
    if (AppConfig::GetInstance()->IsAdTestMode()) {
        request.testDevices.push_back(AdSettings::Shared().Get().banrixTestDevice);
    }
    return request;
}

void AdBanner::performBanrixRequest() {
    if (m_banrixBannerView) m_banrixBannerView->loadRequest(createBanrixRequest());
}

// Stopping first keeps at most one pending request; 0 sends the request within this call.
void AdBanner::scheduleBanrixRequestWithInterval(int seconds) {
    m_banrixTimer.stop();
    if (seconds == 0) {
        performBanrixRequest();
    } else {
        m_banrixTimer.start(seconds, [this] { performBanrixRequest(); });
    }
}

// ---- placement ----

float AdBanner::getBannerHeight() const {
    // After loadBanner at most one slot is filled, because unloadBanner empties all of them first.
    if (m_iAdBannerView) return m_iAdBannerView->frame().size.height;
    if (m_banrixBannerView) return m_banrixBannerView->frame().size.height;
    if (m_sesmarkBannerView) return m_sesmarkBannerView->frame().size.height;
    if (m_extrelBannerView) return m_extrelBannerView->frame().size.height;
    return kDefaultHeight;
}

kite::Vec2 AdBanner::getBannerPosition() const {
    kite::Size screen = kite::SystemInfo::mainScreenBounds();
    float w = screen.width;
    float h = screen.height;
    const int orientation = kite::SystemInfo::statusBarOrientation();
    const bool landscape =
        orientation == kite::SystemInfo::kLandscapeLeft || orientation == kite::SystemInfo::kLandscapeRight;
    // Below system version 8.0, with a landscape status bar, width and height are swapped before
    // use.
    if (GetSystemVersion() < 8.0f && landscape) std::swap(w, h);
    const float bannerHeight = getBannerHeight();
    // Example: a 320x480 screen and a 50-point banner give (160, 455) at the bottom and (160, 25)
    // at the top.
    return m_bannerOnBottom ? kite::Vec2(w / 2, h - bannerHeight / 2) : kite::Vec2(w / 2, bannerHeight / 2);
}

void AdBanner::fadeAdIn(adnet::AdView* view) {
    if (view == nullptr) return;
    const kite::Vec2 resting = getBannerPosition();
    const float h = getBannerHeight();
    // From beyond the edge it rests on.
    const kite::Vec2 from = m_bannerOnBottom ? kite::Vec2(resting.x, resting.y + h) : kite::Vec2(resting.x, resting.y - h);
    // In the bottom example the view starts at (160, 505), fully past the edge, and slides to
    // (160, 455). It is unhidden and counted as showing at once, before the slide ends.
    view->setCenter(from);
    view->animateCenter(kSlideName, from, resting, kSlideSeconds);
    view->setHidden(false);
    m_isAdShowing = true;
}

void AdBanner::fadeAdOut(adnet::AdView* view) {
    // The flag clears even for a null view, so the next received banner slides in again.
    m_isAdShowing = false;
    if (view != nullptr) view->setHidden(true);
}

// ---- shared answers ----

void AdBanner::actionBegan() {
    // Each network's begin notice leads here and its finish notice leads to actionFinished, which
    // restarts the animation.
    kite::Director::getInstance()->stopAnimation();
    GameManagerBase::GetInstance()->OnBannerAdActionBegan();
}

void AdBanner::actionFinished() {
    kite::Director::getInstance()->startAnimation();
    GameManagerBase::GetInstance()->OnBannerAdActionFinished();
}

// Only a showing banner is hidden, but every failure moves to the next provider after
// kRetrySeconds.
void AdBanner::failed(adnet::AdView* view) {
    if (m_isAdShowing) fadeAdOut(view);
    scheduleAdRetryLoadWithInterval(kRetrySeconds, true);
}

void AdBanner::present(adnet::AdView* view, int provider) {
    // A second delivery while showing changes nothing, so the view is not added twice.
    if (m_isAdShowing) return;
    view->setFrame(kite::Rect(kite::Vec2(0, 0), BannerSize(provider)));
    if (adnet::AdViewParent* parent = rootView()) parent->AddSubview(view);
    fadeAdIn(view);
}

// ---- platform banner ----

void AdBanner::platformBannerDidLoad(adnet::PlatformBannerView* view) {
    // The platform view was already added to the root view in loadBanner, so only the slide is
    // needed.
    if (!m_isAdShowing) fadeAdIn(view);
}

void AdBanner::platformBannerFailed(adnet::PlatformBannerView* view, const adnet::AdError& error) {
    kite::log("bannerView:didFailToReceiveAdWithError:%s", error.description.c_str());
    failed(view);
}

bool AdBanner::platformBannerActionShouldBegin(adnet::PlatformBannerView*, bool) {
    actionBegan();
    return true;
}

void AdBanner::platformBannerActionDidFinish(adnet::PlatformBannerView*) { actionFinished(); }

// ---- Banrix ----

void AdBanner::banrixBannerReceived(adnet::BanrixBannerView* view) {
    if (!m_isAdShowing) fadeAdIn(view);
    // Each received banner schedules the next request on the same view, after the refresh
    // interval.
    scheduleBanrixRequestWithInterval(AppConfig::GetInstance()->GetBannerRefreshInterval());
}

void AdBanner::banrixBannerFailed(adnet::BanrixBannerView* view, const adnet::AdError& error) {
    kite::log("adView:didFailToReceiveAdWithError:%s", error.description.c_str());
    failed(view);
}

void AdBanner::banrixBannerWillPresentScreen(adnet::BanrixBannerView* view) {
    // Hidden as a hide does, so the next banner received slides in again.
    fadeAdOut(view);
    actionBegan();
}

void AdBanner::banrixBannerDidDismissScreen(adnet::BanrixBannerView*) {
    actionFinished();
    // The banner hidden by banrixBannerWillPresentScreen comes back only when this refresh is
    // received.
    scheduleBanrixRequestWithInterval(AppConfig::GetInstance()->GetBannerRefreshInterval());
}

// ---- Sesmark ----

void AdBanner::sesmarkBannerFailed(adnet::SesmarkBannerView* view, const adnet::AdError& error) {
    kite::log("Ad failed with error: %s", error.description.c_str());
    failed(view);
}

void AdBanner::sesmarkBannerReceived(adnet::SesmarkBannerView* view) { present(view, kAdProviderSesmark); }
void AdBanner::sesmarkBannerDisplayed(adnet::SesmarkBannerView*) { kite::log("Ad displayed"); }
void AdBanner::sesmarkBannerClicked(adnet::SesmarkBannerView*) { actionBegan(); }
void AdBanner::sesmarkBannerClosed(adnet::SesmarkBannerView*) { actionFinished(); }

// ---- Extrel ----

void AdBanner::extrelBannerReceived(adnet::ExtrelBanner* banner) { present(banner, kAdProviderExtrel); }

void AdBanner::extrelBannerFailed(adnet::ExtrelBanner* banner, const adnet::AdError& error) {
    kite::log("Failed to receive Extrel Banner ad with error: %s", error.failureReason.c_str());
    failed(banner);
}

// A disappearing Extrel banner changes no state, and m_isAdShowing stays as it was.
void AdBanner::extrelBannerDisappeared(adnet::ExtrelBanner*) {}
