// ShotgunShell: the shell the player ejects after a shot. It flies up and
// to the left, always bounces at its first landing on y = 45, bounces again
// at its second landing one time in two, and never lands a third time; it
// also ends once past the left edge.
//
// Ownership: holds one reference to its sprite, a child of the play layer
// while active. Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"

class ShotgunShell : public GameObject {
public:
    // The ground line: a design value, not scaled.
    static constexpr float kGroundY = 45.0f;

    static ShotgunShell* create();

    // Sprite "shotgun_shell.psd" at the field scale; bounce speeds 250 and
    // 350 x scale.
    bool init() override;
    // Spin, gravity and the ejection; the sprite at z 84. The spawner
    // places it beside the player.
    void Activate(kite::Node* layer, int priority) override;
    // Moves before the base's step (which turns it).
    bool UpdateObject(float dt) override;

    int GetBounceCount() const { return m_bounceCount; }
    const kite::Vec2& GetVelocity() const { return m_velocity; }

protected:
    ShotgunShell() = default;

    kite::Vec2 m_velocity;
    kite::Vec2 m_gravity;
    float m_minBounceSpeed = 0.0f;
    float m_maxBounceSpeed = 0.0f;
    float m_groundY = kGroundY;
    int m_bounceCount = 0;
};
