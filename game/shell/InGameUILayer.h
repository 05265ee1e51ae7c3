// InGameUILayer: the plain interface layer the game scene puts over the play
// layer (its child with tag 1). The play layer puts its overlays on it (the
// pause page, hints, the game-over screen, score popups); game objects reach
// it through the game scene's tag 1.
//
// Ownership: created autoreleased by create(); the game scene holds it for
// the life of the game manager. Main thread only.
#pragma once

#include "shell/GameLayer.h"

class InGameUILayer : public GameLayer {
public:
    // The game scene's tag and z-order for this layer.
    static constexpr int kTag = 1;

    // Autoreleased; null when init fails.
    static InGameUILayer* create();
    // GameLayer::init; the design area at the game manager's scale, origin
    // at the lower left.
    bool init() override;

protected:
    InGameUILayer() = default;
};
