// PlayLayer's object pools and spawns: taking objects from the pools (or
// making them), starting them on the field, handing them back, and the shot
// bookkeeping of pellets that end without a hit.
#include "base/Log.h"
#include "base/Macros.h"
#include "play/Blood.h"
#include "play/BodyExplode.h"
#include "play/Bullet.h"
#include "play/Explosion.h"
#include "play/Grenade.h"
#include "play/Item.h"
#include "play/Molehill.h"
#include "play/PlayLayer.h"
#include "play/ShotgunFX.h"
#include "play/ShotgunShell.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "shell/GameCheck.h"
#include "shell/GameManagerBase.h"

// The allocation uses nothrow, so when memory runs out finishCreate receives null instead of an
// exception being thrown.
PlayLayer* PlayLayer::create() { return kite::finishCreate(new (std::nothrow) PlayLayer()); }

// ---------------------------------------------------------------------------
// Kinds

int PlayLayer::PoolKindOf(GameObject* object) {
    // Maps an object to its pool index by its dynamic type. The first cast that succeeds wins, so
    // a derived type must be tested before its base. Null, and any type not in this chain, gives
    // -1; RecycleObject uses that -1 to ignore objects that no pool handles.
    if (object == nullptr) return -1;
    // In kind order; BloodStreak2 is a BloodDrop, so it is tested first.
    if (dynamic_cast<Zombie*>(object)) return kPoolZombie;
    if (dynamic_cast<ZombieExplode*>(object)) return kPoolZombieExplode;
    if (dynamic_cast<ZombieHead*>(object)) return kPoolZombieHead;
    if (dynamic_cast<PlayerExplode*>(object)) return kPoolPlayerExplode;
    if (dynamic_cast<ShotgunShell*>(object)) return kPoolShotgunShell;
    if (dynamic_cast<ShotgunFX*>(object)) return kPoolShotgunFX;
    if (dynamic_cast<Molehill*>(object)) return kPoolMolehill;
    if (dynamic_cast<Bullet*>(object)) return kPoolBullet;
    if (dynamic_cast<Grenade*>(object)) return kPoolGrenade;
    if (dynamic_cast<BloodStreak*>(object)) return kPoolBloodStreak;
    if (dynamic_cast<BloodStreak2*>(object)) return kPoolBloodStreak2;
    if (dynamic_cast<BloodDrop*>(object)) return kPoolBloodDrop;
    if (dynamic_cast<Item*>(object)) return kPoolItem;
    if (dynamic_cast<Explosion*>(object)) return kPoolExplosion;
    return -1;
}

// ---------------------------------------------------------------------------
// Take

template <class T>
T* PlayLayer::Take(int kind) {
    // Each kind has its own pool, indexed by the value PoolKindOf returns.
    List<GameObject*>& pool = m_pooledObjects[kind];
    // RemoveBack makes the pool last-in, first-out, so the object recycled most recently is reused
    // first. The static_cast holds only because AddActive asserts the kind and RecycleObject
    // pushes each object back to the kind it was listed under, so a pool never holds another type.
    if (!pool.IsEmpty()) return static_cast<T*>(pool.RemoveBack());
    T* object = T::create();
    if (object == nullptr) {
        kite::log("PlayLayer: could not make a pooled object of kind %d", kind);
        return nullptr;
    }
    // A new object gets one retain, which the layer keeps while the object moves between its
    // active and pooled lists. DestroyAllObjects releases it.
    object->retain();
    return object;
}

BloodStreak* PlayLayer::TakeBloodStreak() { return Take<BloodStreak>(kPoolBloodStreak); }
BloodStreak2* PlayLayer::TakeBloodStreak2() { return Take<BloodStreak2>(kPoolBloodStreak2); }
BloodDrop* PlayLayer::TakeBloodDrop() { return Take<BloodDrop>(kPoolBloodDrop); }
Bullet* PlayLayer::TakeBullet() { return Take<Bullet>(kPoolBullet); }
Explosion* PlayLayer::TakeExplosion() { return Take<Explosion>(kPoolExplosion); }
Grenade* PlayLayer::TakeGrenade() { return Take<Grenade>(kPoolGrenade); }
Item* PlayLayer::TakeItem() { return Take<Item>(kPoolItem); }
Molehill* PlayLayer::TakeMolehill() { return Take<Molehill>(kPoolMolehill); }
PlayerExplode* PlayLayer::TakePlayerExplode() { return Take<PlayerExplode>(kPoolPlayerExplode); }
ShotgunFX* PlayLayer::TakeShotgunFX() { return Take<ShotgunFX>(kPoolShotgunFX); }
ShotgunShell* PlayLayer::TakeShotgunShell() { return Take<ShotgunShell>(kPoolShotgunShell); }
ZombieExplode* PlayLayer::TakeZombieExplode() { return Take<ZombieExplode>(kPoolZombieExplode); }

