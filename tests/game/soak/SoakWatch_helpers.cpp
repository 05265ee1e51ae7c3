// The soak's per-frame checks; see SoakWatch.h.
#include "game/soak/SoakWatch.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "base/Director.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "shell/CommonScene.h"
#include "shell/GameManager.h"

namespace soak {

namespace {

// Frames after a game-start notice in which the score and wave may restart:
// the tap that starts a game is delivered by the next refresh or two.
constexpr int kStartWindow = 10;

// Formats a fault as frame count plus a minutes-and-seconds reading that treats 60 refreshes as
// one second; frame 7385 gives "frame 7385 (2 min 3 s): ...", since 7385 / 3600 = 2 and 185 / 60 =
// 3.
std::string Describe(long frame, const std::string& what) {
    std::ostringstream out;
    out << "frame " << frame << " (" << frame / 3600 << " min " << (frame % 3600) / 60 << " s): " << what;
    return out.str();
}

} // namespace

// Past 50 entries further faults are dropped without a count, so Failures() never holds more than
// 50 lines.
void SoakWatch::Fail(long frame, const std::string& what) {
    // A stuck state repeats every frame: keep the first few of a run.
    if (m_failures.size() < 50) m_failures.push_back(Describe(frame, what));
}

// Clears only what belongs to one play layer; the run's highest figures and the failure list stay.
// m_score and m_wave keep their old values, but m_inGame = false makes the next score check accept
// them anew.
void SoakWatch::ForgetLayer() {
    m_layer = nullptr;
    m_offScreen.clear();
    m_directorFrames = 0;
    m_inGame = false;
    m_playState = PlayLayer::kPlayStateNone;
    ExpectGameStart();
}

// Finds the play layer through the manager's game scene by tag and returns before any check when
// there is none. In that case the start window does not count down.
void SoakWatch::Observe(GameManager* manager, kite::Scene* running, long frame) {
    if (manager == nullptr) return;
    kite::Scene* gameScene = manager->GetGameScene();
    auto* play = gameScene != nullptr ? dynamic_cast<PlayLayer*>(gameScene->getChildByTag(PlayLayer::kTag)) : nullptr;
    if (play == nullptr) return;
    // A different layer pointer means a new layer, and ForgetLayer re-arms the game-start notice,
    // so the block below opens the window on this same frame.
    if (play != m_layer) {
        ForgetLayer();
        m_layer = play;
    }
    // The window opens on the first frame observed after the notice, not when ExpectGameStart was
    // called. Set to 10 here and decremented at the end of Observe, it covers this frame and the
    // next nine.
    if (m_gameStartExpected) {
        m_gameStartExpected = false;
        m_startWindow = kStartWindow;
    }

    kite::Director* director = kite::Director::getInstance();
    // A refresh whose director frame total did not change drew nothing, so it is not a tick. Right
    // after ForgetLayer the stored total is 0, so the first frame counts as ticked.
    const unsigned int drawn = director->getTotalFrames();
    const bool ticked = drawn != m_directorFrames;
    m_directorFrames = drawn;
    const bool onField = running == gameScene && play->isVisible();
    // Only frames meeting every condition advance m_runningFrames and a zombie's off-screen time.
    // Menus, pauses, countdowns and untouched refreshes are excluded.
    const bool runningPlay = onField && ticked && !director->isPaused() &&
                             play->GetPlayState() == PlayLayer::kPlayStatePlaying && !play->IsGamePaused() &&
                             !play->IsCountdownActive();
    if (runningPlay) ++m_runningFrames;

    // Pools are checked whenever the layer exists, even off the field or between games.
    CheckPools(play, frame);
    if (onField && play->GetPlayState() != PlayLayer::kPlayStateNone) {
        CheckPlayer(play, frame);
        CheckScoreAndWave(manager, play, frame);
        // The HUD is refreshed by every update of the layer; a scene change
        // may leave one frame without.
        if (ticked && !director->isPaused()) {
            const std::string wrong = HudMismatch(play);
            // Frames that are untouched or paused leave the streak as it is, and any agreeing
            // frame resets it. The fault fires only when the streak reaches exactly 3, so a
            // lasting mismatch is reported once per streak.
            m_hudWrongFrames = wrong.empty() ? 0 : m_hudWrongFrames + 1;
            if (m_hudWrongFrames == 3) Fail(frame, "the HUD shows " + wrong);
        }
    }
    // Runs every frame so the tracked zombies stay current, but off-screen time grows only when
    // runningPlay is true.
    CheckZombiesOnField(manager, play, runningPlay, frame);
    if (m_startWindow > 0) --m_startWindow;
}

void SoakWatch::CheckPlayer(PlayLayer* play, long frame) {
    Player* p = play->GetPlayerFigure();
    if (p == nullptr) {
        Fail(frame, "a game on the field without a player");
        return;
    }
    // Bounds are inclusive; lives 4 with most lives 3 adds "lives 4 outside [0, 3]". This is
    // repeated on every frame it stays wrong.
    auto range = [&](const char* what, int value, int low, int high) {
        if (value < low || value > high) {
            std::ostringstream out;
            out << what << " " << value << " outside [" << low << ", " << high << "]";
            Fail(frame, out.str());
        }
    };
    // The maxima are checked first because the current values below are bounded by them.
    range("most lives", p->GetMaxLives(), 1, Player::kMostLives);
    range("lives", p->GetLives(), 0, p->GetMaxLives());
    range("most shells", p->GetMaxShells(), 1, Player::kMostShells);
    range("shells", p->GetShells(), 0, p->GetMaxShells());
    range("most grenades", p->GetMaxGrenades(), 0, 9);
    range("grenades", p->GetGrenades(), 0, p->GetMaxGrenades());
    if (play->GetPlayState() == PlayLayer::kPlayStateGameOver && !p->IsDead()) {
        Fail(frame, "the game-over screen with a living player");
    }
}

void SoakWatch::CheckScoreAndWave(GameManager* manager, PlayLayer* play, long frame) {
    const int score = play->GetScore();
    const int wave = play->GetWave();
    const int state = play->GetPlayState();
    // On the first frame of a game, or inside a start window, any score and wave are accepted and
    // only recorded.
    if (!m_inGame || m_startWindow > 0) {
        m_inGame = true;
    } else {
        if (score < m_score) {
            Fail(frame, "the score fell from " + std::to_string(m_score) + " to " + std::to_string(score));
        }
        // The results close a finished game at wave 0 on its way out.
        const bool closed = state == PlayLayer::kPlayStateGameOver && wave == 0;
        // From wave 4 the next frame may show 4 or 5; 3 or 6 is a fault. A game-over screen at
        // wave 0 is exempt.
        if (!closed && (wave < m_wave || wave > m_wave + 1)) {
            Fail(frame, "the wave went from " + std::to_string(m_wave) + " to " + std::to_string(wave));
        }
        // A rise by exactly one counts as a wave start and must be matched by the saved game at
        // that moment.
        if (wave == m_wave + 1) {
            ++m_wavesStarted;
            // Every wave start saves the game as it stands.
            if (manager->GetSavegameWave() != wave) {
                Fail(frame, "wave " + std::to_string(wave) + " started but the saved wave is " +
                                std::to_string(manager->GetSavegameWave()));
            }
            // The saved score may lag the score but never lead it.
            if (manager->GetSavegameScore() > score) {
                Fail(frame, "the saved score " + std::to_string(manager->GetSavegameScore()) +
                                " is above the score " + std::to_string(score));
            }
        }
        // Fires only on the frame the state first becomes game over, compared with the state
        // stored on the previous call.
        if (state == PlayLayer::kPlayStateGameOver && m_playState != PlayLayer::kPlayStateGameOver) {
            // The death closes the saved game and records the best score.
            if (manager->GetSavegameWave() != 0) {
                Fail(frame, "game over with a saved game at wave " + std::to_string(manager->GetSavegameWave()));
            }
            if (manager->GetBestScore() < score) {
                Fail(frame, "game over with the best score " + std::to_string(manager->GetBestScore()) +
                                " below the score " + std::to_string(score));
            }
        }
    }
    // Stored on every call, including the accepting ones, so the next frame compares against this
    // one.
    m_score = score;
    m_wave = wave;
    m_playState = state;
    if (wave > m_highestWave) m_highestWave = wave;
}

// With no player the HUD is not judged, because CheckPlayer already reports that. Each mismatch is
// appended as a "; "-ended phrase.
std::string SoakWatch::HudMismatch(PlayLayer* play) {
    Player* p = play->GetPlayerFigure();
    if (p == nullptr) return "";
    std::ostringstream out;
    const std::string score = std::to_string(play->GetScore());
    if (play->GetScoreLabel()->getString() != score) {
        out << "the score " << play->GetScoreLabel()->getString() << " for " << score << "; ";
    }
    // The grenade label must read "x" and the count, e.g. "x3".
    const std::string grenades = "x" + std::to_string(p->GetGrenades());
    if (play->GetGrenadeLabel()->getString() != grenades) {
        out << "the grenades " << play->GetGrenadeLabel()->getString() << " for " << grenades << "; ";
    }
    int shells = 0, lives = 0;
    for (int i = 0; i < PlayLayer::kShellIcons; ++i) shells += play->GetShellIcon(i, false)->isVisible() ? 1 : 0;
    for (int i = 0; i < PlayLayer::kLifeIcons; ++i) lives += play->GetLifeIcon(i, false)->isVisible() ? 1 : 0;
    // Visible icons must equal the count clamped to the icons there are; 7 shells with 5 icons
    // expects all 5 visible.
    if (shells != std::min(p->GetShells(), PlayLayer::kShellIcons)) {
        out << shells << " shell icons for " << p->GetShells() << " shells; ";
    }
    if (lives != std::min(p->GetLives(), PlayLayer::kLifeIcons)) {
        out << lives << " life icons for " << p->GetLives() << " lives; ";
    }
    return out.str();
}

void SoakWatch::CheckPools(PlayLayer* play, long frame) {
    // One set spans all kinds, so an object listed under two kinds is also reported as listed
    // twice.
    std::unordered_set<const GameObject*> seen;
    for (int kind = 0; kind < PlayLayer::kPoolKindCount; ++kind) {
        int count = 0;
        const std::string name = "pool " + std::to_string(kind);
        for (auto* node = play->GetActiveObjects(kind).front; node != nullptr; node = node->next) {
            GameObject* object = node->value;
            ++count;
            if (!seen.insert(object).second) Fail(frame, name + ": an object listed twice");
            if (object->IsInactive()) Fail(frame, name + ": an inactive object in the active list");
            if (PlayLayer::PoolKindOf(object) != kind) Fail(frame, name + ": an object of another kind");
            kite::Node* sprite = object->GetSprite();
            if (sprite != nullptr && sprite->getParent() != play) {
                Fail(frame, name + ": an active object's sprite is not on the play layer");
            }
        }
        for (auto* node = play->GetPooledObjects(kind).front; node != nullptr; node = node->next) {
            GameObject* object = node->value;
            ++count;
            if (!seen.insert(object).second) Fail(frame, name + ": an object listed twice");
            if (!object->IsInactive()) Fail(frame, name + ": an active object waiting in the pool");
            kite::Node* sprite = object->GetSprite();
            if (sprite != nullptr && sprite->getParent() != nullptr) {
                Fail(frame, name + ": a waiting object's sprite is still on a layer");
            }
            // The pools hold the only reference to a waiting object.
            if (object->getReferenceCount() != 1) {
                Fail(frame, name + ": a waiting object held " + std::to_string(object->getReferenceCount()) +
                                " times");
            }
        }
        if (count > m_highestPerKind[kind]) m_highestPerKind[kind] = count;
        // Strict comparison keeps the earlier kind when two kinds tie for the highest count.
        if (count > m_highestPool) {
            m_highestPool = count;
            m_highestPoolKind = kind;
        }
        // A pool over the bound is reported again on every frame it stays over.
        if (count > m_limits.poolObjects) {
            Fail(frame, name + " holds " + std::to_string(count) + " objects");
        }
    }
    const int children = static_cast<int>(play->getChildrenCount());
    if (children > m_highestChildren) m_highestChildren = children;
    if (children > m_limits.layerChildren) {
        Fail(frame, "the play layer has " + std::to_string(children) + " children");
    }
}

// Off-screen time is measured in running frames at 1/60 s each, not in wall time.
void SoakWatch::CheckZombiesOnField(GameManager* manager, PlayLayer* play, bool runningPlay, long frame) {
    const float W = manager->GetDesignWidth();
    const float H = manager->GetDesignHeight();
    const float step = 1.0f / 60.0f;
    // Rebuilt each frame from the active zombies only and then swapped in, so a zombie that left
    // the active list loses its timer.
    std::map<const GameObject*, float> still;
    int live = 0;
    for (auto* node = play->GetActiveObjects(PlayLayer::kPoolZombie).front; node != nullptr; node = node->next) {
        auto* zombie = static_cast<Zombie*>(node->value);
        if (!zombie->IsDying()) ++live;
        const kite::Vec2 c = zombie->GetCenter();
        const float hw = zombie->GetScaledWidth() / 2.0f;
        const float hh = zombie->GetScaledHeight() / 2.0f;
        // The box must lie wholly outside the design area; with a centre at x = -30 and half width
        // 20, the right edge at -10 is off.
        const bool off = c.x + hw < 0.0f || c.x - hw > W || c.y + hh < 0.0f || c.y - hh > H;
        float seconds = 0.0f;
        auto it = m_offScreen.find(zombie);
        if (it != m_offScreen.end()) seconds = it->second;
        // Coming back on screen resets the time; being off screen while play is not running keeps
        // it unchanged.
        if (!off) {
            seconds = 0.0f;
        } else if (runningPlay) {
            seconds += step;
        }
        // Fires only while the time is above the limit by no more than one step. A zombie that
        // stays off screen through running play is therefore reported once per stay, after about
        // 1200 running frames at the 20 s default.
        if (seconds > m_limits.zombieOffScreenSeconds && seconds - step <= m_limits.zombieOffScreenSeconds) {
            std::ostringstream out;
            out << "a zombie (state " << zombie->GetState() << ", lane " << zombie->GetLane() << ") stayed off the "
                << "screen for " << m_limits.zombieOffScreenSeconds << " s at (" << c.x << ", " << c.y << ")";
            Fail(frame, out.str());
        }
        still[zombie] = seconds;
    }
    m_offScreen.swap(still);
    if (live > m_highestLive) m_highestLive = live;
    // Spawns respect the live cap; a faller may come along with its walker.
    const int cap = play->GetWavePlan().maxAlive + 1;
    if (play->GetPlayState() == PlayLayer::kPlayStatePlaying && live > cap) {
        Fail(frame, std::to_string(live) + " live zombies, above the wave's cap " + std::to_string(cap));
    }
}

} // namespace soak
