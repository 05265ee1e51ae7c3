// PlayLayer's taps and the events that reach the play screen: buttons of the
// HUD and the overlays, reloading, grenades, aiming and firing; the end of a
// game (results, leaderboards, achievements), sharing, the application going
// to the background, and the advertisements that earn another life.
#include <cmath>
#include <cstdio>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Touch.h"
#include "play/Grenade.h"
#include "play/PlayLayer.h"
#include "play/PlayLayerAccess.h"
#include "play/Player.h"
#include "play/PlayScreenText.h"
#include "services/AdManager.h"
#include "services/SocialGamingManager.h"
#include "services/URLHelper.h"
#include "shell/AppConfig.h"
#include "shell/GameManager.h"

namespace {

// This game's own store id, for the link of a share.
const char* const kOwnStoreId = "900000006";

// Returns false for a null node without hit-testing, so buttons that were never created can be
// passed. Otherwise the manager tests the point against the node at the current scale.
bool HitNode(const kite::Vec2& point, kite::Node* node) {
    return node != nullptr && Manager()->HitTest(point, node, GameManagerBase::kScaleCurrent, true, false);
}

bool TextTouched(TextButton* button, const kite::Vec2& point) { return play_text::IsButtonTouched(button, point); }

// Statistic value, target.
struct AchievementRow {
    // Identifier handed to ReportAchievementProgress as it stands.
    const char* id;
    // Reads the current statistic from the manager each time SubmitResults walks the table, so the
    // table holds no counts of its own.
    int (*value)(GameManager*);
    // Goal passed beside the value. Several rows share one statistic with rising targets, for
    // example total kills at 100 and on up to 1000000.
    int target;
};

// Caps headshots at 2n and legshots at n, so the sum reaches 3n, the matching row's target, only
// when both kinds are there. With n = 25, 60 headshots and 10 legshots give 50 + 10 = 60 of 75,
// and headshots alone can never pass 50.
int HeadAndLeg(GameManager* m, int n) {
    return std::min(m->GetTotalHeadshotKills(), 2 * n) + std::min(m->GetTotalLegshotKills(), n);
}

// Walked in order by SubmitResults, with one progress report per row.
const AchievementRow kAchievements[] = {
    {"grp.700030", [](GameManager* m) { return m->GetTotalKills(); }, 100},
    {"grp.700040", [](GameManager* m) { return m->GetTotalKills(); }, 1000},
    {"grp.700050", [](GameManager* m) { return m->GetTotalKills(); }, 10000},
    {"grp.700060", [](GameManager* m) { return m->GetTotalKills(); }, 100000},
    {"grp.700070", [](GameManager* m) { return m->GetTotalKills(); }, 1000000},
    {"grp.700080", [](GameManager* m) { return m->GetTotalHeadshotKills(); }, 100},
    {"grp.700090", [](GameManager* m) { return m->GetTotalHeadshotKills(); }, 1000},
    {"grp.700100", [](GameManager* m) { return m->GetTotalHeadshotKills(); }, 10000},
    {"grp.700110", [](GameManager* m) { return m->GetTotalLegshotKills(); }, 100},
    {"grp.700120", [](GameManager* m) { return m->GetTotalLegshotKills(); }, 1000},
    {"grp.700130", [](GameManager* m) { return m->GetTotalLegshotKills(); }, 10000},
    {"grp.700140", [](GameManager* m) { return m->GetTotalFallingKills(); }, 500},
    {"grp.700150", [](GameManager* m) { return m->GetTotalBombieKills(); }, 10000},
    {"grp.700160", [](GameManager* m) { return m->GetTotalBackKills(); }, 500},
    {"grp.700170", [](GameManager* m) { return m->GetTotalRisingHeadKills(); }, 1000},
    {"grp.700180", [](GameManager* m) { return m->GetTotalCriticalKills(); }, 500},
    {"grp.700190", [](GameManager* m) { return m->GetTotalHeadJuggleKills(); }, 50},
    {"grp.700200", [](GameManager* m) { return m->GetTotalHeadBowlingKills(); }, 100},
    {"grp.700210", [](GameManager* m) { return m->GetTotalHeadKills(); }, 250},
    {"grp.700220", [](GameManager* m) { return m->GetTotalMultiKills(); }, 250},
    {"grp.700230", [](GameManager* m) { return m->GetTotalChainKills(); }, 250},
    {"grp.700240", [](GameManager* m) { return m->GetBestWavesSurvived(); }, 10},
    {"grp.700250", [](GameManager* m) { return m->GetBestWavesSurvived(); }, 25},
    {"grp.700260", [](GameManager* m) { return m->GetBestWavesSurvived(); }, 50},
    {"grp.700270", [](GameManager* m) { return m->GetBestWavesSurvived(); }, 75},
    {"grp.700280", [](GameManager* m) { return m->GetBestWavesSurvived(); }, 99},
    {"grp.700290", [](GameManager* m) { return m->GetTotalThrowingKills(); }, 250},
    {"grp.700300", [](GameManager* m) { return m->GetTotalThrowingKills(); }, 500},
    {"grp.700310", [](GameManager* m) { return HeadAndLeg(m, 25); }, 75},
    {"grp.700320", [](GameManager* m) { return HeadAndLeg(m, 50); }, 150},
    {"grp.700330", [](GameManager* m) { return HeadAndLeg(m, 75); }, 225},
    {"grp.700340", [](GameManager* m) { return HeadAndLeg(m, 100); }, 300},
};

} // namespace

