/*
 * Builds the in-game interface layer: after GameLayer's init it covers the game manager's design
 * area, anchored at its lower-left corner and scaled by the manager's scale.
 */
#include "shell/InGameUILayer.h"

#include <new>

#include "base/RefCreate.h"
#include "shell/GameManagerBase.h"

InGameUILayer* InGameUILayer::create() { return kite::finishCreate(new (std::nothrow) InGameUILayer()); }

bool InGameUILayer::init() {
    if (!GameLayer::init()) return false;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    setContentSize(kite::Size(manager->GetDesignWidth(), manager->GetDesignHeight()));
    setAnchorPoint(kite::Vec2(0.0f, 0.0f));
    setScale(manager->GetScale());
    return true;
}
