// SocialGamingManager: the game's facade over Game Center (availability,
// sign-in, scores, achievements, the two views), working through the Game
// Center helper; GameCenterDelegate answers the helper's notices with the
// game manager's Game Center hooks.
//
// The game checks IsGameCenterAvailable before every other call.
//
// Both are process-wide objects without state, made on first use and never
// destroyed; constructing a second SocialGamingManager stops the program.
// Main thread only.
#pragma once

#include <cstdint>

#include "services/GameCenterHelper.h"

class GameCenterDelegate : public GameCenterHelperDelegate {
public:
    static GameCenterDelegate* sharedDelegate();

    void authenticationChanged() override;
    void achievementReported(const std::string& achievementId, float percentComplete) override;
    void leaderboardViewDismissed() override;
    void achievementsViewDismissed() override;
    void gameCenterViewDismissed() override;

private:
    GameCenterDelegate() = default;
};

class SocialGamingManager {
public:
    static SocialGamingManager* GetInstance();

    bool IsGameCenterAvailable();
    // Makes the shared GameCenterDelegate the helper's delegate, then asks
    // the helper to sign the local player in.
    void AuthenticateLocalPlayer();
    // The score goes to the leaderboard widened to 64 bits (sign kept).
    void SubmitScore(int32_t score, const char* leaderboardId);
    void ReportAchievement(const char* achievementId, float percentComplete);
    // Null asks for the helper's default leaderboard.
    void ShowLeaderboard(const char* leaderboardId);
    void ShowAchievements();

    SocialGamingManager(const SocialGamingManager&) = delete;
    SocialGamingManager& operator=(const SocialGamingManager&) = delete;

private:
    SocialGamingManager();
};
