// PlayLayer's collision pass: each pellet in flight is the segment from its
// muzzle point to where it is now, so nothing slips through between frames.
// A pellet strikes one thing (a zombie, else a head, else an item) and is
// spent; every end of a pellet closes one pellet of its own shot. Then the
// zombies that reached the player burst on it.
#include <cstdio>

#include "play/Bullet.h"
#include "play/Item.h"
#include "play/LineSegment.h"
#include "play/PlayLayer.h"
#include "play/PlayLayerAccess.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "shell/GameManager.h"

namespace {

// A faller (or falling bombie) still in the air or in its first landing
// frames, and the height its body's centre is at then.
bool IsLandingEarly(Zombie* zombie) {
    // Fallers and falling bombies are treated alike until they land.
    return (zombie->IsFallingDown() || zombie->IsBombieFalling()) && !zombie->HasLanded();
}
float LandingCentre(Zombie* zombie) {
    return zombie->IsBombieFalling() ? zombie->GetBombieLandingBaseY() : zombie->GetLandingBaseY();
}

// The closest approach of the segment to a circle's centre: true when it
// passes within the radius, with the parameter along the segment.
bool SegmentTouchesCircle(const LineSegment& segment, const kite::Vec2& centre, float radius, float* t) {
    const kite::Vec2 a = segment.GetStart();
    const kite::Vec2 ab = segment.GetDirection();
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    float u = 0.0f;
    // A segment of zero length keeps u at 0 and tests only its start.
    if (length2 > 0.0f) {
        const kite::Vec2 ap = a - centre;
        // u is where the centre projects onto the segment, kept between its ends: from (0,0) along
        // (10,0) with centre (4,3), u is 0.4 and the closest point is (4,0), 3 away, a hit for
        // radius 5.
        u = -(ab.x * ap.x + ab.y * ap.y) / length2;
        if (u < 0.0f) u = 0.0f;
        if (u > 1.0f) u = 1.0f;
    }
    const kite::Vec2 closest = a + ab * u;
    const kite::Vec2 off = closest - centre;
    if (off.x * off.x + off.y * off.y >= radius * radius) return false;
    *t = u;
    return true;
}

LineSegment PathOf(Bullet* pellet) { return LineSegment(pellet->GetStartPoint(), pellet->GetPosition()); }

} // namespace

void PlayLayer::CheckCollision() {
    Player* player = GetPlayerFigure();
    for (auto* node = m_activeObjects[kPoolBullet].front; node != nullptr; node = node->next) {
        auto* pellet = static_cast<Bullet*>(node->value);
        if (pellet->IsKilled()) continue;
        kite::Vec2 zombiePoint;
        kite::Vec2 headPoint;
        float zombieDistance = 0.0f;
        float headDistance = 0.0f;
        float itemDistance = 0.0f;
        Zombie* zombie = FindHitZombie(pellet, &zombiePoint, &zombieDistance);
        ZombieHead* head = FindHitHead(pellet, &headPoint, &headDistance);
        Item* item = FindHitItem(pellet, &itemDistance);

        // A zombie wins over a head only in a nearer lane; in the same lane the head takes the
        // pellet.
        const bool zombieFirst = zombie != nullptr && (head == nullptr || zombie->GetLane() < head->GetLane());
        if (zombieFirst) {
            HitZombie(zombie, pellet, zombiePoint);
        } else if (head != nullptr) {
            head->Hit(headPoint);
        } else if (item != nullptr) {
            const int kind = item->GetKind();
            const kite::Vec2 at = item->GetPosition();
            bool bonus = false;
            if (player != nullptr) {
                // Kinds 0, 1 and 6 score 10 only when the player is already full; kind 1 counts as
                // full one short of the maximum, so with 8 shells it pays at 7.
                if (kind == 0) bonus = player->GetLives() == player->GetMaxLives();
                if (kind == 1) bonus = player->GetShells() >= player->GetMaxShells() - 1;
                if (kind == 6) bonus = player->GetGrenades() == player->GetMaxGrenades();
            }
            static const int kPoints[] = {10, 25, 50, 75};
            int points = bonus ? 10 : 0;
            // Kinds 2 to 5 score 10, 25, 50 and 75, so a kind 3 item gives 25 plus the 5 added
            // below, 30 in all.
            if (kind >= 2 && kind <= 5) points = kPoints[kind - 2];
            if (points > 0) {
                char text[16];
                std::snprintf(text, sizeof text, "+%i", points);
                AddScore(points);
                ShowScorePopup(text, at.x, at.y);
            }
            if (player != nullptr) player->PickUpItem(kind);
            item->PickUp();
            Manager()->PlaySoundEffect("item_pickup");
            AddScore(5);
        } else {
            // A pellet that hits nothing stays alive and is checked again next frame.
            continue;
        }
        pellet->SetKilled(true);
        // A zombie hit has closed its pellet already.
        if (!zombieFirst) ResolvePellet(pellet);
    }

    if (player == nullptr || player->IsDead()) return;
    // A zombie whose x is left of the player's x plus 0.15 of its width has reached the player.
    const float reach = player->GetPositionX() + 0.15f * player->GetScaledWidth();
    for (auto* node = m_activeObjects[kPoolZombie].front; node != nullptr; node = node->next) {
        auto* zombie = static_cast<Zombie*>(node->value);
        // Dying zombies, ones in the air and bombies still swinging in or falling cannot hurt the
        // player.
        if (zombie->IsDying() || !zombie->IsOnGround() || zombie->IsBombieSwingingIn() || zombie->IsBombieFalling()) {
            continue;
        }
        if (zombie->GetPositionX() >= reach) continue;
        std::printf("m_pPlayer->TakeDamage() in CGame::CheckCollision\n");
        zombie->ExplodeAtPlayer(zombie->GetPositionY());
        player->TakeDamage();
        // Stops once the player is dead, so the zombies left are not spent on it.
        if (player->IsDead()) break;
    }
}

