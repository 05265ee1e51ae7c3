// PlayLayer's clock: the frame update (pauses, hints, the respawn countdown,
// collisions, spawns, the big message, the game-over check, the HUD) and
// the waves: each wave's plan drawn from its number, the spawner's tick
// that runs it, and the bonuses for a clean field and for milestone waves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "2d/Label.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "play/PlayLayerAccess.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "shell/GameManager.h"

using game_random::Range;
using game_random::Uniform;

namespace {

// Each draw picks a fresh interval from the channel's own bounds, so successive spawns are spaced
// unevenly.
float Draw(const SpawnChannel& channel) { return Uniform(channel.intervalMin, channel.intervalMax); }
float Draw(const SpawnBurst& burst) { return Uniform(burst.intervalMin, burst.intervalMax); }

// A channel with spawns left whose timer is about to run out holds the
// clean-stage bonus back.
bool AboutToSpawn(int count, float timer) { return count >= 1 && timer > 0.0f && timer < 2.0f; }

struct Milestone {
    // Wave number that PayWaveMilestone must match exactly.
    int wave;
    // Points added as plain score.
    int points;
    // Text shown as the big message.
    const char* message;
};
// Only these five waves pay. No range is implied, so wave 12 pays nothing.
const Milestone kMilestones[] = {
    {11, 100, "KILLING FRENZY +100"}, {26, 250, "DOMINATING +250"}, {51, 500, "RAMPAGE +500"},
    {76, 750, "UNSTOPPABLE +750"},    {100, 1000, "GODLIKE +1000"},
};

} // namespace

// ---------------------------------------------------------------------------
// The frame

void PlayLayer::update(float dt) {
    // The base update runs even while hidden; everything below needs the layer to be visible.
    GameLayer::update(dt);
    if (!isVisible()) return;
    // The step used throughout is m_lastFrameTime, while the end-screen pulse below gets dt.
    const float step = m_lastFrameTime;
    const bool hint = m_movementHint || m_grenadeHint;
    // An open page or a hint freezes the play clock, collisions and spawns. Only the HUD and the
    // animations below keep moving.
    const bool paused = m_openPage != kNoPage || hint;
    if (!paused) m_stateTime += step;

    if (m_playState == kPlayStatePlaying || m_playState == kPlayStateGameOver) {
        if (paused) {
            if (hint) {
                // Truncation toward zero makes this a frame counter. With a step under one second,
                // 5 - 0.016 becomes 4, and 0 stays 0, which lets OnTouchBegan close the hint.
                m_hintGuard = static_cast<int>(static_cast<float>(m_hintGuard) - step);
            } else if (m_openPage == kPausePage) {
                // Opacity swings between 0.6 and 1.0 at 2 per second, turning at each end. Going
                // down from 1.0 with a 0.05 s step gives 0.9, stored as 229.
                float o = m_pauseTitle->getOpacity() / 255.0f + 2.0f * m_pauseTitleDirection * step;
                if (o <= 0.6f) {
                    o = 0.6f;
                    m_pauseTitleDirection = 1.0f;
                } else if (o >= 1.0f) {
                    o = 1.0f;
                    m_pauseTitleDirection = -1.0f;
                }
                m_pauseTitle->setOpacity(static_cast<uint8_t>(std::trunc(o * 255.0f)));
            }
        } else {
            // While the respawn countdown runs, nothing collides or spawns. The label shrinks from
            // 3 toward 1 at 2 per second, and each whole second drops the count by one.
            if (m_countdownActive) {
                const float scale = m_countdownLabel->getScale();
                if (scale > 0.0f) m_countdownLabel->setScale(std::max(scale - 2.0f * step, 1.0f));
                m_countdownTime += step;
                if (m_countdownTime >= 1.0f) {
                    // The carried time is reset, not reduced, so a long frame never drops two
                    // counts at once.
                    m_countdownTime = 0.0f;
                    --m_countdownCount;
                    if (m_countdownCount <= 0) {
                        m_countdownActive = false;
                        m_countdownLabel->setVisible(false);
                        // The big message returns when the countdown ends, unless its state is 3.
                        m_bigMessageLabel->setVisible(m_bigMessageState != 3);
                    } else {
                        char text[16];
                        std::snprintf(text, sizeof text, "%i", m_countdownCount);
                        m_countdownLabel->setString(text);
                        m_countdownLabel->setScale(3.0f);
                        Manager()->PlaySoundEffect("respawn_count");
                    }
                }
            } else {
                // Collisions run before spawning, so zombies spawned this frame are first tested
                // next frame.
                CheckCollision();
                SpawnerTick(step);
                UpdateBigMessage(step);
            }
            Player* player = GetPlayerFigure();
            // OnPlayerDied is called on each frame of death but acts only once. The game-over
            // state follows once the player's death time passes 3 s.
            if (m_playState == kPlayStatePlaying && player != nullptr && player->IsDead()) {
                OnPlayerDied();
                if (player->GetDeathTime() > 3.0f) SetPlayState(kPlayStateGameOver);
            }
        }
        // The HUD refreshes on paused frames too.
        RefreshHud();
    }
    if (m_playState == kPlayStateGameOver) PulseEndScreenButtons(dt);
    // Set by the ad callbacks and consumed here, so the scene change happens once, from inside the
    // frame.
    if (m_quitRequest) {
        m_quitRequest = false;
        Manager()->ChangeScene(GameManagerBase::kSceneMenu, -1);
    }
}

