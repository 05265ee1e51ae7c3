/*
 * Records every call to the Sesmark client and its ads, and lets tests answer a session start and
 * raise each delegate notice by hand. The shared client keeps the two handlers of the latest
 * startSession until succeedSessionStart or failSessionStart runs one of them, and it weakly
 * remembers the newest full-screen ad and banner view it handed out. Full-screen ads and banner
 * views keep no state of their own: load, show and loadAd only record, and each deliver method
 * forwards one notice, with the object itself, to the delegate set by setDelegate.
 */
#include "services/networks/Sesmark.h"

#include <utility>

namespace adnet {

void SesmarkFullScreenAd::load() { Record("Sesmark", "fullScreenAd load"); }
void SesmarkFullScreenAd::show() { Record("Sesmark", "fullScreenAd show"); }
void SesmarkFullScreenAd::loadVideo() { Record("Sesmark", "fullScreenAd loadVideo"); }
void SesmarkFullScreenAd::showVideo() { Record("Sesmark", "fullScreenAd showVideo"); }

void SesmarkFullScreenAd::deliverFailure(const AdError& error) {
    Notify("ad failed", [&](SesmarkAdDelegate& d) { d.sesmarkAdFailed(this, error); });
}
void SesmarkFullScreenAd::deliverReceived() {
    Notify("ad received", [&](SesmarkAdDelegate& d) { d.sesmarkAdReceived(this); });
}
void SesmarkFullScreenAd::deliverDisplayed() {
    Notify("ad displayed", [&](SesmarkAdDelegate& d) { d.sesmarkAdDisplayed(this); });
}
void SesmarkFullScreenAd::deliverClicked() {
    Notify("user clicked in the ad", [&](SesmarkAdDelegate& d) { d.sesmarkAdClicked(this); });
}
void SesmarkFullScreenAd::deliverClosed() {
    Notify("user closed the ad", [&](SesmarkAdDelegate& d) { d.sesmarkAdClosed(this); });
}
void SesmarkFullScreenAd::deliverVideoLoaded() {
    Notify("video loaded", [&](SesmarkAdDelegate& d) { d.sesmarkVideoLoaded(this); });
}
void SesmarkFullScreenAd::deliverVideoNotCompletelyLoaded() {
    Notify("video not completely loaded", [&](SesmarkAdDelegate& d) { d.sesmarkVideoNotCompletelyLoaded(this); });
}
void SesmarkFullScreenAd::deliverVideoStarted() {
    Notify("video started", [&](SesmarkAdDelegate& d) { d.sesmarkVideoStarted(this); });
}
void SesmarkFullScreenAd::deliverVideoFinished() {
    Notify("video finished", [&](SesmarkAdDelegate& d) { d.sesmarkVideoFinished(this); });
}

void SesmarkBannerView::loadAd() { Record("Sesmark", "bannerView loadAd"); }

void SesmarkBannerView::deliverFailure(const AdError& error) {
    Notify("ad failed", [&](SesmarkBannerDelegate& d) { d.sesmarkBannerFailed(this, error); });
}
void SesmarkBannerView::deliverReceived() {
    Notify("ad received", [&](SesmarkBannerDelegate& d) { d.sesmarkBannerReceived(this); });
}
void SesmarkBannerView::deliverDisplayed() {
    Notify("ad displayed", [&](SesmarkBannerDelegate& d) { d.sesmarkBannerDisplayed(this); });
}
void SesmarkBannerView::deliverClicked() {
    Notify("user clicked in the ad", [&](SesmarkBannerDelegate& d) { d.sesmarkBannerClicked(this); });
}
void SesmarkBannerView::deliverClosed() {
    Notify("user closed the ad", [&](SesmarkBannerDelegate& d) { d.sesmarkBannerClosed(this); });
}

SesmarkClient& SesmarkClient::Shared() {
    // Built on the first call and kept for the process; the private constructor makes this the
    // only way to reach a client.
    static SesmarkClient client;
    return client;
}

void SesmarkClient::startSession(const std::string& appId, std::function<void()> onSuccess,
                                 std::function<void(const AdError&)> onFailure) {
    kite::log("Sesmark: session start requested");
    Record("Sesmark", "startSession appId=" + appId);
    // A second start before an answer replaces both handlers, so only the newest request can be
    // answered.
    m_onSuccess = std::move(onSuccess);
    m_onFailure = std::move(onFailure);
}

std::shared_ptr<SesmarkFullScreenAd> SesmarkClient::fullScreenAd() {
    Record("Sesmark", "fullScreenAd");
    auto ad = std::make_shared<SesmarkFullScreenAd>();
    // Each call makes a new ad; the client keeps only a weak reference, so the caller's pointer
    // alone keeps it alive.
    m_latestAd = ad;
    return ad;
}

std::shared_ptr<SesmarkBannerView> SesmarkClient::bannerView() {
    Record("Sesmark", "bannerView");
    auto view = std::make_shared<SesmarkBannerView>();
    m_latestBanner = view;
    return view;
}

bool SesmarkClient::succeedSessionStart() {
    if (!m_onSuccess) return false;
    kite::log("Sesmark: session start answered");
    auto handler = std::move(m_onSuccess);
    // A moved-from std::function is left in an unspecified state, so both handlers are cleared
    // explicitly; clearing them before the call also lets the handler start a new session without
    // its new handlers being wiped afterwards.
    m_onSuccess = nullptr;
    m_onFailure = nullptr;
    handler();
    return true;
}

bool SesmarkClient::failSessionStart(const AdError& error) {
    if (!m_onFailure) return false;
    kite::log("Sesmark: session start answered");
    auto handler = std::move(m_onFailure);
    m_onSuccess = nullptr;
    m_onFailure = nullptr;
    handler(error);
    return true;
}

// Drops any pending handlers without running either of them.
void SesmarkClient::reset() {
    m_onSuccess = nullptr;
    m_onFailure = nullptr;
    m_latestAd.reset();
    m_latestBanner.reset();
}

} // namespace adnet
