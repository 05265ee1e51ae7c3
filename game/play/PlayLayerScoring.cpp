// PlayLayer's scoring: kills and tricks turned into points, the game's
// counters and the lifetime statistics, score popups and announcements, the
// bonuses for several kills at once, chains of falling kills and juggled
// heads, and the music tracks and stages they unlock.
#include <algorithm>
#include <cstdio>

#include "play/PlayLayer.h"
#include "play/PlayLayerAccess.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "shell/GameManager.h"

namespace {

// One row of a bonus table: the count that triggers it, the announced text and the points paid.
struct Award {
    int count;
    const char* message;
    int points;
};

// Indexed by kills minus two, so the rows must stay in count order starting at 2 with no gaps.
const Award kMultiKills[] = {
    {2, "DOUBLE KILL +50", 50},
    {3, "TRIPLE KILL +100", 100},
    {4, "QUAD KILL +200", 200},
    {5, "SHIT! TOO MANY KILLS +500", 500},
};

// Chain rows are matched by exact count, not as thresholds, so a chain of 7 pays nothing.
const Award kChains[] = {
    {5, "CASUAL CHAIN KILL +50", 50},       {10, "RESPECTABLE CHAIN KILL +75", 75},
    {15, "BIG CHAIN KILL +100", 100},       {20, "MEGA CHAIN KILL +175", 175},
    {25, "ULTRA CHAIN KILL +250", 250},     {30, "MONSTER CHAIN KILL +500", 500},
    {35, "HOLY SHIT! CHAIN KILL +750", 750}, {40, "GODLIKE CHAIN KILL +1000", 1000},
};
// Must equal the count in the table's last row. AwardChainKill returns true only at this count,
// which makes OnFallingKill restart the chain.
constexpr int kLastChain = 40;

// Here count is the number of ground touches before the head burst, so fewer touches pay more.
const Award kJuggles[] = {
    {0, "REAL JUGGLE KILL +1000", 1000},
    {1, "PRO JUGGLE KILL +500", 500},
    {2, "AMATEUR JUGGLE KILL +25", 25},
};

// Tracks 2 to 5 need head and leg shots, 6 to 10 bombie and falling kills
// counted once track 5 is open.
struct TrackUnlock {
    int track;
    int first;   // headshots, or music bombie kills
    int second;  // legshots, or music falling kills
    const char* achievement;
};
// Rows with an achievement name use the lifetime headshot and legshot totals. Rows with a null
// name use the music bombie and falling counters, which only grow after track 5 is unlocked.
// CheckMusicUnlocks chooses between the two pairs by whether the name is null.
const TrackUnlock kTracks[] = {
    {2, 50, 25, "grp.700310"},  {3, 100, 50, "grp.700320"}, {4, 150, 75, "grp.700330"},
    {5, 200, 100, "grp.700340"}, {6, 100, 75, nullptr},      {7, 200, 150, nullptr},
    {8, 300, 225, nullptr},      {9, 400, 300, nullptr},     {10, 500, 375, nullptr},
};

} // namespace

// ---------------------------------------------------------------------------
// Points

bool PlayLayer::PaysPoints() const {
    // Points are paid when no player figure exists or while the player is alive.
    Player* player = GetPlayerFigure();
    return player == nullptr || !player->IsDead();
}

void PlayLayer::AddScore(int points) {
    if (!PaysPoints()) return;
    // The score saturates instead of wrapping on overflow.
    m_score = SaturatingAdd(m_score, points);
    const int best = Manager()->GetBestScore();
    // The new-highscore message needs a stored best above zero, and it shows only once per game.
    // It also waits until the big message is idle (state 3), so if another message is on screen, a
    // later AddScore shows it.
    if (best > 0 && best < m_score && !m_newHighscoreMark && m_bigMessageState == 3) {
        m_newHighscoreMark = true;
        ShowBigMessage("NEW HIGHSCORE");
    }
}

// Bypasses both the dead-player check and the new-highscore check.
void PlayLayer::AddPlainScore(int points) { m_score = SaturatingAdd(m_score, points); }

void PlayLayer::AwardMultiKill(int kills) {
    if (kills < 2) return;
    // Counts above five use the last row. For example, 7 kills gives min(7, 5) - 2 = 3, the +500
    // row.
    const Award& award = kMultiKills[std::min(kills, 5) - 2];
    GameManager* m = Manager();
    m->IncrementStatistic(GameProgress::kTotalMultiKills);
    m->PlaySoundEffect("multikill");
    ShowBonusMessage(award.message);
    AddScore(award.points);
}

// Pays the chain row whose count equals count exactly. It returns true only when count is
// kLastChain, and false for every count that has no row.
bool PlayLayer::AwardChainKill(int count) {
    for (const Award& award : kChains) {
        if (award.count != count) continue;
        GameManager* m = Manager();
        m->IncrementStatistic(GameProgress::kTotalChainKills);
        m->PlaySoundEffect("multikill");
        ShowBonusMessage(award.message);
        AddScore(award.points);
        return count == kLastChain;
    }
    return false;
}

