/*
 * Gives the menu layers their shared input: the back key becomes OnBack, and a touch is matched
 * against the layer's direct children to find the pressed button. The remaining overrides only
 * forward to CommonLayer.
 */
#include "shell/MenuLayer.h"

#include <vector>

#include "base/Touch.h"
#include "shell/GameManagerBase.h"

bool MenuLayer::init() { return CommonLayer::init(); }

void MenuLayer::update(float dt) { CommonLayer::update(dt); }

void MenuLayer::OnShow() { CommonLayer::OnShow(); }

void MenuLayer::OnKeyPressed(kite::EventKeyboard::KeyCode key, kite::Event* /*event*/) {
    if (static_cast<int>(key) == 6) OnBack();
}

void MenuLayer::OnKeyReleased(kite::EventKeyboard::KeyCode /*key*/, kite::Event* /*event*/) {}

bool MenuLayer::TouchMenuItems(kite::Touch* touch) {
    if (!isVisible() || touch == nullptr) return false;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    const kite::Vec2 location = touch->getLocation();
    for (kite::Node* child : getChildren()) {
        // Tag -1 marks a child that is not a button, and hidden children are skipped as well, so
        // the elements of a hidden page cannot be pressed.
        if (child == nullptr || !child->isVisible() || child->getTag() == -1) continue;
        if (manager->HitTestPoint(location, child, GameManagerBase::kScaleCurrent, true, false)) {
            // The press may remove the child; keep it alive for the call.
            child->retain();
            OnMenuItemPressed(child);
            child->release();
            return true;
        }
    }
    return false;
}
