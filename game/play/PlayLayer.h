// PlayLayer: the play screen's layer, the game scene's child with tag 0.
// Its parts, by file: the object pools and spawns (PlayLayerPools.cpp,
// PlayLayerFigures.cpp), the HUD, overlays and pages (PlayLayerScreen.cpp),
// the frame and the waves (PlayLayerWaves.cpp), collisions
// (PlayLayerHits.cpp), taps and ad events (PlayLayerTouch.cpp), game starts
// and saving (PlayLayerGames.cpp) and scoring (PlayLayerScoring.cpp).
//
// Pools: every object of the fourteen pooled kinds is either in its kind's
// pool list (inactive, waiting) or in its kind's active list (on the field,
// updating at priority -2). A spawn takes the back of the pool (or creates
// an object when the pool is empty), activates it on this layer (joining the
// layer's one update run), sets it up and appends it to the active list; GameObject::Recycle reaches
// RecycleObject through the game manager and moves it back.
//
// Ownership: the pool system holds exactly one reference to each pooled
// object, taken when it is created; moving an object between its two lists
// neither retains nor releases it. While active, an object's sprites are
// children of this layer. References are given up only by
// DestroyAllObjects, which the destructor also runs (with the player), so no
// object outlives the layer. The player is held with one reference.
// Pointers returned by Take and Spawn stay valid until DestroyAllObjects.
// The HUD nodes are children of this layer. The overlays are children of a
// container the layer retains from init to its destruction; the first entry
// into a scene adds the container to the scene's interface layer (tag 1),
// else to this layer. The word buttons are retained by the layer (only
// their labels are in the scene). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "play/GameObject.h"
#include "play/HudNumber.h"
#include "play/ObjectUpdateRun.h"
#include "play/SaturatingCount.h"
#include "play/ShotLedger.h"
#include "play/WavePlan.h"
#include "shell/GameLayer.h"
#include "shell/List.h"

class Bullet;
class BloodDrop;
class BloodStreak;
class BloodStreak2;
class Explosion;
class Grenade;
class Item;
class Molehill;
class TextButton;
namespace kite {
class Event;
class Label;
class Sprite;
class Touch;
} // namespace kite
class Player;
class PlayerExplode;
class ShotgunFX;
class ShotgunShell;
class Zombie;
class ZombieExplode;
class ZombieHead;

class PlayLayer : public GameLayer {
public:
    // The fourteen pooled kinds, in the one order of every per-kind table.
    enum PoolKind {
        kPoolZombie = 0,
        kPoolZombieExplode,
        kPoolZombieHead,
        kPoolPlayerExplode,
        kPoolShotgunShell,
        kPoolShotgunFX,
        kPoolMolehill,
        kPoolBullet,
        kPoolGrenade,
        kPoolBloodStreak,
        kPoolBloodStreak2,
        kPoolBloodDrop,
        kPoolItem,
        kPoolExplosion,
        kPoolKindCount
    };
    // Update priority of every pooled object: before the player (-1) and
    // the layers (0).
    static constexpr int kObjectPriority = -2;
    // The game scene's tag for this layer.
    static constexpr int kTag = 0;

    static PlayLayer* create();
    ~PlayLayer() override;
    bool init() override;

    // The local z-order of depth lane 0 (front, 73) to 10 (back, 3).
    static int GetLaneZOrder(int lane) { return 73 - 7 * lane; }

    // While true no game object moves: the layer is hidden, a page is open
    // or a tutorial hint shows.
    virtual bool IsGamePaused();

    // ---- pools ----
    // A pooled object, most recently returned first, else a new one
    // (retained once by the pools). Not activated.
    BloodStreak* TakeBloodStreak();
    BloodStreak2* TakeBloodStreak2();
    BloodDrop* TakeBloodDrop();
    Bullet* TakeBullet();
    Explosion* TakeExplosion();
    Grenade* TakeGrenade();
    Item* TakeItem();
    Molehill* TakeMolehill();
    PlayerExplode* TakePlayerExplode();
    ShotgunFX* TakeShotgunFX();
    ShotgunShell* TakeShotgunShell();
    ZombieExplode* TakeZombieExplode();
    Zombie* TakeZombie();
    ZombieHead* TakeZombieHead();

