// The zombies' numbers that need no field: hit points by look, the speed
// levels, the hit zones of a shot and the damage each zone takes, and which
// kind of kill a zombie's hit counters make. Plain functions of plain values;
// lengths are design units already multiplied by the field scale s.
#pragma once

#include <algorithm>
#include <cmath>

namespace zombie_rules {

constexpr int kLooks = 3;
constexpr int kLanes = 11;
constexpr int kMaxSpeedLevel = 10;

// Hit points of a look (0 to 2), as a walker or as a bombie.
inline float HitPointsOfLook(int look, bool bombie) {
    static const float kWalker[kLooks] = {100.0f, 125.0f, 175.0f};
    static const float kBombie[kLooks] = {150.0f, 175.0f, 225.0f};
    const int i = std::clamp(look, 0, kLooks - 1);
    return bombie ? kBombie[i] : kWalker[i];
}

inline int ClampLane(int lane) { return std::clamp(lane, 0, kLanes - 1); }
inline int ClampSpeedLevel(int level) { return std::clamp(level, 0, kMaxSpeedLevel); }

// The lane's line that a zombie's position stands on, and the lower line
// that heads and body parts land on.
inline float LaneY(int lane, float s) { return (5.0f * ClampLane(lane) + 115.0f) * s; }
inline float PartsLaneY(int lane, float s) { return (5.0f * ClampLane(lane) + 65.0f) * s; }

// Walking speed (design units per second) and the seconds of one walk and
// one hit pass at a speed level (clamped to 0..10).
inline float WalkSpeed(int level, float s) { return (10.0f * ClampSpeedLevel(level) + 40.0f) * s; }
inline float WalkCycleSeconds(int level) { return (1800.0f - 90.0f * ClampSpeedLevel(level)) / 1000.0f; }
inline float HitSeconds(int level) { return (400.0f - 20.0f * ClampSpeedLevel(level)) / 1000.0f; }

// The zones of a shot by the height of the hit point over the zombie's base
// y: head from +50 s to +105 s, body from -22 s to +50 s, legs from -105 s to
// -22 s (a bound belongs to the zone above it). A point above the head or
// below the feet counts as the nearest zone (the hit tests only report
// points on the body).
enum Zone { kHead = 0, kBody = 1, kLegs = 2 };
inline Zone ZoneOf(float pointY, float baseY, float s) {
    if (pointY >= baseY + 50.0f * s) return kHead;
    if (pointY >= baseY - 22.0f * s) return kBody;
    return kLegs;
}
// What a zone takes of a shot's damage.
inline float ZoneFactor(Zone zone) {
    switch (zone) {
    case kHead: return 1.25f;
    case kBody: return 1.0f;
    default: return 0.75f;
    }
}

// 1 beside the player, 0 at the right edge: 1 - |x - playerX| / (W - playerX).
// 0 when the field has no width right of the player.
inline float DistanceFactor(float x, float playerX, float designWidth) {
    const float span = designWidth - playerX;
    if (!(span > 0.0f)) return 0.0f;
    return 1.0f - std::abs(x - playerX) / span;
}

// A shot's or blast's damage before the zone: up to 4 more near the player.
inline float NearDamage(float damage, float distanceFactor) { return damage + 4.0f * distanceFactor; }

// The kind of a shot kill by the hit counters: head when head hits are at
// least the body hits and more than the leg hits; legs when leg hits are at
// least the body hits and more than the head hits; else body.
inline Zone KillZone(int headHits, int bodyHits, int legHits) {
    if (headHits >= bodyHits && headHits > legHits) return kHead;
    if (legHits >= bodyHits && legHits > headHits) return kLegs;
    return kBody;
}

// A blast's damage at `distance` from its centre: base + extra x (1 - d / r)
// inside the radius, the base alone at or beyond it.
inline float BlastDamage(float distance, float radius, float base, float extra) {
    if (radius > 0.0f && distance < radius) return base + extra * (1.0f - distance / radius);
    return base;
}

} // namespace zombie_rules
