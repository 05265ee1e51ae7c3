// Zombie: what a pellet or a blast does. Damage by state and hit zone, the
// flinch, the kinds of kill with their scoring hooks and deaths, bursting,
// the severed head, the blood, and the dying corpse's last seconds.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2d/Sprite.h"
#include "play/BodyExplode.h"
#include "play/FieldMath.h"
#include "play/GameRandom.h"
#include "play/PlayLayer.h"
#include "play/Player.h"
#include "play/Zombie.h"
#include "play/ZombieHead.h"
#include "shell/GameManagerBase.h"

namespace {

using game_random::Fraction;
using game_random::Uniform;

// Draws 1 to 100 and passes on 49 or less, so it holds 49 times in 100; callers use it for near
// coin flips between two outcomes.
bool Chance49() { return std::rand() % 100 + 1 <= 49; }

// Gives a whole number from 0 to range-1 as a float; with 11 it widens a fixed base angle by up to
// 10 degrees.
float Jitter(int range) { return static_cast<float>(std::rand() % range); }

} // namespace

// Blood lands 0.3 of the scaled height below the lane line, that is, lane y minus 60% of half the
// height.
float Zombie::GroundForBlood() const { return GetLaneY() - 0.6f * GetScaledHeight() / 2.0f; }

void Zombie::TakeBlastDamage(const kite::Vec2& point, float damage) {
    // A zombie that is already dying takes nothing more, so a second blast cannot restart its
    // death.
    if (IsDying()) return;
    // Only the height is clamped, to within 105*scale of the zombie's y: at scale 1 and y 300, a
    // blast at y 500 counts as striking at 405. The x is kept because it decides whether the blast
    // came from behind.
    const float reach = 105.0f * Scale();
    const kite::Vec2 clamped(point.x, std::clamp(point.y, m_position.y - reach, m_position.y + reach));
    // Passing blast 1 sends the damage through the blast branches and makes any kill count as a
    // body kill.
    TakeDamage(clamped, 1, damage);
}

void Zombie::TakeDamage(const kite::Vec2& point, int blast, float damage) {
    if (IsDying()) return;
    const float s = Scale();
    const float d = zombie_rules::NearDamage(damage, GetDistanceFactor());
    // Only blasts can come from behind. A blast whose x lies right of the zombie turns the blood
    // sprays by 180 degrees and flips the knock-back sign.
    const bool fromBehind = blast != 0 && point.x > m_position.x;
    bool headZoneHit = false;
    // This height is used for blood and for the severed head; the landing states replace it with
    // their landing base.
    float y = m_position.y;

    switch (m_state) {
    case kStateSwingingIn:
    case kStateFalling:
        y = GetLandingBaseY();
        // A faller that has landed takes double damage; one still in the air has its hit points
        // zeroed.
        if (HasLanded()) {
            m_hitPoints -= 2.0f * d;
            ++m_bodyHits;
        } else {
            // One shot brings down a zombie still in the air.
            m_hitPoints = 0.0f;
        }
        break;
    case kStateBombieSwingingIn:
    case kStateBombieFalling:
        y = GetBombieLandingBaseY();
        // A bombie takes 1.5 times the damage before it lands and plain damage after, and is never
        // zeroed outright.
        m_hitPoints -= HasLanded() ? d : 1.5f * d;
        ++m_bodyHits;
        break;
    case kStateRising:
    case kStateJumpingOut:
        // Rising and jumping-out zombies take plain damage, and no hit zone is counted.
        m_hitPoints -= d;
        break;
    default:
        // Any other state that is off the ground dies from a single hit.
        if (!m_onGround) {
            m_hitPoints = 0.0f;
        } else if (blast != 0) {
            m_hitPoints -= d;
            ++m_bodyHits;
        } else {
            // Shot in the back while it walks away: less harm, no flinch.
            const float shot = m_state == kStateWalking && m_facingRight ? 0.75f * d : d;
            // The pellet's zone is judged from its height against y at scale s, and the zone's
            // factor weights the damage. Each hit is tallied per zone, so a later kill can pick
            // its zone from the totals.
            const zombie_rules::Zone zone = zombie_rules::ZoneOf(point.y, y, s);
            m_hitPoints -= zombie_rules::ZoneFactor(zone) * shot;
            if (zone == zombie_rules::kHead) {
                ++m_headHits;
                headZoneHit = true;
            } else if (zone == zombie_rules::kBody) {
                ++m_bodyHits;
            } else {
                ++m_legHits;
            }
        }
        break;
    }

    if (m_hitPoints > 0.0f) {
        // Relies on the states from swinging in to jumping out lying next to each other in the
        // enum. Those states, and walking away, keep their state; any other state that survives
        // flinches into kStateHit.
        const bool steady = (m_state >= kStateSwingingIn && m_state <= kStateJumpingOut) ||
                            (m_state == kStateWalking && m_facingRight);
        if (!steady) SetState(kStateHit, false);
        SpillHitBlood(point, y, fromBehind, headZoneHit, false);
        return;
    }
    // Saved because Kill changes m_state, and the rising branch below must see the state the
    // zombie died in.
    const int killedIn = m_state;
    Kill(point, blast != 0, fromBehind, y);

    // Only death 6 (kStateDeath1 + 5) and death 7 throw a head, at 60 to 85 degrees and 95 to 120
    // degrees respectively; zero means no head. The head starts 64*s above y.
    const float headAngle = m_state == kStateDeath1 + 5   ? static_cast<float>(60 + std::rand() % 26)
                            : m_state == kStateDeath7 ? static_cast<float>(95 + std::rand() % 26)
                                                          : 0.0f;
    if (headAngle != 0.0f) {
        if (PlayLayer* layer = GetPlayLayer()) {
            const kite::Vec2 direction = field_math::Direction(headAngle).getNormalized();
            ZombieHead* head =
                layer->SpawnZombieHead(direction, m_look, m_lane, m_position.x, y + 64.0f * s, 0.0f);
            if (head != nullptr) head->SetFacingRight(m_facingRight);
        }
    }

    // Kill has already moved a rising zombie to kStateGone, so the saved state is what selects
    // this blood and the play layer's rising-head blast.
    if (killedIn == kStateRising) {
        SpillRisingHeadBlood(y);
        if (PlayLayer* layer = GetPlayLayer()) layer->ApplyRisingHeadBlast(this);
    } else if (m_state == kStateBurst) {
        ExplodeAtPlayer(y);
    } else if (m_state == kStateCollapsed) {
        Collapse(y);
    } else if (m_state == kStateBurstStrong) {
        BurstStrong(y);
    } else {
        SpillHitBlood(point, y, fromBehind, headZoneHit, m_state == kStateDeath1);
    }
    // A death animation plays a dying cry 29 times in 100.
    if (m_state >= kStateDeath1 && m_state <= kStateDeath7 && std::rand() % 100 + 1 <= 29) PlayDeathSound();
}