    // Spawns: take, start on this layer at priority -2, set up, append to
    // the active list. Positions and lengths are design units.
    // The figures (PlayLayerFigures.cpp); every zombie spawn clears the
    // clean-stage mark.
    Zombie* SpawnWalkingZombie(int look, int lane);
    Zombie* SpawnThrownZombie(int look, bool lowArc);
    Zombie* SpawnFallingZombie(int look, int lane, float x);
    Zombie* SpawnBombieZombie(int look, int lane);
    Zombie* SpawnRisingZombie(int look, int lane, bool back, float x);
    // `direction` of length 1; placed at (x, y), launched and turned.
    ZombieHead* SpawnZombieHead(const kite::Vec2& direction, int look, int lane, float x, float y, float rotation);
    ZombieExplode* SpawnZombieExplode(int look, int lane, float x, float y, float direction);
    ZombieExplode* SpawnZombieCollapse(int look, int lane, float x, float y, float direction);
    ZombieExplode* SpawnZombieBurstStrong(int look, int lane, float x, float y, float direction);
    // The player always bursts on lane 5.
    PlayerExplode* SpawnPlayerExplode(float x, float y, float direction);
    // 20 x scale left of and below the player (at the origin without one).
    ShotgunShell* SpawnShotgunShell();
    ShotgunFX* SpawnShotgunFX(float x, float y, float angle);
    Molehill* SpawnMolehill(int lane, float x, float y);
    Bullet* SpawnBullet(float x, float y);
    // At the player's hand, with the lane's ground line.
    Grenade* SpawnGrenade(int lane);
    BloodStreak* SpawnBloodStreak(float x, float y, float angle, float size);
    BloodStreak2* SpawnBloodStreak2(float x, float y, float angle, float groundY);
    BloodDrop* SpawnBloodDrop(float x, float y, float angle, float groundY);
    // Its speed follows the current wave.
    Item* SpawnItem(int kind);
    // `unused` is accepted and ignored, as is the lane.
    Explosion* SpawnExplosion(float x, float y, float unused, int lane);

    // A finished object back to its pool. Null and objects of no pooled
    // kind (the player) are ignored; an object missing from its active list
    // is a programming error.
    void RecycleObject(GameObject* object);
    // Everything back to the pools (the player only deactivated).
    void RecycleAllObjects();
    // RecycleAllObjects, then every pooled object (and the player unless
    // kept) destroyed.
    void DestroyAllObjects(bool keepPlayer);

    // The pool kind of an object by its dynamic type, -1 for none.
    static int PoolKindOf(GameObject* object);
    const List<GameObject*>& GetActiveObjects(int kind) const { return m_activeObjects[kind]; }
    const List<GameObject*>& GetPooledObjects(int kind) const { return m_pooledObjects[kind]; }
    // The one scheduler entry through which the objects activated on this
    // layer at kObjectPriority are updated, in activation order (see
    // ObjectUpdateRun.h). Owned by the layer; objects hold it weakly, as an
    // object may outlive the layer in an autorelease pool.
    const std::shared_ptr<ObjectUpdateRun>& GetObjectUpdates() const { return m_objectUpdates; }

    // ---- the player ----
    GameObject* GetPlayer() const { return m_pPlayer; }
    // Retains the new player and releases the old one.
    void SetPlayer(GameObject* player);

    // ---- shots ----
    // A pellet ended without a hit: its shot loses one pellet in flight, and
    // the shot's last pellet asks AwardMultiKill with the shot's kills.
    void ResolvePellet(Bullet* bullet);
    ShotLedger& GetShots() { return m_shots; }

    // The player's shot (PlayLayerFigures.cpp): five pellets from the
    // muzzle, 0 to 5 degrees below the aim (one time in fifty above it), a
    // new shot in the ledger, and the muzzle flash. Nothing without a player.
    void FireShotgun();
    // The player as the figure (null when none or not a Player).
    Player* GetPlayerFigure() const;

