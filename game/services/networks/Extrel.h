// Stand-in client of the Extrel network: interstitials (the mediation's
// extra interstitial) and banners. See NetworkJournal.h for what every
// stand-in records and never does.
//
// Ownership: objects are shared; whoever creates one holds it; the latest of
// each kind is remembered weakly, for tests. Delegates are not owned.
#pragma once

#include <memory>
#include <string>

#include "services/networks/AdView.h"
#include "services/networks/NetworkJournal.h"

class RootViewController;

namespace adnet {

class ExtrelInterstitial;

class ExtrelInterstitialDelegate {
public:
    virtual void extrelInterstitialReceived(ExtrelInterstitial* ad) = 0;
    virtual void extrelInterstitialFailed(ExtrelInterstitial* ad, const AdError& error) = 0;
    virtual void extrelInterstitialWillPresentScreen(ExtrelInterstitial* ad) = 0;
    virtual void extrelInterstitialDidDismissScreen(ExtrelInterstitial* ad) = 0;
    // The view controller to present the ad from.
    virtual RootViewController* extrelPresentingViewController() = 0;

protected:
    ~ExtrelInterstitialDelegate() = default;
};

class ExtrelInterstitial : public NoticeSource<ExtrelInterstitialDelegate> {
public:
    // A new interstitial, loading at once for the delegate.
    static std::shared_ptr<ExtrelInterstitial> Create(ExtrelInterstitialDelegate* delegate);

    void showFromViewController(RootViewController* controller, ExtrelInterstitialDelegate* delegate);
    void detach() { Listen(nullptr); }

    // ---- test drivers ----
    void deliverReceived();
    void deliverFailure(const AdError& error);
    void deliverWillPresentScreen();
    void deliverDidDismissScreen();

    static std::shared_ptr<ExtrelInterstitial> Latest();

    ExtrelInterstitial() : NoticeSource("Extrel interstitial") {}
};

class ExtrelBanner;

class ExtrelBannerDelegate {
public:
    virtual void extrelBannerReceived(ExtrelBanner* banner) = 0;
    virtual void extrelBannerFailed(ExtrelBanner* banner, const AdError& error) = 0;
    virtual void extrelBannerDisappeared(ExtrelBanner* banner) = 0;

protected:
    ~ExtrelBannerDelegate() = default;
};

class ExtrelBanner : public AdView, public NoticeSource<ExtrelBannerDelegate> {
public:
    // A new banner at the position (points), loading at once for the delegate.
    static std::shared_ptr<ExtrelBanner> Create(ExtrelBannerDelegate* delegate, float x, float y);
    void detach() { Listen(nullptr); }

    // ---- test drivers ----
    void deliverReceived();
    void deliverFailure(const AdError& error);
    void deliverDisappeared();

    static std::shared_ptr<ExtrelBanner> Latest();

    ExtrelBanner() : AdView("Extrel banner"), NoticeSource("Extrel banner") {}
};

void ResetExtrel();

} // namespace adnet
