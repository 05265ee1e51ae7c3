/*
 * Implements the bridge functions by forwarding to RatingPrompt, the share service, the platform's
 * local notifications and system information, and the engine clock. Where a wrapper builds a
 * std::string it turns a null C string into an empty one. No wrapper keeps data between calls.
 */
#include "services/PlatformBridge.h"

#include <cstdlib>

#include "platform/LocalNotifications.h"
#include "platform/EngineTime.h"
#include "platform/SystemInfo.h"
#include "services/RatingPrompt.h"
#include "services/ShareService.h"
#include "shell/AppConfig.h"

void RatingPromptAppLaunched() { RatingPrompt::Shared().AppLaunched(); }
void RatingPromptAppEnteredForeground() { RatingPrompt::Shared().AppEnteredForeground(); }
void RatingPromptSignificantEvent() { RatingPrompt::Shared().UserDidSignificantEvent(); }

void configureRatingPrompt(const char* appId, int daysUntilPrompt, int usesUntilPrompt,
                           int significantEventsUntilPrompt, bool debug, int daysBeforeReminding) {
    // The int day counts land in the Settings' double fields, so 3 days becomes 3.0.
    RatingPrompt::Settings settings;
    settings.appId = appId != nullptr ? appId : "";
    settings.daysUntilPrompt = daysUntilPrompt;
    settings.usesUntilPrompt = usesUntilPrompt;
    settings.significantEventsUntilPrompt = significantEventsUntilPrompt;
    settings.debug = debug;
    settings.daysBeforeReminding = daysBeforeReminding;
    RatingPrompt::Shared().Configure(settings);
}

// strtof reads only the leading number: "8.1.2" gives 8.1, and text with no leading number gives
// 0.
float GetSystemVersion() { return std::strtof(kite::SystemInfo::systemVersion().c_str(), nullptr); }

void ShareThroughAppDelegate(const char* text, const char* facebookText, const char* twitterText,
                             const char* emailText, const char* emailSubject, const char* url, const char* imageName) {
    auto str = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    SocialShare(ShareTexts{str(text), str(facebookText), str(twitterText), str(emailText), str(emailSubject)}, url,
                imageName);
}

void RequestNotificationPermission() {
    // Below version 8 nothing is registered; this includes version text that reads as 0.
    if (GetSystemVersion() < 8.0f) return;
    AppConfig* config = AppConfig::GetInstance();
    int types = 0;
    if (config->IsNotificationBadgeEnabled()) types |= kite::LocalNotifications::kBadge;
    if (config->IsNotificationSoundEnabled()) types |= kite::LocalNotifications::kSound;
    if (config->IsNotificationAlertEnabled()) types |= kite::LocalNotifications::kAlert;
    // With all three switches off the platform is not asked. Badge and sound alone give the mask 1
    // | 2 = 3.
    if (types == 0) return;
    kite::LocalNotifications::registerUserNotificationTypes(types);
}

double GetTimeSince1970() {
    int64_t seconds = 0;
    int64_t microseconds = 0;
    // When the engine clock cannot be read the result is 0.0. Otherwise, 12 seconds and 250000
    // microseconds give 12.25.
    if (!kite::readEngineTime(seconds, microseconds)) return 0.0;
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6;
}
