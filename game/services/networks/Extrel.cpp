#include "services/networks/Extrel.h"

namespace adnet {

namespace {
// Weak so the creator stays the only owner; Latest returns null once the creator has released it.
std::weak_ptr<ExtrelInterstitial> s_latestExtrelInterstitial;
std::weak_ptr<ExtrelBanner> s_latestExtrelBanner;
} // namespace

std::shared_ptr<ExtrelInterstitial> ExtrelInterstitial::Create(ExtrelInterstitialDelegate* delegate) {
    Record("Extrel", "interstitial");
    auto ad = std::make_shared<ExtrelInterstitial>();
    ad->Listen(delegate);
    // Overwrites the previous newest, so an earlier interstitial stays reachable only through its
    // owner.
    s_latestExtrelInterstitial = ad;
    return ad;
}

std::shared_ptr<ExtrelInterstitial> ExtrelInterstitial::Latest() { return s_latestExtrelInterstitial.lock(); }

void ExtrelInterstitial::showFromViewController(RootViewController* controller, ExtrelInterstitialDelegate* delegate) {
    // Records only whether a controller was given, then replaces the delegate with the one passed,
    // which may be null.
    Record("Extrel", controller != nullptr ? "interstitial show viewController" : "interstitial show noViewController");
    Listen(delegate);
}

void ExtrelInterstitial::deliverReceived() {
    Notify("received an ad", [this](ExtrelInterstitialDelegate& d) { d.extrelInterstitialReceived(this); });
}

void ExtrelInterstitial::deliverFailure(const AdError& error) {
    // Captures error by reference; this holds because Notify calls the lambda before returning.
    Notify("failed to receive an ad", [&](ExtrelInterstitialDelegate& d) { d.extrelInterstitialFailed(this, error); });
}

void ExtrelInterstitial::deliverWillPresentScreen() {
    Notify("will present the screen",
           [this](ExtrelInterstitialDelegate& d) { d.extrelInterstitialWillPresentScreen(this); });
}

void ExtrelInterstitial::deliverDidDismissScreen() {
    Notify("did dismiss the screen",
           [this](ExtrelInterstitialDelegate& d) { d.extrelInterstitialDidDismissScreen(this); });
}

std::shared_ptr<ExtrelBanner> ExtrelBanner::Create(ExtrelBannerDelegate* delegate, float x, float y) {
    // Coordinates are truncated to int in the entry: x=12.7, y=-3.2 records "banner at 12,-3".
    Record("Extrel", "banner at " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    auto banner = std::make_shared<ExtrelBanner>();
    banner->Listen(delegate);
    // Width and height are zero; only the origin comes from the caller.
    banner->setFrame(kite::Rect(x, y, 0, 0));
    s_latestExtrelBanner = banner;
    return banner;
}

std::shared_ptr<ExtrelBanner> ExtrelBanner::Latest() { return s_latestExtrelBanner.lock(); }

void ExtrelBanner::deliverReceived() {
    Notify("received an ad", [this](ExtrelBannerDelegate& d) { d.extrelBannerReceived(this); });
}

void ExtrelBanner::deliverFailure(const AdError& error) {
    Notify("failed to receive an ad", [&](ExtrelBannerDelegate& d) { d.extrelBannerFailed(this, error); });
}

void ExtrelBanner::deliverDisappeared() {
    Notify("banner disappeared", [this](ExtrelBannerDelegate& d) { d.extrelBannerDisappeared(this); });
}

void ResetExtrel() {
    s_latestExtrelInterstitial.reset();
    s_latestExtrelBanner.reset();
}

} // namespace adnet
