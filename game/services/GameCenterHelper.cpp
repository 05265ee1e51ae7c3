/*
 * Records every Game Center request in memory instead of sending it, and calls the delegate only
 * when a test driver asks. Each driver calls the delegate at once when one is set and drops the
 * notice otherwise.
 */
#include "services/GameCenterHelper.h"

#include "base/Log.h"

GameCenterHelper& GameCenterHelper::Shared() {
    static GameCenterHelper helper;
    return helper;
}

// Assigning a fresh object resets everything, including the delegate and availability.
void GameCenterHelper::ResetForTesting() { Shared() = GameCenterHelper(); }

void GameCenterHelper::authenticateLocalPlayer() {
    ++m_authenticationRequests;
    // Counted whether or not Game Center is available; only the unavailable case logs.
    if (!m_available) kite::log("Game Center: not available on this device; no player signs in");
}

void GameCenterHelper::submitScore(int64_t score, const std::string& leaderboard) {
    m_scores.push_back(Score{score, leaderboard});
}

void GameCenterHelper::reportAchievement(const std::string& achievementId, float percentComplete) {
    m_achievements.push_back(Achievement{achievementId, percentComplete});
}

void GameCenterHelper::showLeaderboard(const std::string& leaderboard) {
    m_views.push_back(leaderboard.empty() ? "leaderboard (default)" : "leaderboard " + leaderboard);
}

void GameCenterHelper::showAchievements() { m_views.push_back("achievements"); }

void GameCenterHelper::signInPlayer(const std::string& alias) {
    // An empty alias still signs a player in, as "player", since isPlayerSignedIn tests for a
    // non-empty name.
    m_player = alias.empty() ? "player" : alias;
    if (m_delegate) m_delegate->authenticationChanged();
}

void GameCenterHelper::deliverAchievementReported(const std::string& achievementId, float percentComplete) {
    if (m_delegate) m_delegate->achievementReported(achievementId, percentComplete);
}

void GameCenterHelper::dismissLeaderboard() {
    if (m_delegate) m_delegate->leaderboardViewDismissed();
}

void GameCenterHelper::dismissAchievements() {
    if (m_delegate) m_delegate->achievementsViewDismissed();
}

void GameCenterHelper::dismissGameCenterView() {
    if (m_delegate) m_delegate->gameCenterViewDismissed();
}
