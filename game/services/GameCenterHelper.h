// GameCenterHelper: stand-in for the Game Center support package. It
// records every request and fakes nothing: Game Center is unavailable and no
// player is signed in until a test says otherwise; scores and achievements
// are recorded, not sent; the views are recorded as shown and stay until a
// test dismisses them. Its delegate hears only the notices a test delivers
// (and the sign-in a test performs).
//
// One shared instance (Shared); the delegate is not owned.
// ResetForTesting empties it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameCenterHelperDelegate {
public:
    virtual void authenticationChanged() = 0;
    virtual void achievementReported(const std::string& achievementId, float percentComplete) = 0;
    virtual void leaderboardViewDismissed() = 0;
    virtual void achievementsViewDismissed() = 0;
    virtual void gameCenterViewDismissed() = 0;

protected:
    ~GameCenterHelperDelegate() = default;
};

class GameCenterHelper {
public:
    struct Score {
        int64_t value = 0;
        std::string leaderboard;
    };
    struct Achievement {
        std::string id;
        float percent = 0.0f;
    };

    static GameCenterHelper& Shared();
    static void ResetForTesting();

    // ---- what the game asks ----
    bool isGameCenterAvailable() const { return m_available; }
    void setDelegate(GameCenterHelperDelegate* delegate) { m_delegate = delegate; }
    GameCenterHelperDelegate* delegate() const { return m_delegate; }
    // Recorded; nobody signs in on this device unless a test does.
    void authenticateLocalPlayer();
    void submitScore(int64_t score, const std::string& leaderboard);
    void reportAchievement(const std::string& achievementId, float percentComplete);
    // An empty id asks for the default leaderboard.
    void showLeaderboard(const std::string& leaderboard);
    void showAchievements();

    // ---- records ----
    int authenticationRequests() const { return m_authenticationRequests; }
    bool isPlayerSignedIn() const { return !m_player.empty(); }
    const std::vector<Score>& submittedScores() const { return m_scores; }
    const std::vector<Achievement>& reportedAchievements() const { return m_achievements; }
    // Views shown, oldest first: "leaderboard <id>", "leaderboard (default)",
    // "achievements".
    const std::vector<std::string>& shownViews() const { return m_views; }

    // ---- test drivers ----
    void setAvailable(bool available) { m_available = available; }
    // Signs a player in and sends the authentication notice.
    void signInPlayer(const std::string& alias);
    void deliverAchievementReported(const std::string& achievementId, float percentComplete);
    void dismissLeaderboard();
    void dismissAchievements();
    void dismissGameCenterView();

private:
    GameCenterHelper() = default;

    GameCenterHelperDelegate* m_delegate = nullptr;
    bool m_available = false;
    std::string m_player;
    int m_authenticationRequests = 0;
    std::vector<Score> m_scores;
    std::vector<Achievement> m_achievements;
    std::vector<std::string> m_views;
};