Zombie* PlayLayer::FindHitZombie(Bullet* pellet, kite::Vec2* point, float* distance) {
    const LineSegment path = PathOf(pellet);
    const kite::Vec2 now = pellet->GetPosition();
    Zombie* best = nullptr;
    kite::Vec2 bestPoint;
    float bestDistance = 0.0f;
    for (auto* node = m_activeObjects[kPoolZombie].front; node != nullptr; node = node->next) {
        auto* zombie = static_cast<Zombie*>(node->value);
        if (zombie->IsDying() || zombie->IsSwingingIn() || zombie->IsBombieSwingingIn()) continue;
        // A zombie off the ground that has not yet entered the screen cannot be hit.
        if (!zombie->IsOnGround() && !zombie->HasEnteredScreen()) continue;

        const kite::Vec2 at = zombie->GetPosition();
        const float h = zombie->GetShapeHeight(0);
        kite::Vec2 p;
        bool hit = false;
        // A faller that has not landed is hit on a vertical line at its landing height; one
        // standing on the ground is hit on a line through its body, and only after the pellet has
        // passed its x; any other is hit within a circle of 0.4 of its height.
        if (IsLandingEarly(zombie)) {
            const float c = LandingCentre(zombie);
            hit = path.Intersect(LineSegment(kite::Vec2(at.x, c + h / 2.0f), kite::Vec2(at.x, c - h / 2.0f)), &p);
        } else if (zombie->IsOnGround()) {
            if (now.x > at.x && pellet->HasEnteredScreen()) {
                hit = path.Intersect(
                    LineSegment(kite::Vec2(at.x, at.y + h / 2.0f), kite::Vec2(at.x, at.y - h / 2.0f)), &p);
            }
        } else {
            float t = 0.0f;
            hit = SegmentTouchesCircle(path, at, 0.4f * h, &t);
            if (hit) p = path.GetPointAt(t);
        }
        if (!hit) continue;

        // d is how far the hit point lies behind the pellet's current position, so a larger d is a
        // point struck earlier along its path.
        const float d = p.distance(now);
        if (best == nullptr) {
            best = zombie;
            bestPoint = p;
            bestDistance = d;
            continue;
        }
        kite::Vec2 here = at;
        if (IsLandingEarly(zombie)) here.y = LandingCentre(zombie);
        kite::Vec2 there = best->GetPosition();
        if (IsLandingEarly(best)) there.y = LandingCentre(best);
        bool replace = false;
        // Two zombies within 0.1 of a width are side by side; the lane then decides, and only
        // same-lane ties go to the earlier hit.
        if (here.distance(there) < 0.1f * zombie->GetScaledWidth()) {
            // Side by side: the nearer lane stands in front.
            replace = zombie->GetLane() < best->GetLane() ||
                      (zombie->GetLane() == best->GetLane() && d > bestDistance);
        } else {
            replace = d > bestDistance;
        }
        if (replace) {
            best = zombie;
            bestPoint = p;
            bestDistance = d;
        }
    }
    if (best != nullptr) {
        if (point != nullptr) *point = bestPoint;
        if (distance != nullptr) *distance = bestDistance;
    }
    return best;
}

