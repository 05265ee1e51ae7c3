/*
 * Forwards the game's Game Center calls to the shared GameCenterHelper, and routes the helper's
 * notices through GameCenterDelegate to GameManagerBase hooks. The delegate is attached only in
 * AuthenticateLocalPlayer, so notices reach the game only after that call. Null ids are handed on
 * as empty strings. The two show calls let the game manager prepare before the helper opens a
 * view.
 */
#include "services/SocialGamingManager.h"

#include "shell/GameCheck.h"
#include "shell/GameManagerBase.h"

GameCenterDelegate* GameCenterDelegate::sharedDelegate() {
    // Created on the first call and never deleted, so the pointer handed to the helper stays valid
    // for the rest of the program.
    static GameCenterDelegate* delegate = new GameCenterDelegate();
    return delegate;
}

void GameCenterDelegate::authenticationChanged() { GameManagerBase::GetInstance()->OnGameCenterAuthenticationChanged(); }

void GameCenterDelegate::achievementReported(const std::string& achievementId, float percentComplete) {
    // The id goes on as a C string that points into the caller's string.
    GameManagerBase::GetInstance()->OnAchievementReported(achievementId.c_str(), percentComplete);
}

void GameCenterDelegate::leaderboardViewDismissed() { GameManagerBase::GetInstance()->OnLeaderboardViewDismissed(); }
void GameCenterDelegate::achievementsViewDismissed() { GameManagerBase::GetInstance()->OnAchievementsViewDismissed(); }
void GameCenterDelegate::gameCenterViewDismissed() { GameManagerBase::GetInstance()->OnGameCenterViewDismissed(); }

namespace {
SocialGamingManager* s_socialGamingManager = nullptr;
} // namespace

// The result of new is not kept here: the constructor stores itself in s_socialGamingManager, and
// that is what gets returned.
SocialGamingManager* SocialGamingManager::GetInstance() {
    if (s_socialGamingManager == nullptr) new SocialGamingManager();
    return s_socialGamingManager;
}

SocialGamingManager::SocialGamingManager() {
    // The check runs before the pointer is set, so a second construction fails while the first
    // instance is still registered.
    const void* Singleton = s_socialGamingManager;
    GAME_CHECK(0 == Singleton, "SocialGamingManager::SocialGamingManager");
    s_socialGamingManager = this;
}

bool SocialGamingManager::IsGameCenterAvailable() { return GameCenterHelper::Shared().isGameCenterAvailable(); }

void SocialGamingManager::AuthenticateLocalPlayer() {
    GameCenterHelper& helper = GameCenterHelper::Shared();
    // The delegate is set before authenticating, so the helper's authenticationChanged notice
    // already has the game to report to.
    helper.setDelegate(GameCenterDelegate::sharedDelegate());
    helper.authenticateLocalPlayer();
}

void SocialGamingManager::SubmitScore(int32_t score, const char* leaderboardId) {
    // Widening int32_t to int64_t loses nothing; for example, -5 stays -5.
    GameCenterHelper::Shared().submitScore(static_cast<int64_t>(score), leaderboardId != nullptr ? leaderboardId : "");
}

void SocialGamingManager::ReportAchievement(const char* achievementId, float percentComplete) {
    GameCenterHelper::Shared().reportAchievement(achievementId != nullptr ? achievementId : "", percentComplete);
}

void SocialGamingManager::ShowLeaderboard(const char* leaderboardId) {
    // The game manager prepares for the view before the helper shows it; ShowAchievements uses the
    // same order.
    GameManagerBase::GetInstance()->PrepareGameCenterView();
    GameCenterHelper::Shared().showLeaderboard(leaderboardId != nullptr ? leaderboardId : "");
}

void SocialGamingManager::ShowAchievements() {
    GameManagerBase::GetInstance()->PrepareGameCenterView();
    GameCenterHelper::Shared().showAchievements();
}