// ---------------------------------------------------------------------------
// The tap

bool PlayLayer::OnTouchBegan(kite::Touch* touch, kite::Event* /*event*/) {
    GameManager* m = Manager();
    // Nothing is handled, not even the platform hook below, while the layer is hidden, before any
    // play state is set, or for a null touch. Every path returns false.
    if (!isVisible() || m_playState == kPlayStateNone || touch == nullptr) return false;
    const kite::Vec2 p = touch->getLocation();
    Player* player = GetPlayerFigure();

    // Branches are checked in order and only the first match acts. An open hint takes the tap
    // first, then the pause page, the pause button, the player, the grenade button and an airborne
    // grenade. Only a tap on none of these aims and fires.
    if (m_playState == kPlayStatePlaying) {
        if (m_movementHint || m_grenadeHint) {
            // The guard is counted down by update, so a tap right after a hint appears does not
            // close it.
            if (m_hintGuard < 1) CloseHints();
        } else if (m_openPage == kPausePage) {
            // Buttons 0, 1 and 2 resume, restart and quit. A tap elsewhere on the pause page does
            // nothing.
            if (TextTouched(m_pauseButtons[0], p)) {
                SetPaused(false);
                HidePage();
                m->ResumeMusic();
                m->PlaySoundEffect("ui_btn_tap");
            } else if (TextTouched(m_pauseButtons[1], p)) {
                RestartGame();
                HidePage();
                m->ResumeMusic();
                m->PlaySoundEffect("ui_btn_tap");
            } else if (TextTouched(m_pauseButtons[2], p)) {
                m->PlaySoundEffect("ui_btn_tap");
                // Player state is saved while the layer still holds it, before the page goes and
                // the scene changes.
                SavePlayerState();
                HidePage();
                m->ChangeScene(GameManagerBase::kSceneMenu, -1);
            }
        } else if (IsPauseButtonTouched(p)) {
            SetPaused(true);
            ShowPage(kPausePage);
            m->PauseMusic();
            m->PlaySoundEffect("ui_btn_tap");
        } else if (IsPlayerTouched(p)) {
            // A tap on the player's sprite reloads instead of firing.
            if (player != nullptr) player->Reload();
        } else if (IsGrenadeButtonTouched(p)) {
            // Any failed condition, including a running respawn countdown, plays the disabled
            // sound instead of throwing.
            if (player == nullptr || player->GetGrenades() <= 0 || !player->CanUseWeapon() || m_countdownActive) {
                m->PlaySoundEffect("disabled");
            } else {
                player->ThrowGrenade();
            }
        } else if (!TryDetonateGrenade(p)) {
            if (player != nullptr) {
                player->SetAim(GetAimAngle(p));
                if (!m_countdownActive) player->Fire();
            }
        }
    } else if (m_playState == kPlayStateGameOver) {
        if (HitNode(p, m_shareButton)) {
            m->PlaySoundEffect("ui_btn_tap");
            ShareScore();
        } else if (HitNode(p, m_earnLifeButton)) {
            // The ad callbacks read the pending flag to continue the game rather than submit
            // results. The interstitial flag keeps OnRewardedVideoRecheck from withdrawing an
            // offer made through an interstitial.
            m_earnLifePending = true;
            m_earnLifeByInterstitial = false;
            // The ad that made the offer: a video when one can play, else
            // the ready interstitial.
            AppConfig* config = AppConfig::GetInstance();
            AdManager* ads = AdManager::GetInstance();
            if (config->IsRewardedVideoEnabled() && ads->IsRewardedVideoSupported() &&
                ads->IsRewardedVideoAvailable()) {
                ads->ShowRewardedVideo();
            } else if (config->IsInterstitialEnabled() && ads->IsInterstitialSupported() &&
                       ads->IsInterstitialReady()) {
                m_earnLifeByInterstitial = true;
                ads->ShowInterstitial();
            }
        } else if (TextTouched(m_menuButton, p)) {
            // Results go in before leaving. Clearing the pending flag means no ad callback can
            // continue the game afterwards.
            SubmitResults();
            m->PlaySoundEffect("ui_btn_tap");
            m_earnLifePending = false;
            m->ChangeScene(GameManagerBase::kSceneMenu, -1);
        }
    }

    // Runs after every tap that passed the first check, whichever branch acted, or if none did.
    if (m->HasPlatformTouchHook()) m->RunPlatformTouchHook();
    return false;
}

