// PlayLayer: the play screen's layer, the game scene's child with tag 0.
// This file holds its object pools and spawning (PlayLayerPools.cpp); the
// HUD, pages, waves, collisions, touches and saving join it with the rest of
// the play screen.
//
// Pools: every object of the fourteen pooled kinds is either in its kind's
// pool list (inactive, waiting) or in its kind's active list (on the field,
// updating at priority -2). A spawn takes the back of the pool (or creates
// an object when the pool is empty), activates it on this layer, sets it up
// and appends it to the active list; GameObject::Recycle reaches
// RecycleObject through the game manager and moves it back.
//
// Ownership: the pool system holds exactly one reference to each pooled
// object, taken when it is created; moving an object between its two lists
// neither retains nor releases it. While active, an object's sprites are
// children of this layer. References are given up only by
// DestroyAllObjects, which the destructor also runs (with the player), so no
// object outlives the layer. The player is held with one reference.
// Pointers returned by Take and Spawn stay valid until DestroyAllObjects.
// Main thread only.
#pragma once

#include <string>

#include "play/GameObject.h"
#include "play/ShotLedger.h"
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

    // While true no game object moves: the layer is hidden.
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
    virtual void AddScore(int points);
    virtual void ShowScorePopup(const std::string& text, float x, float y);
    // True while a new game opens with a tutorial hint: the player then
    // stands still until the hint's resume.
    virtual bool IsTutorialOpening();

    int GetWave() const { return m_wave; }

    // ---- games (what the menus ask) ----
    // The stage of the next new game: 0 to 2 for stages 1 to 3.
    void SetStage(int stage) { m_stage = stage; }
    int GetStage() const { return m_stage; }
    // A game left through the pause page that the title menu can resume.
    virtual bool IsGameInProgress() { return false; }
    virtual void StartNewGame() {}
    virtual void ResumeGame() {}
    virtual void ContinueSavedGame() {}

protected:
    PlayLayer() = default;

    template <class T>
    T* Take(int kind);
    void AddActive(int kind, GameObject* object);

    GameObject* m_pPlayer = nullptr;
    List<GameObject*> m_activeObjects[kPoolKindCount];
    List<GameObject*> m_pooledObjects[kPoolKindCount];
    ShotLedger m_shots;
    // Set by the wave logic; every zombie spawn clears it.
    bool m_cleanStageBonusMark = false;
    // The current wave number, 1 for the first.
    int m_wave = 1;
    int m_stage = 0;
};
