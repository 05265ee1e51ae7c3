/*
 * Keeps the single AppConfig: the constructor checks that no instance exists, registers itself in
 * s_instance and loads the defaults, so GetInstance needs only to construct one and then read
 * s_instance. SetDefaults gives every field a value: flags off and strings empty, except the title
 * number at -1, the banner refresh at 60, spare switch 2 and Game Center on, and the three class
 * paths.
 */
#include "shell/AppConfig.h"

#include "shell/GameCheck.h"

AppConfig* AppConfig::s_instance = nullptr;

AppConfig* AppConfig::GetInstance() {
    if (s_instance == nullptr) new AppConfig();
    return s_instance;
}

void AppConfig::ResetForTesting() {
    if (s_instance != nullptr) s_instance->SetDefaults();
}

AppConfig::AppConfig() {
    const void* Singleton = s_instance;
    GAME_CHECK(0 == Singleton, "AppConfig::AppConfig");
    s_instance = this;
    SetDefaults();
}

AppConfig::~AppConfig() {
    // Only the registered instance clears the pointer, so destroying any other object leaves the
    // result of GetInstance intact.
    if (s_instance == this) s_instance = nullptr;
}

void AppConfig::SetDefaults() {
    m_ownTitleNumber = -1;
    m_crossPromotionEnabled = false;
    m_bannerEnabled = false;
    m_interstitialEnabled = false;
    m_rewardedVideoEnabled = false;
    m_extraInterstitialEnabled = false;
    m_bannerOnBottom = false;
    m_spareSwitch1 = false;
    m_spareSwitch2 = true;
    m_bannerOrder.clear();
    m_interstitialOrder.clear();
    m_rewardedVideoOrder.clear();
    m_adUnitId.clear();
    m_interstitialAppId.clear();
    m_spareText1.clear();
    m_spareText2.clear();
    m_rewardedVideoZoneId.clear();
    m_medlorInterstitialKey.clear();
    m_firstBannerDelay = 0;
    m_bannerRefreshInterval = 60;
    m_adTestMode = false;
    m_spareValue = 0;
    m_gameCenterEnabled = true;
    m_ratingPromptEnabled = false;
    m_spareSwitch3 = false;
    m_notificationBadgeEnabled = false;
    m_notificationSoundEnabled = false;
    m_notificationAlertEnabled = false;
    m_spareText3.clear();
    m_adHelperClassPath = "com/quillbeck/extensions/AdHelper";
    m_replayHelperClassPath = "com/quillbeck/extensions/KinograbHelper";
    m_nativeExtensionsClassPath = "com/quillbeck/extensions/NativeExtensions";
}