// The checks run in order and the first match returns: airborne fallers, airborne bombies, jumping
// out, rising, off the ground, and finally the hit zone. y is taken by reference but is not
// changed here.
void Zombie::Kill(const kite::Vec2& point, bool blast, bool fromBehind, float& y) {
    PlayLayer* layer = GetPlayLayer();
    const float h = GetScaledHeight();
    const int state = m_state;
    const bool landed = HasLanded();

    // A faller brought down in the air, also while it still swings in.
    if ((state == kStateFalling && !landed) || state == kStateSwingingIn) {
        // A faller that has landed skips this case; it is handled by zone below and still gets the
        // falling-kill hook.
        if (layer != nullptr) layer->OnFallingKill(this);
        SetState(kStateBurst, false);
        return;
    }
    if ((state == kStateBombieFalling && !landed) || state == kStateBombieSwingingIn) {
        if (layer != nullptr) layer->OnFallingBombieKill(this);
        // Dying before its blast, so that a bombie it reaches cannot blast
        // this one back.
        SetState(kStateBurstStrong, false);
        // An airborne bombie gets a larger blast than one killed on the ground (25 and 150,
        // against 10 and 50).
        if (layer != nullptr) layer->ApplyBlast(0, this, m_position.x, y, h, 25.0f, 150.0f);
        return;
    }
    if (state == kStateJumpingOut) {
        if (layer != nullptr) layer->OnPlainKill(this);
        // Bursts or collapses, 49 to 51.
        SetState(Chance49() ? kStateBurst : kStateCollapsed, false);
        return;
    }
    if (state == kStateRising) {
        if (layer != nullptr) layer->OnRisingHeadKill(this);
        SetState(kStateGone, false);
        PlaySmallExplosionSound();
        return;
    }
    if (!m_onGround) {
        SetState(kStateBurst, false);
        Player* player = GetPlayer();
        // Stage unlocks are checked only while a player exists and is alive.
        if (layer != nullptr && player != nullptr && !player->IsDead()) layer->CheckStageUnlocks(this);
        return;
    }

    const zombie_rules::Zone zone =
        blast ? zombie_rules::kBody : zombie_rules::KillZone(m_headHits, m_bodyHits, m_legHits);
    // The back-kill hook comes on top of whichever kill hook follows.
    if (state == kStateWalking && m_facingRight && layer != nullptr) layer->OnBackKill(this);

    // A bombie on the ground bursts whatever zone killed it.
    if (m_bombie) {
        SetState(kStateBurstStrong, false);
        if (layer != nullptr) {
            layer->OnZombieKilled(this);
            layer->ApplyBlast(0, this, m_position.x, y, h, 10.0f, 50.0f);
        }
        return;
    }
    if (zone == zombie_rules::kHead) {
        // 1 to 39 gives death 1, 40 to 79 gives death 2, and 80 to 100 a collapse: 39, 40 and 21
        // in 100.
        const int u = std::rand() % 100 + 1;
        if (u <= 39) {
            SetState(kStateDeath1, false);
            PlaySmallExplosionSound();
        } else if (u <= 79) {
            SetState(kStateDeath1 + 1, false);
            PlaySmallExplosionSound();
        } else {
            SetState(kStateCollapsed, false);
        }
        if (layer != nullptr) layer->OnHeadshotKill(this);
        return;
    }
    if (zone == zombie_rules::kLegs) {
        // Leg kills use the smaller push, then fall as death 4 or death 5, half the time each.
        m_knockBack = KnockBackA(point, blast, fromBehind);
        if (std::rand() % 2 == 0) {
            SetState(kStateDeath1 + 3, false);
            PlaySmallExplosionSound();
        } else {
            SetState(kStateDeath1 + 4, false);
        }
        if (layer != nullptr) layer->OnLegshotKill(this);
        return;
    }

    if (layer != nullptr) {
        // A faller or bombie that reaches this point has landed, because the airborne cases
        // returned above; it still scores as a falling kill.
        if (state == kStateBombieFalling) {
            layer->OnFallingBombieKill(this);
        } else if (state == kStateFalling) {
            layer->OnFallingKill(this);
        } else {
            layer->OnBodyshotKill(this);
        }
    }
    // Walking away it never drops backwards (death 3).
    const int v = m_facingRight ? 2 + std::rand() % 5 : 1 + std::rand() % 6;
    switch (v) {
    case 1:
        // Death 3 is the only one that uses the stronger knock-back.
        m_knockBack = KnockBackB(point, blast, fromBehind);
        SetState(kStateDeath1 + 2, false);
        break;
    case 2:
        m_knockBack = KnockBackA(point, blast, fromBehind);
        SetState(kStateDeath1 + 3, false);
        PlaySmallExplosionSound();
        break;
    case 3:
        m_knockBack = KnockBackA(point, blast, fromBehind);
        SetState(kStateDeath1 + 4, false);
        break;
    case 4:
        SetState(kStateDeath1 + 5, false);
        PlaySmallExplosionSound();
        break;
    case 5:
        SetState(kStateDeath7, false);
        PlaySmallExplosionSound();
        break;
    default:
        SetState(kStateCollapsed, false);
        break;
    }
}

