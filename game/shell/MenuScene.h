// MenuScene: the scene of the title menu (tag 0) and the stage-and-music
// menu (tag 1). It shows one main layer at a time and, over it, at most one
// overlay layer (a child at z-order 1 or more shown through SetLayer); the
// game's two menu layers are both main layers. The cross-promotion layer
// can be added to it as well; it is not a menu layer and hears none of the
// menu hooks.
//
// Ownership: create() returns an autoreleased scene; the game manager
// retains it for the whole run. The layers are its children. The recorded
// tags name children the game never removes. Main thread only.
#pragma once

#include <cstdint>

#include "base/math/Vec2.h"
#include "shell/CommonScene.h"

class MenuLayer;

class MenuScene : public CommonScene {
public:
    // Autoreleased; null when init fails.
    static MenuScene* create();
    // CommonScene::init; no main and no overlay layer.
    bool init() override;

    // The layer is hidden, tagged and added at z-order 1 (overlay) or 0.
    void AddLayer(MenuLayer* layer, int tag, bool overlay);

    // -1 stands for the default layer tag; then SetLayer and ShowActiveLayer.
    virtual void ShowLayer(int tag);
    // A child at z-order 1 or more becomes the overlay (an overlay already
    // shown is hidden and told it was replaced, as is the main layer); any
    // other tag becomes the main layer (the current main layer is hidden
    // first, even when it is the same one). The child with the tag, when
    // there is one, is shown. -1 hides the main layer and shows nothing.
    virtual void SetLayer(int tag);
    // Hides the overlay and tells the main layer; nothing without an overlay.
    virtual void CloseOverlay();
    // The MenuLayer hook of the same order on the main layer, then on the
    // overlay, each when set.
    virtual void SendFirstMenuNotice(intptr_t value);
    virtual void SendSecondMenuNotice(intptr_t value);
    virtual void SendThirdMenuNotice();
    virtual void SendFourthMenuNotice();
    // The CommonLayer hook on the main layer only.
    virtual void SendFirstForwardedNotice(intptr_t value);
    virtual void SendSecondForwardedNotice(intptr_t value);
    virtual void SendThirdForwardedNotice(const kite::Vec2& value);
    virtual void IgnoreNextTouch();

    // Hides the main layer and the overlay; both tags become -1.
    void HideActiveLayer() override;
    // Only the menu layers hear a size change.
    void OnScreenSizeChanged() override;

    int GetMainLayerTag() const { return m_mainLayerTag; }
    int GetOverlayLayerTag() const { return m_overlayLayerTag; }
    // The menu layer with the tag, or null.
    MenuLayer* GetMenuLayer(int tag) const;
    // The shown main layer, or null.
    MenuLayer* GetMainLayer() const { return GetMenuLayer(m_mainLayerTag); }

protected:
    MenuScene() = default;

    int m_mainLayerTag = -1;
    int m_overlayLayerTag = -1;
};