// Stores the object's list, node and kind on the object itself, so RecycleObject can unlink it
// without searching. Both asserts fire if an object is added under another kind's index or added
// twice without a recycle in between.
void PlayLayer::AddActive(int kind, GameObject* object) {
    KT_ASSERT(PoolKindOf(object) == kind, "PlayLayer::AddActive: an object goes to its own kind's list");
    KT_ASSERT(object->GetActivePlace().node == nullptr, "PlayLayer::AddActive: the object is listed already");
    List<GameObject*>& active = m_activeObjects[kind];
    // PushBack returns an iterator whose node becomes the object's handle into the active list.
    object->SetActivePlace({&active, active.PushBack(object).GetNode(), kind});
}

// ---------------------------------------------------------------------------
// Spawns

ZombieExplode* PlayLayer::SpawnZombieExplode(int look, int lane, float x, float y, float direction) {
    // All three ZombieExplode spawns follow the same steps (take, Spawn on the caller's lane,
    // start the animation, list as active). They differ only in which animation call runs after
    // Spawn. A null from the pool ends the spawn before anything is listed.
    ZombieExplode* burst = TakeZombieExplode();
    if (burst == nullptr) return nullptr;
    burst->Spawn(this, kObjectPriority, lane);
    burst->Burst(this, kObjectPriority, lane, look, x, y, direction);
    AddActive(kPoolZombieExplode, burst);
    return burst;
}

ZombieExplode* PlayLayer::SpawnZombieCollapse(int look, int lane, float x, float y, float direction) {
    ZombieExplode* burst = TakeZombieExplode();
    if (burst == nullptr) return nullptr;
    burst->Spawn(this, kObjectPriority, lane);
    burst->Collapse(this, kObjectPriority, lane, look, x, y, direction);
    AddActive(kPoolZombieExplode, burst);
    return burst;
}

ZombieExplode* PlayLayer::SpawnZombieBurstStrong(int look, int lane, float x, float y, float direction) {
    ZombieExplode* burst = TakeZombieExplode();
    if (burst == nullptr) return nullptr;
    burst->Spawn(this, kObjectPriority, lane);
    burst->BurstStrong(this, kObjectPriority, lane, look, x, y, direction);
    AddActive(kPoolZombieExplode, burst);
    return burst;
}

PlayerExplode* PlayLayer::SpawnPlayerExplode(float x, float y, float direction) {
    // The player's burst always uses lane 5, while the zombie bursts take their lane from the
    // caller.
    const int lane = 5;
    PlayerExplode* burst = TakePlayerExplode();
    if (burst == nullptr) return nullptr;
    burst->Spawn(this, kObjectPriority, lane);
    burst->Burst(this, kObjectPriority, lane, x, y, direction);
    AddActive(kPoolPlayerExplode, burst);
    return burst;
}

ShotgunShell* PlayLayer::SpawnShotgunShell() {
    // Offsets are written for a 1024-wide design and scaled by s. With a design width of 2048, s
    // is 2, so the shell appears 40 units left of and below the player's position.
    const float s = GameManagerBase::GetInstance()->GetDesignWidth() / 1024.0f;
    ShotgunShell* shell = TakeShotgunShell();
    if (shell == nullptr) return nullptr;
    shell->Activate(this, kObjectPriority);
    // With no player, the offsets are measured from the origin.
    const kite::Vec2 hand = m_pPlayer != nullptr ? m_pPlayer->GetPosition() : kite::Vec2::ZERO;
    shell->SetPositionX(hand.x - 20.0f * s);
    shell->SetPositionY(hand.y - 20.0f * s);
    AddActive(kPoolShotgunShell, shell);
    return shell;
}

