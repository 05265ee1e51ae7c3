// PlayLayer's figure parts: the zombie and head pools and spawns, the
// player's shot, the blast that hurts zombies, the zombies' attack on the
// player, and the empty scoring hooks that the play screen fills.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "play/Bullet.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/ShotgunFX.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "play/ZombieRules.h"
#include "shell/GameManagerBase.h"

namespace {

// The pool's back element, else a new object retained once by the pools.
template <class T>
T* TakeFrom(List<GameObject*>& pool) {
    if (!pool.IsEmpty()) return static_cast<T*>(pool.RemoveBack());
    T* object = T::create();
    if (object == nullptr) {
        kite::log("PlayLayer: could not make a pooled figure");
        return nullptr;
    }
    object->retain();
    return object;
}

} // namespace

// Both takers pull from their own pool slot, so a figure returned to the zombie pool is reused
// only as a zombie and a head only as a head.
Zombie* PlayLayer::TakeZombie() { return TakeFrom<Zombie>(m_pooledObjects[kPoolZombie]); }
ZombieHead* PlayLayer::TakeZombieHead() { return TakeFrom<ZombieHead>(m_pooledObjects[kPoolZombieHead]); }

Player* PlayLayer::GetPlayerFigure() const { return dynamic_cast<Player*>(m_pPlayer); }

// ---------------------------------------------------------------------------
// Spawns

Zombie* PlayLayer::SpawnWalkingZombie(int look, int lane) {
    // Every spawn below keeps one order: take a figure, place it in the layer and lane with Spawn,
    // give it its kind with a Setup call, then list it as active.
    Zombie* zombie = TakeZombie();
    if (zombie == nullptr) return nullptr;
    zombie->Spawn(this, kObjectPriority, lane);
    zombie->SetupWalker(look);
    AddActive(kPoolZombie, zombie);
    // Any zombie spawned in the stage clears this mark; head spawns below leave it alone.
    m_cleanStageBonusMark = false;
    return zombie;
}

Zombie* PlayLayer::SpawnThrownZombie(int look, bool lowArc) {
    Zombie* zombie = TakeZombie();
    if (zombie == nullptr) return nullptr;
    zombie->Spawn(this, kObjectPriority, 0);
    zombie->SetupThrown(look, lowArc);
    AddActive(kPoolZombie, zombie);
    m_cleanStageBonusMark = false;
    return zombie;
}

Zombie* PlayLayer::SpawnFallingZombie(int look, int lane, float x) {
    Zombie* zombie = TakeZombie();
    if (zombie == nullptr) return nullptr;
    zombie->Spawn(this, kObjectPriority, lane);
    zombie->SetupFalling(look, x);
    AddActive(kPoolZombie, zombie);
    m_cleanStageBonusMark = false;
    return zombie;
}

Zombie* PlayLayer::SpawnBombieZombie(int look, int lane) {
    Zombie* zombie = TakeZombie();
    if (zombie == nullptr) return nullptr;
    zombie->Spawn(this, kObjectPriority, lane);
    zombie->SetupBombie(look);
    AddActive(kPoolZombie, zombie);
    m_cleanStageBonusMark = false;
    return zombie;
}

Zombie* PlayLayer::SpawnRisingZombie(int look, int lane, bool back, float x) {
    Zombie* zombie = TakeZombie();
    if (zombie == nullptr) return nullptr;
    zombie->Spawn(this, kObjectPriority, lane);
    zombie->SetupRising(look, back, x);
    AddActive(kPoolZombie, zombie);
    m_cleanStageBonusMark = false;
    return zombie;
}

// Heads are not zombies here, so spawning one does not touch the clean-stage mark.
ZombieHead* PlayLayer::SpawnZombieHead(const kite::Vec2& direction, int look, int lane, float x, float y,
                                       float rotation) {
    ZombieHead* head = TakeZombieHead();
    if (head == nullptr) return nullptr;
    head->Spawn(this, kObjectPriority, look, lane);
    head->SetPosition(x, y);
    head->SetLaunchDirection(direction);
    head->SetRotation(rotation);
    AddActive(kPoolZombieHead, head);
    return head;
}

// ---------------------------------------------------------------------------
// The shot

