// Stand-in client of the Medlor mediation network: rewarded videos (delegate:
// the root view controller) and interstitials (delegate: the interstitial
// mediation). See NetworkJournal.h for what every stand-in records and never
// does. One process-wide client (Shared); delegates are not owned.
#pragma once

#include <string>

#include "services/networks/NetworkJournal.h"

namespace adnet {

// Callbacks for rewarded-video notices; each one is called only by its matching deliverVideo test
// driver, through the video channel.
class MedlorRewardedVideoDelegate {
public:
    virtual void medlorRewardedVideoInitialised() = 0;
    virtual void medlorRewardedVideoInitFailed(const AdError& error) = 0;
    virtual void medlorRewardedVideoAvailabilityChanged(bool available) = 0;
    virtual void medlorRewardedVideoOpened() = 0;
    virtual void medlorRewardedVideoStarted() = 0;
    virtual void medlorRewardedVideoEnded() = 0;
    virtual void medlorRewardedVideoClosed() = 0;
    virtual void medlorRewardedVideoRewarded(const std::string& placement) = 0;
    virtual void medlorRewardedVideoFailed(const AdError& error) = 0;

protected:
    // Protected non-virtual destructor: the client never deletes a delegate through this
    // interface.
    ~MedlorRewardedVideoDelegate() = default;
};

// Callbacks for interstitial notices, delivered through a channel separate from video, so each ad
// kind can have a different delegate.
class MedlorInterstitialDelegate {
public:
    virtual void medlorInterstitialAvailabilityChanged(bool available) = 0;
    virtual void medlorInterstitialShown() = 0;
    virtual void medlorInterstitialClosed() = 0;
    virtual void medlorInterstitialInitialised() = 0;
    virtual void medlorInterstitialInitFailed(const AdError& error) = 0;
    virtual void medlorInterstitialShowFailed(const AdError& error) = 0;
    virtual void medlorInterstitialClicked() = 0;

protected:
    ~MedlorInterstitialDelegate() = default;
};

// Holds one NoticeChannel per ad kind, so the two delegates are set, forgotten and reset
// independently.
class MedlorClient {
public:
    static MedlorClient& Shared();

    // ---- rewarded video ----
    void setRewardedVideoDelegate(MedlorRewardedVideoDelegate* delegate);
    void initRewardedVideo(const std::string& appKey, const std::string& userId);
    // False until a test delivers availability; false again after a closed notice or reset.
    bool isRewardedVideoAvailable() const { return m_videoAvailable; }
    void showRewardedVideo();

    // ---- interstitial ----
    void setInterstitialDelegate(MedlorInterstitialDelegate* delegate);
    void initInterstitial(const std::string& appKey, const std::string& userId);
    bool isInterstitialAvailable() const { return m_interstitialAvailable; }
    void showInterstitial();

    // Null when no delegate was set, or after it was forgotten or reset.
    MedlorRewardedVideoDelegate* rewardedVideoDelegate() const { return m_video.delegate(); }
    MedlorInterstitialDelegate* interstitialDelegate() const { return m_interstitial.delegate(); }
    // Clears only when d is the current delegate, so an old delegate going away cannot unset a
    // newer one.
    void forgetRewardedVideoDelegate(const MedlorRewardedVideoDelegate* d) { m_video.forgetDelegate(d); }
    void forgetInterstitialDelegate(const MedlorInterstitialDelegate* d) { m_interstitial.forgetDelegate(d); }

    // ---- test drivers: rewarded video ----
    void deliverVideoInitialised();
    void deliverVideoInitFailed(const AdError& error);
    // Sets the availability and reports it.
    void deliverVideoAvailabilityChanged(bool available);
    void deliverVideoOpened();
    void deliverVideoStarted();
    void deliverVideoEnded();
    void deliverVideoClosed();
    void deliverVideoRewarded(const std::string& placement);
    void deliverVideoFailed(const AdError& error);

    // ---- test drivers: interstitial ----
    void deliverInterstitialAvailabilityChanged(bool available);
    void deliverInterstitialShown();
    void deliverInterstitialClosed();
    void deliverInterstitialInitialised();
    void deliverInterstitialInitFailed(const AdError& error);
    void deliverInterstitialShowFailed(const AdError& error);
    void deliverInterstitialClicked();

    void reset();

private:
    // Private, so only Shared constructs the one instance.
    MedlorClient() = default;

    NoticeChannel<MedlorRewardedVideoDelegate> m_video{"Medlor rewarded video"};
    NoticeChannel<MedlorInterstitialDelegate> m_interstitial{"Medlor interstitial"};
    // Both flags start false: nothing is ready until a test says so.
    bool m_videoAvailable = false;
    bool m_interstitialAvailable = false;
};

} // namespace adnet
