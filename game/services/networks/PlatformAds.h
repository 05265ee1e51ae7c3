// Stand-in of the platform's own advertising provider: interstitials and
// banner views. See NetworkJournal.h for what every stand-in records and
// never does.
//
// Ownership: objects are shared; whoever creates one holds it; the latest of
// each kind is remembered weakly, for tests. Delegates are not owned.
#pragma once

#include <memory>
#include <string>

#include "services/networks/AdView.h"
#include "services/networks/NetworkJournal.h"

namespace adnet {

class PlatformInterstitialAd;

class PlatformInterstitialDelegate {
public:
    virtual void platformInterstitialFailed(PlatformInterstitialAd* ad, const AdError& error) = 0;
    virtual void platformInterstitialDidLoad(PlatformInterstitialAd* ad) = 0;
    virtual void platformInterstitialDidUnload(PlatformInterstitialAd* ad) = 0;
    virtual void platformInterstitialActionDidFinish(PlatformInterstitialAd* ad) = 0;

protected:
    ~PlatformInterstitialDelegate() = default;
};

class PlatformInterstitialAd : public NoticeSource<PlatformInterstitialDelegate> {
public:
    // A new interstitial; it starts loading at once.
    static std::shared_ptr<PlatformInterstitialAd> Create();

    void setDelegate(PlatformInterstitialDelegate* delegate) { Listen(delegate); }
    bool isLoaded() const { return m_loaded; }
    void presentInView(AdViewParent* view);

    // ---- test drivers ----
    void deliverFailure(const AdError& error);
    void deliverDidLoad(); // and loaded
    void deliverDidUnload();
    void deliverActionDidFinish();

    static std::shared_ptr<PlatformInterstitialAd> Latest();

    PlatformInterstitialAd() : NoticeSource("Platform ads interstitial") {}

private:
    bool m_loaded = false;
};

class PlatformBannerView;

class PlatformBannerDelegate {
public:
    virtual void platformBannerDidLoad(PlatformBannerView* view) = 0;
    virtual void platformBannerFailed(PlatformBannerView* view, const AdError& error) = 0;
    // True lets the action run.
    virtual bool platformBannerActionShouldBegin(PlatformBannerView* view, bool willLeaveApplication) = 0;
    virtual void platformBannerActionDidFinish(PlatformBannerView* view) = 0;

protected:
    ~PlatformBannerDelegate() = default;
};

class PlatformBannerView : public AdView, public NoticeSource<PlatformBannerDelegate> {
public:
    // Size names of the platform banner.
    static const char* const kLandscapeSize;
    static const char* const kPortraitSize;

    // A banner view of the banner ad type (or the plain kind).
    static std::shared_ptr<PlatformBannerView> Create(bool bannerType);

    void setDelegate(PlatformBannerDelegate* delegate) { Listen(delegate); }
    // Limits the sizes the view may take to one size name.
    void setContentSize(const std::string& sizeName);
    const std::string& contentSize() const { return m_contentSize; }

    // ---- test drivers ----
    void deliverDidLoad();
    void deliverFailure(const AdError& error);
    // The answer of the delegate; false when nobody listens.
    bool deliverActionShouldBegin(bool willLeaveApplication);
    void deliverActionDidFinish();

    static std::shared_ptr<PlatformBannerView> Latest();

    PlatformBannerView() : AdView("Platform ads banner"), NoticeSource("Platform ads banner") {}

private:
    std::string m_contentSize;
};

// Whether the platform offers its banner class (it does here).
bool PlatformBannersAvailable();

void ResetPlatformAds();

} // namespace adnet