// For a blast, the push is 300 to 500 times s and shrinks linearly with horizontal distance over
// 200*s. At s 1, a draw of 400 and a distance of 50 give 400*0.75 = 300, negated when the blast
// comes from behind. For a shot, it is 500 to 1000 times s times the distance factor.
float Zombie::KnockBackA(const kite::Vec2& point, bool blast, bool fromBehind) const {
    const float s = Scale();
    if (blast) {
        const float k = static_cast<float>((300.0 + 200.0 * Fraction()) * s) *
                        (1.0f - std::abs(m_position.x - point.x) / (200.0f * s));
        return fromBehind ? -k : k;
    }
    return static_cast<float>((500.0 + 500.0 * Fraction()) * s) * GetDistanceFactor();
}

// Uses twice the ranges of KnockBackA: 500 to 1000 for blasts and 1000 to 2000 for shots, with the
// same distance falloff and sign.
float Zombie::KnockBackB(const kite::Vec2& point, bool blast, bool fromBehind) const {
    const float s = Scale();
    if (blast) {
        const float k = static_cast<float>((500.0 + 500.0 * Fraction()) * s) *
                        (1.0f - std::abs(m_position.x - point.x) / (200.0f * s));
        return fromBehind ? -k : k;
    }
    return static_cast<float>((1000.0 + 1000.0 * Fraction()) * s) * GetDistanceFactor();
}

void Zombie::BurstOnPlayer() {
    // The zombie reached the living player: the player loses a life and the
    // zombie bursts on them, which scores nothing.
    PlayLayer* layer = GetPlayLayer();
    // The play layer applies the damage before the burst. No kill hook is called here, so nothing
    // scores.
    if (layer != nullptr) layer->DamagePlayer();
    ExplodeAtPlayer(m_position.y);
}