void PlayLayer::FireShotgun() {
    Player* player = GetPlayerFigure();
    if (player == nullptr) return;
    const float aim = player->GetShotAngle();
    const kite::Vec2 muzzle = player->GetMuzzlePoint();
    // The shot is opened before the pellets so each pellet can carry its id, and the shot counts
    // only pellets that were really spawned.
    const int shot = m_shots.Open();
    for (int i = 0; i < 5; ++i) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        Bullet* pellet = SpawnBullet(muzzle.x, muzzle.y);
        // A pellet that fails to spawn is skipped without being counted on the shot, so the shot's
        // pellet count matches what is in flight.
        if (pellet == nullptr) continue;
        // Below the aim, except one time in fifty above it.
        const float spread = static_cast<float>(r1 % 6);
        pellet->SetDirection(r2 % 50 < 49 ? aim - spread : aim + spread);
        pellet->SetStartPoint(muzzle);
        pellet->SetShotId(shot);
        m_shots.AddPellet(shot);
    }
    // The flash is turned by the sum of the two arm angles, so it lines up with the drawn arm
    // rather than with the pellets' random spread.
    SpawnShotgunFX(muzzle.x, muzzle.y, player->GetUpperArmAngle() + player->GetForearmAngle());
}

// ---------------------------------------------------------------------------
// Blasts

void PlayLayer::ApplyBlast(int points, Zombie* excluded, float x, float y, float radius, float baseDamage,
                           float extraDamage) {
    const kite::Vec2 centre(x, y);
    int kills = 0;
    // A zombie that dies here may blast again (a bombie) and walk this same
    // list; nothing joins or leaves it until the next update.
    for (auto* node = m_activeObjects[kPoolZombie].front; node != nullptr; node = node->next) {
        auto* zombie = static_cast<Zombie*>(node->value);
        // The zombie that set off the blast is passed as excluded so it does not hurt itself; ones
        // already dying are not hit twice.
        if (zombie == excluded || zombie->IsDying()) continue;

        // For a faller still in the air, damage is measured from the height where it will land,
        // while the reach test below uses where it is now.
        kite::Vec2 reference = zombie->GetPosition();
        if (zombie->IsFallingDown() && !zombie->HasLanded()) {
            reference.y = zombie->GetLandingBaseY();
        } else if (zombie->IsBombieFalling() && !zombie->HasLanded()) {
            reference.y = zombie->GetBombieLandingBaseY();
        }

        // The nearest point of the zombie's box, centred on its position.
        const kite::Vec2 at = zombie->GetPosition();
        const float halfW = zombie->GetShapeWidth(0) / 2.0f;
        const float halfH = zombie->GetShapeHeight(0) / 2.0f;
        // Clamping the centre into the box gives its nearest point: with box x from 90 to 110 and
        // a blast at x 130, nx is 110 and the horizontal gap is 20.
        const float nx = std::min(std::max(x, at.x - halfW), at.x + halfW);
        const float ny = std::min(std::max(y, at.y - halfH), at.y + halfH);
        const float d2 = (x - nx) * (x - nx) + (y - ny) * (y - ny);
        if (d2 >= radius * radius) continue;

        const float distance = reference.distance(centre);
        zombie->TakeBlastDamage(centre,
                                zombie_rules::BlastDamage(distance, radius, baseDamage, extraDamage));
        // Only kills made by this blast are scored; a zombie that was not dying before but is
        // dying now counts once toward the multi-kill.
        if (points > 0 && zombie->IsDying()) {
            char text[16];
            std::snprintf(text, sizeof text, "+%i", points);
            AddScore(points);
            ShowScorePopup(text, at.x + 0.1f * zombie->GetScaledWidth(),
                           reference.y + 0.375f * zombie->GetScaledHeight());
            ++kills;
        }
    }
    // Called even when kills is 0, so AwardMultiKill decides what a small count is worth.
    AwardMultiKill(kills);
}

void PlayLayer::ApplyRisingHeadBlast(Zombie* zombie) {
    if (zombie == nullptr) return;
    const float s = GameManagerBase::GetInstance()->GetDesignWidth() / 1024.0f;
    const kite::Vec2 at = zombie->GetPosition();
    // Radius and damage scale with design width: at 2048 wide, s is 2 and the blast reaches 300.
    ApplyBlast(25, zombie, at.x, at.y, 150.0f * s, 10.0f, 50.0f);
}

void PlayLayer::DamagePlayer() {
    if (Player* player = GetPlayerFigure()) player->TakeDamage();
}
