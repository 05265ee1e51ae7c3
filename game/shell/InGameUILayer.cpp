#include "shell/InGameUILayer.h"

#include <new>

#include "shell/GameManagerBase.h"

InGameUILayer* InGameUILayer::create() {
    auto* layer = new (std::nothrow) InGameUILayer();
    if (layer == nullptr) return nullptr;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool InGameUILayer::init() {
    if (!GameLayer::init()) return false;
    GameManagerBase* manager = GameManagerBase::GetInstance();
    setContentSize(kite::Size(manager->GetDesignWidth(), manager->GetDesignHeight()));
    setAnchorPoint(kite::Vec2(0.0f, 0.0f));
    setScale(manager->GetScale());
    return true;
}