// ---------------------------------------------------------------------------
// Bursts and blood

void Zombie::ExplodeAtPlayer(float y) {
    // The state is set here as well as in Kill because BurstOnPlayer reaches this method without
    // going through Kill.
    SetState(kStateBurst, false);
    if (PlayLayer* layer = GetPlayLayer()) layer->SpawnZombieExplode(m_look, m_lane, m_position.x, y, 0.0f);
    SprayBlood(y);
    PlayBigExplosionSound();
}

void Zombie::Collapse(float y) {
    SetState(kStateCollapsed, false);
    if (PlayLayer* layer = GetPlayLayer()) layer->SpawnZombieCollapse(m_look, m_lane, m_position.x, y, 0.0f);
    SprayBlood(y);
    PlayBigExplosionSound();
}

// Unlike the other bursts, this one skips SprayBlood and throws its own ring: 12 drops angled -5
// to -170 degrees in 15-degree steps, and 12 streaks every 30 degrees around the circle.
void Zombie::BurstStrong(float y) {
    SetState(kStateBurstStrong, false);
    PlayLayer* layer = GetPlayLayer();
    if (layer != nullptr) {
        if (ZombieExplode* burst = layer->SpawnZombieBurstStrong(m_look, m_lane, m_position.x, y, 0.0f)) {
            burst->TintBombie();
        }
    }
    PlayBigExplosionSound();
    // Without a play layer there is nowhere to spawn blood, so only the sound plays.
    if (layer == nullptr) return;
    const float s = Scale();
    const float e = 10.0f * s;
    const float ground = GroundForBlood();
    for (int k = 0; k < 12; ++k) {
        const float x = m_position.x + Uniform(-e, e);
        const float from = y - Uniform(-e, e);
        const float angle = static_cast<float>(-5 - 15 * k) + Jitter(11);
        layer->SpawnBloodDrop(x, from, angle, ground + Uniform(-e, e));
    }
    for (int k = 0; k < 12; ++k) {
        const float angle = static_cast<float>(-5 + 30 * k) + Jitter(11);
        layer->SpawnBloodStreak(m_position.x, m_position.y, angle, static_cast<float>(1.5 + Fraction()));
    }
}

void Zombie::SprayBlood(float y) {
    PlayLayer* layer = GetPlayLayer();
    if (layer == nullptr) return;
    const float s = Scale();
    const float x = m_position.x;
    const float ground = m_onGround ? GroundForBlood() : 140.0f * s - 0.6f * GetScaledHeight() / 2.0f;
    // Ten streaks 36 degrees apart cover the full circle.
    for (int k = 0; k < 10; ++k) {
        layer->SpawnBloodStreak(x, y, static_cast<float>(-5 + 36 * k) + Jitter(11), 1.0f);
    }
    // Three fans of five low streaks (rightwards, leftwards and upwards), with each row raised
    // from -10 to +10 times s around y.
    static const float kFans[3][5] = {{20, 10, 0, -10, -20}, {160, 170, 180, 170, 160}, {110, 100, 90, 80, 70}};
    static const float kRise[5] = {-10, -5, 0, 5, 10};
    for (const auto& fan : kFans) {
        for (int i = 0; i < 5; ++i) layer->SpawnBloodStreak2(x, y + kRise[i] * s, fan[i], ground);
    }
    // Six drops from 115 down to 55 degrees, 12 degrees apart.
    for (int k = 0; k < 6; ++k) {
        layer->SpawnBloodDrop(x, y, static_cast<float>(115 - 12 * k) + Jitter(11), ground);
    }
}

