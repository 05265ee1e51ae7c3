// AdBanner: shows one advertising banner at the top or bottom edge of the
// screen, over the OpenGL view, from the first network of its provider list
// that delivers. It creates the current provider's banner view, slides a
// delivered banner in over 1 s, hides it on failure and moves to the next
// provider 4 s later (wrapping round), refreshes Banrix banners on a timer,
// and reports a banner interaction to the game (the director's animation
// stops before it and starts again after).
//
// Banner views are records (networks/AdView.h): frame, centre, hidden,
// parent, the slide; nothing is drawn.
//
// Ownership: it holds the banner views it made (the Sesmark one is the
// session's, shared) and lets each go (its notices detached, removed from
// the root view) on unload; the two timers are its own. One shared
// instance, made on first use; destroying it (tests) unloads the banner.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/math/Geometry.h"
#include "base/math/Vec2.h"
#include "platform/OneShotTimer.h"
#include "services/AdProviderList.h"
#include "services/networks/Banrix.h"
#include "services/networks/Extrel.h"
#include "services/networks/PlatformAds.h"
#include "services/networks/Sesmark.h"

class AdBanner final : public adnet::PlatformBannerDelegate,
                       public adnet::BanrixBannerDelegate,
                       public adnet::SesmarkBannerDelegate,
                       public adnet::ExtrelBannerDelegate {
public:
    static constexpr int kRetrySeconds = 4;
    // Points assumed while no banner view exists.
    static constexpr float kDefaultHeight = 50.0f;
    // The slide-in's length and name.
    static constexpr double kSlideSeconds = 1.0;
    static const char* const kSlideName;

    static AdBanner* sharedAdBanner();
    static void destroySharedForTesting();

    // Nothing while a banner is showing; otherwise loadBanner(orientation of
    // the root view controller).
    void loadBanner();
    void loadBanner(int interfaceOrientation);
    void unloadBanner();
    bool isAdShowing() const { return m_isAdShowing; }
    // The first existing view's height (platform, Banrix, Sesmark, Extrel),
    // else kDefaultHeight.
    float getBannerHeight() const;
    // The banner's resting centre, in points of the screen (y down).
    kite::Vec2 getBannerPosition() const;
    int getAdProvider() const;
    void nextAdProvider();
    void stopLoadFailRetryTimer();
    void scheduleAdRetryLoadWithInterval(int seconds, bool moveOn);
    void fadeAdIn(adnet::AdView* view);
    void fadeAdOut(adnet::AdView* view);
    static const char* landscapeContentSizeIdentifier();
    static const char* portraitContentSizeIdentifier();
    bool iAdSupported() const;

    // ---- Banrix requests ----
    adnet::BanrixRequest createBanrixRequest() const;
    void performBanrixRequest();
    void scheduleBanrixRequestWithInterval(int seconds);

    // ---- state ----
    adnet::PlatformBannerView* iAdBannerView() const { return m_iAdBannerView.get(); }
    adnet::BanrixBannerView* banrixBannerView() const { return m_banrixBannerView.get(); }
    adnet::SesmarkBannerView* sesmarkBannerView() const { return m_sesmarkBannerView.get(); }
    adnet::ExtrelBanner* extrelBannerView() const { return m_extrelBannerView.get(); }
    const std::vector<int>& providers() const { return m_providers; }
    int currentProviderIndex() const { return m_currentProvider; }
    bool isVeryFirstAd() const { return m_isVeryFirstAd; }
    bool isBannerOnBottom() const { return m_bannerOnBottom; }
    const kite::OneShotTimer& banrixTimer() const { return m_banrixTimer; }
    const kite::OneShotTimer& retryTimer() const { return m_retryTimer; }

    // The size of a network's banner on this device (points).
    static kite::Size BannerSize(int provider);

    // ---- notices ----
    void platformBannerDidLoad(adnet::PlatformBannerView* view) override;
    void platformBannerFailed(adnet::PlatformBannerView* view, const adnet::AdError& error) override;
    bool platformBannerActionShouldBegin(adnet::PlatformBannerView* view, bool willLeaveApplication) override;
    void platformBannerActionDidFinish(adnet::PlatformBannerView* view) override;

    void banrixBannerReceived(adnet::BanrixBannerView* view) override;
    void banrixBannerFailed(adnet::BanrixBannerView* view, const adnet::AdError& error) override;
    void banrixBannerWillPresentScreen(adnet::BanrixBannerView* view) override;
    void banrixBannerDidDismissScreen(adnet::BanrixBannerView* view) override;

    void sesmarkBannerFailed(adnet::SesmarkBannerView* view, const adnet::AdError& error) override;
    void sesmarkBannerReceived(adnet::SesmarkBannerView* view) override;
    void sesmarkBannerDisplayed(adnet::SesmarkBannerView* view) override;
    void sesmarkBannerClicked(adnet::SesmarkBannerView* view) override;
    void sesmarkBannerClosed(adnet::SesmarkBannerView* view) override;

    void extrelBannerReceived(adnet::ExtrelBanner* banner) override;
    void extrelBannerFailed(adnet::ExtrelBanner* banner, const adnet::AdError& error) override;
    void extrelBannerDisappeared(adnet::ExtrelBanner* banner) override;

    AdBanner(const AdBanner&) = delete;
    AdBanner& operator=(const AdBanner&) = delete;

private:
    AdBanner();
    ~AdBanner();

    void actionBegan();
    void actionFinished();
    // Hides a showing banner and tries the next provider after kRetrySeconds.
    void failed(adnet::AdView* view);
    // Frame at (0, 0), added to the root view and slid in, unless showing.
    void present(adnet::AdView* view, int provider);

    std::shared_ptr<adnet::PlatformBannerView> m_iAdBannerView;
    std::shared_ptr<adnet::BanrixBannerView> m_banrixBannerView;
    std::shared_ptr<adnet::SesmarkBannerView> m_sesmarkBannerView;
    std::shared_ptr<adnet::ExtrelBanner> m_extrelBannerView;
    kite::OneShotTimer m_banrixTimer;
    kite::OneShotTimer m_retryTimer;
    bool m_isVeryFirstAd = true;
    bool m_bannerOnBottom = false;
    bool m_isAdShowing = false;
    std::vector<int> m_providers;
    int m_currentProvider = 0;
};
