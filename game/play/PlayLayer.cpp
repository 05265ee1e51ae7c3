/*
 * Creates the play layer and sets its stage to 0.
 */
#include "play/PlayLayer.h"

#include <new>

PlayLayer* PlayLayer::create() {
    auto* layer = new (std::nothrow) PlayLayer();
    if (layer == nullptr) return nullptr;
    // Init failed before autorelease, so the layer is deleted directly.
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PlayLayer::init() {
    if (!GameLayer::init()) return false;
    m_stage = 0;
    return true;
}