ZombieHead* PlayLayer::FindHitHead(Bullet* pellet, kite::Vec2* point, float* distance) {
    if (!pellet->HasEnteredScreen()) return nullptr;
    const LineSegment path = PathOf(pellet);
    ZombieHead* best = nullptr;
    kite::Vec2 bestPoint;
    float bestDistance = 0.0f;
    for (auto* node = m_activeObjects[kPoolZombieHead].front; node != nullptr; node = node->next) {
        auto* head = static_cast<ZombieHead*>(node->value);
        // A burst head (hit points spent) is no target any more.
        if (head->IsFading() || head->GetHitPoints() <= 0.0f) continue;
        float t = 0.0f;
        if (!SegmentTouchesCircle(path, head->GetPosition(), head->GetRadius(), &t)) continue;
        const kite::Vec2 p = path.GetPointAt(t);
        const float d = p.length();
        bool take = best == nullptr;
        if (!take) {
            // Heads within a quarter radius of each other are also settled by lane first.
            if (head->GetPosition().distance(best->GetPosition()) < 0.25f * head->GetRadius()) {
                take = head->GetLane() < best->GetLane() || (head->GetLane() == best->GetLane() && d > bestDistance);
            } else {
                take = d > bestDistance;
            }
        }
        if (take) {
            best = head;
            bestPoint = p;
            bestDistance = d;
        }
    }
    if (best != nullptr) {
        if (point != nullptr) *point = bestPoint;
        if (distance != nullptr) *distance = bestDistance;
    }
    return best;
}

Item* PlayLayer::FindHitItem(Bullet* pellet, float* distance) {
    if (!pellet->HasEnteredScreen()) return nullptr;
    const LineSegment path = PathOf(pellet);
    for (auto* node = m_activeObjects[kPoolItem].front; node != nullptr; node = node->next) {
        auto* item = static_cast<Item*>(node->value);
        // The first unpicked item the path touches is taken, not the nearest; the touch radius is
        // twice the item's shape radius.
        if (item->IsPicked()) continue;
        float t = 0.0f;
        if (!SegmentTouchesCircle(path, item->GetPosition(), 2.0f * item->GetShapeRadius(0), &t)) continue;
        if (distance != nullptr) *distance = path.GetPointAt(t).length();
        return item;
    }
    return nullptr;
}

void PlayLayer::HitZombie(Zombie* zombie, Bullet* pellet, const kite::Vec2& point) {
    zombie->TakeDamage(point, 0, 5.0f);
    const bool killed = zombie->IsDying();
    // The kill is counted on the shot before the pellet closes it, so the shot holds the kill by
    // then.
    if (killed) m_shots.AddKill(pellet->GetShotId());
    ResolvePellet(pellet);
    if (killed) AwardCriticalKill(zombie);
}

void PlayLayer::AwardCriticalKill(Zombie* zombie) {
    Player* player = GetPlayerFigure();
    const float s = FieldScale();
    bool critical = false;
    if (zombie->IsOnGround()) {
        // On the ground, a kill within 100 scaled units right of the player is critical.
        critical = player != nullptr && zombie->GetPositionX() < player->GetPositionX() + 100.0f * s;
    } else if (zombie->GetThrowLength() > 0.0f) {
        // In the air, it is critical once the throw is at least 170/180 done: with length 1 and
        // progress 0.95 the value is 9, which is no more than 10.
        critical = 180.0f - 180.0f * zombie->GetThrowProgress() / zombie->GetThrowLength() <= 10.0f;
    }
    if (!critical) return;
    SaturatingIncrement(m_counters[kCriticalKills]);
    Manager()->IncrementStatistic(GameProgress::kTotalCriticalKills);
    ShowBonusMessage("CRITICAL KILL +10");
    AddScore(10);
}