bool PlayLayer::IsPauseButtonTouched(const kite::Vec2& point) { return HitNode(point, m_pauseButton); }

bool PlayLayer::IsPlayerTouched(const kite::Vec2& point) {
    return m_pPlayer != nullptr && HitNode(point, m_pPlayer->GetSprite());
}

// The hit box comes from the icon's position, size and scale in screen units, enlarged by a
// quarter and doubled in width; the anchor sets its left and bottom edges. Example: a 40 by 40
// icon at scale 1, anchor 0.5, manager scale 2 gives bw = bh = 100. The box starts 50 left of the
// icon's centre and runs 200 across, and starts 50 below it and runs 100 up.
bool PlayLayer::IsGrenadeButtonTouched(const kite::Vec2& point) {
    const float S = Manager()->GetScale();
    const kite::Vec2 at = m_grenadeIcon->getPosition();
    const kite::Size size = m_grenadeIcon->getContentSize();
    const kite::Vec2 anchor = m_grenadeIcon->getAnchorPoint();
    const float bw = size.width * m_grenadeIcon->getScaleX() * S * 1.25f;
    const float bh = size.height * m_grenadeIcon->getScaleY() * S * 1.25f;
    const float left = at.x * S - bw * anchor.x;
    const float bottom = at.y * S - bh * anchor.y;
    return left <= point.x && point.x <= left + 2.0f * bw && bottom <= point.y && point.y <= bottom + bh;
}

bool PlayLayer::TryDetonateGrenade(const kite::Vec2& point) {
    const float S = Manager()->GetScale();
    // The tap radius is 60 field units, converted to screen units. Only grenades that have not
    // bounced yet can be hit, and only the first one within reach, in pool order, is set off.
    const float r = 60.0f * FieldScale() * S;
    for (auto* node = m_activeObjects[kPoolGrenade].front; node != nullptr; node = node->next) {
        auto* grenade = static_cast<Grenade*>(node->value);
        if (grenade->GetBounceCount() != 0) continue;
        const kite::Vec2 g = grenade->GetPosition() * S;
        const float dx = std::fabs(point.x - g.x);
        const float dy = std::fabs(point.y - g.y);
        // The square check rejects far taps cheaply, and the diamond test accepts near ones
        // without multiplying. What remains is the circle, so the net rule is a distance of at
        // most r. With r = 60, dx = dy = 40 passes on 3200 <= 3600, and dx = dy = 45 fails on
        // 4050.
        if (dx > r || dy > r) continue;
        if (dx + dy > r && dx * dx + dy * dy > r * r) continue;
        // The score and popup use the grenade's unscaled position, read before DetonateByTap.
        AddScore(50);
        ShowScorePopup("+50", grenade->GetPositionX(), grenade->GetPositionY());
        grenade->DetonateByTap();
        return true;
    }
    return false;
}

// The angle is measured from a point 25 field units below the player, in screen units; without a
// player, the origin is used with the same offset. 57.29578 is 180 over pi, converting radians to
// degrees.
float PlayLayer::GetAimAngle(const kite::Vec2& point) {
    const float S = Manager()->GetScale();
    kite::Vec2 gun;
    if (m_pPlayer != nullptr) gun = m_pPlayer->GetPosition();
    gun.y -= 25.0f * FieldScale();
    gun = gun * S;
    kite::Vec2 p = point;
    // Never backwards.
    if (p.x < gun.x) p.x = gun.x;
    // With x clamped, the result lies between -90 and 90 degrees. A tap up and behind the gun
    // gives atan2(dy, 0) = 90.
    return std::atan2(p.y - gun.y, p.x - gun.x) * 57.29578f;
}

// ---------------------------------------------------------------------------
// Sharing and the end of a game

