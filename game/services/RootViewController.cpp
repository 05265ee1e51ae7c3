/*
 * The constructor sizes the view to the screen and registers the controller as Current. A rotation
 * re-sizes the view and tells the application the surface's pixel size. Every network delegate
 * method maps onto one of five private hooks. VideoStarted, VideoRewarded and VideoEnded pass
 * through m_watch, which decides whether the game manager hears Started, Completed and Closed.
 * Fetched and FetchFailed go straight to the manager. The destructor detaches the controller from
 * the network clients.
 */
#include "services/RootViewController.h"

#include "base/Director.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/KTEAGLView.h"
#include "platform/SystemInfo.h"
#include "shell/GameManagerBase.h"

namespace {

RootViewController* s_rootViewController = nullptr;

} // namespace

RootViewController::RootViewController() {
    kite::Size bounds = kite::SystemInfo::mainScreenBounds();
    m_view.SetFrame(kite::Rect(0, 0, bounds.width, bounds.height));
    // A controller made later replaces this one as Current without any check.
    s_rootViewController = this;
}

RootViewController::~RootViewController() {
    // The pointer is cleared only if this is still Current, so destroying an older controller
    // leaves a newer one registered.
    if (s_rootViewController == this) s_rootViewController = nullptr;
    adnet::ForgeplayClient::Shared().forgetDelegate(this);
    adnet::StorvidClient::Shared().forgetDelegate(this);
    adnet::ZonaraClient::Shared().forgetDelegate(this);
    adnet::PactwaveClient::Shared().forgetRewardedVideoDelegate(this);
    adnet::MedlorClient::Shared().forgetRewardedVideoDelegate(this);
    // The Sesmark ad exists only after initSesmarkVideoAds.
    if (m_sesmarkVideoAd) m_sesmarkVideoAd->forgetDelegate(this);
}

RootViewController* RootViewController::Current() { return s_rootViewController; }

int RootViewController::interfaceOrientation() const { return kite::SystemInfo::statusBarOrientation(); }

// ---- orientation ----

bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    // Every orientation other than the two landscape ones is refused.
    return orientation == kite::SystemInfo::kLandscapeRight || orientation == kite::SystemInfo::kLandscapeLeft;
}

void RootViewController::didRotateFromInterfaceOrientation(int /*fromOrientation*/) {
    kite::Size bounds = kite::SystemInfo::mainScreenBounds();
    m_view.SetFrame(kite::Rect(0, 0, bounds.width, bounds.height));
    kite::GLView* glview = kite::Director::getInstance()->getOpenGLView();
    // Without an OpenGL view or its surface view, the view keeps its new frame but the application
    // is not told the size.
    if (glview == nullptr) return;
    kite::KTEAGLView* surfaceView = glview->getEAGLView();
    if (surfaceView == nullptr) return;
    if (kite::Application* app = kite::Application::getInstance()) {
        app->applicationScreenSizeChanged(surfaceView->getWidth(), surfaceView->getHeight());
    }
}

// ---- store sheet ----

void RootViewController::openAppStore(int storeId) {
    // No store product sheet exists on this device: loading fails, as a
    // product that cannot be found does.
    kite::log("Error %s with User Info %s.", ("the store sheet cannot load product " + std::to_string(storeId)).c_str(),
              "{}");
}

void RootViewController::productViewControllerDidFinish() {}

// ---- Sesmark video ----

void RootViewController::initSesmarkVideoAds() {
    m_sesmarkVideoAd = adnet::SesmarkClient::Shared().fullScreenAd();
    // The delegate is set before loadVideo, so the load's result reaches sesmarkVideoLoaded or
    // sesmarkVideoNotCompletelyLoaded, and from there Fetched or FetchFailed.
    m_sesmarkVideoAd->setDelegate(this);
    m_sesmarkVideoAd->loadVideo();
}

void RootViewController::showSesmarkVideoAd() {
    if (m_sesmarkVideoAd) m_sesmarkVideoAd->showVideo();
}

// ---- hooks ----

void RootViewController::VideoStarted(const char* network, const char* notice) {
    // The watch drops a start while any video is on screen, so OnRewardedVideoStarted is sent once
    // per watched video.
    if (m_watch.Start(network, notice)) GameManagerBase::GetInstance()->OnRewardedVideoStarted();
}

