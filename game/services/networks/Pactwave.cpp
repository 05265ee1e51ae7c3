#include "services/networks/Pactwave.h"

namespace adnet {

PactwaveClient& PactwaveClient::Shared() {
    static PactwaveClient client;
    return client;
}

void PactwaveClient::start(const std::string& appId, const std::string& appSignature,
                           PactwaveRewardedVideoDelegate* delegate) {
    kite::log("Pactwave: start requested");
    Record("Pactwave", "start appId=" + appId + " appSignature=" + appSignature +
                           (delegate != nullptr ? " delegate" : " noDelegate"));
    // start is also how the video delegate is set; passing null makes video notices drop.
    m_video.Listen(delegate);
}

// Records "1" or "0" only; auto caching is not simulated, and nothing is added to the sets.
void PactwaveClient::setAutoCacheAds(bool on) { Record("Pactwave", std::string("setAutoCacheAds ") + (on ? "1" : "0")); }

void PactwaveClient::cacheRewardedVideo(const std::string& location) {
    // Records only; a location becomes held only when a test calls deliverVideoCached.
    Record("Pactwave", "cacheRewardedVideo location=" + location);
}

void PactwaveClient::showRewardedVideo(const std::string& location) {
    Record("Pactwave", "showRewardedVideo location=" + location);
}

void PactwaveClient::setInterstitialDelegate(PactwaveInterstitialDelegate* delegate) {
    Record("Pactwave", delegate != nullptr ? "setInterstitialDelegate" : "setInterstitialDelegate none");
    m_interstitial.Listen(delegate);
}

void PactwaveClient::cacheInterstitial(const std::string& location) {
    Record("Pactwave", "cacheInterstitial location=" + location);
}

void PactwaveClient::showInterstitial(const std::string& location) {
    Record("Pactwave", "showInterstitial location=" + location);
}

void PactwaveClient::deliverVideoCached(const std::string& location) {
    // The set keeps one entry per location: caching "menu" twice holds it once, and a single
    // display removes it.
    m_videos.insert(location);
    m_video.Notify("rewarded video cached",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoCached(location); });
}

void PactwaveClient::deliverVideoFailedToLoad(const std::string& location, int code) {
    m_video.Notify("rewarded video failed to load",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoFailedToLoad(location, code); });
}

void PactwaveClient::deliverVideoDisplayed(const std::string& location) {
    // Erasing a location that is not held does nothing, but the notice is still sent.
    m_videos.erase(location);
    m_video.Notify("rewarded video displayed",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoDisplayed(location); });
}

void PactwaveClient::deliverVideoDismissed(const std::string& location) {
    m_video.Notify("rewarded video dismissed",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoDismissed(location); });
}

// Dismissed and closed are separate notices, and neither touches the set.
void PactwaveClient::deliverVideoClosed(const std::string& location) {
    m_video.Notify("rewarded video closed",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoClosed(location); });
}

// The reward is passed to the delegate unchanged.
void PactwaveClient::deliverVideoCompleted(const std::string& location, int reward) {
    m_video.Notify("rewarded video completed",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoCompleted(location, reward); });
}

void PactwaveClient::deliverVideoClicked(const std::string& location) {
    m_video.Notify("rewarded video clicked",
                   [&](PactwaveRewardedVideoDelegate& d) { d.pactwaveRewardedVideoClicked(location); });
}

void PactwaveClient::deliverInterstitialCached(const std::string& location) {
    m_interstitials.insert(location);
    m_interstitial.Notify("interstitial cached",
                          [&](PactwaveInterstitialDelegate& d) { d.pactwaveInterstitialCached(location); });
}

void PactwaveClient::deliverInterstitialFailedToLoad(const std::string& location, int code) {
    m_interstitial.Notify("interstitial failed to load", [&](PactwaveInterstitialDelegate& d) {
        d.pactwaveInterstitialFailedToLoad(location, code);
    });
}

void PactwaveClient::deliverInterstitialDisplayed(const std::string& location) {
    // As with video, displaying uses the location up before the delegate is told.
    m_interstitials.erase(location);
    m_interstitial.Notify("interstitial displayed",
                          [&](PactwaveInterstitialDelegate& d) { d.pactwaveInterstitialDisplayed(location); });
}

void PactwaveClient::deliverInterstitialDismissed(const std::string& location) {
    m_interstitial.Notify("interstitial dismissed",
                          [&](PactwaveInterstitialDelegate& d) { d.pactwaveInterstitialDismissed(location); });
}

void PactwaveClient::deliverInterstitialClosed(const std::string& location) {
    m_interstitial.Notify("interstitial closed",
                          [&](PactwaveInterstitialDelegate& d) { d.pactwaveInterstitialClosed(location); });
}

void PactwaveClient::deliverInterstitialClicked(const std::string& location) {
    m_interstitial.Notify("interstitial clicked",
                          [&](PactwaveInterstitialDelegate& d) { d.pactwaveInterstitialClicked(location); });
}

// With both sets empty, hasRewardedVideo and hasInterstitial return false for every location.
void PactwaveClient::reset() {
    m_video.Listen(nullptr);
    m_interstitial.Listen(nullptr);
    m_videos.clear();
    m_interstitials.clear();
}

} // namespace adnet
