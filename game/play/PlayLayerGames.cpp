// PlayLayer's games: the four ways a game starts (new, continued, restarted,
// after an earned life), resuming a paused one, the field set-up they share,
// and the saved game written through the game manager's progress.
#include <cmath>
#include <cstdio>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "play/PlayLayer.h"
#include "play/PlayLayerAccess.h"
#include "play/Player.h"
#include "services/AdManager.h"
#include "shell/AppConfig.h"
#include "shell/GameManager.h"

namespace {

const char* const kStageImages[3] = {"playscreen1.pvr", "playscreen2.pvr", "playscreen3.pvr"};

} // namespace

bool PlayLayer::IsGameInProgress() {
    Player* player = GetPlayerFigure();
    // A game counts as in progress only while the flag is set and a living player exists.
    return m_gameInProgress && player != nullptr && !player->IsDead();
}

bool PlayLayer::IsTutorialOpening() {
    GameManager* m = Manager();
    // True only for a new game while either tutorial step is still undone.
    return m_newGame && !(m->GetTutorialDone() && m->GetTutorialGrenadeDone());
}

void PlayLayer::ResetGameCounters() {
    m_score = 0;
    for (int& counter : m_counters) counter = 0;
}

void PlayLayer::ResetField(bool keep) {
    GameManager* m = Manager();
    AppConfig* config = AppConfig::GetInstance();
    // The banner is loaded only after both tutorial steps are done, so no ad shows during the
    // tutorial.
    if (m->GetTutorialDone() && m->GetTutorialGrenadeDone() && config->IsBannerEnabled()) {
        AdManager::GetInstance()->LoadBanner();
    }
    m_movementHint = false;
    m_grenadeHint = false;
    m_gameInProgress = true;
    m_deathRecorded = false;
    // A continue with an earned life (keep true) keeps the mark, so the new-highscore message is
    // not shown twice in one game.
    if (!keep) m_newHighscoreMark = false;
    m_lastCleanTime = 0.0f;

    // An out-of-range saved stage falls back to 0, keeping the index inside kStageImages.
    if (m_stage < 0 || m_stage > 2) m_stage = 0;
    // The tag records which stage image is loaded, stage plus one, so the texture is reloaded only
    // when the stage changes.
    if (m_background->getTag() != m_stage + 1) {
        kite::Texture2D* texture = kite::Director::getInstance()->getTextureCache()->addImage(kStageImages[m_stage]);
        if (texture != nullptr) {
            m_background->setTexture(texture);
            m_background->setTextureRect(kite::Rect(kite::Vec2::ZERO, texture->getContentSize()));
            m_background->setTag(m_stage + 1);
        } else {
            kite::log("PlayLayer: no stage image \"%s\"", kStageImages[m_stage]);
        }
    }
    m_background->setAnchorPoint(kite::Vec2(0.0f, 0.5f));

    RecycleAllObjects();
    // Shots of the last field end with it; their pellets are gone.
    m_shots.Clear();

    Player* player = GetPlayerFigure();
    if (player == nullptr) return;
    player->Spawn(this, -1, keep);
    // At the left edge, its canvas bottom on the front lane's foot line.
    kite::Node* legs = player->GetSprite();
    const float s = m->GetDesignWidth() / 1024.0f;
    const float w = legs != nullptr ? legs->getContentSize().width * legs->getScaleX() : 0.0f;
    const float h = legs != nullptr ? legs->getContentSize().height * legs->getScaleY() : 0.0f;
    // The position is the sprite's centre, so w/2 puts its left edge at x 0; with s 1 and h 100
    // the centre sits at y 60.
    player->SetPosition(w / 2.0f, 10.0f * s + h / 2.0f);
}

