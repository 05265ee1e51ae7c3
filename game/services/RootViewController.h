// RootViewController: the view controller of the program's window; its view
// is the OpenGL view. It keeps the program in landscape with the status bar
// hidden, tells the engine about rotations, is the view every advertising
// class presents over (banner views are added to View()), and turns the
// rewarded-video notices of the Forgeplay, Storvid, Zonara, Pactwave and
// Medlor clients (and of a Sesmark video, which nothing shows) into the game
// manager's rewarded-video hooks, through a RewardedVideoWatch.
//
// Ownership: the launch makes it and owns it for the life of the program;
// while it exists it is Current(), the one the advertising classes use. The
// network clients hold it as their delegate without owning it; destroying it
// detaches it from every client that still names it. Main thread only.
#pragma once

#include <memory>

#include "services/RewardedVideoWatch.h"
#include "services/networks/AdView.h"
#include "services/networks/Forgeplay.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/Sesmark.h"
#include "services/networks/Storvid.h"
#include "services/networks/Zonara.h"

class RootViewController : public adnet::ForgeplayDelegate,
                           public adnet::StorvidDelegate,
                           public adnet::ZonaraDelegate,
                           public adnet::PactwaveRewardedVideoDelegate,
                           public adnet::MedlorRewardedVideoDelegate,
                           public adnet::SesmarkAdDelegate {
public:
    // Landscape orientations only: 1 << 3 | 1 << 4.
    static constexpr unsigned kLandscapeMask = 24;

    RootViewController();
    virtual ~RootViewController();
    RootViewController(const RootViewController&) = delete;
    RootViewController& operator=(const RootViewController&) = delete;

    // The controller the advertising classes present over; null when none
    // was made (then nothing can be presented).
    static RootViewController* Current();

    // The view (the main screen's bounds in points) that banners are added to.
    adnet::AdViewParent& View() { return m_view; }
    void setWantsFullScreenLayout(bool wants) { m_wantsFullScreenLayout = wants; }
    bool wantsFullScreenLayout() const { return m_wantsFullScreenLayout; }
    // The current interface orientation (the device's).
    int interfaceOrientation() const;

    // ---- orientation and status bar ----
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    unsigned supportedInterfaceOrientations() const { return kLandscapeMask; }
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const { return true; }
    // After a rotation: the view takes the screen's bounds again, and the
    // application hears the surface's size in pixels.
    void didRotateFromInterfaceOrientation(int fromOrientation);

    // ---- store sheet (nothing in the game calls it) ----
    // There is no store on this device: the sheet fails to load and the
    // error is logged.
    void openAppStore(int storeId);
    void productViewControllerDidFinish();

    // ---- Sesmark video (prepared; nothing in the game calls it) ----
    void initSesmarkVideoAds();
    void showSesmarkVideoAd();
    adnet::SesmarkFullScreenAd* sesmarkVideoAd() const { return m_sesmarkVideoAd.get(); }

    const RewardedVideoWatch& Watch() const { return m_watch; }

    // ---- Forgeplay ----
    void forgeplayVideoShown() override;
    void forgeplayFetchCompleted() override;
    void forgeplayFetchFailed() override;
    void forgeplayVideoHidden() override;
    void forgeplayVideoCompleted(bool skipped) override;
    // ---- Storvid ----
    void storvidCachedAdAvailable() override;
    void storvidWillShowAd() override;
    void storvidWillCloseAd(const adnet::StorvidViewInfo& viewInfo, bool willPresentProductSheet) override;
    void storvidWillCloseProductSheet() override;
    // ---- Zonara ----
    void zonaraAvailabilityChanged(bool available, const std::string& zone) override;
    void zonaraAdStarted() override;
    void zonaraAdAttemptFinished(bool shown) override;
    void zonaraReward(bool success, const std::string& currency, int amount) override;
    // ---- Pactwave ----
    void pactwaveRewardedVideoDisplayed(const std::string& location) override;
    void pactwaveRewardedVideoCached(const std::string& location) override;
    void pactwaveRewardedVideoFailedToLoad(const std::string& location, int code) override;
    void pactwaveRewardedVideoDismissed(const std::string& location) override;
    void pactwaveRewardedVideoClosed(const std::string& location) override;
    void pactwaveRewardedVideoCompleted(const std::string& location, int reward) override;
    void pactwaveRewardedVideoClicked(const std::string& location) override;
    // ---- Medlor ----
    void medlorRewardedVideoInitialised() override;
    void medlorRewardedVideoInitFailed(const adnet::AdError& error) override;
    void medlorRewardedVideoAvailabilityChanged(bool available) override;
    void medlorRewardedVideoOpened() override;
    void medlorRewardedVideoStarted() override;
    void medlorRewardedVideoEnded() override;
    void medlorRewardedVideoClosed() override;
    void medlorRewardedVideoRewarded(const std::string& placement) override;
    void medlorRewardedVideoFailed(const adnet::AdError& error) override;
    // ---- Sesmark video ----
    void sesmarkVideoLoaded(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkVideoNotCompletelyLoaded(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkVideoStarted(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkVideoFinished(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkAdClicked(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkAdClosed(adnet::SesmarkFullScreenAd* ad) override;

private:
    // The hooks, through the watch.
    void VideoStarted(const char* network, const char* notice);
    void VideoRewarded(const char* network, const char* notice);
    void VideoEnded(const char* network, const char* notice);
    void Fetched();
    void FetchFailed();

    adnet::AdViewParent m_view;
    std::shared_ptr<adnet::SesmarkFullScreenAd> m_sesmarkVideoAd;
    RewardedVideoWatch m_watch;
    bool m_wantsFullScreenLayout = false;
};
