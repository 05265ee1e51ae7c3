// Molehill: the mound where a rising zombie comes out of the ground. It
// pops up to full size within 0.2 s, stands 7 s and fades out within a
// second.
//
// Ownership: holds one reference to its sprite, a child of the play layer
// while active. Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"

class Molehill : public GameObject {
public:
    static constexpr float kLifetime = 7.0f;

    static Molehill* create();

    // Sprite "molehill.psd" at the field scale, anchored a little above its
    // middle (0.5, 0.55).
    bool init() override;
    // Starts at scale 0, opaque, at the lane's z-order + 5; the spawner
    // places it.
    void Spawn(kite::Node* layer, int priority, int lane);
    bool UpdateObject(float dt) override;
    float GetGrowth() const { return m_growth; }

protected:
    Molehill() = default;

    float m_lifetime = 0.0f;
    float m_growth = 0.0f;
};
