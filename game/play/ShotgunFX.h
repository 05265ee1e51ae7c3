// ShotgunFX: the muzzle flash of a shot, held at full opacity for 0.05 s
// and then faded out at 6 per second.
//
// Ownership: holds one reference to its sprite, a child of the play layer
// while active. Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"

class ShotgunFX : public GameObject {
public:
    static constexpr float kHoldSeconds = 0.05f;

    static ShotgunFX* create();

    // Sprite "fx_shotgun.psd" at the field scale, anchored at its left so
    // that it reaches forward from the muzzle.
    bool init() override;
    // Held, opaque, randomly flipped; at z 79. The spawner places and turns
    // it.
    void Activate(kite::Node* layer, int priority) override;
    bool UpdateObject(float dt) override;
    float GetHoldTime() const { return m_holdTime; }

protected:
    ShotgunFX() = default;

    float m_holdTime = 0.0f;
};
