// The game manager's platform services: the service steps of Init, the
// language and its font, achievements, the rating prompt, sharing and the
// store pages of the maker's titles.
#include <cstdlib>

#include "services/AdManager.h"
#include "services/LocalizationManager.h"
#include "services/PlatformBridge.h"
#include "services/SocialGamingManager.h"
#include "services/URLHelper.h"
#include "shell/AppConfig.h"
#include "shell/CommonScene.h"
#include "shell/GameManagerBase.h"

void GameManagerBase::StartPlatformServices() {
    AdManager::GetInstance()->Init();
    if (AppConfig::GetInstance()->IsRatingPromptEnabled()) RatingPromptAppLaunched();
    RequestNotificationPermission();
}

// ---- language ----

void GameManagerBase::SetLanguage(int language) {
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const int old = localization->GetCurrentLanguage();
    localization->SetCurrentLanguage(language);
    if (m_menuScene != nullptr) m_menuScene->OnLanguageChanged(old, language);
    if (m_gameScene != nullptr) m_gameScene->OnLanguageChanged(old, language);
    // Messages keep the font they were made with: discard them all.
    ReleaseAllTextMessages();
    DestroyTextMessages();
}

std::string GameManagerBase::GetFontName() {
    return GetFontNameForLanguage(LocalizationManager::GetInstance()->GetCurrentLanguage());
}

std::string GameManagerBase::GetFontNameForLanguage(int language) {
    switch (language) {
    case 1: return "font_cn.fnt";
    case 7: return "font_ru.fnt";
    case 8: return "font_kr.fnt";
    case 9: return "font_jp.fnt";
    default: return "font.fnt";
    }
}

// ---- achievements ----

void GameManagerBase::ReportAchievementProgress(const char* achievementId, int value, int target,
                                                bool onlyWhenComplete) {
    // No target, no progress: dividing by it would report 100 or NaN.
    if (target <= 0) return;
    float percent = static_cast<float>(value) * (100.0f / static_cast<float>(target));
    if (percent > 100.0f) percent = 100.0f;
    if (percent < 0.0f) percent = 0.0f;
    ReportAchievement(achievementId, onlyWhenComplete, percent);
}

void GameManagerBase::ReportAchievement(const char* achievementId, bool onlyWhenComplete, float percent) {
    if (percent <= 0.0f) return;
    if (onlyWhenComplete && percent < 100.0f) return;
    if (!AppConfig::GetInstance()->IsGameCenterEnabled()) return;
    SocialGamingManager* gameCenter = SocialGamingManager::GetInstance();
    if (!gameCenter->IsGameCenterAvailable()) return;
    gameCenter->ReportAchievement(achievementId, percent);
}

// ---- rating prompt, share, store ----

void GameManagerBase::ConfigureRatingPrompt(const char* appId, int daysUntilPrompt, int usesUntilPrompt,
                                            int significantEventsUntilPrompt, bool debug, int daysBeforeReminding) {
    configureRatingPrompt(appId, daysUntilPrompt, usesUntilPrompt, significantEventsUntilPrompt, debug,
                          daysBeforeReminding);
}

void GameManagerBase::ReportSignificantEvent() { RatingPromptSignificantEvent(); }

void GameManagerBase::SocialShare(const std::string& text, const std::string& facebookText,
                                  const std::string& twitterText, const std::string& emailText,
                                  const std::string& emailSubject, const char* url, const char* imageName) {
    ShareThroughAppDelegate(text.c_str(), facebookText.c_str(), twitterText.c_str(), emailText.c_str(),
                            emailSubject.c_str(), url, imageName);
}

namespace {

// Store ids of the maker's titles 1 to 12 (index 0 unused). They are public
// (part of the store links). List 0 is the cross-promotion's; in it title 11
// has two ids. List 1 holds this game's own id at 6.
const char* const kTitleIds[13] = {nullptr,     "900000001", "900000002", "900000003", "900000004",
                                   "900000005", "900000016", "900000007", "900000008", "900000009",
                                   "900000010", "900000011", "900000012"};
const char* const kTitle11Second = "900000021";
const char* const kSecondListIds[13] = {nullptr,     "900000101", "900000102", "900000103", "900000104",
                                        "900000105", "900000006", "900000107", "900000108", "900000109",
                                        "900000110", "900000111", "900000112"};

} // namespace

bool GameManagerBase::OpenPromotedTitlePage(int titleNumber, bool secondList) {
    if (titleNumber < 1 || titleNumber > 12) return true;
    const char* id = secondList ? kSecondListIds[titleNumber] : kTitleIds[titleNumber];
    if (!secondList && titleNumber == 11 && !(std::rand() % 100 > 48)) id = kTitle11Second;
    URLHelper::GetInstance()->OpenAppStorePage(id);
    return true;
}

double GameManagerBase::GetCurrentTime() { return GetTimeSince1970(); }
