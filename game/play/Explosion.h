// Explosion: the animation of a grenade's blast, 20 frames of 0.03 s drawn
// at scale 3 and anchored near its bottom; a pure visual that ends with its
// animation.
//
// Ownership: holds one reference to its sprite and one to its animation
// action (rerun at every spawn). Pooled by the play layer (see PlayLayer.h).
#pragma once

#include "play/GameObject.h"

namespace kite {
class Animate;
} // namespace kite

class Explosion : public GameObject {
public:
    static constexpr int kFrameCount = 20;
    static constexpr float kFrameSeconds = 0.03f;

    static Explosion* create();
    ~Explosion() override;

    // An empty sprite and the animation of "grenade_explosion01.png" to
    // "grenade_explosion20.png"; false when a frame is missing.
    bool init() override;
    // On the field at the z-order of lane 0 + 6 (79), running the animation;
    // the spawner places it. The lane is accepted and ignored.
    void Spawn(kite::Node* layer, int priority);
    // Lives while its animation runs.
    bool UpdateObject(float dt) override;

protected:
    Explosion() = default;

    kite::Animate* m_animation = nullptr;
};
