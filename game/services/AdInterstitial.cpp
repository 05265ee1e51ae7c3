/*
 * Keeps one full-screen ad ready from a rotating provider list, with a separate Extrel
 * interstitial beside it. loadInterstitial requests from the current provider only. Each received
 * notice tells the game an ad is loaded, and each failure drops that network's object and tries
 * the next provider after kRetrySeconds. showInterstitial presents the first usable object, in the
 * order isReady checks. beginPresentation and endPresentation turn the networks' uneven show and
 * dismiss notices into alternating will-present and dismissed calls to the game. The Extrel path
 * keeps its own flags, timer and pair.
 */
#include "services/AdInterstitial.h"

#include <cstdlib>

#include "base/Log.h"
#include "platform/SystemInfo.h"
#include "services/AdManager.h"
#include "services/AdSettings.h"
#include "services/RootViewController.h"
#include "shell/AppConfig.h"
#include "shell/GameManagerBase.h"

namespace {

// Set on first use by sharedAdInterstitial and cleared by the destructor.
AdInterstitial* s_adInterstitial = nullptr;

// The single location used for every Pactwave cache, check and show.
const std::string kLocation = AdManager::kPactwaveLocation;

} // namespace

AdInterstitial* AdInterstitial::sharedAdInterstitial() {
    if (s_adInterstitial == nullptr) s_adInterstitial = new AdInterstitial();
    return s_adInterstitial;
}

void AdInterstitial::destroySharedForTesting() {
    delete s_adInterstitial;
    s_adInterstitial = nullptr;
}

// Parsed once. An empty list makes currentProvider -1 and makes loadInterstitial return at once.
AdInterstitial::AdInterstitial()
    : m_providers(ParseAdProviderOrder(AppConfig::GetInstance()->GetInterstitialOrder(), InterstitialProviderTokens())) {}

// Unloading both paths stops the timers whose lambdas hold this. Both shared clients are then told
// to forget this as their interstitial delegate.
AdInterstitial::~AdInterstitial() {
    unloadInterstitial();
    unloadExtrelInterstitial();
    adnet::PactwaveClient::Shared().forgetInterstitialDelegate(this);
    adnet::MedlorClient::Shared().forgetInterstitialDelegate(this);
    if (s_adInterstitial == this) s_adInterstitial = nullptr;
}

// nextAdProvider wraps the index, so with four providers index 3 is followed by 0.
int AdInterstitial::currentProvider() const {
    if (m_providers.empty()) return -1;
    return m_providers[static_cast<size_t>(m_currentProvider)];
}

bool AdInterstitial::iAdSupported() const {
    // Always true on a tablet. On other devices the version string's leading number must be at
    // least 7.0: "7.1.2" parses as 7.1 and passes, while "6.1" fails.
    return kite::SystemInfo::isTabletIdiom() || std::strtod(kite::SystemInfo::systemVersion().c_str(), nullptr) >= 7.0;
}

// ---- dropping ad objects ----

void AdInterstitial::dropIAd() {
    // Each drop detaches this before releasing the object, so the object no longer refers back
    // here. Dropping an empty slot does nothing.
    if (m_iAdInterstitial) m_iAdInterstitial->setDelegate(nullptr);
    m_iAdInterstitial.reset();
}

void AdInterstitial::dropBanrix() {
    if (m_banrixInterstitial) m_banrixInterstitial->setDelegate(nullptr);
    m_banrixInterstitial.reset();
}

void AdInterstitial::dropSesmark() {
    if (m_sesmarkInterstitial) m_sesmarkInterstitial->setDelegate(nullptr);
    m_sesmarkInterstitial.reset();
}

void AdInterstitial::dropExtrel() {
    if (m_extrelInterstitial) m_extrelInterstitial->detach();
    m_extrelInterstitial.reset();
}

// ---- main list ----