    // ---- scoring (built with the zombies and scoring) ----
    // Damages every zombie whose box reaches within `radius` of (x, y),
    // except dying ones and `excluded`: base + extra x (1 - distance / radius)
    // by the distance from the zombie's position (its landing base while a
    // faller lands), the base alone when only the box is in reach. With
    // points, each kill scores them; AwardMultiKill follows with the kills.
    // (PlayLayerFigures.cpp)
    virtual void ApplyBlast(int points, Zombie* excluded, float x, float y, float radius, float baseDamage,
                            float extraDamage);
    // The burst of a riser's head killed in its hole: 25 points per kill,
    // radius 150 x scale, 10 + 50, sparing the riser.
    void ApplyRisingHeadBlast(Zombie* zombie);
    // A zombie's attack: one life off the player.
    void DamagePlayer();
    // The bonus for several kills with one shot or blast.
    virtual void AwardMultiKill(int kills);

    // Hooks the zombies and heads call, built with the play screen's
    // scoring (empty until then; tests record them).
    virtual void OnZombieKilled(Zombie* zombie);
    virtual void OnPlainKill(Zombie* zombie);
    virtual void OnHeadshotKill(Zombie* zombie);
    virtual void OnBodyshotKill(Zombie* zombie);
    virtual void OnLegshotKill(Zombie* zombie);
    virtual void OnFallingKill(Zombie* zombie);
    virtual void OnFallingBombieKill(Zombie* zombie);
    virtual void OnRisingHeadKill(Zombie* zombie);
    virtual void OnBackKill(Zombie* zombie);
    // The throwing kill.
    virtual void CheckStageUnlocks(Zombie* zombie);
    virtual void OnHeadKill(ZombieHead* head);
    virtual void OnHeadExploded(ZombieHead* head);
    virtual void OnHeadBowlingKill();
    virtual void ResetFallingChain();
    // Nothing while the player is dead (PaysPoints).
    virtual void AddScore(int points);
    virtual void ShowScorePopup(const std::string& text, float x, float y);
    // True while a new game opens with a tutorial hint: the player then
    // stands still until the hint's resume.
    virtual bool IsTutorialOpening();

    int GetWave() const { return m_wave; }

    // ---- games and saving (PlayLayerGames.cpp) ----
    // The stage of the next new game: 0 to 2 for stages 1 to 3.
    void SetStage(int stage) { m_stage = stage; }
    int GetStage() const { return m_stage; }
    // A game set up and not yet closed by its results, with a living player:
    // the title menu's continue then resumes it in place.
    virtual bool IsGameInProgress();
    // A new game from the stage menu: the pools emptied, wave 1, the
    // tutorial hints while they are not done.
    virtual void StartNewGame();
    // A game left through the pause page goes on where it stood.
    virtual void ResumeGame();
    // The saved game: its stage, wave, score, counters and player.
    virtual void ContinueSavedGame();
    // The pause page's restart: wave 1 again, the earned life still spent.
    void RestartGame();
    // After an ad earned a life: the current wave again with one life and a
    // 3-2-1 countdown; score and counters kept.
    void ContinueWithEarnedLife();
    // The set-up every start shares: the background of the stage, every
    // object back to its pool, the shots dropped, the player spawned (one
    // life and the other counts kept when `keep`) at the field's left edge.
    void ResetField(bool keep);
    // The whole saved game, then a flushed save; a dead player's wave is 0.
    void SaveGameState();
    // Only the player's part of the saved game, then a flushed save.
    void SavePlayerState();

