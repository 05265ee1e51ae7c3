// AppConfig: the game's in-memory configuration: which advertising kinds and
// networks are used and in which order, their identifiers, and which platform
// services (Game Center, rating prompt, local notifications) are on.
//
// Nothing is read from or saved to a file: the constructor sets the defaults,
// the launch hook overwrites some of them, everything else only reads.
// One instance, made by the first GetInstance() and never destroyed (tests
// may put the defaults back with ResetForTesting); constructing a second one
// stops the program. Strings are copied in and out. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Every accessor is virtual and the constructor is protected, so a subclass can replace any value,
// and constructing that subclass registers it as the single instance that GetInstance returns.
// Setters store what they are given without checking range or format.
class AppConfig {
public:
    // Creates the instance on the first call, relying on the constructor's own registration; later
    // calls, including those after ResetForTesting, return the same pointer.
    static AppConfig* GetInstance();
    // Tests only: every value back to its default.
    static void ResetForTesting();

    // Virtual, so deleting a subclass through an AppConfig pointer runs the subclass destructor.
    virtual ~AppConfig();

    // Starts at -1 until it is set; any int is accepted.
    virtual int GetOwnTitleNumber() const { return m_ownTitleNumber; }
    virtual void SetOwnTitleNumber(int value) { m_ownTitleNumber = value; }
    // The cross promotion, banner, interstitial, rewarded video and extra interstitial flags, and
    // the bottom banner placement, all start false.
    virtual bool IsCrossPromotionEnabled() const { return m_crossPromotionEnabled; }
    virtual void SetCrossPromotionEnabled(bool value) { m_crossPromotionEnabled = value; }
    virtual bool IsBannerEnabled() const { return m_bannerEnabled; }
    virtual void SetBannerEnabled(bool value) { m_bannerEnabled = value; }
    virtual bool IsInterstitialEnabled() const { return m_interstitialEnabled; }
    virtual void SetInterstitialEnabled(bool value) { m_interstitialEnabled = value; }
    virtual bool IsRewardedVideoEnabled() const { return m_rewardedVideoEnabled; }
    virtual void SetRewardedVideoEnabled(bool value) { m_rewardedVideoEnabled = value; }
    virtual bool IsExtraInterstitialEnabled() const { return m_extraInterstitialEnabled; }
    virtual void SetExtraInterstitialEnabled(bool value) { m_extraInterstitialEnabled = value; }
    virtual bool IsBannerOnBottom() const { return m_bannerOnBottom; }
    virtual void SetBannerOnBottom(bool value) { m_bannerOnBottom = value; }
    // Spare switch 1 starts false and spare switch 2 starts true.
    virtual bool GetSpareSwitch1() const { return m_spareSwitch1; }
    virtual void SetSpareSwitch1(bool value) { m_spareSwitch1 = value; }
    virtual bool GetSpareSwitch2() const { return m_spareSwitch2; }
    virtual void SetSpareSwitch2(bool value) { m_spareSwitch2 = value; }
    // Provider orders: network names separated by ",".
    virtual std::string GetBannerOrder() const { return m_bannerOrder; }
    // Stored as given: SetBannerOrder("b,a") is returned as "b,a", with no splitting or name
    // check; the default is empty, as it is for the other two orders.
    virtual void SetBannerOrder(const std::string& value) { m_bannerOrder = value; }
    virtual std::string GetInterstitialOrder() const { return m_interstitialOrder; }
    virtual void SetInterstitialOrder(const std::string& value) { m_interstitialOrder = value; }
    virtual std::string GetRewardedVideoOrder() const { return m_rewardedVideoOrder; }
    virtual void SetRewardedVideoOrder(const std::string& value) { m_rewardedVideoOrder = value; }
    // The identifiers and spare texts below start empty and are stored unchecked.
    virtual std::string GetAdUnitId() const { return m_adUnitId; }
    virtual void SetAdUnitId(const std::string& value) { m_adUnitId = value; }
    virtual std::string GetInterstitialAppId() const { return m_interstitialAppId; }
    virtual void SetInterstitialAppId(const std::string& value) { m_interstitialAppId = value; }
    virtual std::string GetSpareText1() const { return m_spareText1; }
    virtual void SetSpareText1(const std::string& value) { m_spareText1 = value; }
    virtual std::string GetSpareText2() const { return m_spareText2; }
    virtual void SetSpareText2(const std::string& value) { m_spareText2 = value; }
    virtual std::string GetRewardedVideoZoneId() const { return m_rewardedVideoZoneId; }
    virtual void SetRewardedVideoZoneId(const std::string& value) { m_rewardedVideoZoneId = value; }
    virtual std::string GetMedlorInterstitialKey() const { return m_medlorInterstitialKey; }
    virtual void SetMedlorInterstitialKey(const std::string& value) { m_medlorInterstitialKey = value; }
    // Seconds.
    virtual int GetFirstBannerDelay() const { return m_firstBannerDelay; }
    // No range check is made, so a negative delay is kept as it is; the default is 0.
    virtual void SetFirstBannerDelay(int value) { m_firstBannerDelay = value; }
    // Starts at 60.
    virtual int GetBannerRefreshInterval() const { return m_bannerRefreshInterval; }
    virtual void SetBannerRefreshInterval(int value) { m_bannerRefreshInterval = value; }
    // Starts false.
    virtual bool IsAdTestMode() const { return m_adTestMode; }
    virtual void SetAdTestMode(bool value) { m_adTestMode = value; }
    // 64-bit, unlike the int fields; it starts at 0.
    virtual int64_t GetSpareValue() const { return m_spareValue; }
    virtual void SetSpareValue(int64_t value) { m_spareValue = value; }
    // The only platform service that is on by default; the rating prompt and the three
    // notification flags start false.
    virtual bool IsGameCenterEnabled() const { return m_gameCenterEnabled; }
    virtual void SetGameCenterEnabled(bool value) { m_gameCenterEnabled = value; }
    virtual bool IsRatingPromptEnabled() const { return m_ratingPromptEnabled; }
    virtual void SetRatingPromptEnabled(bool value) { m_ratingPromptEnabled = value; }
    // Starts false, like spare switch 1.
    virtual bool GetSpareSwitch3() const { return m_spareSwitch3; }
    virtual void SetSpareSwitch3(bool value) { m_spareSwitch3 = value; }
    virtual bool IsNotificationBadgeEnabled() const { return m_notificationBadgeEnabled; }
    virtual void SetNotificationBadgeEnabled(bool value) { m_notificationBadgeEnabled = value; }
    virtual bool IsNotificationSoundEnabled() const { return m_notificationSoundEnabled; }
    virtual void SetNotificationSoundEnabled(bool value) { m_notificationSoundEnabled = value; }
    virtual bool IsNotificationAlertEnabled() const { return m_notificationAlertEnabled; }
    virtual void SetNotificationAlertEnabled(bool value) { m_notificationAlertEnabled = value; }
    // Starts empty.
    virtual std::string GetSpareText3() const { return m_spareText3; }
    virtual void SetSpareText3(const std::string& value) { m_spareText3 = value; }
    // Support classes of the game's Android port; never read here.
    virtual std::string GetAdHelperClassPath() const { return m_adHelperClassPath; }
    // Each of the three paths starts at the value set in SetDefaults; a setter replaces it until
    // ResetForTesting puts the default back.
    virtual void SetAdHelperClassPath(const std::string& value) { m_adHelperClassPath = value; }
    virtual std::string GetReplayHelperClassPath() const { return m_replayHelperClassPath; }
    virtual void SetReplayHelperClassPath(const std::string& value) { m_replayHelperClassPath = value; }
    virtual std::string GetNativeExtensionsClassPath() const { return m_nativeExtensionsClassPath; }
    virtual void SetNativeExtensionsClassPath(const std::string& value) { m_nativeExtensionsClassPath = value; }

