#include "services/SocialGamingManager.h"

#include "shell/GameCheck.h"
#include "shell/GameManagerBase.h"

GameCenterDelegate* GameCenterDelegate::sharedDelegate() {
    static GameCenterDelegate* delegate = new GameCenterDelegate();
    return delegate;
}

void GameCenterDelegate::authenticationChanged() { GameManagerBase::GetInstance()->OnGameCenterAuthenticationChanged(); }

void GameCenterDelegate::achievementReported(const std::string& achievementId, float percentComplete) {
    GameManagerBase::GetInstance()->OnAchievementReported(achievementId.c_str(), percentComplete);
}

void GameCenterDelegate::leaderboardViewDismissed() { GameManagerBase::GetInstance()->OnLeaderboardViewDismissed(); }
void GameCenterDelegate::achievementsViewDismissed() { GameManagerBase::GetInstance()->OnAchievementsViewDismissed(); }
void GameCenterDelegate::gameCenterViewDismissed() { GameManagerBase::GetInstance()->OnGameCenterViewDismissed(); }

namespace {
SocialGamingManager* s_instance = nullptr;
} // namespace

SocialGamingManager* SocialGamingManager::GetInstance() {
    if (s_instance == nullptr) new SocialGamingManager();
    return s_instance;
}

SocialGamingManager::SocialGamingManager() {
    const void* Singleton = s_instance;
    GAME_CHECK(0 == Singleton, "SocialGamingManager::SocialGamingManager");
    s_instance = this;
}

bool SocialGamingManager::IsGameCenterAvailable() { return GameCenterHelper::Shared().isGameCenterAvailable(); }

void SocialGamingManager::AuthenticateLocalPlayer() {
    GameCenterHelper& helper = GameCenterHelper::Shared();
    helper.setDelegate(GameCenterDelegate::sharedDelegate());
    helper.authenticateLocalPlayer();
}

void SocialGamingManager::SubmitScore(int32_t score, const char* leaderboardId) {
    GameCenterHelper::Shared().submitScore(static_cast<int64_t>(score), leaderboardId != nullptr ? leaderboardId : "");
}

void SocialGamingManager::ReportAchievement(const char* achievementId, float percentComplete) {
    GameCenterHelper::Shared().reportAchievement(achievementId != nullptr ? achievementId : "", percentComplete);
}

void SocialGamingManager::ShowLeaderboard(const char* leaderboardId) {
    GameManagerBase::GetInstance()->PrepareGameCenterView();
    GameCenterHelper::Shared().showLeaderboard(leaderboardId != nullptr ? leaderboardId : "");
}

void SocialGamingManager::ShowAchievements() {
    GameManagerBase::GetInstance()->PrepareGameCenterView();
    GameCenterHelper::Shared().showAchievements();
}