    // ---- set-up, HUD and pages (PlayLayerScreen.cpp) ----
    enum PlayState { kPlayStateNone = 0, kPlayStatePlaying = 1, kPlayStateGameOver = 2 };
    static constexpr int kNoPage = -1;
    static constexpr int kPausePage = 0;
    static constexpr int kStatisticRows = 10;
    static constexpr int kShellIcons = 10;
    static constexpr int kLifeIcons = 5;
    static constexpr int kHintSprites = 6;
    // The overlays join the scene's in-game interface layer (tag 1) the
    // first time the layer enters a scene; without one they stay on this
    // layer.
    void onEnter() override;
    // Input and update on, the pages and the end screen closed.
    void OnShow() override;
    // Input and update off, the overlays hidden, the banner unloaded.
    void OnHide() override;
    // Sound effects, the player and every active object paused or resumed.
    virtual void SetPaused(bool paused);
    // Page 0 is the pause menu.
    virtual void ShowPage(int page);
    virtual void HidePage();
    // 1 playing, 2 the game-over screen (statistics, share and earn-life).
    void SetPlayState(int state);
    void ShowStatistics(bool visible);
    // The big centred message: zooms in, stands with a jolt, fades out.
    virtual void ShowBigMessage(const std::string& text);
    // A big message that tells of points ("DOUBLE KILL +50"): shown only
    // while points are paid (PaysPoints), as the score popups are.
    void ShowBonusMessage(const std::string& text);
    // The banner's height in design units while one shows, else 0.
    float GetBannerHeight();
    // Scores, shells, lives and grenades into the HUD.
    void RefreshHud();

    // ---- frame and waves (PlayLayerWaves.cpp) ----
    void update(float dt) override;
    void SpawnerTick(float dt);
    void StartWave(int wave);
    // Sort 0 walking, 1 falling, 2 bombie, 3 rising.
    void SpawnZombie(int sort);
    void ThrowZombie();
    // Zombies on the field that are not dying.
    int CountLiveZombies() const;

    // ---- collisions (PlayLayerHits.cpp) ----
    // Every pellet in flight against the zombies, heads and items along its
    // whole path; then the zombies that reached the player.
    void CheckCollision();
    Zombie* FindHitZombie(Bullet* pellet, kite::Vec2* point, float* distance);
    ZombieHead* FindHitHead(Bullet* pellet, kite::Vec2* point, float* distance);
    Item* FindHitItem(Bullet* pellet, float* distance);
    void HitZombie(Zombie* zombie, Bullet* pellet, const kite::Vec2& point);
    void AwardCriticalKill(Zombie* zombie);

