/*
 * Passes the game's banner and interstitial calls straight to the shared AdBanner and
 * AdInterstitial objects and picks a rewarded-video network itself by asking each client in a
 * fixed order. Init reads the configuration's orders to decide whether to start the Sesmark
 * session and the Medlor interstitial client; the session handler sets the flag the mediation
 * classes read. The constructor registers the instance in s_adManager and the destructor clears
 * it, so after a test reset GetInstance builds a fresh instance whose session flag starts false.
 */
#include "services/AdManager.h"

#include <string>

#include "base/Log.h"
#include "platform/SystemInfo.h"
#include "services/AdBanner.h"
#include "services/AdInterstitial.h"
#include "services/RootViewController.h"
#include "services/networks/Forgeplay.h"
#include "services/networks/Medlor.h"
#include "services/networks/Pactwave.h"
#include "services/networks/Sesmark.h"
#include "services/networks/Storvid.h"
#include "services/networks/Zonara.h"
#include "shell/AppConfig.h"
#include "shell/GameCheck.h"

const char* const AdManager::kPactwaveLocation = "Game Screen";

namespace {
AdManager* s_adManager = nullptr;

// A plain, case-sensitive substring test: "IAD,Sesmark" matches, "SESMARK" does not (unlike
// ParseAdProviderOrder, which upper-cases), and any longer name containing "Sesmark" also matches.
bool names(const std::string& order, const char* network) { return order.find(network) != std::string::npos; }
} // namespace

AdManager* AdManager::GetInstance() {
    // The result of new is not kept here; the constructor stores itself in s_adManager, which is
    // what gets returned.
    if (s_adManager == nullptr) new AdManager();
    return s_adManager;
}

void AdManager::ResetForTesting() {
    AdInterstitial::destroySharedForTesting();
    AdBanner::destroySharedForTesting();
    // Deleting a null pointer does nothing, so a reset before any GetInstance is harmless.
    delete s_adManager;
}

AdManager::AdManager() {
    const void* Singleton = s_adManager;
    // A second construction while one instance is registered fails this check.
    GAME_CHECK(0 == Singleton, "AdManager::AdManager");
    s_adManager = this;
}

AdManager::~AdManager() {
    // Clears the registration only when it points at this instance.
    if (s_adManager == this) s_adManager = nullptr;
}

void AdManager::Init() {
    AppConfig* config = AppConfig::GetInstance();
    // One switched-on order naming Sesmark is enough: with banners off but rewarded video on and
    // order "Pactwave,Sesmark", the session starts.
    const bool wantsSession = (config->IsBannerEnabled() && names(config->GetBannerOrder(), "Sesmark")) ||
                              (config->IsInterstitialEnabled() && names(config->GetInterstitialOrder(), "Sesmark")) ||
                              (config->IsRewardedVideoEnabled() && names(config->GetRewardedVideoOrder(), "Sesmark"));
    if (wantsSession) {
        // The handlers may run after a test reset this manager: they reach
        // the instance of the moment, not the one that asked.
        adnet::SesmarkClient::Shared().startSession(
            config->GetInterstitialAppId(),
            [] {
                kite::log("Session started with block");
                // Checked because a test reset may have deleted the instance before the session
                // reports back.
                if (s_adManager != nullptr) s_adManager->m_sessionStarted = true;
            },
            [](const adnet::AdError&) { kite::log("Session failed to start with block"); });
    }
    if (config->IsInterstitialEnabled() && names(config->GetInterstitialOrder(), "Medlor")) {
        adnet::MedlorClient& medlor = adnet::MedlorClient::Shared();
        // The delegate is attached before initInterstitial, so any notice the client sends from
        // then on reaches the interstitial mediation.
        medlor.setInterstitialDelegate(AdInterstitial::sharedAdInterstitial());
        medlor.initInterstitial(config->GetMedlorInterstitialKey(), kite::SystemInfo::vendorIdentifier());
    }
}

bool AdManager::IsBannerShowing() { return AdBanner::sharedAdBanner()->isAdShowing(); }
void AdManager::LoadBanner() { AdBanner::sharedAdBanner()->loadBanner(); }
void AdManager::UnloadBanner() { AdBanner::sharedAdBanner()->unloadBanner(); }

int AdManager::GetBannerHeight() {
    if (!AppConfig::GetInstance()->IsBannerEnabled()) return 0;
    // The cast drops any fractional part of the height.
    return static_cast<int>(AdBanner::sharedAdBanner()->getBannerHeight());
}

void AdManager::LoadInterstitial() { AdInterstitial::sharedAdInterstitial()->loadInterstitial(); }
void AdManager::ShowInterstitial() { AdInterstitial::sharedAdInterstitial()->showInterstitial(); }
bool AdManager::IsInterstitialReady() { return AdInterstitial::sharedAdInterstitial()->isReady(); }
void AdManager::LoadExtraInterstitial() { AdInterstitial::sharedAdInterstitial()->loadExtrelInterstitial(); }

namespace {

bool forgeplayReady() {
    const adnet::ForgeplayClient& forgeplay = adnet::ForgeplayClient::Shared();
    // Forgeplay counts as ready only when both checks pass.
    return forgeplay.canShow() && forgeplay.canShowAds();
}

bool zonaraReady() {
    // The zone id is read from the configuration on each call.
    const std::string zone = AppConfig::GetInstance()->GetRewardedVideoZoneId();
    return adnet::ZonaraClient::Shared().zoneStatus(zone) == adnet::ZonaraClient::kZoneReady;
}

} // namespace

bool AdManager::IsRewardedVideoAvailable() {
    if (!AppConfig::GetInstance()->IsRewardedVideoEnabled()) return false;
    // The || chain stops at the first ready network, so later clients are not asked.
    return forgeplayReady() || adnet::PactwaveClient::Shared().hasRewardedVideo(kPactwaveLocation) || zonaraReady() ||
           adnet::StorvidClient::Shared().isAdPlayable() || adnet::MedlorClient::Shared().isRewardedVideoAvailable();
}

void AdManager::ShowRewardedVideo() {
    // Fetched once up front; only the Zonara and Storvid calls use it.
    RootViewController* controller = RootViewController::Current();
    if (forgeplayReady()) {
        adnet::ForgeplayClient::Shared().show(true);
        return;
    }
    adnet::PactwaveClient& pactwave = adnet::PactwaveClient::Shared();
    if (pactwave.hasRewardedVideo(kPactwaveLocation)) {
        pactwave.showRewardedVideo(kPactwaveLocation);
        return;
    }
    if (zonaraReady()) {
        adnet::ZonaraClient::Shared().playVideoAd(AppConfig::GetInstance()->GetRewardedVideoZoneId(), controller, false,
                                                  false);
        return;
    }
    adnet::StorvidClient& storvid = adnet::StorvidClient::Shared();
    if (storvid.isAdPlayable()) {
        adnet::AdError error;
        // A failed Storvid play is logged and falls through to Medlor.
        if (storvid.playAd(controller, error)) return;
        kite::log("Error encountered playing ad: %s", error.description.c_str());
    }
    adnet::MedlorClient& medlor = adnet::MedlorClient::Shared();
    // When no network is ready, the call ends without a log line.
    if (medlor.isRewardedVideoAvailable()) medlor.showRewardedVideo();
}
