// One flying piece of a burst body: launched from the burst point, it flies
// under gravity, bounces a random number of times, lies still for its fade
// delay and fades out, then counts as finished. Parts belong to a burst
// container (BodyExplode) and are never pooled on their own.
//
// ZombieExplodePart: a body part of one of the three zombie looks (types 0
// to 5) or a blood drop (6 to 8); it keeps one sprite per look and shows the
// launching look's. PlayerExplodePart: a player part (types 0 to 6) or a
// drop (7 to 9), with one sprite.
//
// Ownership: a part holds one reference to each sprite it loaded; while
// flying, the shown sprite is a child of the play layer. The container
// holds one reference to each part.
#pragma once

#include <cstdint>

#include "play/GameObject.h"

class BodyExplodePart : public GameObject {
public:
    // Ground 45 x scale, spread 25 degrees, launch speeds 500 to 1000 x
    // scale, bounce limit range 1 to 3.
    bool init() override;
    // On the field on `lane` (landing on its line); a part that already has
    // its sprite (a player part) is drawn at the lane's z-order.
    void Spawn(kite::Node* layer, int priority, int lane);
    // Flight, bounces, rest, fade. Always true: the container ends it.
    bool UpdateObject(float dt) override;

    bool IsFinished() const { return m_finished; }
    bool IsFlying() const { return m_flying; }
    int GetBounceCount() const { return m_bounceCount; }
    float GetBounceSpeed() const { return m_bounceSpeed; }
    int GetBounceLimitLow() const { return m_bounceLimitLow; }
    int GetBounceLimitHigh() const { return m_bounceLimitHigh; }
    int GetPartType() const { return m_partType; }
    float GetGroundY() const { return m_groundY; }
    float GetFadeDelay() const { return m_fadeDelay; }
    const kite::Vec2& GetVelocity() const { return m_velocity; }
    float GetMinSpeed() const { return m_minSpeed; }
    float GetMaxSpeed() const { return m_maxSpeed; }

protected:
    BodyExplodePart() = default;
    // The launch direction: (direction, 1) normalised, turned by
    // spread x u + offset degrees either way, normalised again.
    kite::Vec2 LaunchDirection(float horizontalDirection, float spread, float offset);
    // Spins by 50 to 250 degrees per second, forwards with the flight.
    void SpinWithFlight();

    float m_horizontalDirection = 0.0f;
    kite::Vec2 m_velocity;
    kite::Vec2 m_gravity;
    float m_spread = 0.0f;
    float m_minSpeed = 0.0f;
    float m_maxSpeed = 0.0f;
    float m_groundY = 0.0f;
    int16_t m_bounceCount = 0;
    float m_fadeDelay = 0.0f;
    bool m_flying = false;
    bool m_finished = false;
    int m_lane = 0;
    float m_bounceSpeed = 0.0f;
    int16_t m_bounceLimitLow = 0;
    int16_t m_bounceLimitHigh = 0;
    int m_partType = 0;
};

class ZombieExplodePart : public BodyExplodePart {
public:
    static constexpr int kLooks = 3;
    // How a zombie bursts: normally, collapsing, or blown apart.
    enum BurstKind { kBurst = 0, kCollapse = 1, kBurstStrong = 2 };

    static ZombieExplodePart* create();
    ~ZombieExplodePart() override;

    // Loads the sprites of part `type` for every look; false when a frame
    // is missing.
    bool SetPartImage(int type);
    // Shows the look's sprite (untinted, opaque) at the lane's z-order and
    // sends it off from (x, y) as the burst kind says.
    void Launch(int look, float x, float y, float horizontalDirection, BurstKind kind);
    // Also forgets the shown sprite and takes every look's sprite off.
    void Deactivate() override;
    void DestroySprite() override;
    int GetLook() const { return m_look; }

protected:
    ZombieExplodePart() = default;
    void ReleaseLookSprites();

    int m_look = 0;
    kite::Sprite* m_lookSprites[kLooks] = {nullptr, nullptr, nullptr};
};

class PlayerExplodePart : public BodyExplodePart {
public:
    static PlayerExplodePart* create();
    // As the base, with launch speeds 300 to 500 x scale.
    bool init() override;
    // Loads the sprite of part `type`; false when its frame is missing.
    bool SetPartImage(int type);
    // Sends it off from (x, y); part 0 bounces 2 to 4 times, the others 0
    // to 1.
    void Launch(float x, float y, float horizontalDirection);

protected:
    PlayerExplodePart() = default;
};