void RootViewController::VideoRewarded(const char* network, const char* notice) { m_watch.Reward(network, notice); }

void RootViewController::VideoEnded(const char* network, const char* notice) {
    bool rewarded = false;
    if (!m_watch.End(network, notice, rewarded)) return;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    // Completed takes a skipped flag, the inverse of rewarded, and always precedes Closed. A video
    // with an accepted reward notice gives Completed(false) then Closed; one without gives
    // Completed(true) then Closed.
    manager->OnRewardedVideoCompleted(!rewarded);
    manager->OnRewardedVideoClosed();
}

// Fetch results bypass the watch and reach the manager whatever is on screen.
void RootViewController::Fetched() { GameManagerBase::GetInstance()->OnRewardedVideoFetched(); }
void RootViewController::FetchFailed() { GameManagerBase::GetInstance()->OnRewardedVideoFetchFailed(); }

// ---- Forgeplay ----

void RootViewController::forgeplayVideoShown() { VideoStarted("Forgeplay", "video shown"); }
void RootViewController::forgeplayFetchCompleted() { Fetched(); }
void RootViewController::forgeplayFetchFailed() { FetchFailed(); }
void RootViewController::forgeplayVideoHidden() { VideoEnded("Forgeplay", "video hidden"); }

// A skipped video records nothing, so its later hiding gives Completed(true).
void RootViewController::forgeplayVideoCompleted(bool skipped) {
    // The completion carries the reward decision; the video ends when hidden.
    if (!skipped) VideoRewarded("Forgeplay", "video completed");
}

// ---- Storvid ----

namespace {

void logViewInfo(const adnet::StorvidViewInfo& viewInfo) {
    kite::log("ViewInfo Dictionary:");
    for (const auto& entry : viewInfo) kite::log("%s : %s", entry.first.c_str(), entry.second.c_str());
}

} // namespace

void RootViewController::storvidCachedAdAvailable() {
    kite::log("Storvid: A new cached ad has been downloaded");
    Fetched();
}

void RootViewController::storvidWillShowAd() { VideoStarted("Storvid", "will show ad"); }

void RootViewController::storvidWillCloseAd(const adnet::StorvidViewInfo& viewInfo, bool willPresentProductSheet) {
    // On a tapped ad the video stays watched until storvidWillCloseProductSheet ends it.
    if (willPresentProductSheet) {
        kite::log("The ad presented was tapped and the user is now being shown the App Product Sheet");
        logViewInfo(viewInfo);
        return;
    }
    kite::log("The ad presented was not tapped - the user has returned to the app");
    logViewInfo(viewInfo);
    // Watched to the end only when the network says so: "0" and a missing
    // entry both mean not completed.
    for (const auto& entry : viewInfo) {
        // With completedView "1" the reward is recorded before the end and gives Completed(false).
        // With "0" or no such key the result is Completed(true).
        if (entry.first == "completedView" && entry.second != "0") VideoRewarded("Storvid", "will close ad");
    }
    VideoEnded("Storvid", "will close ad");
}

void RootViewController::storvidWillCloseProductSheet() {
    kite::log("The user has downloaded an advertised application and is now returning to the main app");
    // Returning from the product sheet counts as rewarded and ends the video that the tapped close
    // left open.
    VideoRewarded("Storvid", "will close product sheet");
    VideoEnded("Storvid", "will close product sheet");
}

// ---- Zonara ----

void RootViewController::zonaraAvailabilityChanged(bool available, const std::string& /*zone*/) {
    // An unavailable zone sends nothing to the manager.
    if (available) Fetched();
}

void RootViewController::zonaraAdStarted() { VideoStarted("Zonara", "ad started"); }

// If a reward notice came first, it already ended the video, and this end is logged and dropped.
// If this comes first, a later reward finds no video and is dropped, so the result stays
// Completed(true).
void RootViewController::zonaraAdAttemptFinished(bool /*shown*/) {
    // Ends a video no reward notice ended, so the game is not left paused.
    VideoEnded("Zonara", "ad attempt finished");
}

