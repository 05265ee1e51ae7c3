// The blood kinds, all drawn with "fx_bloodstreak.psd" and sharing the base
// Blood: a BloodStreak (a fast straight spurt living a quarter of a second),
// a BloodDrop (thrown in an arc, it lands, lies a while and fades) and a
// BloodStreak2 (a flatter, faster arc that vanishes when it lands; it is a
// BloodDrop, but pooled apart).
//
// Ownership: each holds one reference to its sprite, a child of the play
// layer while active. Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "base/math/Geometry.h"
#include "play/GameObject.h"

class Blood : public GameObject {
public:
    // Size 16 x 16 and the blood sprite at the field scale.
    bool init() override;
    // On the field at z, fully opaque, at the kind's base speed and size;
    // ground line 0 until the spawner sets it.
    void Spawn(kite::Node* layer, int priority, int z);
    // Scales the sprite to w x h design units (times the field scale).
    void SetSize(float width, float height);
    // The kind's size times a factor drawn in [a, b).
    void RandomizeSize(float a, float b);
    // The current speed: the base speed times a factor drawn in [a, b).
    void RandomizeSpeed(float a, float b);

    void SetGroundY(float y) { m_groundY = y; }
    float GetGroundY() const { return m_groundY; }
    float GetTimeLeft() const { return m_timeLeft; }
    float GetSpeed() const { return m_speed; }
    float GetBaseSpeed() const { return m_baseSpeed; }

protected:
    Blood() = default;

    float m_baseSpeed = 0.0f;
    // A streak's lifetime, a drop's rest on the ground.
    float m_timeLeft = 0.0f;
    kite::Size m_size;
    float m_groundY = 0.0f;
    float m_speed = 0.0f;
};

class BloodStreak : public Blood {
public:
    static constexpr float kLifetime = 0.25f;

    static BloodStreak* create();
    // Base speed 1250 x scale, size 40 x 12.
    bool init() override;
    // At z 77 from (x, y) along `angle` degrees, for a quarter second.
    void SpawnAt(kite::Node* layer, int priority, float x, float y, float angle);
    bool UpdateObject(float dt) override;
    const kite::Vec2& GetDirection() const { return m_direction; }

protected:
    BloodStreak() = default;

    kite::Vec2 m_direction;
};

class BloodDrop : public Blood {
public:
    static BloodDrop* create();
    // Base speed 700 x scale, size 16 x 16.
    bool init() override;
    // At z 78 from (x, y), launched along `angle` degrees (straight up for
    // 0) at the current speed; it rests 1.5 to 3 s once landed.
    void SpawnAt(kite::Node* layer, int priority, float x, float y, float angle);
    // Lands (drawn at z 2 from then on), rests, fades at 0.75 per second;
    // also ends once off the screen on the left or far above.
    bool UpdateObject(float dt) override;
    // One step of flight under gravity, never below the ground line.
    void Fly(float dt);
    bool IsOnGround() const { return m_position.y <= m_groundY; }
    bool IsLanded() const { return m_landed; }
    const kite::Vec2& GetVelocity() const { return m_velocity; }

protected:
    BloodDrop() = default;
    // Velocity from the current rotation (the default direction for 0).
    void Launch();

    kite::Vec2 m_velocity;
    kite::Vec2 m_defaultDirection;
    kite::Vec2 m_gravity;
    bool m_landed = false;
};

class BloodStreak2 : public BloodDrop {
public:
    static BloodStreak2* create();
    // Base speed 1000 x scale, size 50 x 12.
    bool init() override;
    // As a drop, but at z 76, rightwards for angle 0, under a fifth of the
    // gravity.
    void SpawnAt(kite::Node* layer, int priority, float x, float y, float angle);
    // Two flight steps per frame; ends the frame it is on the ground.
    bool UpdateObject(float dt) override;

protected:
    BloodStreak2() = default;
};