ShotgunFX* PlayLayer::SpawnShotgunFX(float x, float y, float angle) {
    ShotgunFX* flash = TakeShotgunFX();
    if (flash == nullptr) return nullptr;
    flash->Activate(this, kObjectPriority);
    flash->SetPosition(x, y);
    flash->SetRotation(-angle);
    AddActive(kPoolShotgunFX, flash);
    return flash;
}

Molehill* PlayLayer::SpawnMolehill(int lane, float x, float y) {
    Molehill* molehill = TakeMolehill();
    if (molehill == nullptr) return nullptr;
    molehill->Spawn(this, kObjectPriority, lane);
    molehill->SetPosition(x, y);
    AddActive(kPoolMolehill, molehill);
    return molehill;
}

Bullet* PlayLayer::SpawnBullet(float x, float y) {
    Bullet* bullet = TakeBullet();
    if (bullet == nullptr) return nullptr;
    bullet->Activate(this, kObjectPriority);
    bullet->SetPosition(x, y);
    // A pellet from the pool must not keep its last flight's start or shot.
    bullet->SetStartPoint(kite::Vec2(x, y));
    // A spawned pellet belongs to no shot until a caller assigns an id. ResolvePellet passes this
    // id to the ledger unchanged.
    bullet->SetShotId(ShotLedger::kNoShot);
    AddActive(kPoolBullet, bullet);
    return bullet;
}

Grenade* PlayLayer::SpawnGrenade(int lane) {
    const float s = GameManagerBase::GetInstance()->GetDesignWidth() / 1024.0f;
    Grenade* grenade = TakeGrenade();
    if (grenade == nullptr) return nullptr;
    grenade->Spawn(this, kObjectPriority, lane);
    const kite::Vec2 hand = m_pPlayer != nullptr ? m_pPlayer->GetPosition() : kite::Vec2::ZERO;
    // The grenade starts 40 scaled units ahead of and 5 above the player's position.
    grenade->SetPositionX(hand.x + 40.0f * s);
    grenade->SetPositionY(hand.y + 5.0f * s);
    // The ground height rises 5 scaled units per lane from 45. For example, lane 2 at s = 1 gives
    // a ground y of 55.
    grenade->SetGroundY((5.0f * lane + 45.0f) * s);
    AddActive(kPoolGrenade, grenade);
    return grenade;
}

BloodStreak* PlayLayer::SpawnBloodStreak(float x, float y, float angle, float size) {
    BloodStreak* streak = TakeBloodStreak();
    if (streak == nullptr) return nullptr;
    streak->SpawnAt(this, kObjectPriority, x, y, angle);
    // The size range runs from half the requested size up to the full size. A size of 2 gives the
    // range 1 to 2.
    streak->RandomizeSize(size / 2.0f, size);
    streak->RandomizeSpeed(0.5f, 1.0f);
    AddActive(kPoolBloodStreak, streak);
    return streak;
}

BloodStreak2* PlayLayer::SpawnBloodStreak2(float x, float y, float angle, float groundY) {
    BloodStreak2* streak = TakeBloodStreak2();
    if (streak == nullptr) return nullptr;
    streak->SpawnAt(this, kObjectPriority, x, y, angle);
    streak->SetGroundY(groundY);
    streak->RandomizeSize(0.5f, 1.0f);
    streak->RandomizeSpeed(0.5f, 1.0f);
    AddActive(kPoolBloodStreak2, streak);
    return streak;
}

BloodDrop* PlayLayer::SpawnBloodDrop(float x, float y, float angle, float groundY) {
    BloodDrop* drop = TakeBloodDrop();
    if (drop == nullptr) return nullptr;
    drop->SpawnAt(this, kObjectPriority, x, y, angle);
    drop->SetGroundY(groundY);
    drop->RandomizeSize(0.4f, 1.1f);
    drop->RandomizeSpeed(0.5f, 1.0f);
    AddActive(kPoolBloodDrop, drop);
    return drop;
}

Item* PlayLayer::SpawnItem(int kind) {
    Item* item = TakeItem();
    if (item == nullptr) return nullptr;
    // An item whose Spawn fails was never listed, so it goes straight back to its pool with its
    // reference kept. RecycleObject would reject it, because it has no active place.
    if (!item->Spawn(this, kObjectPriority, kind)) {
        m_pooledObjects[kPoolItem].PushBack(item);
        return nullptr;
    }
    // Item speed depends on the current wave, read at spawn time.
    item->SetSpeedForWave(m_wave);
    AddActive(kPoolItem, item);
    return item;
}