void PlayLayer::OnPlayerDied() {
    // Stays set for the rest of the game, so later frames of death do nothing here.
    if (m_deathRecorded) return;
    m_deathRecorded = true;
    // The game is over whatever happens next: a best score is kept at once
    // and the saved game closed (a dead player saves wave 0), so a killed
    // process neither loses the score nor offers the finished game again.
    GameManager* m = Manager();
    if (m_score > m->GetBestScore()) m->SetBestScore(m_score);
    SaveGameState();
}

// ---------------------------------------------------------------------------
// Waves

int PlayLayer::CountLiveZombies() const {
    // Dying zombies are left out, so the clean-stage bonus can fire while one is still dying. The
    // wave end, by contrast, waits for the pool itself to empty.
    int live = 0;
    for (auto* node = m_activeObjects[kPoolZombie].front; node != nullptr; node = node->next) {
        if (!static_cast<Zombie*>(node->value)->IsDying()) ++live;
    }
    return live;
}

void PlayLayer::StartWave(int w) {
    // Walker attempts and the clean-bonus clock restart with every wave.
    m_wave = w;
    m_plan.walkerAttempts = 0;
    m_lastCleanTime = 0.0f;

    GameManager* m = Manager();
    // Only ever raises the record: entering wave 8 records 7 waves survived.
    if (m->GetBestWavesSurvived() < w - 1) m->SetBestWavesSurvived(w - 1);
    // The game is saved at the start of every wave, before the plan is built.
    SaveGameState();
    // A new-highscore message cut short in its zoom may come again.
    if (m_bigMessageState == 0 && m_newHighscoreMark && m_bigMessageText == "NEW HIGHSCORE") {
        m_newHighscoreMark = false;
    }
    char text[32];
    std::snprintf(text, sizeof text, "WAVE %i", w);
    ShowBigMessage(text);

    const float W = m->GetDesignWidth();
    WavePlan& p = m_plan;
    // Counts, cap and speeds grow with the wave number and stop at fixed limits. The alive cap is
    // 10 at wave 1 and 20 from wave 30 on.
    p.maxAlive = std::min(w / 3 + 10, 20);
    // Up to wave 5, walkers are drawn between w + 8 and w + 10. After that they run from w/2 + 11
    // to w/2 + 13, for example 21 to 23 at wave 20, capped at 25 and 30.
    p.walkers.left = w <= 5 ? Range(w + 8, w + 10) : Range(std::min(w / 2 + 11, 25), std::min(w / 2 + 13, 30));
    p.thrown.left = w <= 5 ? Range(w + 6, w + 8) : Range(std::min(w / 2 + 8, 20), std::min(w / 2 + 10, 25));
    // Bombies join from wave 3 and risers from wave 5; earlier waves plan none.
    p.bombies.left = w < 3 ? 0 : Range(std::min(w / 5 + 3, 8), std::min(w / 5 + 5, 12));
    p.risers.left = w < 5 ? 0 : Range(std::min(w / 5 + 2, 6), std::min(w / 5 + 4, 10));
    p.walkers.timer = 0.0f;
    p.walkers.intervalMin = 2.0f;
    p.walkers.intervalMax = 3.0f;
    // The speed floor rises one level per 25 waves up to 3, and the ceiling one per 10 waves up to
    // 5.
    p.speedLevelMin = std::min(w / 25, 3);
    p.speedLevelMax = std::min(w / 10, 5);

    // Burst chance is 32 at wave 1 and reaches its cap of 60 at wave 15.
    p.walkerBurst.chance = std::min(2 * w + 30, 60);
    p.walkerBurst.left = std::min(Range(0, 2) + w / 8 + 2, 10);
    p.walkerBurst.pending = 0;
    p.walkerBurst.timer = 0.0f;
    p.walkerBurst.intervalMin = 0.5f;
    p.walkerBurst.intervalMax = 1.5f;
    p.walkerBurst.sizeMin = 1;
    p.walkerBurst.sizeMax = std::min(w / 5 + 2, 4);

    if (w < 4) {
        p.fastLookChance = 0;
        p.fastLooksLeft = 0;
    } else {
        p.fastLookChance = Range(30, 40);
        // Dividing by a percentage-sized draw and multiplying by 100 scales the walker count: 20
        // walkers over 35 gives 57.
        p.fastLooksLeft = static_cast<int>(p.walkers.left / Uniform(30.0f, 40.0f) * 100.0f);
    }
    if (w < 6) {
        p.slowLookChance = 0;
        p.slowLooksLeft = 0;
    } else {
        p.slowLookChance = Range(25, 35);
        p.slowLooksLeft = static_cast<int>(p.walkers.left / Uniform(20.0f, 30.0f) * 100.0f);
    }
    p.skipChance = 30;
    p.skipsLeft = Range(3, 5);
    p.runnerChance = std::min(w / 2 + 20, 40);
    p.runnersLeft = std::min(w / 6 + Range(0, 1) + 1, 5);
    p.runnerBoostMin = 2;
    p.runnerBoostMax = 4;
    p.chargeChance = 40;
    p.chargesLeft = std::min(w / 7 + Range(0, 5), 10);
    p.chargeLevelsMin = 3;
    p.chargeLevelsMax = 5;
    p.chargeXMin = static_cast<int>(0.6f * W);
    p.chargeXMax = static_cast<int>(0.8f * W);
    p.fallerChance = Range(25, 35);
    // The divisor lies between min(w, 20) and 10 more. At wave 8, 16 walkers and a draw of 2 give
    // 16 / 10 * 100 = 160.
    const int fallerDivisor = Range(0, 10) + std::min(w, 20);
    p.fallersLeft = static_cast<int>(static_cast<float>(p.walkers.left) / fallerDivisor * 100.0f);

    // The first thrown zombie comes between 1 and 9.5 s into wave 1. This upper bound reaches its
    // floor of 5 at wave 10, and the interval ceiling reaches its floor of 5 at wave 12.
    const float thrownFirst = std::max(10.0f - w * 0.5f, 5.0f);
    p.thrown.timer = Uniform(1.0f, thrownFirst);
    p.thrown.intervalMin = 2.0f;
    p.thrown.intervalMax = std::max(8.0f - w * 0.25f, 5.0f);
    p.thrownBurst.chance = std::min(w / 2 + 30, 50);
    p.thrownBurst.left = std::min(w / 5 + Range(0, 3) + 2, 8);
    p.thrownBurst.pending = 0;
    p.thrownBurst.timer = 0.0f;
    p.thrownBurst.intervalMin = 1.0f;
    p.thrownBurst.intervalMax = 2.0f;
    p.thrownBurst.sizeMin = std::min(w / 10 + 1, 2);
    p.thrownBurst.sizeMax = std::min(w / 5 + 1, 5);
    p.lowArcChance = std::min(w + 10, 50);
    // Low arcs are scaled the same way, with a divisor of min(w + 24, 50): 10 thrown at wave 6
    // give 10 / 30 * 100 = 33.
    p.lowArcLeft = static_cast<int>(static_cast<float>(p.thrown.left) / std::min(w + 24, 50) * 100.0f);

    // One value serves as both the first timer's upper bound and the interval ceiling: 14.75 at
    // wave 1, and 10 from wave 20 on.
    const float bombieLast = std::max(15.0f - w * 0.25f, 10.0f);
    p.bombies.timer = Uniform(7.0f, bombieLast);
    p.bombies.intervalMin = 7.0f;
    p.bombies.intervalMax = bombieLast;
    p.bombieBurst.chance = std::min(w / 5 + 15, 25);
    p.bombieBurst.left = std::min(w / 10 + Range(0, 2) + 1, 5);
    p.bombieBurst.pending = 0;
    p.bombieBurst.timer = 0.0f;
    p.bombieBurst.intervalMin = 2.0f;
    p.bombieBurst.intervalMax = 3.0f;
    p.bombieBurst.sizeMin = std::min(w / 10 + 1, 2);
    p.bombieBurst.sizeMax = std::min(w / 5 + 1, 3);

    p.risers.timer = Uniform(10.0f, 15.0f);
    p.risers.intervalMin = 10.0f;
    p.risers.intervalMax = 15.0f;

    p.supplyItems.left = Range(2, 3);
    // Supply intervals lengthen with the wave, reaching 10 to 25 s from wave 20. The first timer
    // is drawn from the same bounds.
    p.supplyItems.intervalMin = std::min(5.0f + w * 0.25f, 10.0f);
    p.supplyItems.intervalMax = std::min(20.0f + w * 0.25f, 25.0f);
    p.supplyItems.timer = Draw(p.supplyItems);
    // The chance of item 0 over item 1 is 50 at wave 1 and falls to 40 at wave 20.
    p.lifeChance = std::max(50 - w / 2, 40);
    p.pointItems.left = Range(1, 3);
    p.pointItems.intervalMin = 5.0f;
    p.pointItems.intervalMax = 20.0f;
    p.pointItems.timer = Uniform(5.0f, 20.0f);
    p.grenadeItems.left = Range(1, 3);
    p.grenadeItems.intervalMin = 5.0f;
    p.grenadeItems.intervalMax = 20.0f;
    p.grenadeItems.timer = Uniform(5.0f, 20.0f);
    // From wave 2, an r % 100 + 1 below 25 (24 in 100) adds a grenade item and brings the first
    // one forward to 3 to 5 s. r is drawn on wave 1 too.
    const int r = std::rand();
    if (w > 1 && r % 100 + 1 < 25) {
        ++p.grenadeItems.left;
        p.grenadeItems.timer = Uniform(3.0f, 5.0f);
    }
}

