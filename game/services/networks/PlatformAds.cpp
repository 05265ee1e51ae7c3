/*
 * Implements the platform ad objects as records and notices only: each creation or presentation is
 * written with Record under "Platform ads", and the deliver methods, which tests drive, update
 * state and pass one notice to the listening delegate through Notify. Create remembers the newest
 * interstitial and banner view in file-level weak pointers, so Latest reaches an object only while
 * its creator still holds it, and ResetPlatformAds forgets both. The interstitial's loaded flag is
 * set before each notice, so a delegate that reads isLoaded during the notice sees the new value.
 */
#include "services/networks/PlatformAds.h"

namespace adnet {

namespace {
// Weak, so remembering an ad never keeps it alive; a second Create replaces the first, and Latest
// then returns only the newer one.
std::weak_ptr<PlatformInterstitialAd> s_latestPlatformAdsInterstitial;
std::weak_ptr<PlatformBannerView> s_latestPlatformAdsBanner;
} // namespace

const char* const PlatformBannerView::kLandscapeSize = "banner-landscape";
const char* const PlatformBannerView::kPortraitSize = "banner-portrait";

std::shared_ptr<PlatformInterstitialAd> PlatformInterstitialAd::Create() {
    Record("Platform ads", "interstitial");
    auto ad = std::make_shared<PlatformInterstitialAd>();
    s_latestPlatformAdsInterstitial = ad;
    return ad;
}

std::shared_ptr<PlatformInterstitialAd> PlatformInterstitialAd::Latest() { return s_latestPlatformAdsInterstitial.lock(); }

void PlatformInterstitialAd::presentInView(AdViewParent* view) {
    Record("Platform ads", view != nullptr ? "interstitial presentInView rootView" : "interstitial presentInView none");
}

void PlatformInterstitialAd::deliverFailure(const AdError& error) {
    m_loaded = false;
    Notify("failed with an error", [&](PlatformInterstitialDelegate& d) { d.platformInterstitialFailed(this, error); });
}

void PlatformInterstitialAd::deliverDidLoad() {
    m_loaded = true;
    Notify("did load", [this](PlatformInterstitialDelegate& d) { d.platformInterstitialDidLoad(this); });
}

void PlatformInterstitialAd::deliverDidUnload() {
    m_loaded = false;
    Notify("did unload", [this](PlatformInterstitialDelegate& d) { d.platformInterstitialDidUnload(this); });
}

void PlatformInterstitialAd::deliverActionDidFinish() {
    m_loaded = false;
    Notify("action did finish", [this](PlatformInterstitialDelegate& d) { d.platformInterstitialActionDidFinish(this); });
}

// bannerType changes only the recorded text; the returned view is the same either way.
std::shared_ptr<PlatformBannerView> PlatformBannerView::Create(bool bannerType) {
    Record("Platform ads", bannerType ? "bannerView bannerType" : "bannerView");
    auto view = std::make_shared<PlatformBannerView>();
    s_latestPlatformAdsBanner = view;
    return view;
}

std::shared_ptr<PlatformBannerView> PlatformBannerView::Latest() { return s_latestPlatformAdsBanner.lock(); }

void PlatformBannerView::setContentSize(const std::string& sizeName) { m_contentSize = sizeName; }

void PlatformBannerView::deliverDidLoad() {
    Notify("did load an ad", [this](PlatformBannerDelegate& d) { d.platformBannerDidLoad(this); });
}

void PlatformBannerView::deliverFailure(const AdError& error) {
    Notify("failed to receive an ad", [&](PlatformBannerDelegate& d) { d.platformBannerFailed(this, error); });
}

bool PlatformBannerView::deliverActionShouldBegin(bool willLeaveApplication) {
    // Stays false unless the notice reaches a delegate, whose answer then replaces it.
    bool answer = false;
    Notify("action should begin", [&](PlatformBannerDelegate& d) {
        answer = d.platformBannerActionShouldBegin(this, willLeaveApplication);
    });
    return answer;
}

void PlatformBannerView::deliverActionDidFinish() {
    Notify("action did finish", [this](PlatformBannerDelegate& d) { d.platformBannerActionDidFinish(this); });
}

bool PlatformBannersAvailable() { return true; }

void ResetPlatformAds() {
    s_latestPlatformAdsInterstitial.reset();
    s_latestPlatformAdsBanner.reset();
}

} // namespace adnet
