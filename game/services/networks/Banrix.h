// Stand-in client of the Banrix network: interstitials and banner views
// for an ad unit, loaded with a request. See NetworkJournal.h for what every
// stand-in records and never does.
//
// Ownership: interstitials and banner views are shared: whoever creates one
// holds it; the network remembers the latest of each kind weakly, for
// tests. Delegates and the root view controller are not owned.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/networks/AdView.h"
#include "services/networks/NetworkJournal.h"

class RootViewController;

namespace adnet {

struct BanrixRequest {
    enum Gender { kGenderUnknown = 0, kGenderMale = 1, kGenderFemale = 2 };
    Gender gender = kGenderUnknown;
    std::vector<std::string> testDevices;
};

class BanrixInterstitial;

class BanrixInterstitialDelegate {
public:
    virtual void banrixInterstitialReceived(BanrixInterstitial* ad) = 0;
    virtual void banrixInterstitialFailed(BanrixInterstitial* ad, const AdError& error) = 0;
    virtual void banrixInterstitialWillPresentScreen(BanrixInterstitial* ad) = 0;
    virtual void banrixInterstitialWillDismissScreen(BanrixInterstitial* ad) = 0;
    virtual void banrixInterstitialDidDismissScreen(BanrixInterstitial* ad) = 0;
    virtual void banrixInterstitialWillLeaveApplication(BanrixInterstitial* ad) = 0;

protected:
    ~BanrixInterstitialDelegate() = default;
};

class BanrixInterstitial : public NoticeSource<BanrixInterstitialDelegate> {
public:
    // A new interstitial for the ad unit.
    static std::shared_ptr<BanrixInterstitial> Create(const std::string& adUnitId);

    void setDelegate(BanrixInterstitialDelegate* delegate) { Listen(delegate); }
    void loadRequest(const BanrixRequest& request);
    bool isReady() const { return m_ready; }
    void presentFromRootViewController(RootViewController* controller);

    // ---- test drivers ----
    void deliverReceived(); // and ready
    void deliverFailure(const AdError& error);
    void deliverWillPresentScreen();
    void deliverWillDismissScreen();
    void deliverDidDismissScreen();
    void deliverWillLeaveApplication();

    // Tests: the latest interstitial made, while someone holds it.
    static std::shared_ptr<BanrixInterstitial> Latest();

    BanrixInterstitial() : NoticeSource("Banrix interstitial") {}

private:
    bool m_ready = false;
};

class BanrixBannerView;

class BanrixBannerDelegate {
public:
    virtual void banrixBannerReceived(BanrixBannerView* view) = 0;
    virtual void banrixBannerFailed(BanrixBannerView* view, const AdError& error) = 0;
    virtual void banrixBannerWillPresentScreen(BanrixBannerView* view) = 0;
    virtual void banrixBannerDidDismissScreen(BanrixBannerView* view) = 0;

protected:
    ~BanrixBannerDelegate() = default;
};

class BanrixBannerView : public AdView, public NoticeSource<BanrixBannerDelegate> {
public:
    static std::shared_ptr<BanrixBannerView> Create();

    void setDelegate(BanrixBannerDelegate* delegate) { Listen(delegate); }
    void setAdUnitId(const std::string& adUnitId) { m_adUnitId = adUnitId; }
    void setRootViewController(RootViewController* controller) { m_rootViewController = controller; }
    RootViewController* rootViewController() const { return m_rootViewController; }
    void loadRequest(const BanrixRequest& request);
    // Requests this view has made, oldest first.
    int requestCount() const { return m_requests; }
    const BanrixRequest& lastRequest() const { return m_lastRequest; }

    // ---- test drivers ----
    void deliverReceived();
    void deliverFailure(const AdError& error);
    void deliverWillPresentScreen();
    void deliverDidDismissScreen();

    static std::shared_ptr<BanrixBannerView> Latest();

    BanrixBannerView() : AdView("Banrix banner"), NoticeSource("Banrix banner") {}

private:
    std::string m_adUnitId;
    RootViewController* m_rootViewController = nullptr;
    int m_requests = 0;
    BanrixRequest m_lastRequest;
};

// Forgets the latest objects (tests).
void ResetBanrix();

} // namespace adnet