void PlayLayer::ResetFallingChain() { m_counters[kFallingKillsInRow] = 0; }

// ---------------------------------------------------------------------------
// Kills

void PlayLayer::OnZombieKilled(Zombie* zombie) {
    // The shared step for every counted kill: the lifetime and per-game kill counts, the bombie
    // counts and 10 points. It is the only kill handler in this file that accepts a null zombie,
    // which it treats as not a bombie.
    GameManager* m = Manager();
    m->IncrementStatistic(GameProgress::kTotalKills);
    SaturatingIncrement(m_counters[kKills]);
    const bool bombie = zombie != nullptr && zombie->IsBombie();
    bool musicCounted = false;
    if (bombie) {
        m->IncrementStatistic(GameProgress::kTotalBombieKills);
        SaturatingIncrement(m_counters[kBombieKills]);
        // Bombie kills count toward the later music tracks only once track 5 is open, and only
        // then can this kill unlock a track.
        if (m->IsMusicTrackUnlocked(5)) {
            m->IncrementStatistic(GameProgress::kUnlockMusicBombieKills);
            musicCounted = true;
        }
    }
    AddScore(10);
    if (musicCounted) CheckMusicUnlocks();
}

void PlayLayer::OnPlainKill(Zombie* zombie) { OnZombieKilled(zombie); }

// A headshot pays 15 in total: 10 from OnZombieKilled plus 5 here. The unlock check follows
// because headshots count toward tracks 2 to 5.
void PlayLayer::OnHeadshotKill(Zombie* zombie) {
    Manager()->IncrementStatistic(GameProgress::kTotalHeadshotKills);
    SaturatingIncrement(m_counters[kHeadshotKills]);
    OnZombieKilled(zombie);
    AddScore(5);
    const kite::Vec2 at = zombie->GetPosition();
    ShowScorePopup("+5", at.x + 0.1f * zombie->GetScaledWidth(), at.y + 0.375f * zombie->GetScaledHeight());
    CheckMusicUnlocks();
}

void PlayLayer::OnBodyshotKill(Zombie* zombie) {
    Manager()->IncrementStatistic(GameProgress::kTotalBodyshotKills);
    SaturatingIncrement(m_counters[kBodyshotKills]);
    OnZombieKilled(zombie);
}

// A legshot pays 20 in total: 10 from OnZombieKilled plus 10 here.
void PlayLayer::OnLegshotKill(Zombie* zombie) {
    Manager()->IncrementStatistic(GameProgress::kTotalLegshotKills);
    SaturatingIncrement(m_counters[kLegshotKills]);
    OnZombieKilled(zombie);
    AddScore(10);
    const kite::Vec2 at = zombie->GetPosition();
    ShowScorePopup("+10", at.x + 0.1f * zombie->GetScaledWidth(), at.y - 0.125f * zombie->GetScaledHeight());
    CheckMusicUnlocks();
}

void PlayLayer::OnFallingKill(Zombie* zombie) {
    GameManager* m = Manager();
    m->IncrementStatistic(GameProgress::kTotalFallingKills);
    // The music falling counter is raised and checked before the kill itself is counted.
    if (m->IsMusicTrackUnlocked(5)) {
        m->IncrementStatistic(GameProgress::kUnlockMusicFallingKills);
        CheckMusicUnlocks();
    }
    SaturatingIncrement(m_counters[kFallingKills]);
    OnZombieKilled(zombie);
    const float x = zombie->GetPositionX() + 0.1f * zombie->GetScaledWidth();
    const float landingY = zombie->GetLandingBaseY();
    // A landed zombie pays 50 and an airborne one 10, on top of OnZombieKilled's 10, so a landed
    // falling kill gives 60.
    if (zombie->HasLanded()) {
        AddScore(50);
        ShowScorePopup("+50", x, landingY - 0.125f * zombie->GetScaledHeight());
    } else {
        AddScore(10);
        ShowScorePopup("+10", x, landingY);
    }
    SaturatingIncrement(m_counters[kFallingKillsInRow]);
    // The chain counts falling kills in a row. For example, the fifth pays the +50 chain bonus.
    // Reaching the last row restarts the count at zero, and ResetFallingChain clears it from
    // outside.
    if (AwardChainKill(m_counters[kFallingKillsInRow])) m_counters[kFallingKillsInRow] = 0;
}

// Unlike OnFallingKill, this handler raises no falling statistics and no chain count. It also pays
// 25 when landed but 50 while still in the air.
void PlayLayer::OnFallingBombieKill(Zombie* zombie) {
    OnZombieKilled(zombie);
    const float x = zombie->GetPositionX() + 0.1f * zombie->GetScaledWidth();
    const float landingY = zombie->GetBombieLandingBaseY();
    if (zombie->HasLanded()) {
        AddScore(25);
        ShowScorePopup("+25", x, landingY - 0.125f * zombie->GetScaledHeight());
    } else {
        AddScore(50);
        ShowScorePopup("+50", x, landingY);
    }
}

