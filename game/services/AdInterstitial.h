// AdInterstitial: decides which network supplies the next full-screen
// interstitial. It walks the provider list parsed from the configuration's
// interstitial order, asks one network at a time, moves to the next provider
// 4 s after a failure (wrapping round), shows whatever is ready, and turns
// the networks' notices into the game manager's interstitial hooks (loaded,
// will-present, dismissed). It also runs a separate extra interstitial on
// the Extrel network, which is loaded but never shown.
//
// Will-present and dismissed come in pairs: one dismissed for each
// will-present, none without one; a second end notice of an ad already
// gone, or a second will-present while one is on screen, is logged and
// dropped. The platform's interstitial sends no will-present notice of its
// own, so presenting it counts as one.
//
// Ownership: it holds the platform, Banrix, Sesmark and Extrel ad objects it
// asked for and lets each go (its notices detached) when the ad fails or
// ends; the retry timers are its own. One shared instance, made
// on first use; destroying it (tests) unloads everything. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/OneShotTimer.h"
#include "services/AdProviderList.h"
#include "services/networks/Banrix.h"
#include "services/networks/Extrel.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/PlatformAds.h"
#include "services/networks/Sesmark.h"

class AdInterstitial final : public adnet::PlatformInterstitialDelegate,
                       public adnet::BanrixInterstitialDelegate,
                       public adnet::SesmarkAdDelegate,
                       public adnet::PactwaveInterstitialDelegate,
                       public adnet::MedlorInterstitialDelegate,
                       public adnet::ExtrelInterstitialDelegate {
public:
    // Seconds before the next request after a failure.
    static constexpr int kRetrySeconds = 4;
    static constexpr int kExtrelRetrySeconds = 10;

    static AdInterstitial* sharedAdInterstitial();
    static void destroySharedForTesting();

    // ---- main list ----
    void loadInterstitial();
    void showInterstitial();
    bool isReady();
    void unloadInterstitial();
    void nextAdProvider();
    void stopRetryRequestTimer();
    void scheduleRetryRequestWithInterval(int seconds, bool moveOn);

    // ---- extra interstitial ----
    void loadExtrelInterstitial();
    void showExtrel();
    bool isExtrelReady() const;
    void unloadExtrelInterstitial();
    void stopExtrelRetryRequestTimer();
    void scheduleExtrelRetryRequestWithInterval(int seconds);

    // ---- state ----
    adnet::PlatformInterstitialAd* iAdInterstitial() const { return m_iAdInterstitial.get(); }
    adnet::BanrixInterstitial* banrixInterstitial() const { return m_banrixInterstitial.get(); }
    adnet::SesmarkFullScreenAd* sesmarkInterstitial() const { return m_sesmarkInterstitial.get(); }
    bool pactwaveInterstitial() const { return m_pactwaveInterstitial; }
    bool medlorInterstitial() const { return m_medlorInterstitial; }
    adnet::ExtrelInterstitial* extrelInterstitial() const { return m_extrelInterstitial.get(); }
    bool isRequestingAd() const { return m_requestingAd; }
    bool isRequestingExtrelAd() const { return m_requestingExtrelAd; }
    // True on a tablet or from system version 7 on (nothing asks).
    bool iAdSupported() const;
    const std::vector<int>& providers() const { return m_providers; }
    int currentProviderIndex() const { return m_currentProvider; }
    // The current provider's code, -1 with an empty list.
    int currentProvider() const;
    const kite::OneShotTimer& retryTimer() const { return m_retryTimer; }
    const kite::OneShotTimer& extrelRetryTimer() const { return m_extrelRetryTimer; }
    // An interstitial of the main list (or the extra one) is on screen.
    bool isPresenting() const { return m_presenting; }
    bool isExtrelPresenting() const { return m_extrelPresenting; }

    // ---- notices ----
    void platformInterstitialFailed(adnet::PlatformInterstitialAd* ad, const adnet::AdError& error) override;
    void platformInterstitialDidLoad(adnet::PlatformInterstitialAd* ad) override;
    void platformInterstitialDidUnload(adnet::PlatformInterstitialAd* ad) override;
    void platformInterstitialActionDidFinish(adnet::PlatformInterstitialAd* ad) override;

    void banrixInterstitialReceived(adnet::BanrixInterstitial* ad) override;
    void banrixInterstitialFailed(adnet::BanrixInterstitial* ad, const adnet::AdError& error) override;
    void banrixInterstitialWillPresentScreen(adnet::BanrixInterstitial* ad) override;
    void banrixInterstitialWillDismissScreen(adnet::BanrixInterstitial* ad) override;
    void banrixInterstitialDidDismissScreen(adnet::BanrixInterstitial* ad) override;
    void banrixInterstitialWillLeaveApplication(adnet::BanrixInterstitial* ad) override;

    void sesmarkAdFailed(adnet::SesmarkFullScreenAd* ad, const adnet::AdError& error) override;
    void sesmarkAdReceived(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkAdDisplayed(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkAdClicked(adnet::SesmarkFullScreenAd* ad) override;
    void sesmarkAdClosed(adnet::SesmarkFullScreenAd* ad) override;

    void pactwaveInterstitialFailedToLoad(const std::string& location, int code) override;
    void pactwaveInterstitialCached(const std::string& location) override;
    void pactwaveInterstitialDisplayed(const std::string& location) override;
    void pactwaveInterstitialDismissed(const std::string& location) override;
    void pactwaveInterstitialClosed(const std::string& location) override;
    void pactwaveInterstitialClicked(const std::string& location) override;

    void medlorInterstitialAvailabilityChanged(bool available) override;
    void medlorInterstitialShown() override;
    void medlorInterstitialClosed() override;
    void medlorInterstitialInitialised() override {}
    void medlorInterstitialInitFailed(const adnet::AdError&) override {}
    void medlorInterstitialShowFailed(const adnet::AdError&) override {}
    void medlorInterstitialClicked() override {}

    void extrelInterstitialReceived(adnet::ExtrelInterstitial* ad) override;
    void extrelInterstitialFailed(adnet::ExtrelInterstitial* ad, const adnet::AdError& error) override;
    void extrelInterstitialWillPresentScreen(adnet::ExtrelInterstitial* ad) override;
    void extrelInterstitialDidDismissScreen(adnet::ExtrelInterstitial* ad) override;
    RootViewController* extrelPresentingViewController() override;

    // The text logged for a Pactwave load-failure code.
    static const char* PactwaveFailureText(int code);

    AdInterstitial(const AdInterstitial&) = delete;
    AdInterstitial& operator=(const AdInterstitial&) = delete;

private:
    AdInterstitial();
    ~AdInterstitial();

    // Lets an ad object go: its notices are detached, then it is released.
    void dropIAd();
    void dropBanrix();
    void dropSesmark();
    void dropExtrel();
    // The will-present hook, once per presentation.
    void beginPresentation(const char* network, const char* notice);
    // The dismissed hook for the presentation on screen. Without one the hook
    // is dropped (logged); when the notice also let the current ad go, the
    // next one is asked for, as a dismissal would have led the game to.
    void endPresentation(const char* network, const char* notice, bool adGone);
    // A Pactwave or Medlor notice moves the list on only while that network
    // is the current provider.
    bool isCurrent(int provider) const { return currentProvider() == provider; }

    std::shared_ptr<adnet::PlatformInterstitialAd> m_iAdInterstitial;
    std::shared_ptr<adnet::BanrixInterstitial> m_banrixInterstitial;
    std::shared_ptr<adnet::SesmarkFullScreenAd> m_sesmarkInterstitial;
    bool m_pactwaveInterstitial = false;
    bool m_medlorInterstitial = false;
    std::shared_ptr<adnet::ExtrelInterstitial> m_extrelInterstitial;
    bool m_requestingAd = false;
    bool m_requestingExtrelAd = false;
    bool m_sesmarkLoaded = false;
    bool m_extrelLoaded = false;
    kite::OneShotTimer m_retryTimer;
    kite::OneShotTimer m_extrelRetryTimer;
    std::vector<int> m_providers;
    int m_currentProvider = 0;
    bool m_presenting = false;
    bool m_extrelPresenting = false;
};
