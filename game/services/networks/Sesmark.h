// Stand-in client of the Sesmark network: a session that must start before
// any ad, full-screen ads (interstitials, and videos the root view
// controller could use) and banner views. See NetworkJournal.h for what
// every stand-in records and never does; in particular a session start is
// answered only when a test says so.
//
// Ownership: ads and banner views are shared: whoever takes one from the
// session holds it; the session remembers the latest of each kind weakly,
// for tests. Delegates are not owned. One process-wide client (Shared).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/networks/AdView.h"
#include "services/networks/NetworkJournal.h"

namespace adnet {

class SesmarkFullScreenAd;
class SesmarkBannerView;

// Every notice is optional: a delegate overrides the ones it listens to.
class SesmarkAdDelegate {
public:
    virtual void sesmarkAdFailed(SesmarkFullScreenAd* /*ad*/, const AdError& /*error*/) {}
    virtual void sesmarkAdReceived(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkAdDisplayed(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkAdClicked(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkAdClosed(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkVideoLoaded(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkVideoNotCompletelyLoaded(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkVideoStarted(SesmarkFullScreenAd* /*ad*/) {}
    virtual void sesmarkVideoFinished(SesmarkFullScreenAd* /*ad*/) {}

protected:
    ~SesmarkAdDelegate() = default;
};

class SesmarkFullScreenAd : public NoticeSource<SesmarkAdDelegate> {
public:
    SesmarkFullScreenAd() : NoticeSource("Sesmark") {}
    void setDelegate(SesmarkAdDelegate* delegate) { Listen(delegate); }
    void load();
    void show();
    void loadVideo();
    void showVideo();

    // ---- test drivers ----
    void deliverFailure(const AdError& error);
    void deliverReceived();
    void deliverDisplayed();
    void deliverClicked();
    void deliverClosed();
    void deliverVideoLoaded();
    void deliverVideoNotCompletelyLoaded();
    void deliverVideoStarted();
    void deliverVideoFinished();
};

class SesmarkBannerDelegate {
public:
    virtual void sesmarkBannerFailed(SesmarkBannerView* view, const AdError& error) = 0;
    virtual void sesmarkBannerReceived(SesmarkBannerView* view) = 0;
    virtual void sesmarkBannerDisplayed(SesmarkBannerView* view) = 0;
    virtual void sesmarkBannerClicked(SesmarkBannerView* view) = 0;
    virtual void sesmarkBannerClosed(SesmarkBannerView* view) = 0;

protected:
    ~SesmarkBannerDelegate() = default;
};

class SesmarkBannerView : public AdView, public NoticeSource<SesmarkBannerDelegate> {
public:
    SesmarkBannerView() : AdView("Sesmark banner"), NoticeSource("Sesmark banner") {}
    void setDelegate(SesmarkBannerDelegate* delegate) { Listen(delegate); }
    void loadAd();

    // ---- test drivers ----
    void deliverFailure(const AdError& error);
    void deliverReceived();
    void deliverDisplayed();
    void deliverClicked();
    void deliverClosed();
};

class SesmarkClient {
public:
    static SesmarkClient& Shared();

    // Asks the network to start a session; one of the handlers runs when the
    // network answers (a test: succeedSessionStart or failSessionStart).
    void startSession(const std::string& appId, std::function<void()> onSuccess,
                      std::function<void(const AdError&)> onFailure);
    std::shared_ptr<SesmarkFullScreenAd> fullScreenAd();
    std::shared_ptr<SesmarkBannerView> bannerView();

    // ---- test drivers ----
    // Answer a pending start; false when none is pending.
    bool succeedSessionStart();
    bool failSessionStart(const AdError& error);
    std::shared_ptr<SesmarkFullScreenAd> latestFullScreenAd() const { return m_latestAd.lock(); }
    std::shared_ptr<SesmarkBannerView> latestBannerView() const { return m_latestBanner.lock(); }

    void reset();

private:
    SesmarkClient() = default;

    std::function<void()> m_onSuccess;
    std::function<void(const AdError&)> m_onFailure;
    std::weak_ptr<SesmarkFullScreenAd> m_latestAd;
    std::weak_ptr<SesmarkBannerView> m_latestBanner;
};

} // namespace adnet