// Pays 30 in total: 10 from OnZombieKilled plus 20 here.
void PlayLayer::OnRisingHeadKill(Zombie* zombie) {
    Manager()->IncrementStatistic(GameProgress::kTotalRisingHeadKills);
    OnZombieKilled(zombie);
    AddScore(20);
    ShowScorePopup("+20", zombie->GetPositionX(), zombie->GetPositionY());
}

// Skips OnZombieKilled, so a back kill adds neither to the kill counts nor to the base 10 points.
// Only this 10 is paid.
void PlayLayer::OnBackKill(Zombie* zombie) {
    Manager()->IncrementStatistic(GameProgress::kTotalBackKills);
    AddScore(10);
    ShowScorePopup("+10", zombie->GetPositionX() + 0.1f * zombie->GetScaledWidth(),
                   zombie->GetPositionY() - 0.125f * zombie->GetScaledHeight());
}

// Besides the unlock checks, this records the throwing kill and runs the common kill step. It
// compares the lifetime throwing total, so both stages can unlock in the same call. Each unlock is
// saved at once.
void PlayLayer::CheckStageUnlocks(Zombie* zombie) {
    GameManager* m = Manager();
    m->IncrementStatistic(GameProgress::kTotalThrowingKills);
    SaturatingIncrement(m_counters[kThrowingKills]);
    OnZombieKilled(zombie);
    const int throwing = m->GetTotalThrowingKills();
    const struct {
        int stage;
        int kills;
        const char* message;
    } stages[] = {{2, 250, "STAGE No.2 UNLOCKED!"}, {3, 500, "STAGE No.3 UNLOCKED!"}};
    for (const auto& stage : stages) {
        // A stage that is already unlocked is skipped, so each stage is announced only once.
        if (throwing < stage.kills || m->IsStageUnlocked(stage.stage)) continue;
        m->UnlockStage(stage.stage);
        m->SaveSettings(true);
        ShowBigMessage(stage.message);
        m->PlaySoundEffect("achievement_unlocked");
    }
}

// ---------------------------------------------------------------------------
// Heads

void PlayLayer::OnHeadKill(ZombieHead* head) {
    // A head kill skips OnZombieKilled, so it pays only 20 and leaves the kill counts unchanged.
    Manager()->IncrementStatistic(GameProgress::kTotalHeadKills);
    AddScore(20);
    ShowScorePopup("+20", head->GetPositionX(), head->GetPositionY() + 0.25f * head->GetScaledHeight());
}

void PlayLayer::OnHeadBowlingKill() {
    Manager()->IncrementStatistic(GameProgress::kTotalHeadBowlingKills);
    SaturatingIncrement(m_counters[kHeadBowlingKills]);
    AddScore(50);
    ShowBonusMessage("HEAD BOWLING KILL +50");
}

void PlayLayer::OnHeadExploded(ZombieHead* head) {
    const kite::Vec2 at = head->GetPosition();
    // The blast reach is five times the head's radius. The blast is applied before any points for
    // the head are paid.
    ApplyBlast(25, nullptr, at.x, at.y, 5.0f * head->GetRadius(), 25.0f, 150.0f);
    AddScore(5);
    // Only a head burst in the air is a juggle.
    if (head->IsOnGround()) return;
    // A head that touched the ground more than twice finds no row and gets only the flat 5 points.
    for (const Award& juggle : kJuggles) {
        if (juggle.count != head->GetGroundTouches()) continue;
        AddScore(juggle.points);
        ShowBonusMessage(juggle.message);
        Manager()->IncrementStatistic(GameProgress::kTotalHeadJuggleKills);
        SaturatingIncrement(m_counters[kHeadJuggleKills]);
        return;
    }
}

// ---------------------------------------------------------------------------
// Unlocks

void PlayLayer::CheckMusicUnlocks() {
    GameManager* m = Manager();
    // Tracks are checked in table order, and several can unlock in one call. Each unlock saves at
    // once and replaces the previous big message, and the last one unlocked becomes the next track
    // to play.
    for (const TrackUnlock& unlock : kTracks) {
        if (m->IsMusicTrackUnlocked(unlock.track)) continue;
        const bool shots = unlock.achievement != nullptr;
        const int first = shots ? m->GetTotalHeadshotKills() : m->GetUnlockMusicBombieKills();
        const int second = shots ? m->GetTotalLegshotKills() : m->GetUnlockMusicFallingKills();
        if (first < unlock.first || second < unlock.second) continue;
        m->UnlockMusicTrack(unlock.track);
        m->SaveSettings(true);
        if (shots) {
            // Each term is capped at its target, and both targets are met by this point, so the
            // reported progress always equals the total. For track 2, that is min(h, 50) + min(l,
            // 25) = 75 of 75.
            const int progress = std::min(first, unlock.first) + std::min(second, unlock.second);
            m->ReportAchievementProgress(unlock.achievement, progress, unlock.first + unlock.second, false);
        }
        // The text stays below 32 characters for any track number in the table.
        char text[32];
        std::snprintf(text, sizeof text, "MUSIC No.%i UNLOCKED!", unlock.track);
        ShowBigMessage(text);
        m->SetNextMusicTrack(unlock.track);
        m->PlaySoundEffect("achievement_unlocked");
    }
}
