// GameScene: the play screen's scene. Its children are game layers found by
// tag: the play layer (tag 0, z-order 0) and the in-game interface layer
// (tag 1, z-order 1). Showing the scene shows the play layer only; leaving
// it (its exit) hides every visible game layer.
//
// Ownership: create() returns an autoreleased scene; the game manager
// retains it for the whole run. The layers are its children. Main thread
// only.
#pragma once

#include <cstdint>

#include "base/math/Vec2.h"
#include "shell/CommonScene.h"

class GameLayer;

class GameScene : public CommonScene {
public:
    // Autoreleased; null when init fails.
    static GameScene* create();

    // The layer is hidden, tagged and added at the z-order.
    void AddLayer(GameLayer* layer, int z, int tag);

    // The CommonLayer hook on every visible game layer, in children order.
    virtual void SendFirstForwardedNotice(intptr_t value);
    virtual void SendSecondForwardedNotice(intptr_t value);
    virtual void SendThirdForwardedNotice(const kite::Vec2& value);
    virtual void IgnoreNextTouch();

    // Shows the child tagged 0 (the play layer), when there is one.
    void ShowActiveLayer() override;
    // The node's exit, then every visible game layer hidden.
    void onExit() override;

    // The game layer with the tag, or null.
    GameLayer* GetGameLayer(int tag) const;

protected:
    GameScene() = default;

    // Calls `hook` on every visible GameLayer child, in children order.
    template <class F>
    void ForEachVisibleGameLayer(F&& hook);
};
