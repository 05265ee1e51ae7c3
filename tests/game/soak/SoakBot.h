// The soak: a seeded bot plays the game as a player would, for a given
// number of frames (refreshes of the device's run loop, 1/60 s of game time
// each). It reads the state only through the game's own objects (the
// manager, the menu and game scenes, the play layer, its zombies, heads,
// grenades and pickups, and the player) and acts only by touches and life
// cycle events pushed into the device's input queue, plus what a device
// does on its own: a video network that has a video ready and plays it to
// the end, and the program started again. A SoakWatch checks the game after
// every frame.
//
// The games follow a fixed cycle of plans (stage, a saved game to continue,
// an earned life, a quit and continue, a restart); within a game the bot
// aims at zombies, heads and pickups, reloads, throws grenades and sets them
// off in the air, pauses and resumes, and at some point stops shooting so
// that the game ends.
//
// Ownership: SoakRun is the test fixture (a GameRun); the bot's state lives
// in it and refers to the game only through the fixture's current manager,
// looked up again every frame (a relaunch replaces it).
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/launch/LaunchTestSupport.h"
#include "game/soak/SoakWatch.h"

class MenuScene;
class PlayLayer;
class Player;

namespace soak {

struct SoakOptions {
    // Refreshes of the run loop to play, launches included.
    long frames = 0;
    uint32_t seed = 1;
    // Frames of running play a game gets with care before the bot stops
    // shooting (each game draws from half to one and a half times this).
    long carefulFrames = 3600;
    // The phone's screen in pixels (scale 2).
    int pixelWidth = 1136;
    int pixelHeight = 640;
};

// What the bot did and saw. Counts are of things that happened in the game
// (checked through its state), not of taps.
struct SoakReport {
    long frames = 0;
    int newGames[3] = {};
    int savedGames = 0;
    std::vector<int> savedWaves;
    int relaunches = 0;
    int quits = 0;
    int resumedInPlace = 0;
    int restarts = 0;
    int pauses = 0;
    int backgrounds = 0;
    int hintsClosed = 0;
    int gameOvers = 0;
    int earnedLives = 0;
    int skippedVideos = 0;
    int shots = 0;
    int reloads = 0;
    int grenadesThrown = 0;
    int grenadesTapped = 0;
    int headsAimedAt = 0;
    int pickupsAimedAt = 0;
    int pickupsTaken = 0;
    int kills = 0;
    int headKills = 0;
    int highestWave = 0;
    int wavesStarted = 0;
    long runningPlayFrames = 0;
    int highestPoolObjects = 0;
    int highestPoolKind = -1;
    std::vector<int> highestPerKind;
    int highestLayerChildren = 0;
    int highestLiveZombies = 0;
    std::vector<std::string> failures;

    // Every stage was played (new or continued).
    std::set<int> stagesPlayed;

    std::string Summary() const;
};

class SoakRun : public launchtest::GameRun {
protected:
    SoakReport Play(const SoakOptions& options);

private:
    // One game of the cycle.
    struct GamePlan {
        int stage = 0;
        // 0 for a new game from the stage menu.
        int savedWave = 0;
        // The saved game is read by the program started again.
        bool relaunch = false;
        bool earnLife = false;
        bool skipVideo = false;
        bool quitAndContinue = false;
        bool restart = false;
    };
    // What the last action should lead to once the game runs again.
    enum class Expect { None, NewGame, SavedGame, Resumed, EarnedLife, Restarted };
    struct Snapshot {
        int stage = 0, wave = 0, score = 0, lives = 0, maxLives = 0, shells = 0, maxShells = 0, grenades = 0;
        // A reload under way ends with full shells as soon as play goes on.
        bool reloading = false;
    };

    GamePlan PlanFor(int index);
    void NextPlan();
    void Step();
    void MenuStep(MenuScene* menu);
    void GameStep(PlayLayer* play);
    void FieldStep(PlayLayer* play, Player* player);
    void GameOverStep(PlayLayer* play);
    void VideoStep();
    void ResolveExpectation(PlayLayer* play);
    void CountPickups(PlayLayer* play);
    void SetUpSavedGame();
    void Relaunch();
    void LaunchCounted();
    // A tap at a point of the design area (the layers' units).
    void Touch(float x, float y);
    void Touch(const kite::Vec2& at) { Touch(at.x, at.y); }
    void Frame();
    PlayLayer* Play() const;
    Snapshot Take(PlayLayer* play) const;
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < p; }

    SoakOptions m_options;
    SoakReport m_report;
    SoakWatch m_watch;
    std::mt19937 m_rng;
    long m_frame = 0;
    long m_wait = 0;
    // The frame the field last ran a game; the bot is stuck long after.
    long m_lastPlayFrame = 0;

    int m_planIndex = 0;
    GamePlan m_plan;
    bool m_planStarted = false;
    bool m_planFinished = false;
    bool m_savedSetUp = false;
    Snapshot m_saved;
    long m_gameFrames = 0;
    long m_carefulFrames = 0;
    bool m_quitDone = false;
    bool m_quitNext = false;
    bool m_restartDone = false;
    bool m_restartNext = false;
    bool m_wantResume = false;
    Snapshot m_beforeQuit;
    bool m_videoReadied = false;
    bool m_earnedThisGame = false;
    long m_resumeAt = 0;
    long m_foregroundAt = 0;
    bool m_inBackground = false;
    bool m_wasGameOver = false;
    bool m_sawHints = false;

    Expect m_expect = Expect::None;
    long m_expectUntil = 0;
    Snapshot m_expected;

    // The video the bot's network plays: the frames of its three notices.
    int m_videoStep = 0;
    long m_videoAt = 0;

    // Grenades seen in their first flight (by object) and whether the bot
    // is still to tap each; the one tapped last, until it goes off.
    std::map<const void*, bool> m_grenadesDecided;
    const void* m_tappedGrenade = nullptr;
    long m_tappedGrenadeUntil = 0;
    std::set<const void*> m_pickupsTaken;
    int m_grenadesBefore = 0;
    bool m_throwAsked = false;
};

} // namespace soak
