// Stand-in client of the Pactwave network: rewarded videos (delegate: the
// root view controller) and interstitials (delegate: the interstitial
// mediation), both addressed by location. See NetworkJournal.h for what
// every stand-in records and never does. One process-wide client (Shared);
// delegates are not owned.
#pragma once

#include <set>
#include <string>

#include "services/networks/NetworkJournal.h"

namespace adnet {

// Rewarded-video callbacks, each carrying the location the notice is about; they are delivered
// only through the video channel.
class PactwaveRewardedVideoDelegate {
public:
    virtual void pactwaveRewardedVideoDisplayed(const std::string& location) = 0;
    virtual void pactwaveRewardedVideoCached(const std::string& location) = 0;
    virtual void pactwaveRewardedVideoFailedToLoad(const std::string& location, int code) = 0;
    virtual void pactwaveRewardedVideoDismissed(const std::string& location) = 0;
    virtual void pactwaveRewardedVideoClosed(const std::string& location) = 0;
    virtual void pactwaveRewardedVideoCompleted(const std::string& location, int reward) = 0;
    virtual void pactwaveRewardedVideoClicked(const std::string& location) = 0;

protected:
    // Protected non-virtual destructor: delegates are never deleted through this interface.
    ~PactwaveRewardedVideoDelegate() = default;
};

// Interstitial callbacks, on a channel separate from video, so each ad kind can have its own
// listener.
class PactwaveInterstitialDelegate {
public:
    virtual void pactwaveInterstitialFailedToLoad(const std::string& location, int code) = 0;
    virtual void pactwaveInterstitialCached(const std::string& location) = 0;
    virtual void pactwaveInterstitialDisplayed(const std::string& location) = 0;
    virtual void pactwaveInterstitialDismissed(const std::string& location) = 0;
    virtual void pactwaveInterstitialClosed(const std::string& location) = 0;
    virtual void pactwaveInterstitialClicked(const std::string& location) = 0;

protected:
    ~PactwaveInterstitialDelegate() = default;
};

// Two NoticeChannel members let each ad kind have its own delegate, set and cleared independently.
class PactwaveClient {
public:
    static PactwaveClient& Shared();

    // Also sets the rewarded-video delegate; no other method sets it.
    void start(const std::string& appId, const std::string& appSignature, PactwaveRewardedVideoDelegate* delegate);
    void setAutoCacheAds(bool on);
    void cacheRewardedVideo(const std::string& location);
    // True only for a location a test has cached and not yet displayed; locations must match
    // exactly.
    bool hasRewardedVideo(const std::string& location) const { return m_videos.count(location) != 0; }
    void showRewardedVideo(const std::string& location);

    void setInterstitialDelegate(PactwaveInterstitialDelegate* delegate);
    void cacheInterstitial(const std::string& location);
    bool hasInterstitial(const std::string& location) const { return m_interstitials.count(location) != 0; }
    void showInterstitial(const std::string& location);

    PactwaveRewardedVideoDelegate* rewardedVideoDelegate() const { return m_video.delegate(); }
    PactwaveInterstitialDelegate* interstitialDelegate() const { return m_interstitial.delegate(); }
    // Does nothing unless d is the current delegate, so a departing old delegate cannot clear a
    // newer one.
    void forgetRewardedVideoDelegate(const PactwaveRewardedVideoDelegate* d) { m_video.forgetDelegate(d); }
    void forgetInterstitialDelegate(const PactwaveInterstitialDelegate* d) { m_interstitial.forgetDelegate(d); }

    // ---- test drivers: rewarded video ----
    void deliverVideoCached(const std::string& location); // and holds one
    void deliverVideoFailedToLoad(const std::string& location, int code);
    void deliverVideoDisplayed(const std::string& location); // uses it up
    void deliverVideoDismissed(const std::string& location);
    void deliverVideoClosed(const std::string& location);
    void deliverVideoCompleted(const std::string& location, int reward);
    void deliverVideoClicked(const std::string& location);

    // ---- test drivers: interstitial ----
    void deliverInterstitialCached(const std::string& location); // and holds one
    void deliverInterstitialFailedToLoad(const std::string& location, int code);
    void deliverInterstitialDisplayed(const std::string& location); // uses it up
    void deliverInterstitialDismissed(const std::string& location);
    void deliverInterstitialClosed(const std::string& location);
    void deliverInterstitialClicked(const std::string& location);

    void reset();

private:
    // Private, so only Shared makes the one instance.
    PactwaveClient() = default;

    NoticeChannel<PactwaveRewardedVideoDelegate> m_video{"Pactwave rewarded video"};
    NoticeChannel<PactwaveInterstitialDelegate> m_interstitial{"Pactwave interstitial"};
    // Locations holding a cached ad, one entry each however often they were cached.
    std::set<std::string> m_videos;
    std::set<std::string> m_interstitials;
};

} // namespace adnet
