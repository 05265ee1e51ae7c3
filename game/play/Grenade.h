// Grenade: thrown from the player's hand in an arc, it bounces once, lies
// still from its second landing on and explodes when its 1.5 s fuse ends or
// when the player taps it. Its blast (PlayLayer::ApplyBlast) is what hurts
// zombies; the explosion animation is a separate object.
//
// Ownership: holds one reference to its sprite, a child of the play layer
// while active. Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"

class Grenade : public GameObject {
public:
    static constexpr float kFuseSeconds = 1.5f;

    static Grenade* create();

    // Sprite "grenade.psd" at the field scale; one circle of half the
    // scaled height; throw speeds 900 and 1000 x scale.
    bool init() override;
    // Starts the throw on `lane` (the sprite at the lane's z-order); the
    // spawner then places it and sets its ground line.
    void Spawn(kite::Node* layer, int priority, int lane);
    // Flight, bounces and fuse; false once it has exploded.
    bool UpdateObject(float dt) override;
    // The blast with `points` per kill, the explosion and its sound.
    void Explode(int points);
    // A tap sets it off: killed (handed back at its next update) and
    // exploded at once with 25 points per kill.
    void DetonateByTap();

    void SetGroundY(float y) { m_groundY = y; }
    float GetGroundY() const { return m_groundY; }
    int GetBounceCount() const { return m_bounceCount; }
    bool IsFlying() const { return m_flying; }
    float GetFuse() const { return m_fuse; }
    int GetLane() const { return m_lane; }
    const kite::Vec2& GetVelocity() const { return m_velocity; }

protected:
    Grenade() = default;

    kite::Vec2 m_velocity;
    kite::Vec2 m_gravity;
    float m_minSpeed = 0.0f;
    float m_maxSpeed = 0.0f;
    float m_groundY = 0.0f;
    int m_bounceCount = 0;
    float m_fuse = 0.0f;
    bool m_flying = false;
    int m_lane = 0;
};
