// MenuLayer: the base of the two menu layers (title and stage menus). It
// treats the layer's direct children as buttons (TouchMenuItems) and turns
// the back key (key code 6) into OnBack. Never instantiated itself.
//
// Ownership and threading as CommonLayer.
#pragma once

#include "shell/CommonLayer.h"

namespace kite {
class Touch;
} // namespace kite

class MenuLayer : public CommonLayer {
public:
    bool init() override;
    void update(float dt) override;
    void OnShow() override;
    // Key code 6 (the back key) calls OnBack; other keys do nothing.
    void OnKeyPressed(kite::EventKeyboard::KeyCode key, kite::Event* event) override;
    void OnKeyReleased(kite::EventKeyboard::KeyCode key, kite::Event* event) override;

    // ---- hooks of the menu scene ----
    virtual void OnOverlayClosed() {}
    virtual void OnOverlayReplaced() {}
    virtual void OnFirstMenuNotice(intptr_t /*value*/) {}
    virtual void OnSecondMenuNotice(intptr_t /*value*/) {}
    virtual void OnThirdMenuNotice() {}
    virtual void OnFourthMenuNotice() {}
    virtual void OnBack() {}

    // For the touch-began handlers: the first child (in children order) that
    // is visible, has a tag other than -1 and contains the touch (the game
    // manager's hit test at the layer scale) gets OnMenuItemPressed, and the
    // touch is claimed. False when the layer is hidden or no child is hit.
    bool TouchMenuItems(kite::Touch* touch);

protected:
    MenuLayer() = default;
};
