// SoakWatch: what a long run of the game must keep true, checked after every
// frame from the game's own objects (the manager, the running scene, the
// play layer, its pools and the player). It never changes the game. The bot
// driving the run tells it when a game may legitimately start over (a new
// game, a restart, a saved game continued, the program started again);
// anything else that lowers the score or the wave is a fault.
//
// Ownership: holds no reference to the game; the pointers it keeps (objects
// of the play layer's pools) are used only as keys and dropped when the
// play layer changes. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "play/PlayLayer.h"

class GameManager;
class GameObject;
namespace kite {
class Scene;
}

namespace soak {

// How much of the field's time one check may stay wrong, and the bounds
// that say a pool or the layer's children leak.
struct WatchLimits {
    // A zombie whose box stays off the screen this long (seconds of
    // running play) is stuck.
    float zombieOffScreenSeconds = 20.0f;
    // Objects of one kind held by the pools (active plus waiting). The
    // pools keep what the busiest moment of a game needed; a kind whose
    // objects are never handed back grows past this.
    int poolObjects = 1000;
    // Children of the play layer.
    int layerChildren = 3000;
};

class SoakWatch {
public:
    explicit SoakWatch(WatchLimits limits = {}) : m_limits(limits) {}

    // After each refresh of the run loop. `frame` counts refreshes.
    void Observe(GameManager* manager, kite::Scene* running, long frame);

    // The next game seen may start from any score and wave (a new game, a
    // restart, a saved game continued).
    void ExpectGameStart() { m_gameStartExpected = true; }
    // The program is started again: forget the old play layer.
    void ForgetLayer();

    // Adds a fault found by the bot itself (a resumed game not in place...).
    void Fail(long frame, const std::string& what);

    const std::vector<std::string>& Failures() const { return m_failures; }
    // Figures for the run's summary.
    int HighestWave() const { return m_highestWave; }
    int HighestPoolObjects() const { return m_highestPool; }
    int HighestPoolKind() const { return m_highestPoolKind; }
    // Objects held by each kind's pools at most (active plus waiting).
    const std::vector<int>& HighestPerKind() const { return m_highestPerKind; }
    int HighestLayerChildren() const { return m_highestChildren; }
    int HighestLiveZombies() const { return m_highestLive; }
    long RunningPlayFrames() const { return m_runningFrames; }
    int WavesStarted() const { return m_wavesStarted; }

private:
    void CheckPlayer(PlayLayer* play, long frame);
    void CheckScoreAndWave(GameManager* manager, PlayLayer* play, long frame);
    void CheckPools(PlayLayer* play, long frame);
    // What the HUD shows against the game's numbers; "" when they agree.
    static std::string HudMismatch(PlayLayer* play);
    void CheckZombiesOnField(GameManager* manager, PlayLayer* play, bool running, long frame);

    WatchLimits m_limits;
    std::vector<std::string> m_failures;
    PlayLayer* m_layer = nullptr;
    bool m_gameStartExpected = true;
    // Frames left in which a game may start over.
    int m_startWindow = 0;
    bool m_inGame = false;
    int m_score = 0;
    int m_wave = 0;
    int m_playState = PlayLayer::kPlayStateNone;
    unsigned int m_directorFrames = 0;
    // Seconds of running play each zombie has spent off the screen.
    std::map<const GameObject*, float> m_offScreen;

    int m_highestWave = 0;
    int m_highestPool = 0;
    int m_highestPoolKind = -1;
    std::vector<int> m_highestPerKind = std::vector<int>(PlayLayer::kPoolKindCount, 0);
    // Ticked frames in a row whose HUD disagreed with the game.
    int m_hudWrongFrames = 0;
    int m_highestChildren = 0;
    int m_highestLive = 0;
    long m_runningFrames = 0;
    int m_wavesStarted = 0;
};

} // namespace soak