void AdInterstitial::loadInterstitial() {
    // Returns while a request is in flight, while an ad is ready or when the list is empty, so
    // repeated calls start no second load. A pending retry is stopped because the load happens
    // now.
    if (m_requestingAd || isReady() || m_providers.empty()) return;
    stopRetryRequestTimer();
    switch (currentProvider()) {
    case kAdProviderIAd:
        dropIAd();
        m_iAdInterstitial = adnet::PlatformInterstitialAd::Create();
        m_iAdInterstitial->setDelegate(this);
        m_requestingAd = true;
        break;
    case kAdProviderBanrix: {
        dropBanrix();
        m_banrixInterstitial = adnet::BanrixInterstitial::Create(AppConfig::GetInstance()->GetAdUnitId());
        m_banrixInterstitial->setDelegate(this);
        adnet::BanrixRequest request;
        request.gender = adnet::BanrixRequest::kGenderUnknown;
        m_banrixInterstitial->loadRequest(request);
        m_requestingAd = true;
        break;
    }
    case kAdProviderSesmark:
        // Without a started session the same provider is tried again after kRetrySeconds.
        // m_requestingAd stays false, so that retry passes the guard.
        if (!AdManager::GetInstance()->IsSessionStarted()) {
            scheduleRetryRequestWithInterval(kRetrySeconds, false);
            return;
        }
        m_requestingAd = true;
        dropSesmark();
        m_sesmarkInterstitial = adnet::SesmarkClient::Shared().fullScreenAd();
        m_sesmarkInterstitial->setDelegate(this);
        m_sesmarkInterstitial->load();
        break;
    case kAdProviderPactwave: {
        adnet::PactwaveClient& pactwave = adnet::PactwaveClient::Shared();
        // The shared client's delegate is set only if it differs. m_pactwaveInterstitial only
        // marks Pactwave as chosen; readiness is asked of the client by kLocation. Neither
        // Pactwave nor Medlor sets m_requestingAd.
        if (pactwave.interstitialDelegate() != this) pactwave.setInterstitialDelegate(this);
        m_pactwaveInterstitial = true;
        pactwave.cacheInterstitial(kLocation);
        break;
    }
    case kAdProviderMedlor:
        // Medlor makes no request here; availability arrives through
        // medlorInterstitialAvailabilityChanged.
        m_medlorInterstitial = true;
        break;
    default:
        break;
    }
}

// The Sesmark object counts only after sesmarkAdReceived has set m_sesmarkLoaded; Pactwave and
// Medlor are asked through their shared clients.
bool AdInterstitial::isReady() {
    if (m_iAdInterstitial && m_iAdInterstitial->isLoaded()) return true;
    if (m_banrixInterstitial && m_banrixInterstitial->isReady()) return true;
    if (m_sesmarkInterstitial && m_sesmarkLoaded) return true;
    if (m_pactwaveInterstitial && adnet::PactwaveClient::Shared().hasInterstitial(kLocation)) return true;
    if (m_medlorInterstitial && adnet::MedlorClient::Shared().isInterstitialAvailable()) return true;
    return false;
}

// Shows the first usable object; with none, nothing happens. Only the platform branch begins the
// presentation here; the other networks begin it from their displayed or will-present notices.
void AdInterstitial::showInterstitial() {
    RootViewController* controller = RootViewController::Current();
    if (m_iAdInterstitial && m_iAdInterstitial->isLoaded()) {
        m_iAdInterstitial->presentInView(controller != nullptr ? &controller->View() : nullptr);
        // The platform's interstitial announces nothing before it covers the
        // game; presenting it is its will-present.
        beginPresentation("Platform ads", "presented");
    } else if (m_banrixInterstitial && m_banrixInterstitial->isReady()) {
        m_banrixInterstitial->presentFromRootViewController(controller);
    } else if (m_sesmarkInterstitial && m_sesmarkLoaded) {
        m_sesmarkInterstitial->show();
    } else if (m_pactwaveInterstitial) {
        adnet::PactwaveClient::Shared().showInterstitial(kLocation);
    } else if (m_medlorInterstitial && adnet::MedlorClient::Shared().isInterstitialAvailable()) {
        adnet::MedlorClient::Shared().showInterstitial();
    }
}

