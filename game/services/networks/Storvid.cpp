/*
 * Records the calls of the shared Storvid client and keeps one flag, whether a cached ad can play,
 * which tests raise with deliverCachedAdAvailable and clear with deliverWillCloseAd; playAd reads
 * that flag only after checking for a one-shot error queued by failNextPlay.
 */
#include "services/networks/Storvid.h"

namespace adnet {

StorvidClient& StorvidClient::Shared() {
    static StorvidClient client;
    return client;
}

void StorvidClient::setDelegate(StorvidDelegate* delegate) {
    Record("Storvid", delegate != nullptr ? "setDelegate" : "setDelegate none");
    Listen(delegate);
}

void StorvidClient::startWithAppId(const std::string& appId) {
    kite::log("Storvid: start requested");
    Record("Storvid", "start appId=" + appId);
}

bool StorvidClient::playAd(RootViewController* viewController, AdError& error) {
    Record("Storvid", viewController != nullptr ? "playAd viewController" : "playAd noViewController");
    // A queued error wins even when an ad is playable, and it is used once: after
    // deliverCachedAdAvailable and failNextPlay(e), the first playAd fails with e and the second
    // returns true.
    if (m_playError) {
        error = *m_playError;
        m_playError.reset();
        return false;
    }
    if (!m_playable) {
        error = AdError{"no ad is cached", "no ad is cached"};
        return false;
    }
    // Success leaves the ad playable until the close notice.
    return true;
}

void StorvidClient::deliverCachedAdAvailable() {
    m_playable = true;
    Notify("cached ad available", [](StorvidDelegate& d) { d.storvidCachedAdAvailable(); });
}

void StorvidClient::deliverWillShowAd() {
    Notify("will show ad", [](StorvidDelegate& d) { d.storvidWillShowAd(); });
}

void StorvidClient::deliverWillCloseAd(const StorvidViewInfo& viewInfo, bool willPresentProductSheet) {
    m_playable = false;
    Notify("will close ad", [&](StorvidDelegate& d) { d.storvidWillCloseAd(viewInfo, willPresentProductSheet); });
}

void StorvidClient::deliverWillCloseProductSheet() {
    Notify("will close product sheet", [](StorvidDelegate& d) { d.storvidWillCloseProductSheet(); });
}

void StorvidClient::reset() {
    Listen(nullptr);
    m_playable = false;
    m_playError.reset();
}

} // namespace adnet