void PlayLayer::ShowHints(bool movement) {
    if (movement) {
        m_movementHint = true;
    } else {
        m_grenadeHint = true;
    }
    // Pausing here holds the field still under the dimmed hints until CloseHints unpauses it.
    m_hintGuard = 3;
    SetPaused(true);
    m_dimBackground->setVisible(true);
    if (movement) {
        // The reload hint points at the player, placed by now.
        if (m_pPlayer != nullptr) {
            const kite::Vec2 at = m_pPlayer->GetPosition();
            m_hints[4]->setPosition(std::trunc(at.x + 0.25f * m_pPlayer->GetScaledWidth()), std::trunc(at.y));
        }
        // The movement hint shows all hint sprites; the grenade hint shows only the sixth.
        for (kite::Sprite* hint : m_hints) hint->setVisible(true);
    } else {
        m_hints[5]->setVisible(true);
    }
}

void PlayLayer::CloseHints() {
    m_movementHint = false;
    m_grenadeHint = false;
    GameManager* m = Manager();
    // Both tutorial steps are marked done however the hints were opened, so closing the movement
    // hints also skips the grenade hint.
    m->SetTutorialDone(true);
    m->SetTutorialGrenadeDone(true);
    m_dimBackground->setVisible(false);
    for (kite::Sprite* hint : m_hints) hint->setVisible(false);
    SetPaused(false);
    m->PlaySoundEffect("ui_btn_tap");
    if (AppConfig::GetInstance()->IsBannerEnabled()) AdManager::GetInstance()->LoadBanner();
}

void PlayLayer::StartNewGame() {
    m_newGame = true;
    // Objects are destroyed before unused textures are dropped, so textures held only by those
    // objects are no longer in use when the cache is swept.
    DestroyAllObjects(true);
    kite::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    ResetField(false);
    GameManager* m = Manager();
    m->SetEarnLifeAlreadyUsed(false);
    m_wave = 1;
    ResetGameCounters();
    StartWave(1);
    ShowBigMessage("WAVE 1");
    SetPlayState(kPlayStatePlaying);
    // The movement tutorial comes first; the grenade hint shows only in a later game once movement
    // is done.
    if (!m->GetTutorialDone()) {
        ShowHints(true);
    } else if (!m->GetTutorialGrenadeDone()) {
        ShowHints(false);
    }
}

void PlayLayer::ContinueSavedGame() {
    m_newGame = false;
    GameManager* m = Manager();
    // The stage must be set before ResetField, which loads that stage's background.
    m_stage = m->GetSavegameStage();
    ResetField(false);
    m_wave = m->GetSavegameWave();
    // A save marked with wave 0 (a dead player) starts again at wave 1.
    if (m_wave < 1) m_wave = 1;
    m_score = m->GetSavegameScore();
    // This order must match the counter indices SaveGameState writes, from kKills to
    // kFallingKillsInRow.
    const int saved[kGameCounterCount] = {
        m->GetSavegameKills(),          m->GetSavegameHeadshotKills(),  m->GetSavegameBodyshotKills(),
        m->GetSavegameLegshotKills(),   m->GetSavegameThrowingKills(),  m->GetSavegameFallingKills(),
        m->GetSavegameBombieKills(),    m->GetSavegameCriticalKills(),  m->GetSavegameHeadJuggleKills(),
        m->GetSavegameHeadBowlingKills(), m->GetSavegameFallingKillsInRow(),
    };
    for (int i = 0; i < kGameCounterCount; ++i) m_counters[i] = saved[i];
    m_newHighscoreMark = m->GetSavegameNewHighscoreMsgDone();
    // The saved lives and ammunition are applied after ResetField has respawned the player.
    if (Player* player = GetPlayerFigure()) {
        player->SetMaxLives(m->GetSavegameMaxLives());
        player->SetLives(m->GetSavegameLives());
        player->SetMaxShells(m->GetSavegameMaxBullets());
        player->SetShells(m->GetSavegameBullets());
        player->SetMaxGrenades(m->GetSavegameMaxGrenades());
        player->SetGrenades(m->GetSavegameGrenades());
    }
    StartWave(m_wave);
    char text[32];
    std::snprintf(text, sizeof text, "WAVE %i", m_wave);
    ShowBigMessage(text);
    SetPlayState(kPlayStatePlaying);
}