// Clears the main list's objects, flags and retry timer; the Extrel path is left to
// unloadExtrelInterstitial.
void AdInterstitial::unloadInterstitial() {
    dropIAd();
    dropBanrix();
    dropSesmark();
    m_pactwaveInterstitial = false;
    m_medlorInterstitial = false;
    m_sesmarkLoaded = false;
    stopRetryRequestTimer();
}

void AdInterstitial::nextAdProvider() {
    if (m_providers.empty()) return;
    m_currentProvider = (m_currentProvider + 1) % static_cast<int>(m_providers.size());
}

void AdInterstitial::stopRetryRequestTimer() { m_retryTimer.stop(); }

// Example: a failure at index 1 of 3, with moveOn true, schedules a load of index 2 in 4 s.
void AdInterstitial::scheduleRetryRequestWithInterval(int seconds, bool moveOn) {
    if (moveOn) nextAdProvider();
    stopRetryRequestTimer();
    m_retryTimer.start(seconds, [this] { loadInterstitial(); });
}

// ---- presentation pairs ----

void AdInterstitial::beginPresentation(const char* network, const char* notice) {
    // A second begin while an ad is on screen is logged and ignored, so each will-present sent to
    // the game is followed by at most one dismissed.
    if (m_presenting) {
        kite::log("%s interstitial: %s while an interstitial is on screen; dropped", network, notice);
        return;
    }
    m_presenting = true;
    GameManagerBase::GetInstance()->OnInterstitialAdWillPresent();
}

void AdInterstitial::endPresentation(const char* network, const char* notice, bool adGone) {
    // An end with nothing on screen is only logged. If that notice's object was already dropped
    // (adGone), a new load starts here, since this notice sends no dismissed call to the game.
    if (!m_presenting) {
        kite::log("%s interstitial: %s without an interstitial on screen; dropped", network, notice);
        if (adGone) loadInterstitial();
        return;
    }
    m_presenting = false;
    GameManagerBase::GetInstance()->OnInterstitialAdDismissed();
}

// ---- platform interstitial ----

void AdInterstitial::platformInterstitialFailed(adnet::PlatformInterstitialAd*, const adnet::AdError&) {
    // A failure clears the in-flight flag, drops the object and moves to the next provider after
    // kRetrySeconds; Banrix and Sesmark fail the same way.
    m_requestingAd = false;
    dropIAd();
    scheduleRetryRequestWithInterval(kRetrySeconds, true);
}

void AdInterstitial::platformInterstitialDidLoad(adnet::PlatformInterstitialAd*) {
    m_requestingAd = false;
    GameManagerBase::GetInstance()->OnInterstitialAdLoaded();
}

// Unload and action-finished both end the pair. Whichever comes second finds m_presenting false,
// is logged, and starts a new load because adGone is true.
void AdInterstitial::platformInterstitialDidUnload(adnet::PlatformInterstitialAd*) {
    dropIAd();
    endPresentation("Platform ads", "did unload", true);
}

void AdInterstitial::platformInterstitialActionDidFinish(adnet::PlatformInterstitialAd*) {
    dropIAd();
    endPresentation("Platform ads", "action did finish", true);
}

// ---- Banrix ----

void AdInterstitial::banrixInterstitialReceived(adnet::BanrixInterstitial*) {
    m_requestingAd = false;
    GameManagerBase::GetInstance()->OnInterstitialAdLoaded();
}

void AdInterstitial::banrixInterstitialFailed(adnet::BanrixInterstitial*, const adnet::AdError&) {
    m_requestingAd = false;
    dropBanrix();
    scheduleRetryRequestWithInterval(kRetrySeconds, true);
}

void AdInterstitial::banrixInterstitialWillPresentScreen(adnet::BanrixInterstitial*) {
    beginPresentation("Banrix", "will present the screen");
}

void AdInterstitial::banrixInterstitialWillDismissScreen(adnet::BanrixInterstitial*) {
    kite::log("interstitialWillDismissScreen");
}