    // ---- touches, results and ad events (PlayLayerTouch.cpp) ----
    // A tap; never claims the touch.
    bool OnTouchBegan(kite::Touch* touch, kite::Event* event) override;
    void OnTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) override {}
    void OnTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) override {}
    // The mouse arrives as a touch; its own hooks do nothing here.
    void OnMouseMove(kite::EventMouse* /*event*/) override {}
    void OnMouseDown(kite::EventMouse* /*event*/) override {}
    bool IsPauseButtonTouched(const kite::Vec2& point);
    bool IsPlayerTouched(const kite::Vec2& point);
    bool IsGrenadeButtonTouched(const kite::Vec2& point);
    bool TryDetonateGrenade(const kite::Vec2& point);
    // Degrees from the gun point to the screen point, never backwards.
    float GetAimAngle(const kite::Vec2& point);
    void ShareScore();
    // The end of a game: best score, leaderboards, achievements, the saved
    // game closed. Runs once per game.
    void SubmitResults();
    void OnApplicationEnterBackground() override;
    void OnInterstitialDismissed() override;
    void OnRewardedVideoRecheck() override;
    void OnRewardedVideoClosed() override;
    void OnRewardedVideoCompleted(bool skipped) override;

    // ---- scoring (PlayLayerScoring.cpp) ----
    // The chain bonus of falling kills in a row; true when the chain is
    // complete (40) and starts over.
    bool AwardChainKill(int count);
    void CheckMusicUnlocks();

    // ---- state, for the HUD and tests ----
    // The game's kill counters, in their saved order.
    enum GameCounter {
        kKills,
        kHeadshotKills,
        kBodyshotKills,
        kLegshotKills,
        kThrowingKills,
        kFallingKills,
        kBombieKills,
        kCriticalKills,
        kHeadJuggleKills,
        kHeadBowlingKills,
        kFallingKillsInRow,
        kGameCounterCount
    };
    int GetPlayState() const { return m_playState; }
    int GetScore() const { return m_score; }
    int GetCounter(GameCounter which) const { return m_counters[which]; }
    int GetOpenPage() const { return m_openPage; }
    int GetPreviousPage() const { return m_previousPage; }
    const WavePlan& GetWavePlan() const { return m_plan; }
    // The running plan, for a test that sets a wave up by hand.
    WavePlan& GetWavePlan() { return m_plan; }
    bool IsMovementHintShowing() const { return m_movementHint; }
    bool IsGrenadeHintShowing() const { return m_grenadeHint; }
    bool IsCountdownActive() const { return m_countdownActive; }
    bool IsEarnLifePending() const { return m_earnLifePending; }
    bool IsQuitRequested() const { return m_quitRequest; }
    bool IsNewGame() const { return m_newGame; }
    const std::string& GetBigMessageText() const { return m_bigMessageText; }
    int GetBigMessageState() const { return m_bigMessageState; }
    kite::Node* GetInterfaceLayer() const { return m_interfaceLayer; }
    kite::Label* GetBigMessageLabel() const { return m_bigMessageLabel; }
    kite::Label* GetScoreLabel() const { return m_scoreLabel; }
    kite::Label* GetBestLabel() const { return m_bestLabel; }
    kite::Label* GetGrenadeLabel() const { return m_grenadeLabel; }
    kite::Label* GetCountdownLabel() const { return m_countdownLabel; }
    kite::Label* GetStatisticValue(int row) const { return m_statValues[row]; }
    kite::Label* GetStatisticName(int row) const { return m_statNames[row]; }
    kite::Sprite* GetShellIcon(int i, bool empty) const { return empty ? m_shellEmpty[i] : m_shellFull[i]; }
    kite::Sprite* GetLifeIcon(int i, bool empty) const { return empty ? m_lifeEmpty[i] : m_lifeFull[i]; }
    kite::Sprite* GetPauseButton() const { return m_pauseButton; }
    kite::Sprite* GetGrenadeIcon() const { return m_grenadeIcon; }
    kite::Sprite* GetScoreIcon() const { return m_scoreIcon; }
    kite::Sprite* GetEarnLifeButton() const { return m_earnLifeButton; }
    kite::Sprite* GetShareButton() const { return m_shareButton; }
    kite::Sprite* GetDimBackground() const { return m_dimBackground; }
    kite::Sprite* GetHintSprite(int i) const { return m_hints[i]; }
    kite::Sprite* GetBackground() const { return m_background; }
    kite::Label* GetPauseTitle() const { return m_pauseTitle; }
    TextButton* GetPauseButtonText(int i) const { return m_pauseButtons[i]; }
    TextButton* GetMenuButton() const { return m_menuButton; }