void PlayLayer::ResumeGame() {
    if (AppConfig::GetInstance()->IsBannerEnabled()) AdManager::GetInstance()->LoadBanner();
    SetPaused(false);
}

void PlayLayer::RestartGame() {
    m_newGame = false;
    ResetField(false);
    ResetGameCounters();
    m_wave = 1;
    StartWave(1);
    ShowBigMessage("WAVE 1");
}

void PlayLayer::ContinueWithEarnedLife() {
    m_dimBackground->setVisible(false);
    ShowStatistics(false);
    // keep is true, so the player is respawned keeping its state and the highscore mark stays.
    ResetField(true);
    StartWave(m_wave);
    SetPlayState(kPlayStatePlaying);
    // Earning a life is marked as used and saved at once, so it cannot be claimed again in this
    // game.
    m_earnLifePending = false;
    GameManager* m = Manager();
    m->SetEarnLifeAlreadyUsed(true);
    m->SaveSettings(false);
    m_countdownActive = true;
    m_countdownTime = 0.0f;
    // The countdown starts at 3 with its label shown large.
    m_countdownCount = 3;
    m_countdownLabel->setVisible(true);
    m_countdownLabel->setScale(3.0f);
    m_countdownLabel->setString("3");
    m->PlaySoundEffect("respawn_count");
    m_bigMessageLabel->setVisible(false);
}

void PlayLayer::SaveGameState() {
    GameManager* m = Manager();
    Player* player = GetPlayerFigure();
    m->SetSavegameWave(m_wave);
    m->SetSavegameScore(m_score);
    m->SetSavegameStage(m_stage);
    if (player != nullptr) {
        m->SetSavegameLives(player->GetLives());
        m->SetSavegameMaxLives(player->GetMaxLives());
        m->SetSavegameBullets(player->GetShells());
        m->SetSavegameMaxBullets(player->GetMaxShells());
        m->SetSavegameGrenades(player->GetGrenades());
        m->SetSavegameMaxGrenades(player->GetMaxGrenades());
    }
    m->SetSavegameKills(m_counters[kKills]);
    m->SetSavegameHeadshotKills(m_counters[kHeadshotKills]);
    m->SetSavegameBodyshotKills(m_counters[kBodyshotKills]);
    m->SetSavegameLegshotKills(m_counters[kLegshotKills]);
    m->SetSavegameThrowingKills(m_counters[kThrowingKills]);
    m->SetSavegameFallingKills(m_counters[kFallingKills]);
    m->SetSavegameBombieKills(m_counters[kBombieKills]);
    m->SetSavegameCriticalKills(m_counters[kCriticalKills]);
    m->SetSavegameHeadJuggleKills(m_counters[kHeadJuggleKills]);
    m->SetSavegameHeadBowlingKills(m_counters[kHeadBowlingKills]);
    m->SetSavegameFallingKillsInRow(m_counters[kFallingKillsInRow]);
    m->SetSavegameNewHighscoreMsgDone(m_newHighscoreMark);
    // Wave 0 marks a finished game; ContinueSavedGame turns it back into wave 1.
    if (player == nullptr || player->IsDead()) m->SetSavegameWave(0);
    m->SaveSettings(true);
}

void PlayLayer::SavePlayerState() {
    GameManager* m = Manager();
    Player* player = GetPlayerFigure();
    if (player != nullptr) {
        m->SetSavegameLives(player->GetLives());
        m->SetSavegameMaxLives(player->GetMaxLives());
        m->SetSavegameBullets(player->GetShells());
        m->SetSavegameMaxBullets(player->GetMaxShells());
        m->SetSavegameGrenades(player->GetGrenades());
        m->SetSavegameMaxGrenades(player->GetMaxGrenades());
    }
    // Writes only the player's stock, with the same dead-player wave mark as SaveGameState.
    if (player == nullptr || player->IsDead()) m->SetSavegameWave(0);
    m->SaveSettings(true);
}