void AdInterstitial::banrixInterstitialDidDismissScreen(adnet::BanrixInterstitial*) {
    // Dropping first means the load started by an unmatched end passes the isReady guard.
    dropBanrix();
    endPresentation("Banrix", "did dismiss the screen", true);
}

void AdInterstitial::banrixInterstitialWillLeaveApplication(adnet::BanrixInterstitial*) {
    kite::log("interstitialWillLeaveApplication");
}

// ---- Sesmark ----

void AdInterstitial::sesmarkAdFailed(adnet::SesmarkFullScreenAd*, const adnet::AdError& error) {
    kite::log("sesmarkAdDidFailWithError: %s", error.description.c_str());
    m_sesmarkLoaded = false;
    m_requestingAd = false;
    dropSesmark();
    scheduleRetryRequestWithInterval(kRetrySeconds, true);
}

void AdInterstitial::sesmarkAdReceived(adnet::SesmarkFullScreenAd*) {
    m_sesmarkLoaded = true;
    m_requestingAd = false;
    GameManagerBase::GetInstance()->OnInterstitialAdLoaded();
}

void AdInterstitial::sesmarkAdDisplayed(adnet::SesmarkFullScreenAd*) { beginPresentation("Sesmark", "ad displayed"); }

void AdInterstitial::sesmarkAdClicked(adnet::SesmarkFullScreenAd*) {
    // A click ends the ad just as a close does, so a later close for the same ad is an unmatched
    // end.
    m_sesmarkLoaded = false;
    dropSesmark();
    endPresentation("Sesmark", "user clicked in the ad", true);
}

void AdInterstitial::sesmarkAdClosed(adnet::SesmarkFullScreenAd*) {
    m_sesmarkLoaded = false;
    dropSesmark();
    endPresentation("Sesmark", "user closed the ad", true);
}

// ---- Pactwave ----

const char* AdInterstitial::PactwaveFailureText(int code) {
    // Maps the client's failure codes to log text; any code not listed, 8 to 10 included, gets the
    // unknown-error text.
    switch (code) {
    case 0: return "Failed to load Interstitial, internal error !";
    case 1: return "Failed to load Interstitial, no Internet connection !";
    case 2: return "Failed to load Interstitial, too many connections !";
    case 3: return "Failed to load Interstitial, wrong orientation !";
    case 4: return "Failed to load Interstitial, first session !";
    case 5: return "Failed to load Interstitial, network error !";
    case 6: return "Failed to load Interstitial, no ad found !";
    case 7: return "Failed to load Interstitial, session not started !";
    case 11: return "Failed to load Interstitial, missing location parameter !";
    default: return "Failed to load Interstitial, unknown error !";
    }
}

void AdInterstitial::pactwaveInterstitialFailedToLoad(const std::string&, int code) {
    kite::log("%s", PactwaveFailureText(code));
    // The client also caches on its own; a failure of that must not move a
    // list that is waiting on another network.
    if (isCurrent(kAdProviderPactwave)) scheduleRetryRequestWithInterval(kRetrySeconds, true);
}

// A cache made by the client on its own also tells the game an ad is loaded; no flag changes.
void AdInterstitial::pactwaveInterstitialCached(const std::string& location) {
    kite::log("interstitial cached at location %s", location.c_str());
    GameManagerBase::GetInstance()->OnInterstitialAdLoaded();
}

void AdInterstitial::pactwaveInterstitialDisplayed(const std::string&) { beginPresentation("Pactwave", "displayed"); }

void AdInterstitial::pactwaveInterstitialDismissed(const std::string&) {
    // This class holds no Pactwave object to drop, so adGone is false, and the second of dismissed
    // and closed is only logged.
    endPresentation("Pactwave", "dismissed", false);
}

void AdInterstitial::pactwaveInterstitialClosed(const std::string&) { endPresentation("Pactwave", "closed", false); }

void AdInterstitial::pactwaveInterstitialClicked(const std::string&) {}

// ---- Medlor ----