void PlayLayer::StartBurst(SpawnBurst& burst) {
    // Each start spends one of the wave's bursts. The timer is drawn only when no burst is
    // pending, so a running burst keeps its timer and just grows: 2 pending plus a size of 3 gives
    // 5 spawns on the current timer.
    --burst.left;
    if (burst.pending == 0) burst.timer = Draw(burst);
    burst.pending += Range(burst.sizeMin, burst.sizeMax);
}

// The timed channels of thrown zombies and bombies: one attempt when the
// timer runs out (maybe starting a burst), then the burst's own spawns.
void PlayLayer::SpawnerChannelBurst(SpawnBurst& burst, int& left, int sort) {
    // Sort 2 drives the bombie channel and SpawnZombie(2); any other sort drives the thrown
    // channel and ThrowZombie.
    SpawnChannel& channel = sort == 2 ? m_plan.bombies : m_plan.thrown;
    auto spawn = [this, sort]() {
        if (sort == 2) {
            SpawnZombie(2);
        } else {
            ThrowZombie();
        }
    };
    const float step = m_lastFrameTime;
    channel.timer -= step;
    if (channel.timer < 0.0f) {
        // With no room, this attempt is lost rather than retried next frame. The timer is redrawn
        // either way, and no burst can start.
        if (HasRoom()) {
            --left;
            spawn();
            if (burst.left >= 1 && std::rand() % 100 < burst.chance) StartBurst(burst);
        }
        channel.timer = Draw(channel);
    }
    // Pending spawns come only while the channel has spawns left.
    if (burst.pending >= 1 && left >= 1) {
        burst.timer -= step;
        if (burst.timer < 0.0f) {
            // A burst spawn that finds no room keeps its pending count and waits a fresh interval.
            if (HasRoom()) {
                --left;
                --burst.pending;
                spawn();
            }
            if (burst.pending >= 1) burst.timer = Draw(burst);
        }
    }
}

