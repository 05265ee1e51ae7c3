// ZombieHead: the head a shot knocks off a zombie. It flies off under
// gravity, bounces on its lane's parts line one to four times, rolls, slows,
// lies still a while and fades. Pellets push it, spray blood and take its
// hit points; a badly hurt head lights a pulsing eye that works as a fuse,
// and a head out of hit points or whose fuse runs out bursts once, which the
// play layer scores (OnHeadKill, OnHeadExploded, OnHeadBowlingKill).
//
// Ownership: pooled by the play layer (see PlayLayer.h). The head holds one
// reference to each of its six sprites (a head and an eye overlay per look);
// the head sprite of its look is its own sprite. While active the look's two
// sprites are children of the play layer. Main thread only.
#pragma once

#include "base/math/Vec2.h"
#include "play/GameObject.h"

namespace kite {
class Sprite;
} // namespace kite

class ZombieHead : public GameObject {
public:
    static constexpr int kLooks = 3;

    static ZombieHead* create();
    ~ZombieHead() override;

    // The head and eye sprites of the three looks, scaled by the field scale
    // and flipped; false (logged) when a frame is missing.
    bool init() override;
    // Starts it on `layer` in `lane` (clamped to 0..10) with the sprites of
    // `look` (clamped to 0..2). The spawner then places and launches it.
    void Spawn(kite::Node* layer, int priority, int look, int lane);
    // Velocity along `direction` (length 1) at a launch speed, and a spin.
    void SetLaunchDirection(const kite::Vec2& direction);
    void SetFacingRight(bool right);

    float GetRadius() const;
    bool IsFading() const { return m_restTime <= 0.0f; }
    bool IsOnGround() const { return m_position.y <= m_groundY; }
    // A pellet strikes at `point`; a head that has burst takes no more.
    void Hit(const kite::Vec2& point);
    // Bursts: the scoring hooks, sound and blood, once per spawn.
    void Explode();

    bool UpdateObject(float dt) override;
    void Deactivate() override;
    void DestroySprite() override;
    void OnPositionChanged() override;
    void OnRotationChanged() override;

    int GetLook() const { return m_look; }
    int GetLane() const { return m_lane; }
    float GetGroundY() const { return m_groundY; }
    float GetHitPoints() const { return m_hitPoints; }
    void SetHitPoints(float hitPoints) { m_hitPoints = hitPoints; }
    float GetMaxHitPoints() const { return m_maxHitPoints; }
    const kite::Vec2& GetVelocity() const { return m_velocity; }
    int GetGroundTouches() const { return m_groundTouches; }
    int GetMaxTouches() const { return m_maxTouches; }
    bool IsInFlight() const { return m_groundTouches <= m_maxTouches; }
    float GetBounceSpeed() const { return m_bounceSpeed; }
    float GetDirectionSign() const { return m_directionSign; }
    float GetRollingSpeed() const { return m_velocityX; }
    float GetRestTime() const { return m_restTime; }
    float GetTimeSinceHit() const { return m_timeSinceHit; }
    bool IsBowling() const { return m_bowling; }
    bool IsFuseLit() const { return m_fuseLit; }
    float GetPulseSpeed() const { return m_pulseSpeed; }
    int GetPulseCount() const { return m_pulseCount; }
    bool HasExploded() const { return m_exploded; }
    kite::Sprite* GetEye() const { return m_eyes[m_look]; }

protected:
    ZombieHead() = default;

    kite::Sprite* m_heads[kLooks] = {nullptr, nullptr, nullptr};
    kite::Sprite* m_eyes[kLooks] = {nullptr, nullptr, nullptr};
    int m_look = 0;
    int m_lane = 0;
    float m_groundY = 0.0f;
    float m_hitPoints = 0.0f;
    float m_maxHitPoints = 0.0f;
    kite::Vec2 m_velocity;
    kite::Vec2 m_gravity;
    float m_minLaunchSpeed = 0.0f;
    float m_maxLaunchSpeed = 0.0f;
    int m_groundTouches = 0;
    int m_maxTouches = 1;
    float m_bounceSpeed = 0.0f;
    float m_directionSign = 1.0f;
    float m_restTime = 0.0f;
    float m_airHitGrace = 0.0f;
    float m_timeSinceHit = 0.0f;
    bool m_bowling = true;
    bool m_fuseLit = false;
    float m_pulseSpeed = 0.0f;
    float m_pulseDirection = 1.0f;
    int m_pulseCount = 0;
    bool m_exploded = false;
};