void AdInterstitial::medlorInterstitialAvailabilityChanged(bool available) {
    // The flag follows availability whichever provider is current, so isReady and showInterstitial
    // can still use a Medlor ad that arrives later. A loss moves the list on only while Medlor is
    // current.
    m_medlorInterstitial = available;
    if (available) {
        GameManagerBase::GetInstance()->OnInterstitialAdLoaded();
    } else if (isCurrent(kAdProviderMedlor)) {
        scheduleRetryRequestWithInterval(kRetrySeconds, true);
    }
}

void AdInterstitial::medlorInterstitialShown() { beginPresentation("Medlor", "shown"); }

void AdInterstitial::medlorInterstitialClosed() { endPresentation("Medlor", "closed", false); }

// ---- extra interstitial ----

void AdInterstitial::loadExtrelInterstitial() {
    // Runs beside the main list with its own flags and timer; the guard blocks a second load while
    // one is in flight or ready.
    if (m_requestingExtrelAd || isExtrelReady()) return;
    stopExtrelRetryRequestTimer();
    dropExtrel();
    // Created with this as its delegate; the received or failed notice clears
    // m_requestingExtrelAd.
    m_extrelInterstitial = adnet::ExtrelInterstitial::Create(this);
    m_requestingExtrelAd = true;
}

bool AdInterstitial::isExtrelReady() const { return m_extrelInterstitial && m_extrelLoaded; }

void AdInterstitial::showExtrel() {
    // Does nothing unless a received ad is held.
    if (!isExtrelReady()) return;
    m_extrelInterstitial->showFromViewController(RootViewController::Current(), this);
}

void AdInterstitial::unloadExtrelInterstitial() {
    dropExtrel();
    m_extrelLoaded = false;
    m_requestingExtrelAd = false;
    stopExtrelRetryRequestTimer();
}

void AdInterstitial::stopExtrelRetryRequestTimer() { m_extrelRetryTimer.stop(); }

void AdInterstitial::scheduleExtrelRetryRequestWithInterval(int seconds) {
    stopExtrelRetryRequestTimer();
    m_extrelRetryTimer.start(seconds, [this] { loadExtrelInterstitial(); });
}

void AdInterstitial::extrelInterstitialReceived(adnet::ExtrelInterstitial*) {
    m_extrelLoaded = true;
    m_requestingExtrelAd = false;
    GameManagerBase::GetInstance()->OnInterstitialAdLoaded();
}

void AdInterstitial::extrelInterstitialFailed(adnet::ExtrelInterstitial*, const adnet::AdError& error) {
    kite::log("Failed to receive Extrel interstitial ad with error: %s", error.failureReason.c_str());
    m_extrelLoaded = false;
    m_requestingExtrelAd = false;
    dropExtrel();
    // There is no list to advance, so the Extrel path simply loads again after
    // kExtrelRetrySeconds.
    scheduleExtrelRetryRequestWithInterval(kExtrelRetrySeconds);
}

void AdInterstitial::extrelInterstitialWillPresentScreen(adnet::ExtrelInterstitial*) {
    // Kept apart from m_presenting, so the Extrel notices form their own alternating will-present
    // and dismissed pair.
    if (m_extrelPresenting) {
        kite::log("Extrel interstitial: will present the screen while it is on screen; dropped");
        return;
    }
    m_extrelPresenting = true;
    GameManagerBase::GetInstance()->OnInterstitialAdWillPresent();
}

void AdInterstitial::extrelInterstitialDidDismissScreen(adnet::ExtrelInterstitial*) {
    // Every dismissal, matched or not, drops the object and schedules a fresh load after
    // kExtrelRetrySeconds.
    m_extrelLoaded = false;
    dropExtrel();
    if (m_extrelPresenting) {
        m_extrelPresenting = false;
        GameManagerBase::GetInstance()->OnInterstitialAdDismissed();
    } else {
        kite::log("Extrel interstitial: did dismiss the screen without an interstitial on screen; dropped");
    }
    scheduleExtrelRetryRequestWithInterval(kExtrelRetrySeconds);
}

// Returns whatever root controller is current when asked, which may be null.
RootViewController* AdInterstitial::extrelPresentingViewController() { return RootViewController::Current(); }