Explosion* PlayLayer::SpawnExplosion(float x, float y, float /*unused*/, int /*lane*/) {
    Explosion* explosion = TakeExplosion();
    if (explosion == nullptr) return nullptr;
    explosion->Spawn(this, kObjectPriority);
    explosion->SetPosition(x, y);
    AddActive(kPoolExplosion, explosion);
    return explosion;
}

// ---------------------------------------------------------------------------
// Handing back

void PlayLayer::RecycleObject(GameObject* object) {
    // Null is ignored. An object that is not listed here and has no pooled kind, such as any type
    // PoolKindOf does not know, is also ignored without a check.
    if (object == nullptr) return;
    // An object this layer lists knows its node; any other object of a
    // pooled kind is not on this field.
    const GameObject::ActivePlace place = object->GetActivePlace();
    // An object counts as listed here only when its recorded list is this layer's list for its
    // recorded kind. An object listed by another PlayLayer therefore fails the test.
    const bool listedHere = place.node != nullptr && place.kind >= 0 && place.kind < kPoolKindCount &&
                            place.list == &m_activeObjects[place.kind];
    if (!listedHere && PoolKindOf(object) < 0) return;
    // Only an active object comes back, and only once.
    GAME_CHECK(listedHere, "PlayLayer::RecycleObject");
    // The place was copied into a local above, so clearing it on the object still leaves the node
    // available for the removal below. The cleared place lets AddActive's "listed already" assert
    // pass when the object is taken again.
    object->Deactivate();
    object->SetActivePlace({});
    m_activeObjects[place.kind].Remove(List<GameObject*>::Iterator(place.node));
    m_pooledObjects[place.kind].PushBack(object);
}

void PlayLayer::RecycleAllObjects() {
    // The player is not in any pool. It is deactivated only while it is attached to a parent
    // layer.
    if (m_pPlayer != nullptr && m_pPlayer->GetParentLayer() != nullptr) m_pPlayer->Deactivate();
    for (int kind = 0; kind < kPoolKindCount; ++kind) {
        List<GameObject*>& active = m_activeObjects[kind];
        // Deactivation runs as its own pass over the whole list before any node is removed, so
        // this walk never follows a node that this function has unlinked.
        for (auto* node = active.front; node != nullptr; node = node->next) node->value->Deactivate();
        // Objects move from the back of the active list, so they enter the pool in reverse order
        // of activation.
        while (!active.IsEmpty()) {
            GameObject* object = active.RemoveBack();
            object->SetActivePlace({});
            m_pooledObjects[kind].PushBack(object);
        }
    }
}

void PlayLayer::DestroyAllObjects(bool keepPlayer) {
    // Recycling first puts every active object into a pool, so the release loop below reaches
    // every object the layer retained.
    RecycleAllObjects();
    // With keepPlayer set, the player survives with its reference and stays attached to the layer.
    if (!keepPlayer && m_pPlayer != nullptr) {
        m_pPlayer->DestroySprite();
        m_pPlayer->release();
        m_pPlayer = nullptr;
    }
    for (int kind = 0; kind < kPoolKindCount; ++kind) {
        List<GameObject*>& pool = m_pooledObjects[kind];
        // Every pooled object's sprite is destroyed and its one retained reference released. The
        // nodes are removed afterwards, leaving the pools empty, so the next Take creates fresh
        // objects.
        for (auto* node = pool.front; node != nullptr; node = node->next) {
            node->value->DestroySprite();
            node->value->release();
        }
        while (!pool.IsEmpty()) pool.RemoveBack();
    }
}

// ---------------------------------------------------------------------------
// Player, shots and scoring

void PlayLayer::SetPlayer(GameObject* player) {
    // Setting the same player again is a no-op. Otherwise, releasing before retaining could drop
    // the player's last reference.
    if (player == m_pPlayer) return;
    // The new player is retained before the old one is released.
    if (player != nullptr) player->retain();
    if (m_pPlayer != nullptr) m_pPlayer->release();
    m_pPlayer = player;
}

void PlayLayer::ResolvePellet(Bullet* bullet) {
    if (bullet == nullptr) return;
    int kills = 0;
    // When the ledger's call returns true, it reports the shot's kill count, and AwardMultiKill
    // pays only when that count is two or more.
    if (m_shots.ResolvePellet(bullet->GetShotId(), &kills)) AwardMultiKill(kills);
}
