#include "services/networks/Medlor.h"

namespace adnet {

MedlorClient& MedlorClient::Shared() {
    static MedlorClient client;
    return client;
}

void MedlorClient::setRewardedVideoDelegate(MedlorRewardedVideoDelegate* delegate) {
    // Journals only whether a delegate was given; a null delegate makes the video channel drop
    // every later notice.
    Record("Medlor", delegate != nullptr ? "setRewardedVideoDelegate" : "setRewardedVideoDelegate none");
    m_video.Listen(delegate);
}

void MedlorClient::initRewardedVideo(const std::string& appKey, const std::string& userId) {
    // The log line omits the app key and user id, which go only to the in-memory journal.
    kite::log("Medlor: rewarded video start requested");
    Record("Medlor", "initRewardedVideo appKey=" + appKey + " userId=" + userId);
}

// Records only; it does not check or clear availability, which only deliverVideoClosed does.
void MedlorClient::showRewardedVideo() { Record("Medlor", "showRewardedVideo"); }

void MedlorClient::setInterstitialDelegate(MedlorInterstitialDelegate* delegate) {
    Record("Medlor", delegate != nullptr ? "setInterstitialDelegate" : "setInterstitialDelegate none");
    m_interstitial.Listen(delegate);
}

void MedlorClient::initInterstitial(const std::string& appKey, const std::string& userId) {
    kite::log("Medlor: interstitial start requested");
    Record("Medlor", "initInterstitial appKey=" + appKey + " userId=" + userId);
}

void MedlorClient::showInterstitial() { Record("Medlor", "showInterstitial"); }

void MedlorClient::deliverVideoInitialised() {
    m_video.Notify("initialised", [](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoInitialised(); });
}

void MedlorClient::deliverVideoInitFailed(const AdError& error) {
    // Reference capture works because Notify calls the lambda before returning.
    m_video.Notify("initialisation failed",
                   [&error](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoInitFailed(error); });
}

void MedlorClient::deliverVideoAvailabilityChanged(bool available) {
    // Set before the notice so isRewardedVideoAvailable already agrees with the value the delegate
    // receives.
    m_videoAvailable = available;
    m_video.Notify("availability changed",
                   [available](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoAvailabilityChanged(available); });
}

void MedlorClient::deliverVideoOpened() {
    m_video.Notify("video opened", [](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoOpened(); });
}

void MedlorClient::deliverVideoStarted() {
    m_video.Notify("video started", [](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoStarted(); });
}

void MedlorClient::deliverVideoEnded() {
    m_video.Notify("video ended", [](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoEnded(); });
}

void MedlorClient::deliverVideoClosed() {
    // A shown video is used up.
    m_videoAvailable = false;
    m_video.Notify("video closed", [](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoClosed(); });
}

void MedlorClient::deliverVideoRewarded(const std::string& placement) {
    m_video.Notify("reward granted",
                   [&placement](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoRewarded(placement); });
}

void MedlorClient::deliverVideoFailed(const AdError& error) {
    m_video.Notify("failed", [&error](MedlorRewardedVideoDelegate& d) { d.medlorRewardedVideoFailed(error); });
}

void MedlorClient::deliverInterstitialAvailabilityChanged(bool available) {
    m_interstitialAvailable = available;
    m_interstitial.Notify("availability changed", [available](MedlorInterstitialDelegate& d) {
        d.medlorInterstitialAvailabilityChanged(available);
    });
}

void MedlorClient::deliverInterstitialShown() {
    m_interstitial.Notify("shown", [](MedlorInterstitialDelegate& d) { d.medlorInterstitialShown(); });
}

void MedlorClient::deliverInterstitialClosed() {
    // A closed interstitial is used up, mirroring deliverVideoClosed; it is cleared before the
    // delegate hears of it.
    m_interstitialAvailable = false;
    m_interstitial.Notify("closed", [](MedlorInterstitialDelegate& d) { d.medlorInterstitialClosed(); });
}

void MedlorClient::deliverInterstitialInitialised() {
    m_interstitial.Notify("initialised", [](MedlorInterstitialDelegate& d) { d.medlorInterstitialInitialised(); });
}

void MedlorClient::deliverInterstitialInitFailed(const AdError& error) {
    m_interstitial.Notify("initialisation failed",
                          [&error](MedlorInterstitialDelegate& d) { d.medlorInterstitialInitFailed(error); });
}

void MedlorClient::deliverInterstitialShowFailed(const AdError& error) {
    m_interstitial.Notify("show failed",
                          [&error](MedlorInterstitialDelegate& d) { d.medlorInterstitialShowFailed(error); });
}

void MedlorClient::deliverInterstitialClicked() {
    m_interstitial.Notify("clicked", [](MedlorInterstitialDelegate& d) { d.medlorInterstitialClicked(); });
}

// Clears state but keeps the singleton itself; ResetAllNetworksForTesting calls this.
void MedlorClient::reset() {
    m_video.Listen(nullptr);
    m_interstitial.Listen(nullptr);
    m_videoAvailable = false;
    m_interstitialAvailable = false;
}

} // namespace adnet