void RootViewController::zonaraReward(bool success, const std::string& /*currency*/, int /*amount*/) {
    if (success) VideoRewarded("Zonara", "reward");
    // The video ends whether or not success is set, so an unsuccessful reward gives
    // Completed(true) then Closed.
    VideoEnded("Zonara", "reward");
}

// ---- Pactwave ----

void RootViewController::pactwaveRewardedVideoDisplayed(const std::string&) {
    VideoStarted("Pactwave", "rewarded video displayed");
}
void RootViewController::pactwaveRewardedVideoCached(const std::string&) { Fetched(); }
void RootViewController::pactwaveRewardedVideoFailedToLoad(const std::string&, int) { FetchFailed(); }
// Both dismissed and closed end the video; whichever arrives second finds nothing on screen and is
// dropped.
void RootViewController::pactwaveRewardedVideoDismissed(const std::string&) {
    VideoEnded("Pactwave", "rewarded video dismissed");
}
void RootViewController::pactwaveRewardedVideoClosed(const std::string&) {
    VideoEnded("Pactwave", "rewarded video closed");
}
// The reward counts only if it arrives before dismissed or closed.
void RootViewController::pactwaveRewardedVideoCompleted(const std::string&, int) {
    VideoRewarded("Pactwave", "rewarded video completed");
}
void RootViewController::pactwaveRewardedVideoClicked(const std::string&) {}

// ---- Medlor ----

void RootViewController::medlorRewardedVideoInitialised() { kite::log("%s", "medlorRVInitSuccess"); }

void RootViewController::medlorRewardedVideoInitFailed(const adnet::AdError& error) {
    kite::log("%s|%s", "medlorRVInitFailedWithError", error.description.c_str());
    FetchFailed();
}

void RootViewController::medlorRewardedVideoAvailabilityChanged(bool available) {
    kite::log("%s|%s", "medlorRVAdAvailabilityChanged", available ? "Yes" : "No");
    // Every availability change reaches the manager: false arrives as FetchFailed, even after an
    // earlier Fetched.
    if (available) {
        Fetched();
    } else {
        FetchFailed();
    }
}

void RootViewController::medlorRewardedVideoOpened() {
    kite::log("%s", "medlorRVAdOpened");
    VideoStarted("Medlor", "video opened");
}

// These two notices only log; the watch follows opened and closed.
void RootViewController::medlorRewardedVideoStarted() { kite::log("%s", "medlorRVAdStarted"); }
void RootViewController::medlorRewardedVideoEnded() { kite::log("%s", "medlorRVAdEnded"); }

void RootViewController::medlorRewardedVideoClosed() {
    kite::log("%s", "medlorRVAdClosed");
    VideoEnded("Medlor", "video closed");
}

// The reward counts only before medlorRewardedVideoClosed; after that the watch drops it.
void RootViewController::medlorRewardedVideoRewarded(const std::string& placement) {
    kite::log("%s %s", "medlorRVAdRewarded", placement.c_str());
    VideoRewarded("Medlor", "reward granted");
}

void RootViewController::medlorRewardedVideoFailed(const adnet::AdError& error) {
    kite::log("%s|%s", "medlorRVAdFailedWithError", error.description.c_str());
}

// ---- Sesmark video ----

void RootViewController::sesmarkVideoLoaded(adnet::SesmarkFullScreenAd*) { Fetched(); }
void RootViewController::sesmarkVideoNotCompletelyLoaded(adnet::SesmarkFullScreenAd*) { FetchFailed(); }
void RootViewController::sesmarkVideoStarted(adnet::SesmarkFullScreenAd*) { VideoStarted("Sesmark", "video started"); }

// For a video that VideoStarted accepted, finishing gives Completed(false) then Closed in one
// notice.
void RootViewController::sesmarkVideoFinished(adnet::SesmarkFullScreenAd*) {
    VideoRewarded("Sesmark", "video finished");
    VideoEnded("Sesmark", "video finished");
}

void RootViewController::sesmarkAdClicked(adnet::SesmarkFullScreenAd*) { kite::log("User clicked in the ad"); }
// This only logs; in the watch, only sesmarkVideoFinished ends a Sesmark video.
void RootViewController::sesmarkAdClosed(adnet::SesmarkFullScreenAd*) { kite::log("User closed the ad"); }