// headKill is true only for a death-1 kill. That case and deaths 6 and 7 spray six strong streaks;
// every other hit sprays five weak ones fanned from the pellet's height.
void Zombie::SpillHitBlood(const kite::Vec2& point, float y, bool fromBehind, bool headZoneHit, bool headKill) {
    PlayLayer* layer = GetPlayLayer();
    if (layer == nullptr) return;
    const float s = Scale();
    const float e = 10.0f * s;
    const float x = m_position.x;
    const float ground = GroundForBlood();
    // From behind, every angle built on b turns by 180 degrees so the spray goes the other way.
    const float b = fromBehind ? 180.0f : 0.0f;

    if (headKill) {
        static const int kAngles[6] = {130, 112, 94, 76, 58, 40};
        for (int angle : kAngles) {
            const float fromX = x + Uniform(-e, e);
            // Head-kill streaks start from the pellet's height, while death 6 and 7 streaks start
            // from y.
            const float fromY = point.y - Uniform(-e, e);
            layer->SpawnBloodStreak(fromX, fromY, static_cast<float>(angle) + Jitter(11), 3.0f);
        }
    } else if (m_state == kStateDeath1 + 5 || m_state == kStateDeath7) {
        static const int kAngles[6] = {115, 103, 91, 79, 67, 55};
        for (int angle : kAngles) {
            const float fromX = x + Uniform(-e, e);
            const float fromY = y - Uniform(-e, e);
            layer->SpawnBloodStreak(fromX, fromY, static_cast<float>(angle) + Jitter(11), 3.0f);
        }
    } else {
        for (int k = 0; k < 5; ++k) {
            // For k = 0 the angle is b + 55 to b + 65; each step turns it down 30 degrees, ending
            // near b - 65.
            const float angle = b + 60.0f - 30.0f * k + Jitter(11) - 5.0f;
            layer->SpawnBloodStreak(x, point.y, angle, 1.0f);
        }
    }
    static const float kRise[5] = {10, 5, 0, -5, -10};
    static const float kSpread[5] = {6, 3, 0, -3, -6};
    // Five low streaks fanned within 6 degrees of b, raised from +10 to -10 times s around the
    // pellet's height.
    for (int i = 0; i < 5; ++i) layer->SpawnBloodStreak2(x, point.y + kRise[i] * s, b + kSpread[i], ground);

    const float c = fromBehind ? 90.0f : 0.0f;
    for (int k = 0; k < 4; ++k) {
        // A head-zone hit throws drops between 110 and 65 degrees. Other hits turn by c, which is
        // 90 degrees when from behind, not 180.
        const float angle = headZoneHit ? static_cast<float>(110 - 15 * k) + Jitter(11)
                                        : c + 90.0f - 30.0f * k + Jitter(11) - 5.0f;
        layer->SpawnBloodDrop(x, point.y, angle, ground + Uniform(-e, e));
    }
}

void Zombie::SpillRisingHeadBlood(float y) {
    PlayLayer* layer = GetPlayLayer();
    if (layer == nullptr) return;
    const float e = 10.0f * Scale();
    const float ground = GroundForBlood();
    // 18 drops from -5 to -175 degrees in 10-degree steps and 17 streaks every 20 degrees give a
    // thicker ring than BurstStrong.
    for (int k = 0; k < 18; ++k) {
        const float x = m_position.x + Uniform(-e, e);
        const float from = y - Uniform(-e, e);
        layer->SpawnBloodDrop(x, from, static_cast<float>(-5 - 10 * k) + Jitter(11), ground + Uniform(-e, e));
    }
    for (int k = 0; k < 17; ++k) {
        layer->SpawnBloodStreak(m_position.x, m_position.y, static_cast<float>(-5 + 20 * k) + Jitter(11),
                                static_cast<float>(1.5 + Fraction()));
    }
}

// Each explosion sound picks between two variants, 49 to 51.
void Zombie::PlaySmallExplosionSound() { PlaySound(Chance49() ? "explode_s1" : "explode_s2"); }

void Zombie::PlayBigExplosionSound() { PlaySound(Chance49() ? "explode_b1" : "explode_b2"); }

void Zombie::PlayDeathSound() {
    char name[16];
    // Picks one of five numbered cries, 01 to 05.
    std::snprintf(name, sizeof name, "zombie_die%02d", std::rand() % 5 + 1);
    PlaySound(name);
}

// ---------------------------------------------------------------------------
// The corpse

bool Zombie::UpdateDying(float dt) {
    // While the sprite still runs its death actions the corpse only slides; the corpse time and
    // the fade wait until those actions end.
    if (m_sprite->getNumberOfRunningActions() > 0) {
        // Thrown back by the hit; a knock towards the player leaves the body
        // where it fell.
        if (m_knockBack > 0.0f) {
            // Only a positive knock-back moves the body, by speed times dt. The body leaves once
            // its centre is half a width past the right edge of the design width.
            SetPositionX(m_position.x + m_knockBack * dt);
            if (m_position.x > GameManagerBase::GetInstance()->GetDesignWidth() + GetScaledWidth() / 2.0f) {
                return false;
            }
        }
        return true;
    }
    if (m_corpseTime > 0.0f) {
        // Clamped at zero so the fade starts on the next frame.
        m_corpseTime = std::max(m_corpseTime - dt, 0.0f);
        return true;
    }
    // Opacity tracks the remaining fade time, so 0.5 s left gives 127; the corpse is removed when
    // the time reaches zero.
    m_fadeTime -= dt;
    if (m_fadeTime <= 0.0f) return false;
    m_sprite->setOpacity(static_cast<uint8_t>(m_fadeTime * 255.0f));
    return true;
}