void PlayLayer::SpawnerTick(float step) {
    WavePlan& p = m_plan;

    // Walkers, with their skips, fallers and bursts.
    if (p.walkers.left >= 1) {
        p.walkers.timer -= step;
        if (p.walkers.timer < 0.0f) {
            // Attempts count whether or not a walker comes, and from the fourth attempt on, a skip
            // can use up the tick.
            ++p.walkerAttempts;
            p.walkers.timer = Draw(p.walkers);
            if (p.walkerAttempts >= 4 && p.skipsLeft >= 1 && std::rand() % 100 < p.skipChance) {
                --p.skipsLeft;
            } else if (HasRoom()) {
                --p.walkers.left;
                // A faller spawns with the walker and costs one more from walkers.left, which can
                // then reach -1; the wave-end test uses <= 0.
                if (p.fallersLeft >= 1 && std::rand() % 100 < p.fallerChance) {
                    --p.fallersLeft;
                    --p.walkers.left;
                    SpawnZombie(1);
                }
                SpawnZombie(0);
                if (p.walkerBurst.left >= 1 && std::rand() % 100 < p.walkerBurst.chance) StartBurst(p.walkerBurst);
            }
        }
        // A burst never spawns more walkers than the wave has left.
        if (p.walkerBurst.pending >= 1 && p.walkers.left >= 1) {
            p.walkerBurst.timer -= step;
            if (p.walkerBurst.timer < 0.0f) {
                if (HasRoom()) {
                    --p.walkers.left;
                    --p.walkerBurst.pending;
                    // Here the faller is extra and costs nothing from walkers.left.
                    if (p.fallersLeft >= 1 && std::rand() % 100 < p.fallerChance) {
                        --p.fallersLeft;
                        SpawnZombie(1);
                    }
                    SpawnZombie(0);
                }
                if (p.walkerBurst.pending >= 1) p.walkerBurst.timer = Draw(p.walkerBurst);
            }
        }
    }

    // Each channel and its burst stop as soon as its count runs out, leaving any pending burst
    // spawns unspent.
    if (p.thrown.left >= 1) SpawnerChannelBurst(p.thrownBurst, p.thrown.left, 0);
    if (p.bombies.left >= 1) SpawnerChannelBurst(p.bombieBurst, p.bombies.left, 2);

    if (p.risers.left >= 1) {
        p.risers.timer -= step;
        if (p.risers.timer < 0.0f) {
            // Risers have no burst. A full field loses the attempt, as in the thrown and bombie
            // channels.
            if (HasRoom()) {
                --p.risers.left;
                SpawnZombie(3);
            }
            p.risers.timer = Draw(p.risers);
        }
    }

    // Items ignore the live-zombie cap.
    if (p.supplyItems.left >= 1) {
        p.supplyItems.timer -= step;
        if (p.supplyItems.timer < 0.0f) {
            --p.supplyItems.left;
            // The timer is redrawn before spawning. Item 0 comes with lifeChance percent, else
            // item 1.
            p.supplyItems.timer = Draw(p.supplyItems);
            SpawnItem(std::rand() % 100 < p.lifeChance ? 0 : 1);
        }
    }
    if (p.pointItems.left >= 1) {
        p.pointItems.timer -= step;
        if (p.pointItems.timer < 0.0f) {
            --p.pointItems.left;
            p.pointItems.timer = Uniform(5.0f, 20.0f);
            // Point item kinds widen with the wave: only 2 through wave 5, then 2 or 3 (49 in 100
            // for 2) through wave 10, 2 to 4 through wave 15, and 2 to 5 after that.
            int kind = 2;
            if (m_wave >= 16) {
                kind = 2 + std::rand() % 4;
            } else if (m_wave >= 11) {
                kind = 2 + std::rand() % 3;
            } else if (m_wave >= 6) {
                kind = std::rand() % 100 + 1 <= 49 ? 2 : 3;
            }
            SpawnItem(kind);
        }
    }
    if (p.grenadeItems.left >= 1) {
        p.grenadeItems.timer -= step;
        if (p.grenadeItems.timer < 0.0f) {
            --p.grenadeItems.left;
            p.grenadeItems.timer = Uniform(5.0f, 20.0f);
            // Grenade items are always kind 6.
            SpawnItem(6);
        }
    }

    // The clean-stage bonus: an empty field with nothing about to come.
    const bool clean = CountLiveZombies() == 0 && p.walkers.left != 0 && p.walkerAttempts != 0 &&
                       p.walkers.timer >= 2.0f && !AboutToSpawn(p.walkerBurst.pending, p.walkerBurst.timer) &&
                       !AboutToSpawn(p.thrown.left, p.thrown.timer) &&
                       !AboutToSpawn(p.thrownBurst.pending, p.thrownBurst.timer) &&
                       !AboutToSpawn(p.bombies.left, p.bombies.timer) &&
                       !AboutToSpawn(p.bombieBurst.pending, p.bombieBurst.timer) &&
                       !AboutToSpawn(p.risers.left, p.risers.timer) && m_lastCleanTime + 10.0f <= m_runningTime;
    // The mark drops on any frame that is not clean, so the bonus pays once per clean spell, and
    // the 10-second gap keeps spells apart.
    if (!clean) {
        m_cleanStageBonusMark = false;
    } else if (!m_cleanStageBonusMark && PaysPoints()) {
        // A dead player's empty field is no bonus, not even one announced.
        m_cleanStageBonusMark = true;
        m_lastCleanTime = m_runningTime;
        AddScore(100);
        Manager()->PlaySoundEffect("clean_stage");
        ShowBigMessage("CLEAN STAGE BONUS +100");
    }

    // The wave ends when its walkers are spawned and every zombie is gone.
    Player* player = GetPlayerFigure();
    // Dying zombies still in the pool hold the wave open, and a dead player never advances it.
    if (p.walkers.left <= 0 && m_activeObjects[kPoolZombie].IsEmpty() && player != nullptr && !player->IsDead()) {
        // The last wave repeats rather than the count overflowing.
        if (m_wave < GameProgress::kMostWave) ++m_wave;
        // Each cleared wave pays 100 through AddScore before the next plan is built.
        AddScore(100);
        StartWave(m_wave);
    }
}

