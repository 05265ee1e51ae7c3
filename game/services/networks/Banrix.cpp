/*
 * Records each call on the Banrix client through Record under the tag "Banrix", and passes the
 * notices started by the test drivers to the delegate through Notify. Create stores each new
 * object in a file-level weak pointer, so Latest finds it while someone still holds it;
 * ResetBanrix clears both pointers. An interstitial becomes ready when an ad is received, and
 * stops being ready on a failure or a dismissed screen.
 */
#include "services/networks/Banrix.h"

namespace adnet {

namespace {
// Weak pointers never keep an object alive; once its last owner lets go, Latest returns null.
std::weak_ptr<BanrixInterstitial> s_latestBanrixInterstitial;
std::weak_ptr<BanrixBannerView> s_latestBanrixBanner;

// For example, gender female with the devices "a" and "b" gives "gender=2 testDevices=a,b"; no
// devices gives "gender=0 testDevices=".
std::string describe(const BanrixRequest& request) {
    std::string text = "gender=" + std::to_string(static_cast<int>(request.gender)) + " testDevices=";
    // The comma goes only before the second device and those after it.
    for (size_t i = 0; i < request.testDevices.size(); ++i) text += (i ? "," : "") + request.testDevices[i];
    return text;
}
} // namespace

std::shared_ptr<BanrixInterstitial> BanrixInterstitial::Create(const std::string& adUnitId) {
    Record("Banrix", "interstitial adUnitId=" + adUnitId);
    auto ad = std::make_shared<BanrixInterstitial>();
    // Replaces whichever interstitial was latest before.
    s_latestBanrixInterstitial = ad;
    return ad;
}

std::shared_ptr<BanrixInterstitial> BanrixInterstitial::Latest() { return s_latestBanrixInterstitial.lock(); }

void BanrixInterstitial::loadRequest(const BanrixRequest& request) {
    Record("Banrix", "interstitial loadRequest " + describe(request));
}

void BanrixInterstitial::presentFromRootViewController(RootViewController* controller) {
    // Only whether a controller was given is recorded.
    Record("Banrix", controller != nullptr ? "interstitial present rootViewController"
                                           : "interstitial present noRootViewController");
}

void BanrixInterstitial::deliverReceived() {
    // Readiness is set before the notice, so a delegate that checks isReady inside the callback
    // sees true.
    m_ready = true;
    Notify("received an ad", [this](BanrixInterstitialDelegate& d) { d.banrixInterstitialReceived(this); });
}

void BanrixInterstitial::deliverFailure(const AdError& error) {
    // A failure clears readiness before the delegate hears of it.
    m_ready = false;
    Notify("failed to receive an ad", [&](BanrixInterstitialDelegate& d) { d.banrixInterstitialFailed(this, error); });
}

void BanrixInterstitial::deliverWillPresentScreen() {
    Notify("will present the screen",
           [this](BanrixInterstitialDelegate& d) { d.banrixInterstitialWillPresentScreen(this); });
}

void BanrixInterstitial::deliverWillDismissScreen() {
    Notify("will dismiss the screen",
           [this](BanrixInterstitialDelegate& d) { d.banrixInterstitialWillDismissScreen(this); });
}

void BanrixInterstitial::deliverDidDismissScreen() {
    // A shown interstitial is used up.
    m_ready = false;
    Notify("did dismiss the screen",
           [this](BanrixInterstitialDelegate& d) { d.banrixInterstitialDidDismissScreen(this); });
}

void BanrixInterstitial::deliverWillLeaveApplication() {
    Notify("will leave the application",
           [this](BanrixInterstitialDelegate& d) { d.banrixInterstitialWillLeaveApplication(this); });
}

std::shared_ptr<BanrixBannerView> BanrixBannerView::Create() {
    Record("Banrix", "bannerView");
    auto view = std::make_shared<BanrixBannerView>();
    s_latestBanrixBanner = view;
    return view;
}

std::shared_ptr<BanrixBannerView> BanrixBannerView::Latest() { return s_latestBanrixBanner.lock(); }

void BanrixBannerView::loadRequest(const BanrixRequest& request) {
    // The record carries the ad unit id set through setAdUnitId, which is empty if it was never
    // set.
    Record("Banrix", "bannerView loadRequest adUnitId=" + m_adUnitId + " " + describe(request));
    // Every request is counted, and the request is kept by value as lastRequest.
    ++m_requests;
    m_lastRequest = request;
}

void BanrixBannerView::deliverReceived() {
    // Banner notices change no state of the view; they only reach the delegate.
    Notify("received an ad", [this](BanrixBannerDelegate& d) { d.banrixBannerReceived(this); });
}

void BanrixBannerView::deliverFailure(const AdError& error) {
    Notify("failed to receive an ad", [&](BanrixBannerDelegate& d) { d.banrixBannerFailed(this, error); });
}

void BanrixBannerView::deliverWillPresentScreen() {
    Notify("will present a screen", [this](BanrixBannerDelegate& d) { d.banrixBannerWillPresentScreen(this); });
}

void BanrixBannerView::deliverDidDismissScreen() {
    Notify("did dismiss the screen", [this](BanrixBannerDelegate& d) { d.banrixBannerDidDismissScreen(this); });
}

void ResetBanrix() {
    // Only the weak pointers are emptied; objects still held elsewhere live on.
    s_latestBanrixInterstitial.reset();
    s_latestBanrixBanner.reset();
}

} // namespace adnet