void PlayLayer::ShareScore() {
    GameManager* m = Manager();
    // The best score is raised first, so a score that sets the best gets the new-best text, and so
    // does one that only ties an older best.
    if (m_score > m->GetBestScore()) m->SetBestScore(m_score);
    // snprintf truncates to the 160-byte buffers rather than overrunning them.
    char text[160];
    char shortText[160];
    if (m_score < m->GetBestScore()) {
        // m_wave - 1 counts the waves survived, since the current wave is not finished.
        std::snprintf(text, sizeof text, "Scored %i points and survived %i waves in Dreadmoor! My best is %i.",
                      m_score, m_wave - 1, m->GetBestScore());
        std::snprintf(shortText, sizeof shortText,
                      "Scored %i points and survived %i waves in Dreadmoor! My best is %i. @qbkgames", m_score,
                      m_wave - 1, m->GetBestScore());
    } else {
        std::snprintf(text, sizeof text, "My new best score is %i in Dreadmoor!", m_score);
        std::snprintf(shortText, sizeof shortText, "My new best score is %i in #dreadmoor. @qbkgames", m_score);
    }
    char image[32];
    // The stage index is zero-based, so stage 0 uses share_stage1.jpg.
    std::snprintf(image, sizeof image, "share_stage%i.jpg", m_stage + 1);
    const std::string link = URLHelper::StorePageURL(kOwnStoreId, 7.0f);
    // An empty link is passed as null rather than as an empty string.
    m->SocialShare(text, text, shortText, text, "Dreadmoor!", link.empty() ? nullptr : link.c_str(), image);
}

void PlayLayer::SubmitResults() {
    // Once per game: every way off the game-over screen comes here.
    if (!m_gameInProgress) return;
    // Clearing the flag first keeps a second call, for example a menu tap after an ad closes, from
    // submitting again.
    m_gameInProgress = false;
    GameManager* m = Manager();
    if (m_score > m->GetBestScore()) m->SetBestScore(m_score);
    SocialGamingManager* center = SocialGamingManager::GetInstance();
    if (center->IsGameCenterAvailable()) {
        // The best score, not this game's score, goes to the first board, and total kills go to
        // the second.
        center->SubmitScore(m->GetBestScore(), "grp.700010");
        center->SubmitScore(m->GetTotalKills(), "grp.700020");
    }
    if (center->IsGameCenterAvailable()) {
        for (const AchievementRow& row : kAchievements) {
            // Every row is reported each time with its current value and target, including rows
            // already reached.
            m->ReportAchievementProgress(row.id, row.value(m), row.target, false);
        }
    }
    // Resetting the wave before SaveGameState stores wave 0 for the finished game.
    m_wave = 0;
    SaveGameState();
    if (AppConfig::GetInstance()->IsRatingPromptEnabled()) m->ReportSignificantEvent();
}

// ---------------------------------------------------------------------------
// Platform events

void PlayLayer::OnApplicationEnterBackground() {
    // Only a running game with no page open is paused. Hints already count as paused in update, so
    // they are left as they are.
    if (!isVisible() || m_playState != kPlayStatePlaying || m_openPage != kNoPage) return;
    if (m_movementHint || m_grenadeHint) return;
    SetPaused(true);
    ShowPage(kPausePage);
}

void PlayLayer::OnRewardedVideoCompleted(bool skipped) {
    // A skipped video cancels the earned life, so OnRewardedVideoClosed then takes the results
    // path.
    if (isVisible() && skipped) m_earnLifePending = false;
}

void PlayLayer::OnRewardedVideoClosed() {
    if (!isVisible()) return;
    // A watched video continues the game. Otherwise, on the game-over screen, results go in,
    // statistics are shown, and update leaves for the menu on the next frame through
    // m_quitRequest.
    if (m_earnLifePending) {
        ContinueWithEarnedLife();
        return;
    }
    if (m_playState != kPlayStateGameOver) return;
    SubmitResults();
    ShowStatistics(false);
    m_quitRequest = true;
}

void PlayLayer::OnInterstitialDismissed() {
    // Unlike the video callbacks, this runs even when the layer is hidden. The base handler runs
    // last in every case.
    if (m_playState == kPlayStateGameOver) {
        if (m_earnLifePending) {
            ContinueWithEarnedLife();
        } else {
            SubmitResults();
            m_quitRequest = true;
        }
    }
    GameLayer::OnInterstitialDismissed();
}

void PlayLayer::OnRewardedVideoRecheck() {
    // Only an offer that is still pending, still shown and made through a video is checked. If the
    // video is no longer available, the offer is withdrawn and its button hidden.
    if (!isVisible() || !m_earnLifePending || !m_earnLifeButton->isVisible()) return;
    if (m_earnLifeByInterstitial) return;
    if (!AdManager::GetInstance()->IsRewardedVideoAvailable()) {
        m_earnLifePending = false;
        m_earnLifeButton->setVisible(false);
    }
}