void PlayLayer::SpawnZombie(int sort) {
    WavePlan& p = m_plan;
    // r is drawn first and later picks the lane, r % 11, from 0 to 10.
    const int r = std::rand();
    int speed = Range(p.speedLevelMin, p.speedLevelMax);
    // Only walkers can become runners, gaining 2 to 4 speed levels, capped at 10.
    if (sort == 0 && p.runnersLeft >= 1 && std::rand() % 100 < p.runnerChance) {
        --p.runnersLeft;
        speed = std::min(speed + Range(p.runnerBoostMin, p.runnerBoostMax), 10);
    }

    int look = 0;
    // Look 2 costs 5 speed levels, down to a floor of 0. When no slow looks are left, the look
    // stays 0.
    auto trySlow = [&]() {
        if (p.slowLooksLeft >= 1 && std::rand() % 100 + 1 < p.slowLookChance) {
            --p.slowLooksLeft;
            look = 2;
            speed = std::max(speed - 5, 0);
        } else {
            look = 0;
        }
    };
    bool fast = false;
    // With both looks in stock, a g above 49 (51 in 100) tries slow, and otherwise a second roll
    // tries fast. With only fast in stock, a failed fast roll falls to trySlow, which then leaves
    // look 0.
    if (p.fastLooksLeft >= 1) {
        const int g = std::rand() % 100 + 1;
        if (p.slowLooksLeft < 1) {
            if (g < p.fastLookChance) {
                fast = true;
            } else {
                trySlow();
            }
        } else if (g > 49) {
            trySlow();
        } else {
            fast = std::rand() % 100 + 1 < p.fastLookChance;
        }
    } else {
        trySlow();
    }
    // Look 1 adds 3 to 5 speed levels, capped at 10.
    if (fast) {
        --p.fastLooksLeft;
        look = 1;
        speed = std::min(speed + 3 + std::rand() % 3, 10);
    }

    const int lane = r % 11;
    GameManager* m = Manager();
    const float W = m->GetDesignWidth();
    Zombie* zombie = nullptr;
    switch (sort) {
    case 0:
        zombie = SpawnWalkingZombie(look, lane);
        break;
    case 1: {
        // Fallers land between f W and 0.8 W, with f going from 0.69 at wave 1 down to 0.5 from
        // wave 20, for example 0.6 W to 0.8 W at wave 10. They move one level slower.
        const float f = std::max(0.7f - 0.01f * m_wave, 0.5f);
        const float x = W * f + (W * 0.8f - W * f) * Uniform(0.0f, 1.0f);
        zombie = SpawnFallingZombie(look, lane, x);
        speed = std::max(speed - 1, 0);
        break;
    }
    case 2:
        zombie = SpawnBombieZombie(look, lane);
        // Bombies add 3 to 5 speed levels, capped at 10.
        speed = std::min(speed + 3 + std::rand() % 3, 10);
        break;
    case 3: {
        const float px = m_pPlayer != nullptr ? m_pPlayer->GetPositionX() : 0.0f;
        const float pw = m_pPlayer != nullptr ? m_pPlayer->GetScaledWidth() : 0.0f;
        // Risers come up between 0.8 and 1.0 of the player's scaled width past the player's x.
        const float a = px + 0.8f * pw;
        const float b = a + 0.2f * pw;
        const int g = std::rand() % 100 + 1;
        const float x = a + (b - a) * Uniform(0.0f, 1.0f);
        // g runs from 1 to 100, so 74 in 100 rise without the back-turned flag.
        if (g < 75) {
            zombie = SpawnRisingZombie(look, lane, false, x);
        } else {
            // Rising with its back to the player, at a speed of its own.
            zombie = SpawnRisingZombie(look, lane, true, x);
            // This speed replaces every earlier change: 5 or 6 for look 1, 1 or 2 for look 2, else
            // 3 or 4.
            speed = (look == 1 ? 5 : look == 2 ? 1 : 3) + std::rand() % 2;
        }
        break;
    }
    default:
        // An unknown sort spawns nothing, though the runner and look counts drawn above are
        // already spent.
        return;
    }
    // A failed spawn also leaves those counts spent and gets no charge or molehill.
    if (zombie == nullptr) return;
    zombie->SetSpeedLevel(speed);
    // Only walkers charge, by 3 to 5 levels, toward an x between 0.6 W and 0.8 W.
    if (sort == 0 && p.chargesLeft >= 1 && std::rand() % 100 + 1 < p.chargeChance) {
        --p.chargesLeft;
        const int levels = Range(p.chargeLevelsMin, p.chargeLevelsMax);
        const int x = Range(p.chargeXMin, p.chargeXMax);
        zombie->SetCharge(levels, static_cast<float>(x));
    }
    if (sort == 3) {
        const float s = W / 1024.0f;
        const int zombieLane = zombie->GetLane();
        // The value passed after x uses the zombie's own lane in a 1024-wide design: with W = 1024
        // and lane 4, (20 + 115) - 76.8 = 58.2.
        SpawnMolehill(zombieLane, zombie->GetPositionX(), (5.0f * zombieLane + 115.0f) * s - 0.6f * 128.0f * s);
    }
}