    // Copying is deleted, so the registered instance cannot be duplicated by value.
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

protected:
    // Sets the defaults; stops the program when an instance exists already.
    AppConfig();

private:
    // Sets every field; both the constructor and ResetForTesting call it.
    void SetDefaults();

    // No field has an initializer, so SetDefaults gives each one its first value; a new number or
    // flag must be set there too, or it starts indeterminate.
    int m_ownTitleNumber;
    bool m_crossPromotionEnabled;
    bool m_bannerEnabled;
    bool m_interstitialEnabled;
    bool m_rewardedVideoEnabled;
    bool m_extraInterstitialEnabled;
    bool m_bannerOnBottom;
    bool m_spareSwitch1;
    bool m_spareSwitch2;
    std::string m_bannerOrder;
    std::string m_interstitialOrder;
    std::string m_rewardedVideoOrder;
    std::string m_adUnitId;
    std::string m_interstitialAppId;
    std::string m_spareText1;
    std::string m_spareText2;
    std::string m_rewardedVideoZoneId;
    std::string m_medlorInterstitialKey;
    int m_firstBannerDelay;
    int m_bannerRefreshInterval;
    bool m_adTestMode;
    int64_t m_spareValue;
    bool m_gameCenterEnabled;
    bool m_ratingPromptEnabled;
    bool m_spareSwitch3;
    bool m_notificationBadgeEnabled;
    bool m_notificationSoundEnabled;
    bool m_notificationAlertEnabled;
    std::string m_spareText3;
    std::string m_adHelperClassPath;
    std::string m_replayHelperClassPath;
    std::string m_nativeExtensionsClassPath;

    // Set by the constructor and cleared by the destructor of the same object; null until an
    // instance is constructed.
    static AppConfig* s_instance;
};