protected:
    PlayLayer() = default;

    template <class T>
    T* Take(int kind);
    void AddActive(int kind, GameObject* object);

    GameObject* m_pPlayer = nullptr;
    // Declared before the pools' lists: destroyed after the destructor has
    // destroyed every object.
    std::shared_ptr<ObjectUpdateRun> m_objectUpdates = std::make_shared<ObjectUpdateRun>(kObjectPriority);
    List<GameObject*> m_activeObjects[kPoolKindCount];
    List<GameObject*> m_pooledObjects[kPoolKindCount];
    ShotLedger m_shots;
    // Set by the wave logic; every zombie spawn clears it.
    bool m_cleanStageBonusMark = false;
    // The current wave number, 1 for the first.
    int m_wave = 1;
    int m_stage = 0;

    // ---- the play screen ----
    // The HUD's nodes are children of this layer; the overlays of the
    // container, which the interface layer (or this layer) holds. Plain
    // pointers, valid while the layer lives.
    void BuildHud();
    void BuildOverlays();
    void UpdateBigMessage(float step);
    void PulseEndScreenButtons(float dt);
    void PlaceShareButton();
    void ShowHints(bool movement);
    void CloseHints();
    void OnPlayerDied();
    void PayWaveMilestone();
    void SpawnerChannelBurst(SpawnBurst& burst, int& left, int sort);
    void StartBurst(SpawnBurst& burst);
    bool HasRoom() const { return CountLiveZombies() < m_plan.maxAlive; }
    void ResetGameCounters();
    // Points without the new-highscore check; the score saturates at INT_MAX.
    // Not gated by PaysPoints: its caller is, as it withholds the bonus's
    // message with the points.
    void AddPlainScore(int points);
    // False from the player's death until a new life (an earned one or a
    // new game): what the field still does then scores nothing, so the
    // game-over screen and the best score kept at the death show the score
    // the game ended with.
    bool PaysPoints() const;

    kite::Node* m_interfaceLayer = nullptr;
    kite::Node* m_overlays = nullptr;  // retained from init to the destructor
    int m_playState = kPlayStateNone;
    float m_stateTime = 0.0f;
    bool m_newGame = false;
    bool m_gameInProgress = false;
    bool m_quitRequest = false;
    int m_openPage = kNoPage;
    int m_previousPage = kNoPage;
    float m_pauseTitleDirection = -1.0f;
    bool m_earnLifePending = false;
    // The pending life waits on an interstitial, not a video: a recheck of
    // the videos has no say over it.
    bool m_earnLifeByInterstitial = false;
    float m_earnLifePulse = 1.75f;
    float m_earnLifePulseDirection = 1.0f;
    float m_sharePulse = 1.0f;
    float m_sharePulseDirection = 1.0f;
    bool m_countdownActive = false;
    float m_countdownTime = 0.0f;
    int m_countdownCount = 0;
    int m_bigMessageState = 3;
    std::string m_bigMessageText;
    float m_bigMessageShowTime = 0.0f;
    float m_bigMessageJoltTimer = 0.0f;
    float m_bigMessageOpacity = 0.0f;
    float m_bigMessageRotation = 0.0f;
    float m_bigMessageScale = 0.0f;
    bool m_newHighscoreMark = false;
    bool m_movementHint = false;
    bool m_grenadeHint = false;
    int m_hintGuard = 0;
    // The death has been recorded (best score, saved game) for this life.
    bool m_deathRecorded = false;

    int m_score = 0;
    int m_counters[kGameCounterCount] = {};
    WavePlan m_plan;
    float m_lastCleanTime = 0.0f;

    kite::Sprite* m_background = nullptr;
    kite::Sprite* m_pauseButton = nullptr;
    kite::Sprite* m_shellFull[kShellIcons] = {};
    kite::Sprite* m_shellEmpty[kShellIcons] = {};
    kite::Sprite* m_lifeFull[kLifeIcons] = {};
    kite::Sprite* m_lifeEmpty[kLifeIcons] = {};
    kite::Sprite* m_scoreIcon = nullptr;
    kite::Label* m_scoreLabel = nullptr;
    kite::Label* m_bestLabel = nullptr;
    kite::Sprite* m_grenadeIcon = nullptr;
    kite::Label* m_grenadeLabel = nullptr;
    // What the three number labels were last given (RefreshHud).
    HudNumber m_scoreShown{""};
    HudNumber m_bestShown{"BEST:"};
    HudNumber m_grenadesShown{"x"};
    kite::Label* m_bigMessageLabel = nullptr;
    kite::Sprite* m_shareButton = nullptr;
    kite::Sprite* m_earnLifeButton = nullptr;
    kite::Label* m_countdownLabel = nullptr;
    kite::Sprite* m_dimBackground = nullptr;
    kite::Label* m_pauseTitle = nullptr;
    // Retained: the buttons are not in the scene, only their labels.
    TextButton* m_pauseButtons[3] = {};
    kite::Sprite* m_hints[kHintSprites] = {};
    kite::Label* m_statValues[kStatisticRows] = {};
    kite::Label* m_statNames[kStatisticRows] = {};
    TextButton* m_menuButton = nullptr;
};