void PlayLayer::ThrowZombie() {
    int look = 0;
    // Thrown looks widen with the wave: 0 before wave 4, 0 or 1 at waves 4 and 5, and 0 to 2 from
    // wave 6.
    if (m_wave >= 6) {
        look = std::rand() % 3;
    } else if (m_wave >= 4) {
        look = std::rand() % 2 == 1 ? 1 : 0;
    }
    bool lowArc = false;
    // Low arcs draw on the stock set in StartWave, each with lowArcChance percent.
    if (m_plan.lowArcLeft >= 1 && std::rand() % 100 < m_plan.lowArcChance) {
        --m_plan.lowArcLeft;
        lowArc = true;
    }
    // Throw speed follows the wave number, and only a zombie that actually spawned gets it.
    if (Zombie* zombie = SpawnThrownZombie(look, lowArc)) zombie->SetThrowSpeed(m_wave);
}

void PlayLayer::PayWaveMilestone() {
    // The dead are paid no bonus, and none is announced.
    if (!PaysPoints()) return;
    for (const Milestone& milestone : kMilestones) {
        // Only an exact wave match pays, at most one milestone per call.
        if (milestone.wave != m_wave) continue;
        // Straight onto the score: no popup, no new-highscore message.
        AddPlainScore(milestone.points);
        ShowBigMessage(milestone.message);
        return;
    }
}
